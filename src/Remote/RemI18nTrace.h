#pragma once
// Conversion traces of the "i81n" log category. Texts may carry SQL literals,
// so they are written only when a listener asks for that category itself;
// debug priority alone does not show them.

#include <cstdint>

#include <unicode/umachine.h>

namespace RemI18nTrace {

bool enabled();
void text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "RemI18n::<op>: <label> is \"<%2x per byte>\""
void bytes(const char* operation, const char* label, const char* data, int32_t length);
// "RemI18n::<op>: Unicode is: \"<%4x per unit>\""
void units(const char* operation, const UChar* data, int32_t length);

}  // namespace RemI18nTrace
