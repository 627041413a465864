#pragma once
// kelsql's console layer: whether a stream is a terminal, switching the
// terminal's echo off and back on, the two hidden-input readers built on
// it, and the Console through which the program asks for these, so tests
// can script the terminal.

#include <termios.h>

#include <cstdio>
#include <memory>

#include "Foundation/StringClass.h"
#include "KelSQL/Readline.h"

// True when the stream's descriptor is a terminal.
bool isTerminal(FILE* stream);

// The terminal mode of standard input saved while echo is off. While it is
// off, the terminating and stopping signals put the saved mode back before
// they take effect, so a killed or suspended read never leaves the
// terminal silent.
class ConsoleEcho {
public:
    ConsoleEcho() = default;
    virtual ~ConsoleEcho();
    ConsoleEcho(const ConsoleEcho&) = delete;
    ConsoleEcho& operator=(const ConsoleEcho&) = delete;

    // Switches echo off; on a stream that is no terminal nothing changes.
    virtual void disable();
    // Puts the saved mode back.
    virtual void restore();

private:
    // The mode before disable.
    struct termios mSaved {};
    // The descriptor whose mode was changed; -1 while echo is untouched.
    int mDescriptor = -1;
};

// The hidden-input readers read one line of at most 1023 characters from
// `in` (empty at the end of input), cut at its first line feed, and echo is
// on again when they return or throw.

// A password typed twice; asks again until both lines are equal.
String& readPassword(ConsoleEcho& echo, String& out, const char* prompt, FILE* in, FILE* output);
// One line typed without echo.
String& readHiddenLine(ConsoleEcho& echo, String& out, const char* prompt, FILE* in, FILE* output);

// What the program asks of its terminal.
class Console {
public:
    virtual ~Console() = default;
    virtual bool isTerminal(FILE* stream) = 0;
    // The line editor of an interactive session.
    virtual std::unique_ptr<Readline> createLineEditor() = 0;
};

// The process's own terminal, with a line editor on libedit.
class SystemConsole : public Console {
public:
    bool isTerminal(FILE* stream) override;
    std::unique_ptr<Readline> createLineEditor() override;

private:
    // The standard streams as they were when the console was made: the line
    // editor drives the terminal itself.
    FILE* terminalOut = stdout;
    FILE* terminalErr = stderr;
};
