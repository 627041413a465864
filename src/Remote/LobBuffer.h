#pragma once
// The content of a client-side large object: one owned buffer, its length in
// the int32 range, and a zero byte after the content when asked for.

#include <cstdint>
#include <cstdlib>

class LobBuffer {
public:
    LobBuffer() = default;
    ~LobBuffer() { std::free(bytes); }
    LobBuffer(const LobBuffer&) = delete;
    LobBuffer& operator=(const LobBuffer&) = delete;

    int32_t length() const noexcept { return size; }
    const char* data() const noexcept { return bytes; }
    // Copies min(length - position, count) bytes from position when above 0;
    // a negative position or count is SqlCode::InvalidValue.
    void copyOut(int32_t position, int32_t count, void* buffer) const;
    // Replaces the content; terminated adds a zero byte after it.
    void assign(uint64_t length, const char* source, bool terminated);
    // Appends and keeps a zero byte after the content.
    void append(int32_t length, const char* source);

private:
    char* bytes = nullptr;  // the content; null when empty
    int32_t size = 0;       // content length in bytes
};
