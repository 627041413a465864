#pragma once
// A Readline on libedit: line editing at the terminal and an in-memory
// history whose events are numbered from 1, as "!n" names them.

#include <histedit.h>

#include "Foundation/StringClass.h"
#include "KelSQL/Readline.h"

class LibeditReadline : public Readline {
public:
    // Most events kept; older ones are dropped.
    static constexpr int HistorySize = 1000;

    LibeditReadline(FILE* in, FILE* out, FILE* err);
    ~LibeditReadline() override;
    LibeditReadline(const LibeditReadline&) = delete;
    LibeditReadline& operator=(const LibeditReadline&) = delete;

    char* readLine(const char* prompt) override;
    void addHistory(const char* line) override;
    int lastEventNumber() override;
    const char* getEvent(int number) override;
    void printHistory(FILE* out) override;

private:
    static char* promptOf(EditLine* editor);

    // The editor; reads from in, writes to out.
    EditLine* mEditor;
    // The events, newest first.
    History* mHistory;
    // The prompt of the read in progress.
    String mPrompt;
};
