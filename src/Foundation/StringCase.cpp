// Case mapping and case-insensitive equality through ICU's root locale. Each
// thread opens its own case maps and collators on first use and closes them
// when it ends (ThreadKept); a call at its end opens its own.

#include <unicode/ucasemap.h>
#include <unicode/ucol.h>
#include <unicode/utf8.h>

#include <cstring>
#include <memory>

#include "Foundation/StringClass.h"
#include "Foundation/ThreadKept.h"

namespace {

struct CaseMapCloser {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};
struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using CaseMapHandle = std::unique_ptr<UCaseMap, CaseMapCloser>;
using CollatorHandle = std::unique_ptr<UCollator, CollatorCloser>;

// The ICU objects of one thread, each opened for "root" on first use.
struct ThreadCaseObjects {
    // Case map of String::caseMap.
    CaseMapHandle caseMap;
    // Case map of String::caseMapUtf8.
    CaseMapHandle caseMapUtf8;
    // Collator of the member and two-C-string equalsIgnoreCase.
    CollatorHandle collator;
    // Collator of the counted equalsIgnoreCase.
    CollatorHandle countedCollator;
};

using CaseObjects = ThreadKept<ThreadCaseObjects>::Use;

UCaseMap* openCaseMap(CaseMapHandle& handle) {
    if (!handle) {
        UErrorCode status = U_ZERO_ERROR;
        handle.reset(ucasemap_open("root", 0, &status));
    }
    return handle.get();
}

UCollator* openCollator(CollatorHandle& handle) {
    if (!handle) {
        UErrorCode status = U_ZERO_ERROR;
        handle.reset(ucol_open("root", &status));
    }
    UErrorCode status = U_ZERO_ERROR;
    // Case and canonically equivalent spellings compare equal; accents count.
    ucol_setAttribute(handle.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setStrength(handle.get(), UCOL_SECONDARY);
    return handle.get();
}

int32_t mapCase(UCaseMap* map, int mode, char* destination, int32_t capacity, const char* source,
                int32_t length, UErrorCode* status) {
    return mode == 0 ? ucasemap_utf8ToUpper(map, destination, capacity, source, length, status)
                     : ucasemap_utf8ToLower(map, destination, capacity, source, length, status);
}

bool collatorEquals(UCollator* collator, const char* a, int32_t aLength, const char* b,
                    int32_t bLength) {
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(collator, a, aLength, b, bLength, &status) == UCOL_EQUAL;
}

}  // namespace

String String::caseMap(const char* text, int mode) {
    String result;
    if ((mode != 0 && mode != 1) || !text)
        return result;
    CaseObjects objects;
    UCaseMap* map = openCaseMap(objects->caseMap);
    const auto length = static_cast<int32_t>(strlen(text));
    UErrorCode status = U_ZERO_ERROR;
    const int32_t mapped = mapCase(map, mode, nullptr, 0, text, length, &status);
    if (mapped <= 0)
        return result;
    char* out = result.getBuffer(static_cast<size_t>(mapped));
    status = U_ZERO_ERROR;
    // The block has room for ICU's terminator after the mapped text.
    mapCase(map, mode, out, mapped + 1, text, length, &status);
    return result;
}

size_t String::caseMapUtf8(const char* source, char* destination, size_t sourceBytes, int capacity,
                           int mode) {
    if (mode != 0 && mode != 1)
        return 0;
    // Extend the span to the end of a character that it cuts.
    const auto* s = reinterpret_cast<const uint8_t*>(source);
    size_t span = sourceBytes;
    if (span > 0) {
        size_t lead = span - 1;
        while (lead > 0 && span - lead < 4 && U8_IS_TRAIL(s[lead]))
            --lead;
        if (U8_IS_LEAD(s[lead])) {
            const size_t sequence = static_cast<size_t>(U8_COUNT_TRAIL_BYTES(s[lead])) + 1;
            const size_t wanted = lead + sequence;
            // Take only the continuation bytes that are really there.
            while (span < wanted && U8_IS_TRAIL(s[span]))
                ++span;
        }
    }
    CaseObjects objects;
    UCaseMap* map = openCaseMap(objects->caseMapUtf8);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t mapped =
        mapCase(map, mode, destination, capacity, source, static_cast<int32_t>(span), &status);
    return mapped < 0 ? 0 : static_cast<size_t>(mapped);
}

bool String::equalsIgnoreCase(const char* text) const {
    return equalsIgnoreCase(getString(), text);
}

bool String::equalsIgnoreCase(const char* a, const char* b) {
    if (!a)
        a = "";
    if (!b)
        b = "";
    CaseObjects objects;
    return collatorEquals(openCollator(objects->collator), a, -1, b, -1);
}

bool String::equalsIgnoreCase(size_t length, const char* bytes, const char* text) {
    if (!text)
        text = "";
    if (!bytes)
        return *text == 0;
    if (strlen(text) != length)
        return false;
    CaseObjects objects;
    return collatorEquals(openCollator(objects->countedCollator), bytes,
                          static_cast<int32_t>(length), text, -1);
}
