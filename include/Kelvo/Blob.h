#pragma once
// A large object as the client interface hands it out: reference counted,
// its length and bytes readable.
#include <cstdint>

#include "Kelvo/Export.h"

namespace Kelvo {

class KELVO_EXPORT Blob {
public:
    virtual ~Blob() = default;
    virtual int32_t addRef() = 0;
    // The count left; at zero the object is gone.
    virtual int32_t release() = 0;
    // Content length in bytes.
    virtual int32_t length() = 0;
    // Copies up to count bytes from the 0-based position into buffer.
    virtual void getBytes(int32_t position, int32_t count, void* buffer) = 0;
    // Replaces the content with a copy of the bytes.
    virtual void setBytes(int32_t length, const void* bytes) = 0;
    // Appends a copy of the bytes.
    virtual void appendBytes(int32_t length, const void* bytes) = 0;
};

}  // namespace Kelvo
