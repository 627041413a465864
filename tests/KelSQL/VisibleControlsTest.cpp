// The terminal stream that shows control characters: which bytes it shows,
// in both kinds of locale, and a C1 sequence cut between two writes.

#include "KelSQL/VisibleControls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What reaches the terminal when the pieces are written and flushed in turn.
std::string shown(const std::vector<std::string>& pieces, bool utf8) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* terminal = open_memstream(&bytes, &size);
    FILE* stream = openVisibleControls(terminal, utf8);
    for (const std::string& piece : pieces) {
        std::fwrite(piece.data(), 1, piece.size(), stream);
        std::fflush(stream);
    }
    std::fclose(stream);
    std::fclose(terminal);
    std::string out(bytes, size);
    std::free(bytes);
    return out;
}

TEST(VisibleControlsTest, ControlsAreShownAsTheirCodes) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        bool utf8;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"tab and line feed pass", {"a\tb\n"}, true, "a\tb\n"},
        {"C0 and DEL",
         {std::string("\x1b]0;t\x07\r\x7f\0x", 10)},
         true,
         "\\x1b]0;t\\x07\\x0d\\x7f\\x00x"},
        {"UTF-8 C1",
         {"a\xc2\x9b"
          "6n"},
         true,
         "a\\x9b6n"},
        {"UTF-8 text passes",
         {"\xc2\xbb \xc3\x9b \xe2\x82\xac"},
         true,
         "\xc2\xbb \xc3\x9b \xe2\x82\xac"},
        {"C1 cut between writes",
         {"a\xc2",
          "\x9b"
          "b"},
         true,
         "a\\x9bb"},
        {"a lead byte cut between writes", {"a\xc2", "\xbb"}, true, "a\xc2\xbb"},
        {"a lead byte at the end", {"a\xc2"}, true, "a\xc2"},
        {"single-byte C1",
         {"a\x9b"
          "6n\xe9"},
         false,
         "a\\x9b6n\xe9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(c.pieces, c.utf8), c.expected);
    }
}

}  // namespace
