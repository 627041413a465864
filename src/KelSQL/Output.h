#pragma once
// Output: the two streams every write of kelsql goes through, as a pair of
// stdio streams. Results, echoes, prompts, messages and log lines without
// --log go to `out`; what the program reports on standard error (option
// problems, a failed connection, a file it cannot open, HELP on a topic it
// does not know, SHOW without a connection) goes to `err`. The application holds
// the pair (KelSQL::output) and hands it to the options and the session,
// which hand it on; nothing in kelsql writes to stdout or stderr itself, so
// tests pass memory streams (tests/KelSQL/MemoryOutput.h) and read what was
// written. printHelp (HelpTopics.cpp) and HelpTopicsTest show the pattern.

#include <cstdio>

struct Output {
    FILE* out;  // standard output; at a terminal, through ShownOutput's filter
    FILE* err;  // standard error, likewise
};
