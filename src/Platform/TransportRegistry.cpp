#include "Platform/TransportRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace TransportRegistry {

namespace {

struct Registry
{
    std::mutex lock;                        // guards both fields
    std::vector<TransportBase*> entries;    // open transports and servers
    bool closingAll = false;                // set once by closeAllTransports
};

Registry& registry()
{
    static Registry* instance = new Registry;  // lives to process exit
    return *instance;
}

}  // namespace

void registerTransport(TransportBase* transport)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (std::find(r.entries.begin(), r.entries.end(), transport) == r.entries.end())
        r.entries.push_back(transport);
}

void unregisterTransport(TransportBase* transport)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.closingAll)
        return;
    r.entries.erase(std::remove(r.entries.begin(), r.entries.end(), transport), r.entries.end());
}

void closeAllTransports()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.closingAll = true;
    for (TransportBase* entry : r.entries)
    {
        if (auto* transport = dynamic_cast<Transport*>(entry))
            transport->close();
        else if (auto* server = dynamic_cast<TransportServer*>(entry))
            server->close();
    }
}

bool isRegistered(TransportBase* transport)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return std::find(r.entries.begin(), r.entries.end(), transport) != r.entries.end();
}

}  // namespace TransportRegistry
