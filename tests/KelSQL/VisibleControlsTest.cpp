// The terminal stream that shows control characters: which characters it
// shows, in UTF-8, a single-byte and double-byte code pages, and characters
// cut between two writes.

#include "KelSQL/VisibleControls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What reaches the terminal when the pieces are written and flushed in turn.
std::string shown(const std::vector<std::string>& pieces, const std::string& codeset) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* terminal = open_memstream(&bytes, &size);
    FILE* stream = openVisibleControls(terminal, codeset);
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
        std::string codeset;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"tab and line feed pass", {"a\tb\n"}, "UTF-8", "a\tb\n"},
        {"C0 and DEL",
         {std::string("\x1b]0;t\x07\r\x7f\0x", 10)},
         "UTF-8",
         "\\x1b]0;t\\x07\\x0d\\x7f\\x00x"},
        {"UTF-8 C1",
         {"a\xc2\x9b"
          "6n"},
         "UTF-8",
         "a\\x9b6n"},
        {"UTF-8 text passes",
         {"\xc2\xbb \xc3\x9b \xe2\x82\xac"},
         "UTF-8",
         "\xc2\xbb \xc3\x9b \xe2\x82\xac"},
        {"C1 cut between writes",
         {"a\xc2",
          "\x9b"
          "b"},
         "UTF-8",
         "a\\x9bb"},
        {"a lead byte cut between writes", {"a\xc2", "\xbb"}, "UTF-8", "a\xc2\xbb"},
        {"a lead byte at the end", {"a\xc2"}, "UTF-8", "a\xc2"},
        {"single-byte C1",
         {"a\x9b"
          "6n\xe9"},
         "ISO-8859-1",
         "a\\x9b6n\xe9"},
        // Lead bytes 0x80-0x9F and trail bytes in the ASCII range are parts of
        // characters: 日本語 表 and ポ in Shift_JIS, 們 in GBK, 許 in Big5.
        {"Shift_JIS text passes",
         {"\x93\xfa\x96{\x8c\xea \x95\x5c \x83\x7c"},
         "SHIFT_JIS",
         "\x93\xfa\x96{\x8c\xea \x95\x5c \x83\x7c"},
        {"Shift_JIS cut between writes", {"a\x93", "\xfa\x1b"}, "SHIFT_JIS", "a\x93\xfa\\x1b"},
        {"a lead byte before a control", {"\x93\x1b[2J"}, "SHIFT_JIS", "\x93\\x1b[2J"},
        {"GBK text and controls", {"\x82\x83 x\x07"}, "GBK", "\x82\x83 x\\x07"},
        {"Big5 text and a C1 control", {"\xb3\x5c\x80"}, "BIG5", "\xb3\x5c\\x80"},
        {"EUC-JP half-width kana and C1", {"\x8e\xb1\x9b"}, "EUC-JP", "\x8e\xb1\\x9b"},
        {"a lead byte at the end of the text", {"a\x93"}, "SHIFT_JIS", "a\x93"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(c.pieces, c.codeset), c.expected);
    }
}

}  // namespace
