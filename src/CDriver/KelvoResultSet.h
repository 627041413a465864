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
// The statement that keeps the result set as its last result (null: none);
// it is told when the result set goes, so it never hands out a freed handle.
void _Kelvo_ResultSet_setStatement(Kelvo_ResultSet* resultSet, Kelvo_Statement* statement) noexcept;
// The result set for one more caller: the first hand-out is the use it was
// made with, each later one adds a use, so each handle handed out is freed once.
Kelvo_ResultSet* _Kelvo_ResultSet_handOut(Kelvo_ResultSet* resultSet) noexcept;

// Column descriptions read from the rest of a reply; `owner` is the result
// set whose current values widen display sizes, or null (a prepare reply).
Kelvo_ResultSetMetaData* _Kelvo_ResultSetMetaData_read(Kelvo_Connection* connection,
                                                       Kelvo_ResultSet* owner,
                                                       Kelvo_RemMessage* reply);
void _Kelvo_ResultSetMetaData_free(Kelvo_ResultSetMetaData* metaData) noexcept;
