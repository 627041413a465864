#pragma once
// Readline: the line editor and history through which an interactive
// session reads its lines. Piped input and command files never use one.

#include <cstdio>

class Readline {
public:
    virtual ~Readline() = default;

    // Shows the prompt and returns one line without its line feed, which the
    // caller releases with free(); null at the end of input.
    virtual char* readLine(const char* prompt) = 0;
    // Appends the line to the history as its newest event.
    virtual void addHistory(const char* line) = 0;
    // The number of the newest history event; 0 while the history is empty.
    virtual int lastEventNumber() = 0;
    // The text of the event with that number, or null when there is none.
    virtual const char* getEvent(int number) = 0;
    // Writes the history, oldest first, one "%5d  %s\n" line per event.
    virtual void printHistory(FILE* out) = 0;
};
