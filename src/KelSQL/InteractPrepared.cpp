#include "InteractPrepared.h"

#include "Foundation/SQLError.h"
#include "Kelvo/Connection.h"
#include "KelSQL/CommandState.h"

String quoteIdentifier(const char* name) {
    String quoted("\"");
    for (const char* p = name; *p; ++p) {
        if (*p == '"')
            quoted += '"';
        quoted += *p;
    }
    quoted += '"';
    return quoted;
}

Kelvo::Statement* executePrepared(Kelvo::Connection*, const char*, CommandState&) {
    throw SQLEngine::SQLError(-2, "Connection::prepareStatement is not implemented");
}

void executeWithBlob(Kelvo::Connection*, const char*, const char*, int32_t) {
    throw SQLEngine::SQLError(-2, "Connection::prepareStatement is not implemented");
}
