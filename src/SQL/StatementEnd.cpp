// StatementEnd: a statement's lexical end, read by the SQL scanner while the
// text grows line by line.
#include "SQL/StatementEnd.h"

#include <cstdint>

#include "Foundation/Exception.h"
#include "Foundation/SQLError.h"
#include "SQL/Scanner.h"
#include "SQL/grammar/SQLGrammar.h"

namespace kelsql::parser {

void Scanner::continueInput(const char* text, int32_t length) {
    sourceText = text;
    sourceLength = length;
    inputExhausted = false;  // the text goes on: a number may no longer end it
    // After the end of its input flex reads on through yyrestart, which
    // keeps the start condition; LexerInput goes on at inputPosition.
    yyrestart(yyin);
}

}  // namespace kelsql::parser

namespace {

using kelsql::parser::Scanner;
using Token = kelsql::parser::Parser::token;

// A scanner's buffer fits the text it is made with, up to this (Scanner::reset).
constexpr size_t largestBuffer = 64 * 1024;

// The tokens of quoted constructs: the scan tells where they start only.
bool isQuotedToken(int token) {
    switch (token) {
    case Token::TOK_STRING_LITERAL:
    case Token::TOK_QUOTED_IDENTIFIER:
    case Token::TOK_BACKTICK_IDENTIFIER:
    case Token::TOK_BRACKET_IDENTIFIER:
    case Token::TOK_JDBC_DATE_ESCAPE:
    case Token::TOK_JDBC_TIME_ESCAPE:
    case Token::TOK_JDBC_TIMESTAMP_ESCAPE:
    case Token::TOK_JDBC_LIKE_ESCAPE_ESCAPE:
        return true;
    default:
        return false;
    }
}

int32_t scannerLength(size_t length) {
    // The scanner's buffer holds the text and two end marks in an int size.
    if (length > static_cast<size_t>(INT32_MAX - 4))
        throw PlatformException(PlatformKind::Conversion,
                                "Overflow while converting size_t to int32");
    return static_cast<int32_t>(length);
}

}  // namespace

StatementEnd::StatementEnd() = default;

StatementEnd::~StatementEnd() = default;

void StatementEnd::reset() {
    scanner.reset();
    base = 0;
    scanned = 0;
    firstPiece = 0;
    topLevel = true;
    insideStatement = false;
    end = Ending::Plain;
    found.clear();
    kept.clear();
    openedAt = 0;
    hintOpen = false;
}

void StatementEnd::keep(size_t start, size_t length, Reading reading) {
    if (keeping)
        kept.push_back({start, length, reading});
}

size_t StatementEnd::firstSemicolon(const char* text) {
    Scanner scanner(text, true, false);
    scanner.readInParts();
    scanner.continueStatement();
    TokenValue value{};
    int lastFault = -1;
    for (;;) {
        try {
            const int token = scanner.lex(&value);
            if (token == 0 || token == Scanner::openAtEnd)
                return static_cast<size_t>(-1);
            if (token == Token::TOK_SEMI)
                return static_cast<size_t>(value.offset);
        } catch (const Scanner::Fault&) {
            const int at = scanner.getCurrentTokenOffset();
            if (at <= lastFault)
                return static_cast<size_t>(-1);
            lastFault = at;
        } catch (const SQLEngine::SQLError&) {
            return static_cast<size_t>(-1);
        }
    }
}

bool StatementEnd::opensComment(const char* text) {
    Scanner scanner(text, true, false);
    scanner.readInParts();
    scanner.continueStatement();
    TokenValue value{};
    try {
        const int token = scanner.lex(&value);
        if (token == Scanner::openAtEnd)
            return text[scanner.getConstructStart()] == '/' && scanner.getConstructStart() == 0;
        // Anything read at the start is no comment; a comment is skipped.
        return token == 0 ? *text != 0 : value.offset > 0;
    } catch (const Scanner::Fault&) {
        return scanner.getCurrentTokenOffset() > 0;
    } catch (const SQLEngine::SQLError&) {
        return false;
    }
}

void StatementEnd::scan(const char* text, size_t length) {
    found.clear();
    kept.clear();
    if (length <= scanned)
        return;
    const size_t piece = length - scanned;
    // Where the scan stands in its starting state, a new scanner reads what
    // follows as the old one would: one is made there when the old one's
    // buffer (made to fit its first piece) is small for the new piece.
    const bool fresh = !scanner || (end == Ending::Plain && topLevel && piece > firstPiece &&
                                    firstPiece < largestBuffer);
    if (fresh) {
        scanner = std::make_unique<Scanner>(text + scanned, true, false);
        scanner->readInParts();
        if (codePage)
            scanner->readCodePage(*codePage);
        if (insideStatement)
            scanner->continueStatement();
        base = scanned;
        firstPiece = piece;
    } else {
        scanner->continueInput(text + base, scannerLength(length - base));
    }
    scanned = length;
    TokenValue value{};
    int lastFault = -1;
    for (;;) {
        try {
            const int token = scanner->lex(&value);
            if (token == 0) {
                end = Ending::Plain;
                topLevel = scanner->atTopLevel();
                return;
            }
            if (token == Scanner::openAtEnd) {
                // Of the constructs that can stay open, only a comment opens with '/'.
                const size_t start = base + static_cast<size_t>(scanner->getConstructStart());
                end = text[start] == '/' ? Ending::InsideComment : Ending::InsideQuotes;
                topLevel = false;
                openedAt = start;
                // What was refused after its start was inside it.
                while (!kept.empty() && kept.back().start > start)
                    kept.pop_back();
                return;
            }
            const size_t start = base + static_cast<size_t>(value.offset);
            if (token == Token::TOK_SEMI)
                found.push_back(start);
            insideStatement = token != Token::TOK_SEMI;
            if (token == Token::TOK_HINT_OPEN)
                hintOpen = true;
            if (token == Token::TOK_HINT_CLOSE) {
                hintOpen = false;
                keep(start, static_cast<size_t>(scanner->getCurrentTokenSourceLength()),
                     Reading::HintEnd);
            } else if (isQuotedToken(token)) {
                while (!kept.empty() && kept.back().start > start)
                    kept.pop_back();
                keep(start, 0, hintOpen ? Reading::Hint : Reading::Quoted);
            } else {
                keep(start, static_cast<size_t>(scanner->getCurrentTokenSourceLength()),
                     hintOpen ? Reading::Hint : Reading::Plain);
            }
        } catch (const Scanner::Fault&) {
            // Any other fault is the parser's to report; flex goes on after
            // the match that raised it, as after a rule that returns. A fault
            // that does not move on (flex's own) ends this scanner.
            const int at = scanner->getCurrentTokenOffset();
            keep(base + static_cast<size_t>(at), static_cast<size_t>(scanner->YYLeng()),
                 hintOpen ? Reading::Hint : Reading::Plain);
            if (at <= lastFault)
                return abandon();
            lastFault = at;
        } catch (const SQLEngine::SQLError&) {
            // The scanner's own consistency checks: the parser reports them.
            return abandon();
        }
    }
}

void StatementEnd::abandon() {
    // The next piece starts a new scanner.
    scanner.reset();
    end = Ending::Plain;
    topLevel = true;
    hintOpen = false;
}
