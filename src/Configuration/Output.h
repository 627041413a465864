#pragma once
// Output: the two streams every write of a program goes through, as a pair
// of stdio streams: `out` for what the program shows (kelsql's results,
// echoes, prompts and log lines; kelloader's reports and the rows it exports
// to standard output; both programs' usage and version texts) and `err` for
// what it reports as standard error (option problems, failed connections,
// files it cannot open, kelloader's failed operations and rejected rows).
// A program's main hands it {stdout, stderr} and the application object
// hands it down; nothing below main writes to stdout or stderr by name, so
// tests pass memory streams (tests/Support/MemoryOutput.h) and read what was
// written. kelsql's printHelp (src/KelSQL/HelpTopics.cpp) and HelpTopicsTest
// show the pattern.

#include <cstdio>

struct Output {
    FILE* out;  // standard output; at kelsql's terminal, through ShownOutput's filter
    FILE* err;  // standard error, likewise
    bool controlsShown = false;  // out writes control characters as "\xHH" codes
};
