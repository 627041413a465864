#pragma once
// The five line-editor operations the session uses, as free functions over
// the editor interface, so the reader and the loop depend on them alone.

#include <cstdio>

class Readline;

// One line without its line feed (free it with free), or null at the end.
char* editorReadLine(Readline* editor, const char* prompt);
void editorAddHistory(Readline* editor, const char* line);
int editorLastEventNumber(Readline* editor);
// The text of history event n, or null.
const char* editorGetEvent(Readline* editor, int number);
void editorPrintHistory(Readline* editor, FILE* out);
