#pragma once
// A stdio stream over a terminal that shows control characters instead of
// obeying them, so no value, label or message can set the window title,
// clear the screen, move the cursor or query the terminal.

#include <cstdio>

// Opens a stream that writes to `terminal`, each C0 control other than tab
// and line feed, DEL and each C1 control written as "\xHH" (its code). In a
// UTF-8 locale the C1 controls are the two-byte sequences C2 80 to C2 9F;
// otherwise the bytes 0x80 to 0x9F. Closing it flushes it, not `terminal`.
// Null when the stream cannot be made.
FILE* openVisibleControls(FILE* terminal, bool utf8);

// The locale's character set (LC_CTYPE) is UTF-8.
bool localeIsUtf8();

// While it lives, standard output and standard error, each where it is a
// terminal, are such streams; when it goes they are flushed, closed and the
// originals put back. Whatever must reach the terminal itself (the line
// editor) takes the streams before one is made.
class ControlsShownOnTerminals {
public:
    ControlsShownOnTerminals();
    ~ControlsShownOnTerminals();
    ControlsShownOnTerminals(const ControlsShownOnTerminals&) = delete;
    ControlsShownOnTerminals& operator=(const ControlsShownOnTerminals&) = delete;

private:
    FILE* originalOut = nullptr;  // standard output before; null when not replaced
    FILE* originalErr = nullptr;  // standard error before; null when not replaced
};
