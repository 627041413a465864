// RemI18n: a connection's character converter over ICU.
#include "Remote/RemI18n.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "Foundation/LocalCodeset.h"
#include "Foundation/Log.h"
#include "Foundation/SQLError.h"
#include "Foundation/ScopeGuard.h"
#include "Remote/RemI18nTrace.h"

using SQLEngine::SQLError;

namespace {

// ICU takes int32_t lengths, so a negative count or one above INT32_MAX is refused. For example,
// 3,000,000,000 throws a PlatformException instead of wrapping to a negative length.
int32_t checkedLength(int64_t length) {
    if (length < 0 || length > INT32_MAX)
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to int32");
    return static_cast<int32_t>(length);
}

// Memory comes from malloc so that the MallocFree owners below, and callers of the returned
// buffers, release it with free. A null result becomes std::bad_alloc.
template <typename T>
T* allocate(size_t count) {
    T* p = static_cast<T*>(std::malloc(count * sizeof(T)));
    if (!p)
        throw std::bad_alloc();
    return p;
}

}  // namespace

// In UTF-8 mode no ICU converter is opened, so active stays null and every conversion throws
// through requireActive. Otherwise ICU's default converter is opened first, then replaced by the
// local codeset if that name opens; if it does not, the ICU default stays.
RemI18n::RemI18n(bool utf8Mode) {
    if (utf8Mode) {
        utf8 = true;
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    defaultConverter = ucnv_open(nullptr, &status);
    if (U_FAILURE(status))
        throw SQLError(SqlCode::CharacterConversionFailed, "Error (%s) getting default converter",
                       u_errorName(status));
    active = defaultConverter;
    status = U_ZERO_ERROR;
    const char* name = ucnv_getName(defaultConverter, &status);
    // The destructor does not run when a constructor throws, so the converter opened above is
    // closed here before the throw.
    if (U_FAILURE(status)) {
        closeConverters();
        throw SQLError(SqlCode::CharacterConversionFailed, "Error (%s) getting name of converter",
                       u_errorName(status));
    }
    // This is a substring test, so any converter name that contains "UTF-8" sets the flag.
    utf8 = std::strstr(name, "UTF-8") != nullptr;
    setDefaultConverter(localCodeset().c_str());
}

RemI18n::~RemI18n() {
    closeConverters();
}

// active may point at the same converter as defaultConverter. Closing it only when it is distinct
// avoids a double close, and nulling both makes a repeated call a no-op.
void RemI18n::closeConverters() {
    if (active && active != defaultConverter)
        ucnv_close(active);
    if (defaultConverter)
        ucnv_close(defaultConverter);
    active = nullptr;
    defaultConverter = nullptr;
}

// A name that fails to open leaves active null, so later conversions throw. The flag is set only
// for the exact spelling "UTF-8", and is returned.
bool RemI18n::setConverter(const char* name) {
    if (active && active != defaultConverter)
        ucnv_close(active);
    UErrorCode status = U_ZERO_ERROR;
    active = ucnv_open(name, &status);
    if (U_FAILURE(status))
        active = nullptr;
    utf8 = name && std::strcmp(name, "UTF-8") == 0;
    return utf8;
}

// The new converter is opened before the old ones are closed, so an empty or unknown name returns
// false and leaves the current state untouched. The flag is set when either the requested name or
// ICU's canonical name is "UTF-8".
bool RemI18n::setDefaultConverter(const char* name) {
    if (!name || !*name)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* opened = ucnv_open(name, &status);
    if (U_FAILURE(status))
        return false;
    closeConverters();
    active = defaultConverter = opened;
    const char* canonical = nameOf(opened);
    utf8 = std::strcmp(name, "UTF-8") == 0 || std::strcmp(canonical, "UTF-8") == 0;
    return utf8;
}

// Gives an empty string rather than null when ICU cannot report a name.
const char* RemI18n::nameOf(UConverter* converter) {
    UErrorCode status = U_ZERO_ERROR;
    const char* name = ucnv_getName(converter, &status);
    return U_FAILURE(status) || !name ? "" : name;
}

// Reports "UTF-8" whenever the flag is set, even if a converter with another name is open.
const char* RemI18n::getActiveName() const {
    return utf8 || !active ? "UTF-8" : nameOf(active);
}

const char* RemI18n::getDefaultName() const {
    return utf8 || !defaultConverter ? "UTF-8" : nameOf(defaultConverter);
}

void RemI18n::requireActive() const {
    // In UTF-8 mode, or after a converter name that did not open, there is
    // nothing to convert with: an SQL error rather than a process exit.
    if (!active)
        throw SQLError(SqlCode::CharacterConversionFailed, "No character converter is active");
}

char* RemI18n::convertLocalToUtf8(const char* text, int64_t byteCount) const {
    return localToUtf8(text, byteCount, true);
}

// Takes the same path as the traced overload but with tracing off, so the text never reaches the
// trace.
char* RemI18n::convertSecretToUtf8(const char* text) const {
    return localToUtf8(text ? text : "", text ? static_cast<int64_t>(std::strlen(text)) : 0, false);
}

// Goes from local bytes to UTF-16, then from UTF-16 to UTF-8. Each step has its own failure
// message.
char* RemI18n::localToUtf8(const char* text, int64_t byteCount, bool traced) const {
    int32_t n = checkedLength(byteCount);
    requireActive();
    if (traced) {
        RemI18nTrace::text(
            "RemI18n::convertLocalToUtf8: Converting string \"%.*s\" to UTF-8 (nBytes=%d)\n", n,
            text, n);
        RemI18nTrace::bytes("convertLocalToUtf8", "Local", text, n);
    }

    std::unique_ptr<UChar, MallocFree> unicode(allocate<UChar>(static_cast<size_t>(n) + 1));
    // A byte the local code page does not define is an error, as in the other
    // direction: ICU's default would store a substitute character in its place.
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(active, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    status = U_ZERO_ERROR;
    int32_t units = ucnv_toUChars(active, unicode.get(), n + 1, text, n, &status);
    // The not-terminated warning means the output filled all n+1 units with no room for the
    // terminator written below, so it is treated as a failure.
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING)
        throw SQLError(SqlCode::CharacterConversionFailed,
                       "Failure translating local character encoding (%s) to database character "
                       "encoding (UTF-8).",
                       getActiveName());
    unicode.get()[units] = 0;
    if (traced)
        RemI18nTrace::units("convertLocalToUtf8", unicode.get(), units);

    // A UTF-16 unit needs at most 3 UTF-8 bytes, and a surrogate pair needs 4 for 2 units, so 4
    // bytes per unit plus slack is enough; 10 units get 80 bytes. Passing capacity-1 keeps one
    // byte for the terminator.
    size_t capacity = static_cast<size_t>(units) * 4 + 40;
    std::unique_ptr<char, MallocFree> out(allocate<char>(capacity));
    int32_t written = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(out.get(), static_cast<int32_t>(capacity - 1), &written, unicode.get(), units,
                &status);
    if (U_FAILURE(status))
        throw SQLError(SqlCode::CharacterConversionFailed,
                       "Failure translating Unicode to database character encoding (UTF-8).");
    out.get()[written] = 0;
    if (traced)
        RemI18nTrace::bytes("convertLocalToUtf8", "UTF-8", out.get(), written);
    // The caller owns the buffer and must free it.
    return out.release();
}

char* RemI18n::convertLocalToUtf8(const char* text) const {
    return convertLocalToUtf8(text ? text : "", text ? static_cast<int64_t>(std::strlen(text)) : 0);
}

char* RemI18n::convertLocalToUtf8(const String& text) const {
    return convertLocalToUtf8(text.getString(), static_cast<int64_t>(text.length()));
}

// outCharCount receives UTF-16 units, not characters, so a character outside the BMP counts as 2.
// Invalid UTF-8 throws.
char* RemI18n::convertUtf8ToLocal(const char* text, int64_t byteCount, int32_t* outByteCount,
                                  int32_t* outCharCount) const {
    int32_t n = checkedLength(byteCount);
    requireActive();
    RemI18nTrace::bytes("convertUtf8ToLocal", "UTF-8", text, n);

    std::unique_ptr<UChar, MallocFree> unicode(allocate<UChar>(static_cast<size_t>(n) + 1));
    int32_t units = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(unicode.get(), n + 1, &units, text, n, &status);
    if (U_FAILURE(status))
        throw SQLError(
            SqlCode::CharacterConversionFailed,
            "Failure translating database character encoding (UTF-8) to Unicode encoding.");
    unicode.get()[units] = 0;
    RemI18nTrace::units("convertUtf8ToLocal", unicode.get(), units);

    status = U_ZERO_ERROR;
    // The stop callback turns an unmappable character into an error instead of a substitute. The
    // reset drops any state left over from an earlier conversion.
    ucnv_setFromUCallBack(active, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_resetFromUnicode(active);
    // Each unit is given the converter's widest character, plus room for 10 extra: 5 units at a
    // maximum of 2 bytes get 30 bytes, with one more for the terminator.
    size_t capacity =
        (static_cast<size_t>(units) + 10) * static_cast<size_t>(ucnv_getMaxCharSize(active));
    std::unique_ptr<char, MallocFree> out(allocate<char>(capacity + 1));
    status = U_ZERO_ERROR;
    int32_t written = ucnv_fromUChars(active, out.get(), static_cast<int32_t>(capacity),
                                      unicode.get(), units, &status);
    if (U_FAILURE(status))
        throw SQLError(SqlCode::CharacterConversionFailed,
                       "Failure translating database character encoding (UTF-8) to local character "
                       "encoding (%s).",
                       getActiveName());
    out.get()[written] = 0;
    if (outByteCount)
        *outByteCount = written;
    if (outCharCount)
        *outCharCount = units;
    RemI18nTrace::text("RemI18n::convertUtf8ToLocal: Local string is %.*s\n", written, out.get());
    return out.release();
}

char* RemI18n::convertUtf8ToLocal(const char* text) const {
    return convertUtf8ToLocal(text ? text : "", text ? static_cast<int64_t>(std::strlen(text)) : 0);
}

// The String is built from the returned byte count, not by scanning for a terminator.
void RemI18n::convertUtf8ToLocal(const char* text, int64_t byteCount, String& out) const {
    int32_t length = 0;
    std::unique_ptr<char, MallocFree> local(convertUtf8ToLocal(text, byteCount, &length));
    out = String(static_cast<size_t>(length), local.get());
}
