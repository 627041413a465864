// Any value read as a binary or character large object.
#include <algorithm>

#include "Foundation/SQLError.h"
#include "Types/SQLBlob.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueBufferText.h"
#include "Types/ValueErrors.h"

using SQLEngine::SQLError;

// The caller receives an object it holds a reference to: a new one, or a BlobObject with its count
// raised.
SQLBlob* Value::getBlob(bool flag) const {
    switch (type) {
    case Type::Null:
        return new StreamBinaryBlob(0, nullptr, true);
    case Type::BlobObject:
        store.blobObject->addRef();
        return store.blobObject;
    case Type::ClobObject:
        return new StreamBinaryBlob(store.clobObject, flag);
    default:
        break;
    }
    Value copy;
    copy.assign(*this);
    // A literal declared Number that parses to an integer wider than 64 bits raises InvalidValue.
    if (copy.declaredType == Type::Number && TypeUtil::isCharacterType(copy.type)) {
        int32_t scale = 0;
        if (copy.parseNumber(&scale, false) && copy.type == Type::Numeric &&
            mpz_sizeinbase(copy.getNumeric().getInteger(), 2) > 64)
            throw SQLError(SqlCode::InvalidValue,
                           "Can't convert decimal literal greater than 8 bytes into a binary type");
    }
    if (copy.type == Type::Numeric) {
        // The magnitude of the integer, most significant byte first.
        const char* little;
        copy.getBinary(&little);
        char bytes[8];
        // getBinary hands back 8 bytes least significant first, which are reversed here.
        for (int i = 0; i < 8; ++i)
            bytes[i] = little[7 - i];
        return new StreamBinaryBlob(8, bytes, true);
    }
    const char* bytes;
    uint64_t length = copy.getBinary(&bytes);
    // An integer's bytes are reversed to put the most significant byte first.
    if (TypeUtil::isIntegerType(copy.type)) {
        char reversed[8];
        std::reverse_copy(bytes, bytes + length, reversed);
        return new StreamBinaryBlob(length, reversed, true);
    }
    // Bytes of the copy: only the value's own buffer may be referred to.
    bool copyBytes = flag || !TypeUtil::isBufferType(type);
    // The value's own buffer outlives this call but the copy does not, so without copying the blob
    // points at the value's own bytes.
    if (!copyBytes)
        bytes = store.buffer.data;
    return new StreamBinaryBlob(length, bytes, copyBytes);
}

// Character buffers are wrapped directly, and flag decides whether their bytes are copied. A
// ClobObject is shared with its reference count raised.
Clob* Value::getClob(bool flag) const {
    switch (type) {
    case Type::Null:
        return new StreamAsciiBlob(0, nullptr, true);
    case Type::String:
    case Type::Char:
    case Type::VarChar:
    case Type::Bytes:
        return new StreamAsciiBlob(store.buffer.length, store.buffer.data, flag);
    case Type::BlobObject:
        return new StreamAsciiBlob(store.blobObject, flag);
    case Type::ClobObject:
        store.clobObject->addRef();
        return store.clobObject;
    default: {
        // toBuffer's text, however long (a wide decimal included).
        String holder;
        const char* text;
        uint64_t length = bufferText(*this, &text, holder);
        // The text may live in holder, which dies on return, so it is always copied.
        return new StreamAsciiBlob(length, text, true);
    }
    }
}
