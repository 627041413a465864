#pragma once
// What the result set does with a large object beside its operations.

#include <cstdint>

#include "kelclient.h"

class SQLContext;
class Value;

// Fills the large object with a copy of the value: its text with a closing
// NUL for a character large object, else its bytes. Returns 0, or the
// recorded failure status (an SQLError's code, SqlCode::InternalError for anything else).
int32_t _Kelvo_Lob_fillFromValue(Kelvo_Lob* lob, const Value& value, SQLContext* context) noexcept;
