// The session's prepared-statement paths and the upload of a local class file.
#include "KelSQL/InteractPrepared.h"

#include "Foundation/RefPtr.h"
#include "KelSQL/CommandState.h"
#include "Kelvo/Blob.h"
#include "Kelvo/Connection.h"
#include "Kelvo/PreparedStatement.h"

// Each '"' in name is written twice inside the surrounding quotes, so a"b becomes "a""b" and an
// empty name becomes "".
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

Kelvo::Statement* executePrepared(Kelvo::Connection* connection, const char* command,
                                  CommandState& reader) {
    // The statement's reference is taken over by the RefPtr, so it is released here if binding or
    // execute throws.
    auto prepared = RefPtr<Kelvo::PreparedStatement>::adopt(connection->prepareStatement(command));
    // Positions are 1-based: reader value 0 binds to position 1, value 1 to position 2.
    for (int i = 0; i < reader.parameterCount; ++i)
        prepared->setString(i + 1, reader.parameterValue(i));
    prepared->execute();
    // detach hands the statement's reference to the caller without releasing it.
    return prepared.detach();
}

void executeWithBlob(Kelvo::Connection* connection, const char* sql, const char* bytes,
                     int32_t length) {
    auto prepared = RefPtr<Kelvo::PreparedStatement>::adopt(connection->prepareStatement(sql));
    // The blob and the statement are both released when the function returns, after execute.
    auto blob = RefPtr<Kelvo::Blob>::adopt(connection->createBlob());
    blob->setBytes(length, bytes);
    prepared->setBlob(1, blob.get());
    prepared->execute();
}
