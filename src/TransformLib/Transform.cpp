// The pull-style byte source every transform is, and reading one to its end.
#include "TransformLib/Transform.h"

uint64_t readFully(Transform& source, uint64_t n, uint8_t* buffer) {
    uint64_t done = 0;
    while (done < n) {
        const uint64_t got = source.read(n - done, buffer + done);
        if (!got)
            break;
        done += got;
    }
    return done;
}
