// Syntax errors of the parser: the conventional message from the parse
// tables, reworded and reported with line and caret. Never returns.
#include <string>
#include <string_view>

#include "SQL/grammar/ParserScanner.h"
#include "SQL/grammar/ParserSymbols.h"
#include "SQL/grammar/SQLGrammar.h"
#include "SQL/grammar/SyntaxErrorText.h"

namespace kelsql::parser {

namespace {

// Conventional messages name at most four expected tokens.
constexpr int maximumExpected = 4;

// Rewords the message and reports it at the token the parser stopped at.
[[noreturn]] void failWith(const Scanner& scanner, const std::string& message) {
    const int32_t offset = lastTokenOffset(scanner);
    const std::string_view token(statementText(scanner) + offset,
                                 static_cast<size_t>(lastTokenLength(scanner)));
    reportError(scanner, SqlCode::SyntaxError, offset, rewordSyntaxError(message, token));
}

}  // namespace

std::string messageSymbolName(int symbol) {
    const auto kind = static_cast<Parser::symbol_kind_type>(symbol);
    if (kind == Parser::symbol_kind::S_YYUNDEF)
        return "$undefined";
    // The generator hands out aliases without their quotes; put back the
    // ones that printing keeps.
    std::string name = Parser::symbol_name(kind);
    if (name.find_first_of("',\\") != std::string::npos)
        return printableSymbolName('"' + name + '"');
    return name;
}

void Parser::report_syntax_error(const context& ctx) const {
    std::string message = "syntax error";
    if (ctx.token() != symbol_kind::S_YYEMPTY) {
        symbol_kind_type expected[maximumExpected];
        const int count = ctx.expected_tokens(expected, maximumExpected);
        std::string names[maximumExpected];
        for (int i = 0; i < count; ++i)
            names[i] = messageSymbolName(expected[i]);
        message = conventionalSyntaxError(messageSymbolName(ctx.token()), names, count);
    }
    failWith(scanner, message);
}

void Parser::error(const std::string& message) {
    failWith(scanner, message);
}

}  // namespace kelsql::parser
