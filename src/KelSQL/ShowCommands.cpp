#include "ShowCommands.h"

#include "KelSQL/HelpTopics.h"
#include "SQL/Syntax.h"

bool showCommand(Syntax* node, Kelvo::Connection*, bool) {
    if (node->getType() == SyntaxType::Help) {
        printHelp(node);
        return true;
    }
    return false;
}

void showDatabaseVersion(Kelvo::Connection*) {}
void showQueryTimeout(Kelvo::Connection*) {}
void showIsolationLevel(Kelvo::Connection*) {}
void showSystemProperties(Kelvo::Connection*) {}
