#pragma once
// A connection's character converter: passes text through in UTF-8 mode, or
// converts between the local code page and UTF-8 through ICU converters.

#include <cstdint>

#include "Foundation/StringClass.h"

struct UConverter;

class RemI18n {
public:
    explicit RemI18n(bool utf8);
    ~RemI18n();
    RemI18n(const RemI18n&) = delete;
    RemI18n& operator=(const RemI18n&) = delete;

    // Replaces the active converter; returns the new UTF-8 mode.
    bool setConverter(const char* name);
    // Replaces both converters when the name opens; false when it does not.
    bool setDefaultConverter(const char* name);
    const char* getActiveName() const;
    const char* getDefaultName() const;
    bool isUtf8() const noexcept { return utf8; }

    // New NUL-terminated buffers, freed by the caller with free().
    char* convertLocalToUtf8(const char* text, int64_t byteCount) const;
    char* convertLocalToUtf8(const char* text) const;
    char* convertLocalToUtf8(const String& text) const;
    // The same without the conversion trace: for passwords.
    char* convertSecretToUtf8(const char* text) const;
    char* convertUtf8ToLocal(const char* text, int64_t byteCount, int32_t* outByteCount = nullptr,
                             int32_t* outCharCount = nullptr) const;
    char* convertUtf8ToLocal(const char* text) const;
    void convertUtf8ToLocal(const char* text, int64_t byteCount, String& out) const;

private:
    char* localToUtf8(const char* text, int64_t byteCount, bool traced) const;
    void closeConverters();
    void requireActive() const;
    static const char* nameOf(UConverter* converter);

    UConverter* active = nullptr;            // used for every conversion; null in UTF-8 mode
    UConverter* defaultConverter = nullptr;  // set at construction or by setDefaultConverter
    bool utf8 = false;                       // text needs no conversion
};
