#include "LineEditorCalls.h"

// No line editor is linked yet: every session runs without one.
char* editorReadLine(Readline*, const char*) { return nullptr; }
void editorAddHistory(Readline*, const char*) {}
int editorLastEventNumber(Readline*) { return 0; }
const char* editorGetEvent(Readline*, int) { return nullptr; }
void editorPrintHistory(Readline*, FILE*) {}
