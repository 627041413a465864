#pragma once
// Checked size conversions and the text errors of the value model's
// parsers.
#include <cstddef>
#include <cstdint>

// n when it fits; PlatformKind::Conversion "Overflow while converting
// size_t to int32" otherwise.
int32_t checkedInt32(size_t n);

// SqlCode::ConversionError whose message is format (one %s) filled with a copy of the
// counted text.
[[noreturn]] void raiseTextError(const char* format, const char* text, size_t length);
// The same with one more argument after the text ("%d": a scale, a limit).
[[noreturn]] void raiseTextErrorArg(const char* format, const char* text, size_t length,
                                    int32_t argument);
