// The process-wide list of open transports and listening endpoints.
#include "Platform/TransportRegistry.h"

#include <algorithm>
#include <vector>

#include "Foundation/Mutex.h"
#include "Foundation/Sync.h"

namespace TransportRegistry {

namespace {

struct Registry {
    Mutex lock{SyncTrace::PlatformTableSlotsAvailable};  // guards both fields
    std::vector<TransportBase*> entries;                 // open transports and servers
    bool closingAll = false;                             // set once by closeAllTransports
};

Registry& registry() {
    // The heap object is never destroyed, so calls made late in process exit still find it.
    static Registry* instance = new Registry;  // lives to process exit
    return *instance;
}

}  // namespace

void registerTransport(TransportBase* transport) {
    Registry& r = registry();
    Sync guard(&r.lock, SyncTrace::TransportAdd);
    guard.lock(Exclusive);
    // Registering a pointer that is already listed leaves a single entry.
    if (std::find(r.entries.begin(), r.entries.end(), transport) == r.entries.end())
        r.entries.push_back(transport);
}

void unregisterTransport(TransportBase* transport) {
    Registry& r = registry();
    Sync guard(&r.lock, SyncTrace::TransportRemove);
    guard.lock(Exclusive);
    // Once closingAll is set, unregistering changes nothing. The list is therefore not erased from
    // while closeAllTransports loops over it, and closed entries stay listed.
    if (r.closingAll)
        return;
    r.entries.erase(std::remove(r.entries.begin(), r.entries.end(), transport), r.entries.end());
}

void closeAllTransports() {
    Registry& r = registry();
    Sync guard(&r.lock, SyncTrace::PlatformTableSlotsAvailable);
    guard.lock(Exclusive);
    r.closingAll = true;
    for (TransportBase* entry : r.entries) {
        // TransportBase has no close, so the dynamic type picks which close() to call.
        if (auto* transport = dynamic_cast<Transport*>(entry))
            transport->close();
        else if (auto* server = dynamic_cast<TransportServer*>(entry))
            server->close();
    }
}

bool isRegistered(TransportBase* transport) {
    Registry& r = registry();
    Sync guard(&r.lock, SyncTrace::PlatformTableSlotsAvailable);
    guard.lock(Exclusive);
    // After closeAllTransports this is still true for the closed entries, since none were removed.
    return std::find(r.entries.begin(), r.entries.end(), transport) != r.entries.end();
}

}  // namespace TransportRegistry
