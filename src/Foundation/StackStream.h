#pragma once
// A Stream meant for the stack: its first 1024 bytes live inside the object,
// so short messages need no heap block, and clear() makes them serve again.

#include "Foundation/Stream.h"

class StackStream : public Stream {
public:
    StackStream() noexcept;
    ~StackStream() override;

    // Resets the current buffer and deletes it unless it is the embedded one.
    void setBuffer(StreamBuffer* buffer) override;
    // Not possible for a stack stream: the embedded buffer cannot leave it.
    StreamBuffer* exchangeBuffer(StreamBuffer* buffer) override;

private:
    FixedFirstStreamBuffer embedded;  // the storage used until setBuffer
};
