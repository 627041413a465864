#pragma once
// The session's prepared-statement paths: a statement with '?' parameters
// (or under SET STATEMENT ANALYZE ON) and the upload of a local class file.

#include <cstdint>

#include "Foundation/StringClass.h"

namespace Kelvo {
class Connection;
class Statement;
}  // namespace Kelvo

class CommandState;

// Prepares the command, binds the reader's parameter values as texts by
// position and executes it; the caller walks and releases the statement.
Kelvo::Statement* executePrepared(Kelvo::Connection* connection, const char* command,
                                  CommandState& reader);

// Runs sql (with one '?') binding bytes as a blob.
void executeWithBlob(Kelvo::Connection* connection, const char* sql, const char* bytes,
                     int32_t length);

// A name as a double-quoted SQL identifier ('"' doubled inside).
String quoteIdentifier(const char* name);
