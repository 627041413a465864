// The generated parser's tables: symbol and rule counts, the accepting state,
// token codes and symbol names.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "SQL/grammar/ParserSymbols.h"
#include "SQL/grammar/ParserTrace.h"
#include "SQL/grammar/SQLGrammar.h"

using kelsql::parser::Parser;

namespace {

// The path is built from the build directory the tests are compiled against. The two callers
// assert the result is not empty, so a file that cannot be read stops the test there instead of
// producing wrong counts.
std::string readGenerated(const char* name) {
    std::ifstream in(std::string(KELVO_BINARY_DIR) + "/generated/SQL/grammar/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of "name = number" in generated text; -1 when absent.
long generatedConstant(const std::string& text, const std::string& name) {
    // The name is placed straight into the pattern, and only the first match counts. For example,
    // "yyfinal_ = 702" gives 702. Spaces around "=" and a leading minus sign are allowed.
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(name + R"(\s*=\s*(-?\d+))")))
        return -1;
    return std::stol(match[1]);
}

// Entries of a generated table "Parser::<name>[] =\n  { ... };".
long generatedTableLength(const std::string& text, const std::string& name) {
    // Counting starts at the first "{" after the table's declaration and stops at the next "}".
    // The count is commas plus one, so "{ 0, 2, 2 }" gives 3. This relies on the table holding
    // only plain numbers.
    const size_t at = text.find("Parser::" + name + "[] =");
    if (at == std::string::npos)
        return -1;
    const size_t open = text.find('{', at);
    const size_t close = text.find('}', open);
    long entries = 1;
    for (size_t i = open; i < close; ++i)
        entries += text[i] == ',';
    return entries;
}

}  // namespace

// Each constant is checked against the generated text, so a change in the grammar that shifts a
// count shows up here.
TEST(ParserTables, CountsOfTheGrammar) {
    const std::string header = readGenerated("SQLGrammar.h");
    const std::string source = readGenerated("SQLGrammar.cpp");
    ASSERT_FALSE(header.empty());
    ASSERT_FALSE(source.empty());

    // The compiled enum value and the value written in the generated header must agree.
    EXPECT_EQ(Parser::symbol_kind::YYNTOKENS, 465);
    EXPECT_EQ(generatedConstant(header, "YYNTOKENS"), 465);
    EXPECT_EQ(generatedConstant(header, "yynnts_"), 417);
    EXPECT_EQ(generatedConstant(header, "yyfinal_"), 702);
    // Rule tables have an unused entry 0; rule 1 is the augmented start rule.
    EXPECT_EQ(generatedTableLength(source, "yyr1_"), 1 + 1566);
    EXPECT_EQ(generatedTableLength(source, "yyr2_"), 1 + 1566);
    // One entry per state.
    EXPECT_EQ(generatedTableLength(source, "yydefact_"), 2780);
    // yypgoto_ is indexed by nonterminal, so its length equals yynnts_ (417).
    EXPECT_EQ(generatedTableLength(source, "yypgoto_"), 417);
}

TEST(ParserTables, TokenCodesAreSymbolNumberPlus255) {
    using token = Parser::token;
    // The end marker keeps code 0 rather than following the +255 rule.
    EXPECT_EQ(token::TOK_END_OF_STATEMENT, 0);
    EXPECT_EQ(token::TOK_YYerror, 256);
    EXPECT_EQ(token::TOK_YYUNDEF, 257);
    // From symbol 3 on, code = symbol + 255: ASTERISK is symbol 3, so 258. SELECT's 591 is symbol
    // 336. MISSING_COLUMN_KEYWORD's 719 is symbol 464, the last token, since YYNTOKENS is 465.
    EXPECT_EQ(token::TOK_ASTERISK, 258);
    EXPECT_EQ(token::TOK_PAREN_OPEN, 16 + 255);
    EXPECT_EQ(token::TOK_PAREN_CLOSE, 17 + 255);
    EXPECT_EQ(token::TOK_SELECT, 591);
    EXPECT_EQ(token::TOK_MISSING_COLUMN_KEYWORD, 719);
}

TEST(ParserTables, SymbolNames) {
    struct Case {
        int symbol;
        const char* name;
    };
    // Symbol 7 is an alias spelt ", CREATE". Symbol 465 is the first nonterminal, and 466 is the
    // grammar's start symbol.
    const Case cases[] = {
        {0, "end of statement"},
        {1, "error"},
        {3, "*"},
        {6, ","},
        {7, ", CREATE"},
        {17, "PAREN_CLOSE"},
        {464, "MISSING_COLUMN_KEYWORD"},
        {465, "$accept"},
        {466, "startRule"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Parser::symbol_name(static_cast<Parser::symbol_kind_type>(c.symbol)), c.name)
            << c.symbol;
}

TEST(ParserTables, ExternalCodesTranslateToSymbols) {
    struct Case {
        int code;
        int symbol;
    };
    // Zero and any negative code mean end of statement, and 256 means error. Every code that names
    // no token maps to symbol 2, the undefined symbol: 1, 255, 257, one past the last code (720)
    // and far out of range (100000).
    const Case cases[] = {
        {0, 0},   {-7, 0},  {256, 1},    {1, 2},   {255, 2},
        {257, 2}, {720, 2}, {100000, 2}, {258, 3}, {719, 464},
    };
    for (const Case& c : cases) {
        const Parser::by_kind translated(static_cast<Parser::token_kind_type>(c.code));
        EXPECT_EQ(translated.kind(), c.symbol) << c.code;
    }
}

TEST(ParserTables, NamesInMessages) {
    // In messages the end marker is spelt plainly. Aliases beginning with a comma are wrapped in
    // double quotes, while "*" and token names stay bare.
    EXPECT_EQ(kelsql::parser::messageSymbolName(0), "end of statement");
    EXPECT_EQ(kelsql::parser::messageSymbolName(2), "$undefined");
    EXPECT_EQ(kelsql::parser::messageSymbolName(3), "*");
    EXPECT_EQ(kelsql::parser::messageSymbolName(6), "\",\"");
    EXPECT_EQ(kelsql::parser::messageSymbolName(7), "\", CREATE\"");
    EXPECT_EQ(kelsql::parser::messageSymbolName(17), "PAREN_CLOSE");
}

// The trace prints the table's names: aliases in their quotes, so a keyword
// and the alias spelt as it stay apart.
TEST(ParserTables, NamesInTheTrace) {
    using kelsql::parser::ParserTrace;
    // Goes from an external token code to its symbol number, as the parser's own translation does.
    auto symbolOf = [](Parser::token_kind_type code) { return Parser::by_kind(code).kind(); };
    // Unlike in messages, the trace quotes the end-of-statement alias as well.
    EXPECT_EQ(ParserTrace::tableName(0), "\"end of statement\"");
    EXPECT_EQ(ParserTrace::tableName(1), "error");
    EXPECT_EQ(ParserTrace::tableName(2), "$undefined");
    EXPECT_EQ(ParserTrace::tableName(6), "\",\"");
    EXPECT_EQ(ParserTrace::tableName(17), "PAREN_CLOSE");
    EXPECT_EQ(ParserTrace::tableName(symbolOf(Parser::token::TOK_POSITION)), "POSITION");
    // POSITION_FN is an alias spelt "POSITION". The quotes are what tell it apart from the keyword
    // POSITION in the line above.
    EXPECT_EQ(ParserTrace::tableName(symbolOf(Parser::token::TOK_POSITION_FN)), "\"POSITION\"");
    EXPECT_EQ(ParserTrace::tableName(symbolOf(Parser::token::TOK_ALL)), "\"ALL\"");
    EXPECT_EQ(ParserTrace::tableName(465), "$accept");
}
