// LibeditReadline: line editing and numbered history on libedit.
#include "KelSQL/LibeditReadline.h"

#include <cstdlib>
#include <cstring>
#include <new>

LibeditReadline::LibeditReadline(FILE* in, FILE* out, FILE* err)
    : mEditor(el_init("kelsql", in, out, err)), mHistory(history_init()) {
    HistEvent event;
    history(mHistory, &event, H_SETSIZE, HistorySize);
    // libedit gives promptOf only the editor, so this pointer is stored there for promptOf to
    // reach mPrompt.
    el_set(mEditor, EL_CLIENTDATA, this);
    el_set(mEditor, EL_PROMPT, &LibeditReadline::promptOf);
    el_set(mEditor, EL_EDITOR, "emacs");
    // The terminal is put back before a signal takes effect.
    el_set(mEditor, EL_SIGNAL, 1);
    el_set(mEditor, EL_HIST, history, mHistory);
}

LibeditReadline::~LibeditReadline() {
    el_end(mEditor);
    history_end(mHistory);
}

char* LibeditReadline::promptOf(EditLine* editor) {
    void* data = nullptr;
    el_get(editor, EL_CLIENTDATA, &data);
    return const_cast<char*>(static_cast<LibeditReadline*>(data)->mPrompt.getString());
}

char* LibeditReadline::readLine(const char* prompt) {
    mPrompt = prompt;
    int count = 0;
    // el_gets returns libedit's own buffer with the line feed; null, or a count of 0 or less, ends
    // the input.
    const char* line = el_gets(mEditor, &count);
    if (!line || count <= 0)
        return nullptr;
    size_t length = strlen(line);
    // "select 1\n" has length 9 and is copied as the 8 characters "select 1", into a malloc'd
    // buffer the caller frees.
    if (length > 0 && line[length - 1] == '\n')
        --length;
    char* copy = static_cast<char*>(malloc(length + 1));
    if (!copy)
        throw std::bad_alloc();
    memcpy(copy, line, length);
    copy[length] = '\0';
    return copy;
}

void LibeditReadline::addHistory(const char* line) {
    HistEvent event;
    history(mHistory, &event, H_ENTER, line);
}

int LibeditReadline::lastEventNumber() {
    HistEvent event;
    // H_FIRST is the newest event; on an empty history the call returns nonzero and the result is
    // 0.
    return history(mHistory, &event, H_FIRST) == 0 ? event.num : 0;
}

const char* LibeditReadline::getEvent(int number) {
    HistEvent event;
    // H_SET moves the cursor to the event with that number, and H_CURR reads it; the returned text
    // belongs to the history.
    if (history(mHistory, &event, H_SET, number) != 0 || history(mHistory, &event, H_CURR) != 0)
        return nullptr;
    return event.str;
}

void LibeditReadline::printHistory(FILE* out) {
    HistEvent event;
    // H_LAST is the oldest event and H_PREV steps toward newer ones, so events print oldest first.
    for (int rc = history(mHistory, &event, H_LAST); rc == 0;
         rc = history(mHistory, &event, H_PREV))
        fprintf(out, "%5d  %s\n", event.num, event.str);
}
