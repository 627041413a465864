// A socket BIO that sends with MSG_NOSIGNAL, so a reset peer raises no SIGPIPE.
#include "Platform/NoSignalSocketBio.h"

#include <sys/socket.h>

#include <cerrno>
#include <mutex>

namespace {

// EWOULDBLOCK is tested beside EAGAIN because the two may be distinct values on some systems.
bool isRetryable(int error) {
    return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

int handleOf(BIO* bio) {
    // The descriptor is kept in the BIO's data pointer itself, cast through intptr_t, with no
    // allocation behind it; newNoSignalSocketBio stores it there.
    return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

int writeBytes(BIO* bio, const char* bytes, int length) {
    // Retry flags are cleared first so a flag left by an earlier would-block cannot make OpenSSL
    // retry after this call succeeds or fails for good.
    BIO_clear_retry_flags(bio);
    const ssize_t sent = send(handleOf(bio), bytes, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (sent < 0 && isRetryable(errno))
        BIO_set_retry_write(bio);
    return static_cast<int>(sent);
}

int readBytes(BIO* bio, char* buffer, int size) {
    BIO_clear_retry_flags(bio);
    // A return of 0, which means the peer closed, is passed back as is with no retry flag set.
    const ssize_t got = recv(handleOf(bio), buffer, static_cast<size_t>(size), 0);
    if (got < 0 && isRetryable(errno))
        BIO_set_retry_read(bio);
    return static_cast<int>(got);
}

long control(BIO* bio, int command, long, void* pointer) {
    switch (command) {
    case BIO_CTRL_FLUSH:
        // Nothing is buffered inside this BIO, so a flush succeeds at once.
        return 1;
    case BIO_C_GET_FD:
        if (pointer)
            *static_cast<int*>(pointer) = handleOf(bio);
        return handleOf(bio);
    default:
        // Every other control command reports 0, meaning unsupported.
        return 0;
    }
}

int create(BIO* bio) {
    // Marking the BIO initialised at creation lets reads and writes go ahead; there is no per-BIO
    // state to allocate, so no destroy callback is set.
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* method() {
    static BIO_METHOD* instance = nullptr;
    static std::once_flag once;
    // call_once builds the method table once even when several threads create BIOs at the same
    // time; later calls reuse the same instance.
    std::call_once(once, [] {
        instance = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                "no-signal socket");
        BIO_meth_set_write(instance, writeBytes);
        BIO_meth_set_read(instance, readBytes);
        BIO_meth_set_ctrl(instance, control);
        BIO_meth_set_create(instance, create);
    });
    return instance;
}

}  // namespace

BIO* newNoSignalSocketBio(int handle) {
    BIO_METHOD* bioMethod = method();
    // If BIO_meth_new failed the instance is null, and then no BIO is made and null is returned.
    BIO* bio = bioMethod ? BIO_new(bioMethod) : nullptr;
    if (bio)
        BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(handle)));
    return bio;
}
