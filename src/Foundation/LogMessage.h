#pragma once
// One message on its way to the log listeners.

#include <cstdint>

#include "Foundation/RefObject.h"
#include "Foundation/StringClass.h"

class Thread;

class LogMessage : public RefObject {
public:
    // Makes every record of the send path.
    class LogMessageAllocator {
    public:
        // A new record: count 1, mask 0, empty text, no thread.
        virtual LogMessage* allocate() const;
    };

    uint64_t mask = 0;         // the mask the sender passed
    String text;               // the formatted text, trailing white space removed
    Thread* thread = nullptr;  // the sending thread (not counted)

protected:
    ~LogMessage() override = default;
};
