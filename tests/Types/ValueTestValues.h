/*
 * Builds Values from short recipes of the form kind:text, where the text may hold a mantissa and
 * scale split by '@', and turns getter results into text that can be compared. make chooses the
 * setter by kind. outcome runs a getter and, if it throws, reports the caught SQL error as "!code
 * message" in place of its result. hex and doubleText produce the hex and double text forms that
 * the expectations are written in.
 */
#pragma once
// Values of every kind for the conversion tests, named by a short text, and
// a getter's outcome written as text (or "!code message" for an error).
#include <cstring>
#include <string>

#include "Foundation/SQLError.h"
#include "Foundation/Util.h"
#include "Support/SqlErrorExpect.h"
#include "Types/SQLBlob.h"
#include "Types/Value.h"
#include "Types/ValueArray.h"

namespace ValueTestValues {

// "null", "string:12.5", "char:x", "varchar:x", "smallint:15@1", "integer:..",
// "bigint:..", "double:2.5", "numeric:1.25", "scaled:12345@2", "bytes:3031"
// (hex), "binary:3031", "boolean:1", "date:86400", "time:..", "timestamp:..",
// "clob:7", "blob:7", "blobobject:ab", "clobobject:true", "array:2".
inline void make(Value& v, const std::string& recipe) {
    // Without a colon, the whole recipe is the kind and the text is empty, as for "null".
    auto colon = recipe.find(':');
    std::string kind = recipe.substr(0, colon);
    std::string text = colon == std::string::npos ? "" : recipe.substr(colon + 1);
    // Splits "12345@2" into mantissa 12345 and scale 2; with no '@' the scale is 0.
    auto scaled = [&](int64_t& m, int32_t& s) {
        auto at = text.find('@');
        m = std::stoll(text.substr(0, at));
        s = at == std::string::npos ? 0 : std::stoi(text.substr(at + 1));
    };
    int64_t m;
    int32_t s;
    if (kind == "null") {
        v.setNull();
    } else if (kind == "string" || kind == "char" || kind == "varchar") {
        v.setString(text.size(), text.data());
        // setString gives one string type, so the kind then chooses String, Char or VarChar.
        v.type = kind == "string" ? Type::String : kind == "char" ? Type::Char : Type::VarChar;
    } else if (kind == "smallint") {
        scaled(m, s);
        v.setSmallInt(static_cast<int16_t>(m), s);
        // Writing the pair back after the setter keeps it exactly as written, so "bigint:100@1"
        // stays 100@1 instead of folding to 10@0; the integer and bigint branches do the same.
        v.store.smallInt = {static_cast<int16_t>(m), s};
    } else if (kind == "integer") {
        scaled(m, s);
        v.setInteger(static_cast<int32_t>(m), s);
        v.store.integer = {static_cast<int32_t>(m), s};
    } else if (kind == "bigint") {
        scaled(m, s);
        v.setBigInt(m, s);
        v.store.bigInt = {m, s};
    } else if (kind == "scaled") {
        scaled(m, s);
        v.setScaledNumeric(m, s);
        v.store.bigInt = {m, s};
    } else if (kind == "double") {
        v.setDouble(std::strtod(text.c_str(), nullptr));
    } else if (kind == "numeric") {
        ArbitraryDecimal d;
        d.parse(text.data(), text.size());
        v.setNumeric(&d);
    } else if (kind == "bytes" || kind == "binary") {
        String raw = Util::hexToBytes(String(text.c_str()));
        // setBuffer returns room for the decoded length of the chosen type, and the decoded bytes
        // are copied into it.
        char* data = v.setBuffer(kind == "bytes" ? Type::Bytes : Type::BinaryString, raw.length());
        std::memcpy(data, raw.getString(), raw.length());
    } else if (kind == "boolean") {
        v.setBoolean(text == "1");
    } else if (kind == "date" || kind == "time" || kind == "timestamp") {
        scaled(m, s);
        // The same mantissa@scale pair becomes a scaled date, time or timestamp.
        TimeValue t{m, s};
        if (kind == "date")
            v.setScaledDate(t);
        else if (kind == "time")
            v.setScaledTime(t);
        else
            v.setScaledTimestamp(t);
    } else if (kind == "clob") {
        v.setClob(std::stoll(text));
    } else if (kind == "blob") {
        v.setBlob(std::stoll(text));
    } else if (kind == "blobobject") {
        SQLBlob* lob = new StreamBinaryBlob(text.size(), text.data(), true);
        v.setBlobObject(lob);
        lob->release();
    } else if (kind == "clobobject") {
        Clob* lob = new StreamAsciiBlob(text.size(), text.data(), true);
        v.setClobObject(lob);
        lob->release();
    } else if (kind == "array") {
        // An array recipe holds only the element count.
        v.setArray(ValueArray(static_cast<uint32_t>(std::stoul(text))));
    } else {
        ADD_FAILURE() << "unknown kind " << recipe;
    }
}

inline std::string hex(const char* bytes, uint64_t length) {
    return Util::toHex(length, reinterpret_cast<const uint8_t*>(bytes), true).getString();
}

// Runs the getter; its result as text, or "!code message".
template <typename Getter>
std::string outcome(Getter getter) {
    std::string result;
    // If the getter throws, its result is dropped and the caught code and message take its place.
    if (auto caught = catchSqlError([&] { result = getter(); }))
        return "!" + std::to_string(caught->code) + " " + caught->message;
    return result;
}

inline std::string doubleText(double x) {
    char buffer[64];
    Value::formatDouble(x, sizeof buffer, buffer);
    return buffer;
}

}  // namespace ValueTestValues
