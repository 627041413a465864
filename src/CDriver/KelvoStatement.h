#pragma once
// What the connection does with statements beside their operations.

#include "kelclient.h"

// Tells the engine the statement is closed (when the link is up) and
// destroys it, whatever its use count: the connection is closing.
void _Kelvo_Statement_closeAndDestroy(Kelvo_Statement* statement) noexcept;
// The result set is going: the statement no longer keeps it.
void _Kelvo_Statement_forgetResultSet(Kelvo_Statement* statement,
                                      Kelvo_ResultSet* resultSet) noexcept;
