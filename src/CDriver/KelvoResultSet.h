#pragma once
// What the connection and the statements do with result sets and their
// column descriptions beside the handles' operations.

#include <cstdint>

#include "kelclient.h"

struct Kelvo_RemMessage;

// A result set over rows the engine holds under `handle`; with a reply, the
// column count and names are read from it and the reply's remaining rows come
// first (one use of the reply is kept). Throws on a malformed reply.
Kelvo_ResultSet* _Kelvo_ResultSet_create(Kelvo_Connection* connection, int32_t handle,
                                         Kelvo_RemMessage* reply);
// Tells the engine the result set is closed (when it still has a handle) and
// destroys it, whatever its use count: the connection is closing.
void _Kelvo_ResultSet_closeAndDestroy(Kelvo_ResultSet* resultSet) noexcept;

// Column descriptions read from the rest of a reply; `owner` is the result
// set whose current values widen display sizes, or null (a prepare reply).
Kelvo_ResultSetMetaData* _Kelvo_ResultSetMetaData_read(Kelvo_Connection* connection,
                                                       Kelvo_ResultSet* owner,
                                                       Kelvo_RemMessage* reply);
void _Kelvo_ResultSetMetaData_free(Kelvo_ResultSetMetaData* metaData) noexcept;
