#pragma once
// HELP: the compiled-in table of statement topics and its printer.

#include "Configuration/Output.h"

class Syntax;

struct HelpTopic {
    const char* name;      // the statement's words, upper case
    const char* summary;   // one line
    const char* synopsis;  // continuation lines indented by six blanks
    const char* description;
};

int getHelpTopicCount();
// The row at index, or null past the end.
const HelpTopic* getHelpTopic(int index);
// The row whose name equals text byte for byte, or null.
const HelpTopic* findHelpTopic(const char* text);
// Prints the list of topics (no words) or one topic for a Help node; an
// unknown topic is reported on output.err.
void printHelp(Syntax* helpNode, const Output& output);
