// Enum: a named enumeration of small integers.
#include "Types/Enum.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Foundation/SQLError.h"
#include "Types/Collation.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"

namespace {

// Reading p[1] is within the string because p[0] is a backslash, not the NUL. A backslash before
// any other character is kept as a literal byte.
bool isEscape(const char* p) noexcept {
    return p[0] == '\\' && (p[1] == '\\' || p[1] == '^');
}

// The decimal scale a value carries; 0 for the types without one.
int32_t scaleOf(const Value& value) noexcept {
    // Numeric reports the scale of its exact decimal. The three time types share one scale field,
    // and any other type counts as unscaled.
    switch (value.getType()) {
    case Type::SmallInt:
        return value.store.smallInt.scale;
    case Type::Integer:
        return value.store.integer.scale;
    case Type::BigInt:
        return value.store.bigInt.scale;
    case Type::Numeric:
        return static_cast<int32_t>(value.getNumeric().getScale());
    case Type::Date:
    case Type::Time:
    case Type::Timestamp:
        return value.store.time.scale;
    default:
        return 0;
    }
}

// A value of scale 0 as a 32-bit integer.
int32_t integerOf(const Value& value) {
    int64_t n = 0;
    switch (value.getType()) {
    case Type::Null:
        return 0;
    case Type::SmallInt:
        return value.store.smallInt.value;
    case Type::Integer:
        return value.store.integer.value;
    case Type::BigInt:
    case Type::ScaledNumeric:
        n = value.store.bigInt.value;
        break;
    case Type::Numeric:
        if (!value.getNumeric().fitsInt64(0))
            throw SQLEngine::SQLError(SqlCode::InvalidValue, "integer overflow");
        n = value.getNumeric().getInt64();
        break;
    case Type::Float:
    case Type::Double: {
        // std::round rounds halves away from zero, so 2.5 gives 3. The negated range test also
        // rejects NaN, since every comparison with NaN is false.
        const double d = std::round(value.store.doubleValue);
        if (!(d >= INT32_MIN && d <= INT32_MAX))
            throw SQLEngine::SQLError(SqlCode::InvalidValue, "integer overflow");
        return static_cast<int32_t>(d);
    }
    case Type::Boolean:
        return value.store.boolean;
    default:
        throw SQLEngine::SQLError(SqlCode::ConversionError,
                                  "conversion from type \"%s\" to integer is not implemented",
                                  TypeUtil::getName(value.getType()));
    }
    // BigInt, ScaledNumeric and Numeric values arrive here as 64 bits and must fit 32.
    if (n < INT32_MIN || n > INT32_MAX)
        throw SQLEngine::SQLError(SqlCode::InvalidValue, "integer overflow");
    return static_cast<int32_t>(n);
}

// The stored number as decimal text, for the error message.
String describeForError(const Value& value) {
    int64_t mantissa = 0;
    int32_t scale = scaleOf(value);
    switch (value.getType()) {
    case Type::SmallInt:
        mantissa = value.store.smallInt.value;
        break;
    case Type::Integer:
        mantissa = value.store.integer.value;
        break;
    case Type::Numeric:
        return value.getNumeric().toString();
    default:
        mantissa = value.store.bigInt.value;
        break;
    }
    // Scale 0 prints the mantissa alone. A negative scale, or one above 18, prints as mantissa E
    // exponent; for example, 5 at scale -2 prints "5E2".
    if (scale <= 0 || scale > 18)
        return String::fromFormat(scale ? "%I64dE%d" : "%I64d", mantissa, -scale);
    const bool negative = mantissa < 0;
    // Negating in unsigned arithmetic also handles INT64_MIN without overflow.
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(mantissa) : static_cast<uint64_t>(mantissa);
    uint64_t unit = 1;
    for (int32_t i = 0; i < scale; ++i)
        unit *= 10;
    // The fraction is zero-padded to the scale. For example, -1205 at scale 2 prints "-12.05".
    return String::fromFormat("%s%I64u.%0*I64u", negative ? "-" : "", magnitude / unit, scale,
                              magnitude % unit);
}

}  // namespace

Enum::Enum(const char* encoded, const Collation* c) : collation(c) {
    // Must run first: decodeText sizes both of its allocations from the counts this call sets.
    countEntries(encoded);
    decodeText(encoded);
}

Enum::~Enum() {
    delete[] entries;
    delete[] text;
}

// The first character is skipped as the opening separator, and each unescaped '^' after it closes
// one name. An escape pair counts as one byte. For example, "^a^b^" gives 2 entries and 4 text
// bytes, "a\0b\0"; null or empty input leaves both counts 0.
void Enum::countEntries(const char* encoded) {
    if (!encoded || !*encoded)
        return;
    for (const char* p = encoded + 1; *p; ++p) {
        if (isEscape(p))
            ++p;
        else if (*p == '^')
            ++entryCount;
        ++textLength;
    }
}

// The text buffer has one spare byte, so even an empty enum has a NUL. The entries array has at
// least one slot, so new never gets size 0.
void Enum::decodeText(const char* encoded) {
    text = new char[static_cast<size_t>(textLength) + 1];
    char* out = text;
    if (encoded && *encoded) {
        for (const char* p = encoded + 1; *p; ++p) {
            // Escapes collapse to the escaped character, and separators become NULs. For example,
            // "^a\^b^c^" decodes to "a^b" and "c".
            if (isEscape(p))
                *out++ = *++p;
            else
                *out++ = *p == '^' ? '\0' : *p;
        }
    }
    *out = '\0';
    entries = new char*[static_cast<size_t>(entryCount ? entryCount : 1)];
    char* name = text;
    for (int32_t i = 0; i < entryCount && name < text + textLength; ++i) {
        entries[i] = name;
        name += std::strlen(name) + 1;
    }
}

const char* Enum::getName(int32_t index) const {
    if (index == 0)
        return "";
    if (index < 0 || index > entryCount)
        throw SQLEngine::SQLError(SqlCode::InvalidValue,
                                  "index value \"%d\" is out of range for enum", index);
    return entries[index - 1];
}

// Any value with a non-zero scale is rejected before its type is examined.
int32_t Enum::parse(const Value& value, bool raiseErrors) const {
    if (scaleOf(value) != 0) {
        if (!raiseErrors)
            return -1;
        // The value's text form comes with the conversions; the stored
        // number is shown as mantissa and scale until then.
        throw SQLEngine::SQLError(SqlCode::InvalidValue, "invalid enum index \"%s\"",
                                  describeForError(value).getString());
    }
    if (TypeUtil::isCharacterType(value.getType())) {
        const char* chars = value.store.buffer.data;
        size_t size = static_cast<size_t>(value.store.buffer.length);
        // An empty or NUL-led string maps to index 0, the empty name.
        if (!chars || size == 0 || chars[0] == '\0')
            return 0;
        // Trailing blanks are trimmed, but at least one character is always kept; leading blanks
        // stay.
        while (size > 1 && std::strchr(" \t\r\n\f\v", chars[size - 1]))
            --size;
        // The first name in list order that matches wins, either through the collation or byte for
        // byte.
        for (int32_t i = 0; i < entryCount; ++i) {
            const size_t nameLength = std::strlen(entries[i]);
            if (collation && collation->compare(nameLength, entries[i], size, chars) == 0)
                return i + 1;
            if (nameLength == size && std::memcmp(entries[i], chars, size) == 0)
                return i + 1;
        }
        if (!raiseErrors)
            return -1;
        throw SQLEngine::SQLError(SqlCode::InvalidValue, "string \"%.*s\" is out of range for enum",
                                  static_cast<int>(size), chars);
    }
    // A number is taken as the index itself. Without raiseErrors, an out-of-range number is
    // returned unchanged.
    const int32_t index = integerOf(value);
    if (raiseErrors && (index < 0 || index > entryCount))
        throw SQLEngine::SQLError(SqlCode::InvalidValue,
                                  "index value \"%d\" is out of range for enum", index);
    return index;
}

int Enum::compareNames(const char* name, const char* other, const Collation* otherCollation) const {
    // The enum's own collation comes first, then the other enum's. Only the strcmp result is
    // mapped to -1, 0 or 1.
    const Collation* use = collation ? collation : otherCollation;
    if (use)
        return use->compare(std::strlen(name), name, std::strlen(other), other);
    const int c = std::strcmp(name, other);  // compares as unsigned characters
    return c < 0 ? -1 : c > 0;
}

int Enum::compareIndex(int32_t index, const Value& value) const {
    // Called first, so an out-of-range index throws before the value is examined.
    const char* name = getName(index);
    if (TypeUtil::isNumberType(value.getType())) {
        if (const Enum* other = value.getEnum()) {
            // Values of an equal enum compare by index. Values of a different enum compare by
            // name, so the order follows the names, not the positions.
            if (equals(this, other))
                return index - integerOf(value);
            return compareNames(name, other->getName(integerOf(value)), other->collation);
        }
        // A number with a non-zero scale makes parse return -1, and any index is then above it.
        return index - parse(value, false);
    }
    if (TypeUtil::isCharacterType(value.getType())) {
        const size_t nameLength = std::strlen(name);
        const size_t size = static_cast<size_t>(value.store.buffer.length);
        if (collation)
            return collation->compare(nameLength, name, size, value.store.buffer.data);
        // Without a collation the comparison is bytewise, and a name that is a prefix of the text
        // sorts first. For example, "ab" against "abc" gives -1.
        const int c = std::memcmp(name, value.store.buffer.data, std::min(nameLength, size));
        if (c != 0)
            return c < 0 ? -1 : 1;
        return nameLength < size ? -1 : nameLength > size;
    }
    // Comparing a name with other kinds of value needs the value
    // comparisons, which come with them.
    throw SQLEngine::SQLError(SqlCode::ConversionError,
                              "comparison of enum with type \"%s\" is not implemented",
                              TypeUtil::getName(value.getType()));
}

bool Enum::equals(const Enum* a, const Enum* b) {
    // Two null pointers are equal. The names must match in order, byte for byte; the collations
    // are not compared.
    if (a == b)
        return true;
    if (!a || !b || a->entryCount != b->entryCount)
        return false;
    for (int32_t i = 0; i < a->entryCount; ++i)
        if (std::strcmp(a->entries[i], b->entries[i]) != 0)
            return false;
    return true;
}

String Enum::encode() const {
    // The inverse of the decoding in decodeText. For example, the names "a^b" and "c" give
    // "^a\^b^c^", and an enum with no names gives "^".
    String result("^");
    for (int32_t i = 0; i < entryCount; ++i) {
        for (const char* p = entries[i]; *p; ++p) {
            if (*p == '^' || *p == '\\')
                result.append("\\");
            result.append(1, p);
        }
        result.append("^");
    }
    return result;
}

void Enum::toSqlList(String* out) const {
    // Embedded quotes are doubled: the list is pasted into SQL text.
    out->append("(");
    for (int32_t i = 0; i < entryCount; ++i) {
        if (i)
            out->append(",");
        out->append("'");
        for (const char* p = entries[i]; *p; ++p) {
            // Each character is appended on its own; a quote goes in as the doubled pair, so
            // O'Neil becomes 'O''Neil'.
            out->append(*p == '\'' ? 2 : 1, *p == '\'' ? "''" : p);
        }
        out->append("'");
    }
    out->append(")");
}

void Enum::checkDuplicate(const char* name, const char* entry) {
    // A byte-exact check with no collation, so "A" and "a" are not duplicates here.
    if (std::strcmp(name, entry) == 0)
        throw SQLEngine::SQLError(SqlCode::InvalidValue, "duplicate enum entry \"%s\"", entry);
}
