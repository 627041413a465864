#pragma once
// Memory streams in place of a program's standard output and standard error
// (Configuration/Output.h): hand streams() to what writes, then read what it
// wrote.
//
//   MemoryOutput written;
//   Interact session(written.streams(), &connection, ...);
//   session.processInput(input, false);
//   EXPECT_EQ(written.out(), "select 1 from dual;\n...");   // and written.err()

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Configuration/Output.h"

class MemoryOutput {
public:
    MemoryOutput()
        : outStream(open_memstream(&outBytes, &outSize)),
          errStream(open_memstream(&errBytes, &errSize)) {}
    ~MemoryOutput() {
        std::fclose(outStream);
        std::fclose(errStream);
        std::free(outBytes);
        std::free(errBytes);
    }
    MemoryOutput(const MemoryOutput&) = delete;
    MemoryOutput& operator=(const MemoryOutput&) = delete;

    Output streams() const { return {outStream, errStream}; }
    // What was written to each stream since the last call.
    std::string out() { return take(outStream, outBytes, outSize); }
    std::string err() { return take(errStream, errBytes, errSize); }

private:
    static std::string take(FILE* stream, char*& bytes, size_t& size) {
        std::fflush(stream);
        std::string text(bytes, size);
        // Writing starts over; the size follows the position from here.
        std::fseek(stream, 0, SEEK_SET);
        std::fflush(stream);
        return text;
    }

    char* outBytes = nullptr;
    size_t outSize = 0;
    char* errBytes = nullptr;
    size_t errSize = 0;
    FILE* outStream;
    FILE* errStream;
};
