// Text forms of a value: the result-set text, display widths, the decimal
// text padded to a column's scale and the bounded copy into caller memory.
#include <charconv>
#include <cmath>
#include <cstring>

#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Types/Enum.h"
#include "Types/InlineBuffer.h"
#include "Types/SQLBlob.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueErrors.h"
#include "Types/ValueLobContent.h"
#include "Types/ValueTemporalText.h"

using SQLEngine::SQLError;

namespace {

// Bytes formatScaled may write (NUL included).
size_t scaledTextBound(int32_t scale, int32_t extraZeros) {
    // 24 covers a sign, 20 digits, a point and the NUL; added to that are the scale's zeros, the
    // extra zeros and up to 18 trailing zeros for a negative scale.
    return 24 + static_cast<size_t>(scale > 0 ? scale : 0) +
           static_cast<size_t>(extraZeros > 0 ? extraZeros : 0) + (scale < 0 ? 19 : 0);
}

// A working buffer on the stack for short texts, else on the heap.
using TextBuffer = InlineBuffer<>;

// Replaces out with the hexadecimal text of the bytes.
void appendHex(String* out, uint64_t length, const char* bytes) {
    *out = Util::toHex(length, reinterpret_cast<const uint8_t*>(bytes), true);
}

// Reports the stored length, the space given and the text itself.
[[noreturn]] void raiseTextTruncation(uint64_t length, size_t size, const char* text) {
    throw SQLError(SqlCode::Truncation,
                   "string truncation of %Iu bytes into %Iu bytes from \"%.*s\"",
                   static_cast<size_t>(length), size, static_cast<int>(length), text);
}

}  // namespace

// Writes mantissa / 10^scale as decimal text with a NUL and returns its length without the NUL.
// For example, 12345 at scale 2 gives 123.45, 5 at 3 gives .005, -12 at -2 gives -1200 and 0 at 2
// gives 0.00. A nonzero mantissa at a scale below -18 gives ***. Otherwise extraZeros adds that
// many zeros, with a point if there is none yet, so 15 at scale 0 with 2 gives 15.00.
int32_t Value::formatScaled(int64_t mantissa, int32_t scale, char* buffer, int32_t extraZeros) {
    char* out = buffer;
    bool point = false;
    if (mantissa == 0) {
        *out++ = '0';
        // Zero with a scale that is not positive, or that is above 124, is just 0 before any extra
        // zeros.
        if (scale >= 1 && scale <= 124) {
            *out++ = '.';
            point = true;
            for (int32_t i = 0; i < scale; ++i)
                *out++ = '0';
        }
    } else if (scale < -18) {
        // Copies the three stars and their NUL.
        std::memcpy(buffer, "***", 4);
        return 3;
    } else {
        // Digits are collected lowest first; 24 places hold the 20 digits of any uint64.
        char digits[24];
        int count = 0;
        // Unsigned negation, so INT64_MIN still gets its magnitude.
        uint64_t magnitude =
            mantissa < 0 ? 0 - static_cast<uint64_t>(mantissa) : static_cast<uint64_t>(mantissa);
        while (magnitude != 0) {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        }
        if (mantissa < 0)
            *out++ = '-';
        if (scale <= 0) {
            // A negative scale stands for that many trailing zeros.
            for (int i = count - 1; i >= 0; --i)
                *out++ = digits[i];
            for (int32_t i = 0; i < -scale; ++i)
                *out++ = '0';
        } else if (count <= scale) {
            *out++ = '.';
            point = true;
            for (int32_t i = count; i < scale; ++i)
                *out++ = '0';
            for (int i = count - 1; i >= 0; --i)
                *out++ = digits[i];
        } else {
            for (int i = count - 1; i >= 0; --i) {
                *out++ = digits[i];
                // With 12345 at scale 2, the point goes after digit index 2, giving 123 and then
                // .45.
                if (i == scale) {
                    *out++ = '.';
                    point = true;
                }
            }
        }
    }
    if (extraZeros > 0) {
        if (!point)
            *out++ = '.';
        for (int32_t i = 0; i < extraZeros; ++i)
            *out++ = '0';
    }
    *out = 0;
    return static_cast<int32_t>(out - buffer);
}

// Writes at most size - 1 characters and a NUL, cutting the text silently. NaN is written as nan,
// and other values use 16 significant digits, so 1e20 gives 1e+20.
void Value::formatDouble(double x, size_t size, char* buffer) {
    if (size == 0)
        return;
    char text[40];
    size_t length;
    if (std::isnan(x)) {
        std::memcpy(text, "nan", 3);
        length = 3;
    } else {
        // The C locale's "%.16g", whatever locale the process runs in.
        auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 16);
        length = static_cast<size_t>(result.ptr - text);
    }
    if (length >= size)
        length = size - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
}

// Exact and temporal kinds report their stored scale and Numeric reports its decimal's; every
// other kind has scale 0.
int32_t Value::getScale() const noexcept {
    switch (type) {
    case Type::SmallInt:
        return store.smallInt.scale;
    case Type::Integer:
        return store.integer.scale;
    case Type::BigInt:
    case Type::ScaledNumeric:
        return store.bigInt.scale;
    case Type::Date:
    case Type::Timestamp:
    case Type::Time:
        return store.time.scale;
    case Type::Numeric:
        return static_cast<int32_t>(getNumeric().getScale());
    default:
        return 0;
    }
}

// An enumeration gives its name's length first. Character, binary, Blob and Clob kinds give their
// content length. Other kinds give a fixed width per kind, or 32 when not listed.
uint64_t Value::getStringLength() const {
    if (enumeration)
        return std::strlen(enumeration->getName(getInteger(0)));
    switch (type) {
    case Type::Null:
        return 0;
    case Type::String:
    case Type::Char:
    case Type::VarChar:
    case Type::Bytes:
    case Type::BinaryString:
    case Type::BinaryVaryingString:
        return store.buffer.length;
    case Type::SmallInt:
        return 6;
    case Type::Integer:
        return 11;
    case Type::BigInt:
        return 21;
    case Type::Float:
    case Type::Double:
        return 23;
    case Type::Date:
        return 12;
    case Type::Timestamp:
        return 24;
    case Type::Time:
        return 13;
    case Type::BlobObject:
        return static_cast<uint64_t>(store.blobObject->length());
    case Type::ClobObject:
        return static_cast<uint64_t>(store.clobObject->length());
    default:
        return 32;
    }
}

// Sets out to the value's text and returns out's characters. With raw, binary and Blob bytes pass
// through unchanged; without it, they become hexadecimal text.
const char* Value::getString(String* out, SQLContext* context, bool raw) const {
    if (enumeration) {
        *out = enumeration->getName(getInteger(0));
        return out->getString();
    }
    switch (type) {
    case Type::Null:
        *out = String();
        break;
    case Type::String:
    case Type::Char:
    case Type::VarChar:
        out->assign(static_cast<size_t>(store.buffer.length), store.buffer.data);
        break;
    case Type::Boolean:
        *out = store.boolean ? "TRUE" : "FALSE";
        break;
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt:
    case Type::ScaledNumeric: {
        int32_t scale = getScale();
        TextBuffer buffer(scaledTextBound(scale, 0));
        int32_t length =
            formatScaled(convertToInteger(scale, Type::BigInt, true), scale, buffer.data(), 0);
        out->assign(static_cast<size_t>(length), buffer.data());
        break;
    }
    case Type::Float:
    case Type::Double: {
        char buffer[128];
        formatDouble(store.doubleValue, sizeof buffer, buffer);
        *out = buffer;
        break;
    }
    case Type::Numeric:
        *out = getNumeric().toString();
        break;
    case Type::Bytes:
    case Type::BinaryString:
    case Type::BinaryVaryingString:
        if (raw)
            out->assign(static_cast<size_t>(store.buffer.length), store.buffer.data);
        else
            appendHex(out, store.buffer.length, store.buffer.data);
        break;
    case Type::BlobObject: {
        String content = ValueLobContent::read(store.blobObject);
        if (raw)
            *out = content;
        else
            appendHex(out, content.length(), content.getString());
        break;
    }
    case Type::ClobObject:
        *out = ValueLobContent::read(store.clobObject);
        break;
    case Type::Date:
    case Type::Timestamp:
    case Type::Time:
        ValueTemporalText::format(*this, out, context);
        break;
    default:
        // LOB ids and the reserved types have no text.
        raiseConversionNotImplemented(type, Type::String);
    }
    return out->getString();
}

// Returns the characters without copying: the stored buffer of a character kind, an enumeration
// name or a literal. Other kinds raise. When length is given, it receives the byte count.
const char* Value::getCString(size_t* length) const {
    const char* text;
    size_t size;
    if (enumeration) {
        text = enumeration->getName(getInteger(0));
        size = std::strlen(text);
    } else if (type == Type::Null) {
        text = "";
        size = 0;
    } else if (TypeUtil::isCharacterType(type)) {
        text = store.buffer.data;
        size = static_cast<size_t>(store.buffer.length);
    } else if (type == Type::Boolean) {
        text = store.boolean ? "TRUE" : "FALSE";
        size = store.boolean ? 4 : 5;
    } else {
        raiseConversionNotImplemented(type, Type::String);
    }
    if (length)
        *length = size;
    return text;
}

// Points *text into the value's own buffer for character kinds and raw Bytes, avoiding a copy.
// Other kinds are formatted into holder and *text points into it, so holder must outlive that use.
uint64_t Value::getText(const char** text, String* holder, SQLContext* context, bool raw) const {
    if (!enumeration && (TypeUtil::isCharacterType(type) || (type == Type::Bytes && raw))) {
        *text = store.buffer.data ? store.buffer.data : "";
        return store.buffer.length;
    }
    if (enumeration) {
        *text = enumeration->getName(getInteger(0));
        return std::strlen(*text);
    }
    getString(holder, context, raw);
    *text = holder->getString();
    return holder->length();
}

// Copies the text into caller memory of size bytes. Character and Bytes kinds copy without a NUL
// and may fill the memory exactly, and Boolean likewise writes no NUL. Numbers, Clobs and temporal
// kinds need room for a NUL too.
uint64_t Value::toBuffer(size_t size, char* buffer, SQLContext* context) const {
    if (enumeration) {
        const char* name = enumeration->getName(getInteger(0));
        size_t length = std::strlen(name);
        if (length >= size)
            raiseTextTruncation(length, size, name);
        std::memcpy(buffer, name, length + 1);
        return length;
    }
    switch (type) {
    case Type::Null:
        if (size > 0)
            buffer[0] = 0;
        return 0;
    case Type::String:
    case Type::Char:
    case Type::VarChar:
    case Type::Bytes:
        if (store.buffer.length > size)
            raiseTextTruncation(store.buffer.length, size, store.buffer.data);
        if (store.buffer.length)
            std::memcpy(buffer, store.buffer.data, static_cast<size_t>(store.buffer.length));
        return store.buffer.length;
    case Type::SmallInt:
    case Type::Integer:
    case Type::BigInt: {
        // The type's fixed width is demanded first, even when the value's text is shorter.
        size_t least = type == Type::SmallInt ? 6 : type == Type::Integer ? 11 : 21;
        if (size < least)
            raiseConversionTruncation();
        // A large scale can make the text longer than the type's width.
        int32_t scale = getScale();
        TextBuffer text(scaledTextBound(scale, 0));
        int32_t length =
            formatScaled(convertToInteger(scale, Type::BigInt, true), scale, text.data(), 0);
        // The text and its NUL must both fit.
        if (static_cast<size_t>(length) >= size)
            raiseConversionTruncation();
        std::memcpy(buffer, text.data(), static_cast<size_t>(length) + 1);
        return static_cast<uint64_t>(length);
    }
    case Type::Float:
    case Type::Double:
        // 23 bytes are demanded, and formatDouble then cuts the text to size - 1 in any case.
        if (size < 23)
            raiseConversionTruncation();
        formatDouble(store.doubleValue, size, buffer);
        return std::strlen(buffer);
    case Type::BlobObject: {
        // The length reported is the length written.
        return ValueLobContent::copyPrefix(store.blobObject, size, buffer);
    }
    case Type::ClobObject: {
        uint64_t length = static_cast<uint64_t>(store.clobObject->length());
        // The whole Clob and a NUL must fit; otherwise the needed and available sizes are
        // reported.
        if (size < length + 1)
            throw SQLError(SqlCode::Truncation,
                           "string truncation during conversion.  Needed %Iu, only have %Iu",
                           static_cast<size_t>(length), size);
        uint64_t copied = ValueLobContent::copyPrefix(store.clobObject, length, buffer);
        buffer[copied] = 0;
        return copied;
    }
    case Type::Numeric:
        // The returned length is counted with strlen over what toString wrote.
        getNumeric().toString(size, buffer);
        return std::strlen(buffer);
    case Type::Date:
    case Type::Timestamp:
    case Type::Time:
        return ValueTemporalText::toBuffer(*this, size, buffer, context);
    case Type::Boolean: {
        size_t length = store.boolean ? 4 : 5;
        if (size < length)
            raiseConversionTruncation();
        std::memcpy(buffer, store.boolean ? "TRUE" : "FALSE", length);
        return length;
    }
    default:
        raiseConversionNotImplemented(type, Type::String);
    }
}

// Like getString, but the decimal text gets extraZeros more zeros. Scaled integers get them
// through formatScaled, and Numeric by appending to its text, with a point when its scale is 0, so
// 12 with two gives 12.00. Other kinds ignore extraZeros.
const char* Value::getDecimalString(String* out, int32_t extraZeros, SQLContext* context,
                                    bool raw) const {
    if (!enumeration) {
        switch (type) {
        case Type::SmallInt:
        case Type::Integer:
        case Type::BigInt:
        case Type::ScaledNumeric: {
            int32_t scale = getScale();
            TextBuffer buffer(scaledTextBound(scale, extraZeros));
            int32_t length = formatScaled(convertToInteger(scale, Type::BigInt, true), scale,
                                          buffer.data(), extraZeros);
            out->assign(static_cast<size_t>(length), buffer.data());
            return out->getString();
        }
        case Type::Numeric:
            getString(out, context, raw);
            if (extraZeros > 0) {
                if (getNumeric().getScale() == 0)
                    *out += ".";
                for (int32_t i = 0; i < extraZeros; ++i)
                    *out += '0';
            }
            return out->getString();
        default:
            break;
        }
    }
    return getString(out, context, raw);
}

// Shortens character kinds to n bytes by changing the length alone, leaving the buffer in place;
// other kinds, and text already n bytes or shorter, are left untouched.
void Value::truncateText(uint64_t n) noexcept {
    if (TypeUtil::isCharacterType(type) && store.buffer.length > n)
        store.buffer.length = n;
}
