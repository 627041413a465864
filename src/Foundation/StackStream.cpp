// StackStream: a Stream whose first 1024 bytes live inside the object.
#include "Foundation/StackStream.h"

#include "Foundation/Error.h"

// The base keeps a pointer to the embedded buffer, which is built right after
// it; nothing reads through the pointer before then.
StackStream::StackStream() noexcept : Stream(static_cast<StreamBuffer*>(&embedded)) {}

StackStream::~StackStream() {
    if (buffer) {
        buffer->reset();
        if (buffer != &embedded)
            delete buffer;
    }
    buffer = nullptr;
}

void StackStream::setBuffer(StreamBuffer* newBuffer) {
    forgetCursor();
    if (buffer) {
        buffer->reset();
        if (buffer != &embedded)
            delete buffer;
    }
    buffer = newBuffer;
}

StreamBuffer* StackStream::exchangeBuffer(StreamBuffer*) {
    BUGCHECK("Not Implemented");
}
