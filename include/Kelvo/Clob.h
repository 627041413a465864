#pragma once
// A character large object as the client interface hands it out: reference
// counted, its UTF-8 content readable and replaceable.
#include <cstdint>

#include "Kelvo/Export.h"

namespace Kelvo {

class KELVO_EXPORT Clob {
public:
    virtual ~Clob() = default;
    virtual int32_t addRef() = 0;
    // The count left; at zero the object is gone.
    virtual int32_t release() = 0;
    // Content length in bytes.
    virtual int32_t length() = 0;
    // Number of UTF-8 characters of the content.
    virtual int32_t getCharLength() = 0;
    // Copies up to count bytes from the 0-based position into buffer.
    virtual void getBytes(int32_t position, int32_t count, void* buffer) = 0;
    // Replaces the content with a copy of length bytes of the text.
    virtual void setString(int32_t length, const char* text) = 0;
    // Appends length bytes of the text.
    virtual void appendString(int32_t length, const char* text) = 0;
};

}  // namespace Kelvo
