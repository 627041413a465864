// InputStream: one stackable character source of the lexers.
#include "Foundation/InputStream.h"

#include <cstring>

InputStream::InputStream(const char* text) noexcept {
    init();
    data = text;
    // strlen needs a non-null, NUL-terminated text; the counted constructor allows embedded NULs.
    length = static_cast<int64_t>(strlen(text));
}

InputStream::InputStream(size_t textLength, const char* text) noexcept {
    init();
    data = text;
    length = static_cast<int64_t>(textLength);
}

void InputStream::init() noexcept {
    length = 0;
    readFlag = 0;
    line = 0;
    data = nullptr;
    savedPosition = nullptr;
    enclosing = nullptr;
}

const char* InputStream::getData() {
    if (readFlag)
        return nullptr;
    // The first caller gets the data, and getPosition then counts from 1.
    readFlag = 1;
    return data;
}
