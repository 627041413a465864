// The order of two values: same-type rules, then the deciding type of
// unlike values (texts blank-padded, numbers on a common number type).
#include <cstring>

#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Types/Collation.h"
#include "Types/Enum.h"
#include "Types/SQLBlob.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueArray.h"
#include "Types/ValueErrors.h"
#include "Types/ValueLobContent.h"
#include "Types/ValueScaling.h"
#include "Types/ValueTemporal.h"

namespace {

// Gives -1, 0 or 1 instead of a - b, because subtracting two int64 values can overflow and flip
// the sign.
int signOf(int64_t a, int64_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// If either operand is NaN, both tests fail and the result is 0.
int compareDoubles(double a, double b) {
    return a > b ? 1 : a < b ? -1 : 0;
}

// Blob, BlobObject and every type TypeUtil counts as binary; compare uses this so that such a type
// outranks any number type when the deciding type is chosen.
bool isLobOrBinary(Type t) {
    return t == Type::Blob || t == Type::BlobObject || TypeUtil::isBinaryType(t);
}

bool isCharacterLob(Type t) {
    return t == Type::Clob || t == Type::ClobObject;
}

// Texts compared as if the shorter were padded with blanks.
int compareBlankPadded(const char* a, uint64_t lengthA, const char* b, uint64_t lengthB) {
    // Compares the shared prefix as unsigned bytes and returns the raw byte difference, not just
    // -1 or 1. Past the prefix, the longer text's tail is compared against blanks (32). For
    // example, "ab" and "ab  " are equal, while "ab" against "ab!" gives 32 - 33 = -1.
    uint64_t common = lengthA < lengthB ? lengthA : lengthB;
    for (uint64_t i = 0; i < common; ++i) {
        auto x = static_cast<uint8_t>(a[i]);
        auto y = static_cast<uint8_t>(b[i]);
        if (x != y)
            return static_cast<int>(x) - static_cast<int>(y);
    }
    // Only one of the two tail loops can run, because the other text's length equals the common
    // length.
    for (uint64_t i = common; i < lengthA; ++i)
        if (static_cast<uint8_t>(a[i]) != ' ')
            return static_cast<int>(static_cast<uint8_t>(a[i])) - 32;
    for (uint64_t i = common; i < lengthB; ++i)
        if (static_cast<uint8_t>(b[i]) != ' ')
            return 32 - static_cast<int>(static_cast<uint8_t>(b[i]));
    return 0;
}

// A value's bytes as a binary LOB would hold them.
uint64_t binaryBytes(const Value& value, const char** bytes, String& holder) {
    // For LOBs, the content is read into holder, and *bytes points into it, so holder must outlive
    // every use of *bytes. For buffer types, a null data pointer is replaced by "" so that a
    // zero-length buffer still yields a usable pointer. Every other type raises a conversion
    // error.
    if (value.type == Type::BlobObject) {
        holder = ValueLobContent::read(value.store.blobObject);
        *bytes = holder.getString();
        return holder.length();
    }
    if (value.type == Type::ClobObject) {
        holder = ValueLobContent::read(value.store.clobObject);
        *bytes = holder.getString();
        return holder.length();
    }
    if (TypeUtil::isBufferType(value.type)) {
        *bytes = value.store.buffer.data ? value.store.buffer.data : "";
        return value.store.buffer.length;
    }
    raiseConversionNotImplemented(value.type, "blob");
}

// decided is set to true up front and cleared at the end only by the cases that break out: integer
// types whose scales differ, and any type not listed. The caller then falls back to the cross-type
// rules.
int compareSameType(const Value& a, const Value& b, bool& decided) {
    decided = true;
    switch (a.type) {
    case Type::SmallInt:
        // int16 operands promote to int, so this difference cannot overflow; its size can reach
        // 65535 rather than 1.
        if (a.store.smallInt.scale == b.store.smallInt.scale)
            return a.store.smallInt.value - b.store.smallInt.value;
        break;
    case Type::Integer:
        if (a.store.integer.scale == b.store.integer.scale)
            return signOf(a.store.integer.value, b.store.integer.value);
        break;
    case Type::BigInt:
        if (a.store.bigInt.scale == b.store.bigInt.scale)
            return signOf(a.store.bigInt.value, b.store.bigInt.value);
        break;
    case Type::Float:
    case Type::Double:
        return compareDoubles(a.store.doubleValue, b.store.doubleValue);
    // Temporal values go through compareScaledInt, so two values stored at different scales still
    // compare by the instant they hold.
    case Type::Date:
    case Type::Timestamp:
    case Type::Time:
        return Value::compareScaledInt(a.store.time, b.store.time);
    case Type::ClobObject:
        return ValueLobContent::compare(a.store.clobObject, b.store.clobObject);
    case Type::BlobObject:
        return ValueLobContent::compare(a.store.blobObject, b.store.blobObject);
    case Type::Clob:
    case Type::Blob:
        // Ids of server-side objects: the content is not on the client.
        raiseConversionNotImplemented(a.type, Type::String);
    case Type::Numeric:
        return a.getNumeric().compare(b.getNumeric());
    // The bytes are compared lexicographically, and a proper prefix orders before the longer
    // value.
    case Type::Bytes:
    case Type::BinaryString:
    case Type::BinaryVaryingString:
        return Value::compareBytes(a.store.buffer.data, a.store.buffer.length, b.store.buffer.data,
                                   b.store.buffer.length);
    // A ScaledNumeric keeps its mantissa and scale in the bigInt slot; compareScaledInt aligns the
    // two scales before comparing.
    case Type::ScaledNumeric:
        return Value::compareScaledInt({a.store.bigInt.value, a.store.bigInt.scale},
                                       {b.store.bigInt.value, b.store.bigInt.scale});
    // A shorter array orders before a longer one whatever their elements hold. Equal sizes are
    // decided by the first element pair that differs, using the full compare on each element.
    case Type::Array: {
        const ValueArray& x = a.getArray();
        const ValueArray& y = b.getArray();
        if (x.size() != y.size())
            return static_cast<int>(x.size()) - static_cast<int>(y.size());
        for (uint32_t i = 0; i < x.size(); ++i)
            if (int c = x.get(i)->compare(*y.get(i)))
                return c;
        return 0;
    }
    default:
        break;
    }
    decided = false;
    return 0;
}

// unifyNumbers works on copies in which text is parsed, and picks the common type and the larger
// of the two scales. If either side is not a number, or is text that does not parse, decided stays
// false and the caller goes on to other rules.
int compareAsNumbers(const Value& a, const Value& b, bool& decided) {
    Value left;
    Value right;
    Type common;
    int32_t scale;
    decided = false;
    if (!a.unifyNumbers(b, left, right, &common, &scale))
        return 0;
    decided = true;
    switch (common) {
    case Type::SmallInt:
    case Type::Integer:
    // Both sides are re-expressed at the common scale as BigInt. For example, 1.5 stored as 15 at
    // scale 1 against 2 at scale 0 uses scale 1, compares 15 with 20, and gives -1.
    case Type::BigInt: {
        // Values that do not fit 64 bits at the common scale compare exactly.
        if (fitsInt64AtScale(left, scale) && fitsInt64AtScale(right, scale))
            return signOf(left.convertToInteger(scale, Type::BigInt, false),
                          right.convertToInteger(scale, Type::BigInt, false));
        [[fallthrough]];
    }
    // getDecimal rounds or rescales each side to the common scale, so the two exact decimals
    // compare digit for digit.
    case Type::Numeric: {
        ArbitraryDecimal x;
        ArbitraryDecimal y;
        left.getDecimal(x, scale);
        right.getDecimal(y, scale);
        return x.compare(y);
    }
    case Type::Float:
    case Type::Double:
        return compareDoubles(left.getDouble(), right.getDouble());
    case Type::ScaledNumeric:
        return Value::compareScaledInt(left.getScaledNumeric(), right.getScaledNumeric());
    default:
        decided = false;
        return 0;
    }
}

}  // namespace

// memcmp is skipped when either length is 0, so empty inputs never pass their pointers to it. Its
// nonzero result is returned as is; a tie on the shared prefix is broken by length.
int Value::compareBytes(const void* bytes1, uint64_t length1, const void* bytes2,
                        uint64_t length2) noexcept {
    uint64_t common = length1 < length2 ? length1 : length2;
    if (common) {
        if (int c = std::memcmp(bytes1, bytes2, static_cast<size_t>(common)))
            return c;
    }
    return length1 < length2 ? -1 : length1 > length2 ? 1 : 0;
}

// The operand with the smaller scale is multiplied up to the other's scale. For example, {5, 0}
// against {123, 2} lifts 5 to 500 and gives 1. If the lift leaves the int64 range, the lifted
// value is larger in magnitude than any int64, so its own sign decides the result.
int Value::compareScaledInt(TimeValue left, TimeValue right) noexcept {
    int64_t x = left.value;
    int64_t y = right.value;
    auto lift = [](int64_t& v, int32_t d) {
        // false: v x 10^d leaves the int64 range (v is not zero then).
        if (v == 0)
            return true;
        // PowersOfTen is indexed only below 19, and 10^19 itself exceeds the int64 range, so any
        // nonzero v fails the lift here.
        if (d >= 19)
            return false;
        int64_t product;
        if (__builtin_mul_overflow(v, Util::PowersOfTen[d], &product))
            return false;
        v = product;
        return true;
    };
    if (left.scale < right.scale) {
        if (!lift(x, right.scale - left.scale))
            return x < 0 ? -1 : 1;
    } else if (left.scale > right.scale) {
        // When the right side's lift overflows, a negative y means the left side is greater, so
        // the signs are the reverse of the branch above.
        if (!lift(y, left.scale - right.scale))
            return y < 0 ? 1 : -1;
    }
    return signOf(x, y);
}

// With no context, a temporal type compared against a non-temporal one cannot use the session path
// and ends in a conversion error.
int Value::compare(const Value& other) const {
    return compare(other, nullptr);
}

// Null on the left gives -1 before the right side is examined, so two Nulls give -1 here;
// compareNullable is where they can count as equal. The identity shortcut comes only after the
// Null checks.
int Value::compare(const Value& other, SQLContext* context) const {
    if (type == Type::Null)
        return -1;
    if (other.type == Type::Null)
        return 1;
    if (this == &other)
        return 0;
    // A number that carries an enumeration compares by enum index. When the enumeration belongs to
    // the other side, the result is negated so that the sign still reads from this value's side.
    if (enumeration && TypeUtil::isNumberType(type))
        return enumeration->compareIndex(getInteger(0), other);
    if (other.enumeration && TypeUtil::isNumberType(other.type))
        return -other.enumeration->compareIndex(other.getInteger(0), *this);
    bool decided;
    if (type == other.type) {
        int c = compareSameType(*this, other, decided);
        if (decided)
            return c;
    }
    // A declared type, where one is set, takes the place of the stored type when the deciding type
    // is picked.
    Type v = declaredType != Type::Null ? declaredType : type;
    Type w = other.declaredType != Type::Null ? other.declaredType : other.type;
    // The side whose type has the larger typeNumber decides, and the left side wins ties. Then
    // come the overrides: a LOB or binary type beats a number, a character LOB beats a number, and
    // a Blob beats a character LOB. A remaining tie goes to the larger scale.
    int a = typeNumber(v) - typeNumber(w);
    if (isLobOrBinary(v) && TypeUtil::isNumberType(w))
        a = 1;
    else if (isLobOrBinary(w) && TypeUtil::isNumberType(v))
        a = -1;
    if (isCharacterLob(v) && TypeUtil::isNumberType(w))
        a = 1;
    else if (isCharacterLob(w) && TypeUtil::isNumberType(v))
        a = -1;
    if (isCharacterLob(v) && (w == Type::Blob || w == Type::BlobObject))
        a = -1;
    else if (isCharacterLob(w) && (v == Type::Blob || v == Type::BlobObject))
        a = 1;
    else if (a == 0)
        a = static_cast<int8_t>(getScale()) - static_cast<int8_t>(other.getScale());
    Type f = a >= 0 ? v : w;

    // When the deciding type is Null or a character type, both sides are read as text and compared
    // with blank padding, even if one of them is a number.
    if (f == Type::Null || TypeUtil::isCharacterType(f)) {
        String holder1;
        String holder2;
        const char* text1;
        const char* text2;
        uint64_t length1 = getText(&text1, &holder1, nullptr, false);
        uint64_t length2 = other.getText(&text2, &holder2, nullptr, false);
        return compareBlankPadded(text1, length1, text2, length2);
    }
    // This is the declared type with the larger typeNumber. A numeric declared type sends the pair
    // through the number comparison even when the deciding type is not a number.
    Type largerDeclared = typeNumber(declaredType) > typeNumber(other.declaredType)
                              ? declaredType
                              : other.declaredType;
    if (TypeUtil::isNumberType(f) || TypeUtil::isNumberType(largerDeclared)) {
        int c = compareAsNumbers(*this, other, decided);
        if (decided)
            return c;
    }
    // The number comparison could not decide, so the switch below uses the first stored type that
    // is not a number: this value's type if that qualifies, otherwise the other's.
    if (TypeUtil::isNumberType(f)) {
        f = type;
        if (TypeUtil::isNumberType(f))
            f = other.type;
    }
    switch (f) {
    case Type::Null:
        return 0;
    case Type::String:
    case Type::Char:
    case Type::VarChar: {
        // The error reports the bytes of whichever side is character typed; this is text that did
        // not parse as a number.
        const Value& text = TypeUtil::isCharacterType(type) ? *this : other;
        raiseUnconvertibleString(text.store.buffer.data,
                                 static_cast<size_t>(text.store.buffer.length), Type::Integer);
    }
    case Type::Date:
    case Type::Timestamp:
    case Type::Time:
        // With a context, ValueTemporal compares by the session's rules; without one, only two
        // stored temporal values can be compared.
        if (context)
            return ValueTemporal::compare(*this, other, f, context);
        // Without a session calendar only stored instants compare.
        if (TypeUtil::isDateTimeType(type) && TypeUtil::isDateTimeType(other.type))
            return compareScaledInt(store.time, other.store.time);
        break;
    // Both sides are rendered as strings and compared with strcmp, so comparison stops at the
    // first zero byte. The result is reduced to -1, 0 or 1.
    case Type::Clob:
    case Type::ClobObject: {
        String left;
        String right;
        getString(&left, nullptr, false);
        other.getString(&right, nullptr, false);
        int c = std::strcmp(left.getString(), right.getString());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // binaryBytes reads LOB content or raw buffers, so a binary value and a character LOB compare
    // here by their raw bytes.
    case Type::Blob:
    case Type::BlobObject:
    case Type::Bytes:
    case Type::BinaryString:
    case Type::BinaryVaryingString: {
        String holder1;
        String holder2;
        const char* bytes1;
        const char* bytes2;
        uint64_t length1 = binaryBytes(*this, &bytes1, holder1);
        uint64_t length2 = binaryBytes(other, &bytes2, holder2);
        return compareBytes(bytes1, length1, bytes2, length2);
    }
    // false orders before true.
    case Type::Boolean:
        return static_cast<int>(getBoolean()) - static_cast<int>(other.getBoolean());
    default:
        break;
    }
    raiseConversionNotImplemented(type, other.type);
}

// A collation applies only when the runtime type with the larger typeNumber is a character type;
// both sides are then read as text. Every other case uses the plain compare with no context.
int Value::compareCollated(const Value& other, const Collation* collation) const {
    Type larger = typeNumber(type) > typeNumber(other.type) ? type : other.type;
    if (collation && TypeUtil::isCharacterType(larger)) {
        String holder1;
        String holder2;
        const char* text1;
        const char* text2;
        uint64_t length1 = getText(&text1, &holder1, nullptr, false);
        uint64_t length2 = other.getText(&text2, &holder2, nullptr, false);
        return collation->compare(static_cast<size_t>(length1), text1, static_cast<size_t>(length2),
                                  text2);
    }
    return compare(other);
}

// Two Nulls are equal only when nullsEqual is set; otherwise compare's Null-first rule applies.
int Value::compareNullable(const Value& other, bool nullsEqual, const Collation* collation) const {
    if (nullsEqual && type == Type::Null && other.type == Type::Null)
        return 0;
    return compareCollated(other, collation);
}
