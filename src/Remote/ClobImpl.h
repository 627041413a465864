#pragma once
// A character large object held wholly in client memory, as UTF-8 text.

#include <cstdint>

#include "Kelvo/Clob.h"
#include "Remote/LobBuffer.h"

class SQLContext;
class Value;

class ClobImpl : public Kelvo::Clob {
public:
    ClobImpl() = default;
    // A copy of the value's text form, dates in the context's zone.
    ClobImpl(SQLContext* context, const Value& value);

    int32_t addRef() override { return ++referenceCount; }
    int32_t release() override;
    int32_t length() override { return content.length(); }
    int32_t getCharLength() override;
    void getBytes(int32_t position, int32_t count, void* buffer) override;
    void setString(int32_t length, const char* text) override;
    void appendString(int32_t length, const char* text) override;

private:
    int32_t referenceCount = 1;  // deleted at 0
    LobBuffer content;           // the text, zero-terminated once it has content
};
