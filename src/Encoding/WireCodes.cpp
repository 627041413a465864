// The table of the 256 wire code bytes: each code's kind and the bytes after it.
#include "Encoding/WireCodes.h"

namespace WireCodes {
namespace {

// Types and lengths are built in one constexpr pass, so a code's kind and length come from the
// same fill call.
struct Tables {
    std::array<EsType, 256> types{};
    std::array<int8_t, 256> lengths{};
};

// The length grows by step from lengthAtFirst. The text codes 69-72 get -1 to -4, meaning 1-4
// length bytes, and 56-59 get 5-8 fixed bytes of a 64-bit integer.
constexpr void fill(Tables& t, int first, int last, EsType type, int lengthAtFirst, int step) {
    for (int code = first; code <= last; ++code) {
        t.types[code] = type;
        t.lengths[code] = static_cast<int8_t>(lengthAtFirst + step * (code - first));
    }
}

constexpr Tables build() {
    Tables t;  // every code starts Unknown with no length
    fill(t, 1, 1, EsType::Null, 0, 0);
    fill(t, 2, 3, EsType::Boolean, 0, 0);
    fill(t, 8, 8, EsType::Blob, 1, 0);
    fill(t, 9, 9, EsType::Clob, 1, 0);
    // Codes 10-51 carry their value in the code, so nothing follows them.
    fill(t, 10, 51, EsType::Int32, 0, 0);
    fill(t, 52, 55, EsType::Int32, 1, 1);
    fill(t, 56, 59, EsType::Int64, 5, 1);
    // The scaled lengths 1-9 count the scale byte plus 0-8 value bytes.
    fill(t, 60, 68, EsType::Scaled, 1, 1);
    fill(t, 69, 72, EsType::Utf8, -1, -1);
    fill(t, 73, 76, EsType::Opaque, -1, -1);
    fill(t, 77, 85, EsType::Double, 0, 1);
    fill(t, 86, 94, EsType::Milliseconds, 0, 1);
    fill(t, 95, 103, EsType::Nanoseconds, 0, 1);
    fill(t, 104, 108, EsType::Time, 0, 1);
    fill(t, 109, 148, EsType::Utf8, 0, 1);
    fill(t, 149, 188, EsType::Opaque, 0, 1);
    fill(t, 189, 193, EsType::Blob, 0, 1);
    fill(t, 194, 198, EsType::Clob, 0, 1);
    fill(t, 199, 199, EsType::ArbitraryDecimal, -1, 0);
    fill(t, 200, 200, EsType::UUID, 16, 0);
    // Date, time and timestamp lengths start at 2: the scale byte and at least one value byte.
    fill(t, 201, 208, EsType::ScaledDate, 2, 1);
    fill(t, 209, 216, EsType::ScaledTime, 2, 1);
    fill(t, 217, 224, EsType::ScaledTimestamp, 2, 1);
    fill(t, 225, 225, EsType::ArbitraryDecimal, -1, 0);
    fill(t, 231, 238, EsType::Array, 1, 1);
    fill(t, 239, 239, EsType::ArbitraryDecimal, -1, 0);
    fill(t, 240, 240, EsType::DebugBarrier, 0, 0);
    return t;
}

constexpr Tables tables = build();

}  // namespace

// These arrays are copies of a constant expression, so they are constant-initialized and other
// files see them filled before any dynamic initialization runs.
const std::array<EsType, 256> codeTypes = tables.types;
const std::array<int8_t, 256> codeLengths = tables.lengths;

}  // namespace WireCodes
