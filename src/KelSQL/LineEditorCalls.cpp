// The session's line-editor operations as free functions over the editor interface.
#include "KelSQL/LineEditorCalls.h"

#include "KelSQL/Readline.h"

char* editorReadLine(Readline* editor, const char* prompt) {
    return editor->readLine(prompt);
}
void editorAddHistory(Readline* editor, const char* line) {
    editor->addHistory(line);
}
int editorLastEventNumber(Readline* editor) {
    return editor->lastEventNumber();
}
const char* editorGetEvent(Readline* editor, int number) {
    return editor->getEvent(number);
}
void editorPrintHistory(Readline* editor, FILE* out) {
    editor->printHistory(out);
}
