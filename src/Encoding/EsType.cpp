// The names of the wire item kinds (EsType).
#include "Encoding/EsType.h"

// The array is indexed by the enum's number, so the names must stay in declaration order, one per
// kind from Unknown (0) to EndOfInput (21).
const char* esTypeName(EsType type) noexcept {
    // clang-format off
    static const char* const names[] = {
        "EsType::Unknown",      "EsType::Null",         "EsType::Blob",
        "EsType::Opaque",       "EsType::Clob",         "EsType::Utf8",
        "EsType::Int32",        "EsType::Int64",        "EsType::Scaled",
        "EsType::Double",       "EsType::ArbitraryDecimal", "EsType::Time",
        "EsType::Milliseconds", "EsType::Nanoseconds",  "EsType::UUID",
        "EsType::Boolean",      "EsType::ScaledTime",   "EsType::ScaledDate",
        "EsType::ScaledTimestamp", "EsType::Array",     "EsType::DebugBarrier",
        "EsType::EndOfInput",
    };
    // clang-format on
    const auto n = static_cast<unsigned>(type);
    // Numbers 22 and above have no entry. The bound is the array's own size, so adding a name
    // extends it.
    return n < sizeof(names) / sizeof(names[0]) ? names[n] : "Invalid EsType";
}
