// The half-open range of byte offsets that a syntax node covers in the SQL
// text of one parse. An empty range is an extent still open: it never pulls
// another range towards its offsets.
#pragma once

#include <algorithm>
#include <cstdint>

#include "SQL/TokenValue.h"

struct SourceRange {
    uint32_t begin = 0;  // first byte covered
    uint32_t end = 0;    // one past the last byte covered

    constexpr SourceRange() noexcept = default;
    constexpr SourceRange(uint32_t begin, uint32_t end) noexcept : begin(begin), end(end) {}

    constexpr bool isSet() const noexcept { return begin != end; }
    constexpr uint32_t getBegin() const noexcept { return begin; }
    constexpr uint32_t getEnd() const noexcept { return end; }

    // Moves the range down by delta (unsigned, wrapping).
    constexpr void shift(int delta) noexcept {
        begin -= static_cast<uint32_t>(delta);
        end -= static_cast<uint32_t>(delta);
    }

    // Widens to cover [b, e); an empty argument changes nothing.
    constexpr void extend(uint32_t b, uint32_t e) noexcept {
        if (b == e)
            return;
        if (isSet()) {
            begin = std::min(begin, b);
            end = std::max(end, e);
        } else {
            begin = b;
            end = e;
        }
    }

    constexpr void extend(const SourceRange& other) noexcept { extend(other.begin, other.end); }

    void extendToToken(const TokenValue& token) noexcept {
        uint32_t b = static_cast<uint32_t>(token.offset);
        extend(b, b + static_cast<uint32_t>(token.length));
    }

    constexpr bool operator==(const SourceRange&) const noexcept = default;
};
