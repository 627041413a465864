#pragma once
// Strict UTF-8 validation over text that arrives in pieces (a sequence may
// continue in the next piece): shortest forms only, no surrogates, nothing
// above U+10FFFF, no cut sequence at the end.

#include <cstddef>
#include <cstdint>

class Utf8Validator {
public:
    // Feeds the next bytes; false once anything fed so far is ill-formed.
    bool feed(const char* bytes, size_t length) noexcept;
    // True when everything fed was valid and no sequence is left open.
    bool finish() const noexcept { return mValid && mPending == 0; }

private:
    // Bits of the sequence being read.
    uint32_t mValue = 0;
    // Continuation bytes the open sequence still needs.
    int mPending = 0;
    // Total bytes of the open sequence.
    int mLength = 0;
    // Nothing ill-formed seen yet.
    bool mValid = true;
};
