#pragma once
// A connection's character converter for the C library: UTF-8 mode passes
// text through; local mode converts between the locale's codeset and the
// engine's UTF-8 with the converter of the C++ library. Failures are SQL
// SqlCode::CharacterConversionFailed in the calling thread's record and a null result.

#include <cstdint>

#include "kelclient.h"

class RemI18n;

struct Kelvo_RemI18n {
    RemI18n* converter;  // owned; does the conversions
    const char* (*getDefaultConverterName)(Kelvo_RemI18n* self);
    const char* (*getConverterName)(Kelvo_RemI18n* self);
    void (*openByName)(Kelvo_RemI18n* self, const char* name);
    kelvo_bool_t (*isUtf8)(Kelvo_RemI18n* self);
    // New UTF-8 text (Kelvo_free it), or null after recording
    // SqlCode::CharacterConversionFailed.
    char* (*toDatabase)(Kelvo_RemI18n* self, const char* text, int32_t length);
    // New local text (Kelvo_free it) and its byte and UTF-16 unit counts, or null after recording
    // SqlCode::CharacterConversionFailed.
    char* (*fromDatabase)(Kelvo_RemI18n* self, const char* text, int32_t length, int32_t* bytes,
                          int32_t* units);
};

// Null when local mode cannot make its converter (the failure is recorded).
Kelvo_RemI18n* _Kelvo_RemI18n_create(bool utf8Mode) noexcept;
void _Kelvo_RemI18n_free(Kelvo_RemI18n* converter) noexcept;
