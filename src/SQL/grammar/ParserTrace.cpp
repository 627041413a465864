// The parser's debug trace, translated from the generated parser's own text.
#include "SQL/grammar/ParserTrace.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string_view>

#include "SQL/grammar/SQLGrammar.h"

namespace kelsql::parser {

namespace {

// Codes of the tokens declared with a quoted alias, taken from the grammar's
// %token lines when the build is configured.
constexpr int aliasedTokenCodes[] = {
#include "SQL/grammar/AliasedTokenCodes.inc"
};

bool isAliased(int symbol) {
    static const std::vector<bool> aliased = [] {
        std::vector<bool> table(Parser::YYNTOKENS, false);
        for (int code : aliasedTokenCodes)
            table[Parser::by_kind(static_cast<Parser::token_kind_type>(code)).kind()] = true;
        return table;
    }();
    return symbol >= 0 && symbol < Parser::YYNTOKENS && aliased[static_cast<size_t>(symbol)];
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The printed symbol ("token NAME" or "nterm NAME") of a line "TITLE SYMBOL ()".
std::string symbolAfter(std::string_view line, size_t titleLength) {
    std::string_view symbol = line.substr(std::min(line.size(), titleLength + 1));
    if (symbol.size() >= 3 && symbol.substr(symbol.size() - 3) == " ()")
        symbol.remove_suffix(3);
    return std::string(symbol);
}

// Titles of the lines that end with a symbol.
constexpr std::string_view symbolTitles[] = {
    "Next token is",    "Shifting",          "-> $$ =",        "Cleanup: discarding lookahead",
    "Cleanup: popping", "Error: discarding", "Error: popping",
};

}  // namespace

ParserTrace::ParserTrace(std::ostream& out) : out(out) {}

std::string ParserTrace::tableName(int symbol) {
    const auto kind = static_cast<Parser::symbol_kind_type>(symbol);
    if (kind == Parser::symbol_kind::S_YYUNDEF)
        return "$undefined";
    std::string name = Parser::symbol_name(kind);
    return isAliased(symbol) ? '"' + name + '"' : name;
}

void ParserTrace::tokenRead(int code) {
    const int symbol = Parser::by_kind(static_cast<Parser::token_kind_type>(code)).kind();
    nextToken = "token " + tableName(symbol);
}

int ParserTrace::overflow(int character) {
    if (character == traits_type::eof())
        return traits_type::not_eof(character);
    const char c = traits_type::to_char_type(character);
    xsputn(&c, 1);
    return character;
}

std::streamsize ParserTrace::xsputn(const char* text, std::streamsize count) {
    for (std::streamsize i = 0; i < count; ++i) {
        if (text[i] != '\n') {
            partial += text[i];
            continue;
        }
        std::string line;
        line.swap(partial);
        translate(line);
    }
    return count;
}

void ParserTrace::flushOperands(bool pop) {
    const size_t length = operands.size();
    for (size_t i = 0; i < length; ++i) {
        const std::string& line = operands[i];
        const size_t title = line.find(" =") + 2;
        // $i is the entry length - i below the top.
        if (stack.size() >= length)
            out << line.substr(0, title) << ' ' << stack[stack.size() - length + i] << " ()\n";
        else
            out << line << '\n';
    }
    operands.clear();
    if (pop)
        stack.resize(stack.size() >= length ? stack.size() - length : 0);
}

void ParserTrace::translate(const std::string& line) {
    const bool reduced = afterReduction;
    afterReduction = false;
    if (startsWith(line, "   $")) {
        operands.push_back(line);
        return;
    }
    if (startsWith(line, "-> $$ =")) {
        flushOperands(true);
        out << line << '\n';
        stack.push_back(symbolAfter(line, std::strlen("-> $$ =")));
        afterReduction = true;
        return;
    }
    // An action that threw ends the reduction's operands.
    flushOperands(false);

    if (line == "Reading a token") {
        out << "Reading a token: ";
        return;
    }
    if (startsWith(line, "Entering state ")) {
        // After a reduction the stack is printed first; it follows this line.
        if (reduced)
            entering = line;
        else
            out << line << '\n';
        return;
    }
    if (startsWith(line, "Stack now")) {
        // The generator prints the stack on entering every state, bottom first
        // and with the state entered; ours comes after reductions only, top
        // first, before that state is pushed.
        if (entering.empty())
            return;
        std::istringstream states(line.substr(std::strlen("Stack now")));
        std::vector<std::string> numbers;
        for (std::string state; states >> state;)
            numbers.push_back(state);
        out << "Stack now";
        for (size_t i = numbers.size(); i-- > 1;)
            out << ' ' << numbers[i - 1];
        out << '\n' << entering << '\n';
        entering.clear();
        return;
    }
    if (line == "Starting parse" || startsWith(line, "Exception caught:")) {
        stack.clear();
        lookahead.clear();
        nextToken.clear();
        out << line << '\n';
        return;
    }
    for (std::string_view title : symbolTitles) {
        if (!startsWith(line, title))
            continue;
        std::string symbol = symbolAfter(line, title.size());
        if (title == "Next token is") {
            if (!nextToken.empty())
                lookahead = std::move(nextToken);
            nextToken.clear();
            if (!lookahead.empty())
                symbol = lookahead;
        } else if (title == "Shifting") {
            if (!lookahead.empty() && startsWith(symbol, "token "))
                symbol = lookahead;
            stack.push_back(symbol);
            lookahead.clear();
        } else if (title == "Cleanup: discarding lookahead" || title == "Error: discarding") {
            if (!lookahead.empty())
                symbol = lookahead;
            lookahead.clear();
        } else if (title == "Cleanup: popping" || title == "Error: popping") {
            if (!stack.empty()) {
                symbol = stack.back();
                stack.pop_back();
            }
        }
        out << title << ' ' << symbol << " ()\n";
        return;
    }
    out << line << '\n';
}

}  // namespace kelsql::parser
