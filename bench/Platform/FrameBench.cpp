// What a peer's length word alone costs the reader: a frame header of 1 GiB
// followed by a few bytes and a hang-up. Reports the largest buffer the
// reader reserved and the heap mapped at that moment (MB); the time is that
// of connecting and reading to the hang-up.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "Foundation/Exception.h"
#include "Foundation/Stream.h"
#include "Platform/Socket.h"

namespace {

// Answers each connection with the 1 GiB header, ten bytes, and a close.
class HangingUpPeer {
public:
    HangingUpPeer()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 8) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot listen");
        port = ntohs(address.sin_port);
        server = std::thread([this] {
            for (;;) {
                int client = ::accept(listener, nullptr, nullptr);
                if (client < 0)
                    return;
                const unsigned char partial[] = {0x40, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
                (void)!::write(client, partial, sizeof partial);
                ::close(client);
            }
        });
    }
    ~HangingUpPeer()
    {
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        server.join();
    }
    int port = 0;

private:
    int listener = -1;
    std::thread server;
};

// Notes the largest segment asked for and the heap mapped just after it.
class WatchedBuffer : public HeapStreamBuffer {
public:
    WatchedBuffer(uint64_t* largest, uint64_t* mapped) : largest(largest), mapped(mapped) {}
    StreamSegment* allocateSegment(size_t bytes) override
    {
        StreamSegment* segment = HeapStreamBuffer::allocateSegment(bytes);
        *largest = std::max<uint64_t>(*largest, bytes);
        *mapped = std::max<uint64_t>(*mapped, mallinfo2().hblkhd);
        return segment;
    }

private:
    uint64_t* largest;
    uint64_t* mapped;
};

void BM_OneGigabyteHeaderThenHangUp(benchmark::State& state)
{
    HangingUpPeer peer;
    uint64_t largest = 0;
    uint64_t mapped = 0;
    for (auto _ : state) {
        Socket socket;
        socket.connect("127.0.0.1", peer.port);
        Stream reply(new WatchedBuffer(&largest, &mapped));
        try {
            socket.readMessageInto(reply);
        } catch (const PlatformException&) {
        }
    }
    state.counters["reserved_MB"] = static_cast<double>(largest) / (1 << 20);
    state.counters["heap_mapped_MB"] = static_cast<double>(mapped) / (1 << 20);
}
BENCHMARK(BM_OneGigabyteHeaderThenHangUp)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
