#pragma once
// A binary large object held wholly in client memory; it never reaches the
// engine by itself.

#include <cstdint>

#include "Kelvo/Blob.h"
#include "Remote/LobBuffer.h"

class Value;

class BlobImpl : public Kelvo::Blob {
public:
    BlobImpl() = default;
    // A copy of the value's byte form.
    explicit BlobImpl(const Value& value);

    int32_t addRef() override { return ++referenceCount; }
    int32_t release() override;
    int32_t length() override { return content.length(); }
    void getBytes(int32_t position, int32_t count, void* buffer) override;
    void setBytes(int32_t length, const void* bytes) override;
    void appendBytes(int32_t length, const void* bytes) override;

private:
    int32_t referenceCount = 1;  // deleted at 0
    LobBuffer content;           // the bytes
};
