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
}

void StatementEnd::scan(const char* text, size_t length) {
    found.clear();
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
                return;
            }
            if (token == Token::TOK_SEMI)
                found.push_back(base + static_cast<size_t>(value.offset));
            insideStatement = token != Token::TOK_SEMI;
        } catch (const Scanner::Fault&) {
            // Any other fault is the parser's to report; flex goes on after
            // the match that raised it, as after a rule that returns. A fault
            // that does not move on (flex's own) ends this scanner.
            const int at = scanner->getCurrentTokenOffset();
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
}
