#pragma once
// A stdio stream over a terminal that shows control characters instead of
// obeying them, so no value, label or message can set the window title,
// clear the screen, move the cursor or query the terminal.

#include <cstdint>
#include <cstdio>
#include <string>

#include "Configuration/Output.h"

// Opens a stream that writes to `terminal` text in the code page `codeset`
// (as LocalCharacters reads it), each C0 control other than tab and line
// feed, DEL and each C1 control written as "\xHH" (its code). Controls are
// characters, not bytes: the bytes of other characters pass unchanged, those
// in 0x80-0x9F and the trail bytes of double-byte code pages among them (as
// in Shift_JIS or GBK). Closing it flushes it, not `terminal`. Null when the
// stream cannot be made.
FILE* openVisibleControls(FILE* terminal, const std::string& codeset);

// The characters such a stream writes as codes: C0 controls other than tab
// and line feed, DEL and the C1 controls; each takes the four columns of its
// code.
bool isShownControl(int32_t codePoint);
constexpr int ShownControlWidth = 4;

// The program's Output: standard output and standard error, each written
// through such a stream where it is a terminal, so files and pipes get every
// byte. The stream reads the local code page, the one the connection writes
// (so the C locale means UTF-8). While it lives the process's standard error
// is that same stream, for what the layers below write there themselves (log
// errors no listener takes); when it goes the streams are flushed and closed
// and standard error is put back. Whatever must reach the terminal itself
// (the line editor) takes standard error before one is made.
class ShownOutput {
public:
    ShownOutput();
    ~ShownOutput();
    ShownOutput(const ShownOutput&) = delete;
    ShownOutput& operator=(const ShownOutput&) = delete;

    Output streams() const { return {out, err, out != stdout}; }

private:
    FILE* out = stdout;
    FILE* err = stderr;
    FILE* originalErr = nullptr;  // standard error before; null when not replaced
};
