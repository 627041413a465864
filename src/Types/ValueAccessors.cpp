// The stored parts of one kind handed out as they are, and the test for a
// value that stands for SQL NULL in a date/time column.
#include "Types/SQLBlob.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"

int64_t Value::getLobId() const {
    if (type != Type::Clob && type != Type::Blob)
        raiseConversionNotImplemented(type, Type::Blob);
    return store.bigInt.value;
}

Kelvo::Blob* Value::getLobInterface() const {
    if (type == Type::BlobObject)
        return store.blobObject;
    if (type == Type::ClobObject)
        return store.clobObject;
    raiseConversionNotImplemented(type, Type::Blob);
}

ArbitraryDecimal& Value::getNumericRef() {
    if (type != Type::Numeric)
        raiseConversionNotImplemented(type, Type::Numeric);
    return numericRef();
}

ValueArray& Value::getArrayRef() {
    if (type != Type::Array)
        raiseConversionNotImplemented(type, Type::Array);
    return arrayRef();
}

bool Value::isNullFor(Type target) const noexcept {
    if (type == Type::Null)
        return true;
    return TypeUtil::isDateTimeType(target) &&
           (TypeUtil::isCharacterType(type) || type == Type::Bytes) && store.buffer.length == 0;
}
