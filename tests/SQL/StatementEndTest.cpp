// StatementEnd: a statement's ';' tokens and where its text ends, read line
// by line as the scanner reads the whole text at once.

#include "SQL/StatementEnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/SQLError.h"
#include "ScanTokens.h"

namespace {

using Ending = StatementEnd::Ending;

struct Reading {
    std::vector<size_t> semicolons;
    Ending ending = Ending::Plain;
};

// The text read in pieces that end after each line feed (the last piece
// may lack one), as a statement reader hands it over.
Reading readByLines(const std::string& text) {
    StatementEnd end;
    Reading reading;
    std::string grown;
    size_t at = 0;
    while (at < text.size()) {
        size_t next = text.find('\n', at);
        next = next == std::string::npos ? text.size() : next + 1;
        grown.append(text, at, next - at);
        // A new string each time: the reader's buffer moves as it grows.
        const std::string moved = grown;
        end.scan(moved.c_str(), moved.size());
        reading.semicolons.insert(reading.semicolons.end(), end.semicolons().begin(),
                                  end.semicolons().end());
        reading.ending = end.ending();
        at = next;
    }
    return reading;
}

// The ';' tokens of the parser's own scan of the whole text, up to the end
// or to the first fault.
struct WholeScan {
    std::vector<size_t> semicolons;
    bool unterminated = false;
    bool fault = false;
};

WholeScan scanWhole(const std::string& text) {
    kelsql::parser::Scanner scanner(text.c_str(), true, false);
    WholeScan scan;
    try {
        TokenValue value{};
        for (int token; (token = scanner.lex(&value)) != 0;)
            if (token == Tok::TOK_SEMI)
                scan.semicolons.push_back(static_cast<size_t>(value.offset));
    } catch (const SQLEngine::SQLError& error) {
        (error.getSqlcode() == SqlCode::UnterminatedConstruct ? scan.unterminated : scan.fault) =
            true;
    }
    return scan;
}

struct Case {
    const char* name;
    std::string text;
    std::vector<size_t> semicolons;  // offsets of the ';' tokens
    Ending ending;
};

// Each case holds ';' and '\'' where the scanner does not read them as such,
// and keeps its construct open across a line end where it can.
TEST(StatementEndTest, LineByLineAsTheWholeText) {
    const std::vector<Case> cases = {
        {"string over lines", "select 'a;\nit''s;\n' ;\n", {20}, Ending::Plain},
        {"national string", "select N'a;\nit''s' ;\n", {19}, Ending::Plain},
        {"pieces of one string", "select 'a'\n';' ;\n", {15}, Ending::Plain},
        {"backslash and a letter", "select 'a\\n;' ;\n", {14}, Ending::Plain},
        // A backslash before a quote ends the string with the backslash in it.
        {"backslash before a quote", "select 'a\\';' ;\n", {11}, Ending::InsideQuotes},
        {"quoted name", "select \"it's;\nx\" ;\n", {17}, Ending::Plain},
        {"backquoted name", "select `it's;\nx` ;\n", {17}, Ending::Plain},
        {"bracketed name", "select [it's;\nx]]] ;\n", {19}, Ending::Plain},
        {"escape", "select {d '2020;\nit''s'} ;\n", {25}, Ending::Plain},
        {"dash comment", "select 1 -- it's; x\n;\n", {20}, Ending::Plain},
        {"slash comment", "select 1 // it's; x\n;\n", {20}, Ending::Plain},
        {"block comment over lines", "select /* it's;\n ; */ 1;\n", {23}, Ending::Plain},
        // The scanner nests only an opener right after an opener.
        {"nested block comment", "/*/* it's; */\n; */ ;\n", {19}, Ending::Plain},
        {"opener inside a comment", "/* a /* b */ ; */ ;\n", {13, 18}, Ending::Plain},
        {"skipped hint", "select /*+ it's;\n ; */ 1;\n", {24}, Ending::Plain},
        {"hint words", "select /*+ ordered\n; 'it''s;' */ 1;\n", {19, 34}, Ending::Plain},
        {"help topic", "help it's;\n", {9}, Ending::Plain},
        {"carriage returns", "select 'a\r\n;' ;\r\n", {14}, Ending::Plain},
        // Faults are the parser's to report; the reading goes on past them.
        {"faults", "select 12abc; \xC3\xA9t; 'x\n\\\n;';\n", {12, 17, 26}, Ending::Plain},
        {"open string", "select 'it;\n", {}, Ending::InsideQuotes},
        {"open name", "select [a;\n", {}, Ending::InsideQuotes},
        {"open escape", "select {ts 'x;\n", {}, Ending::InsideQuotes},
        {"open comment", "select 1; /* a\n' ;\n", {8}, Ending::InsideComment},
        {"open hint", "select /*+ a\n", {}, Ending::Plain},
        // Lines of quoted text longer than the scanner takes in one step.
        {"long string lines",
         "select '" + std::string(20000, ';') + "\n" + std::string(20000, ';') + "''" +
             std::string(20000, ';') + "\\n" + std::string(20000, ';') + "' ;\n",
         {80015}, Ending::Plain},
        {"long open name", "select \"" + std::string(40000, ';') + "\n", {}, Ending::InsideQuotes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading lines = readByLines(c.text);
        EXPECT_EQ(lines.semicolons, c.semicolons);
        EXPECT_EQ(lines.ending, c.ending);
        // The parser's scan agrees wherever it reads to the end.
        const WholeScan whole = scanWhole(c.text);
        if (!whole.fault) {
            EXPECT_EQ(whole.semicolons, c.semicolons);
            EXPECT_EQ(whole.unterminated, c.ending != Ending::Plain);
        }
    }
}

TEST(StatementEndTest, StateCarriesAcrossScannersAndResets) {
    // A short first line, then lines longer than it, with faults between:
    // the reading goes on with new scanners where the text stands plain.
    std::string text = "select\n";
    std::vector<size_t> expected;
    for (int i = 0; i < 50; ++i) {
        text += std::string(static_cast<size_t>(i) * 300, 'x') + " 1abc '" + std::to_string(i) +
                ";\n;' ;\n";
        expected.push_back(text.size() - 2);
    }
    const Reading lines = readByLines(text);
    EXPECT_EQ(lines.semicolons, expected);
    EXPECT_EQ(lines.ending, Ending::Plain);

    StatementEnd end;
    end.scan("select 'a", 9);
    EXPECT_EQ(end.ending(), Ending::InsideQuotes);
    end.reset();
    end.scan("x;", 2);
    EXPECT_EQ(end.semicolons(), std::vector<size_t>{1});
    EXPECT_EQ(end.ending(), Ending::Plain);
    // Nothing new: nothing read.
    end.scan("x;", 2);
    EXPECT_TRUE(end.semicolons().empty());
}

}  // namespace
