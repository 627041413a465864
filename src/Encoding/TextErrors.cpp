// Checked size conversions and the raisers of the value parsers' text errors.
#include "Encoding/TextErrors.h"

#include <cstdint>

#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "Foundation/StringClass.h"

int32_t checkedInt32(size_t n) {
    if (n > static_cast<size_t>(INT32_MAX))
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to int32");
    return static_cast<int32_t>(n);
}

void raiseTextError(const char* format, const char* text, size_t length) {
    const String copy(length, text);  // freed while the error leaves
    throw SQLEngine::SQLError(SqlCode::ConversionError, format, copy.getString());
}

void raiseTextErrorArg(const char* format, const char* text, size_t length, int32_t argument) {
    const String copy(length, text);
    throw SQLEngine::SQLError(SqlCode::ConversionError, format, copy.getString(), argument);
}
