// Node builders of the expression, literal and name rules.
#include "SQL/grammar/ExpressionActions.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Foundation/SQLError.h"
#include "SQL/SQLParse.h"
#include "SQL/SymbolMap.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/ActionHelpers.h"
#include "SQL/grammar/ParserScanner.h"

namespace kelsql::parser {

namespace {

// These are the only kinds that negate folds a sign into; anything else gets or loses a Negate
// node.
bool isNumericLiteral(SyntaxType kind) {
    return kind == SyntaxType::Number || kind == SyntaxType::DecimalNumber ||
           kind == SyntaxType::ScientificNotationNumber;
}

}  // namespace

Syntax* makeTokenTextNode(SQLParse& parse, SyntaxType kind, const SemanticValue& token) {
    // A token without text yields an empty node, and its length is then ignored.
    return parse.makeTextNode(kind, makeRange(token), token.text ? token.text : "",
                              token.text ? static_cast<size_t>(token.length) : 0);
}

int32_t collectedLength(const SemanticValue& token) {
    // The scanner's collected content is terminated; the token's length
    // counts each doubled quote twice, so it is only an upper bound.
    if (!token.text || token.length <= 0)
        return 0;
    // strnlen stops at the terminator and never reads past token.length. For example, written
    // it''s has length 5 and collects 4.
    return static_cast<int32_t>(strnlen(token.text, static_cast<size_t>(token.length)));
}

Syntax* makeStringLiteral(SQLParse& parse, const SemanticValue& token) {
    // token.length counts the content as written. Adding 2 spans both quotes: 'ab' at offset 10
    // with length 2 gives 10..14.
    const SourceRange range(static_cast<uint32_t>(token.offset),
                            static_cast<uint32_t>(token.offset + token.length + 2));
    return parse.makeTextNode(SyntaxType::QuotedString, range, token.text ? token.text : "",
                              static_cast<size_t>(collectedLength(token)));
}

Syntax* negate(SQLParse& parse, const SemanticValue& minus, Syntax* operand) {
    const SyntaxType kind = operand->getType();
    if (isNumericLiteral(kind)) {
        const char* text = operand->getString();
        // The text is flipped in place: "5" becomes "-5" and "-5" becomes "5".
        const std::string folded =
            text && text[0] == '-' ? std::string(text + 1) : "-" + std::string(text ? text : "");
        operand->setText(folded.c_str());
        // The literal node is reused, and its range grows to take in the minus.
        operand->extendRange(makeRange(minus));
        return operand;
    }
    if (kind == SyntaxType::Negate)
        return operand->getChild(0);
    // The new Negate is ranged over the minus only; its operand supplies the rest.
    return parse.makeNode1(SyntaxType::Negate, makeRange(minus), operand);
}

void requireCaseTest(Syntax* alternatives) {
    // A null list and an empty list are rejected alike, by throwing SqlCode::SyntaxError.
    if (!alternatives || alternatives->getCount() == 0)
        throw SQLEngine::SQLError(SqlCode::SyntaxError, "CASE needs at least one test expression");
}

Syntax* makeTokenName(SQLParse& parse, SymbolMap& symbols, const SemanticValue& token,
                      int32_t collation, int32_t extraEnd) {
    SourceRange range = makeRange(token);
    range.end += static_cast<uint32_t>(extraEnd);
    // A nonzero extraEnd marks a quoted name. Its interned length comes from collectedLength, so a
    // doubled delimiter counts once.
    const int32_t length = extraEnd ? collectedLength(token) : token.length;
    return parse.makeNameNode(SyntaxType::Name, range,
                              internName(symbols, token.text, length, collation));
}

Syntax* makeKeywordName(SQLParse& parse, SymbolMap& symbols, const SemanticValue& keyword) {
    return parse.makeNameNode(SyntaxType::Name, makeRange(keyword),
                              internFoldedName(symbols, keyword));
}

std::string escapeLengthError(const SemanticValue& token) {
    // The test uses the token's length, but the message quotes the collected content.
    if (token.length == 1)
        return {};
    return "escape requires a single character got " +
           std::string(token.text ? token.text : "", static_cast<size_t>(collectedLength(token)));
}

Syntax* makeParameter(SQLParse& parse, Scanner& scanner, const SemanticValue& mark, Syntax* name,
                      const SourceRange& range) {
    // Sixteen bytes hold any int printed with %d, plus the terminator.
    char digits[16];
    // Each call advances the scanner's counter, so parameters are numbered in the order these
    // actions run.
    std::snprintf(digits, sizeof digits, "%d", scanner.nextParameterNumber());
    // The Number node is ranged over the mark alone; Parameter169 takes the caller's wider range.
    Syntax* number = parse.makeTextNode(SyntaxType::Number, makeRange(mark), digits);
    return parse.makeNode2(SyntaxType::Parameter169, range, name, number);
}

}  // namespace kelsql::parser
