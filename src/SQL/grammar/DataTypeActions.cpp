// Node builders and checks of the data-type rules.
#include "SQL/grammar/DataTypeActions.h"

#include <string>

#include "SQL/SQLParse.h"
#include "SQL/Symbol.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/ActionHelpers.h"

namespace kelsql::parser {

Syntax* makeObjectSize(SQLParse& parse, SymbolMap& symbols, const SemanticValue& size) {
    // The node takes its text from the interned symbol, so it holds the folded form and not the
    // token's own characters.
    RefPtr<Symbol> folded = internFoldedName(symbols, size);
    return parse.makeTextNode(SyntaxType::ObjectSize, makeRange(size), folded->getName());
}

void checkDateTimePrecision(Scanner& scanner, const SemanticValue& open, Syntax* precision) {
    // The error offset is the first non-blank after the opening parenthesis, where the precision
    // number begins.
    checkIntRange(precision, scanner, offsetAfterToken(scanner, open), 0, 9,
                  "expected valid precision (0 - 9)");
}

Syntax* makePrecisionAndScale(SQLParse& parse, Scanner& scanner, const SemanticValue& open,
                              Syntax* precision, const SemanticValue* comma, Syntax* scale,
                              const SemanticValue& close) {
    // The numeric value drives the checks; the messages quote the precision's text.
    const int64_t digits = precision->getLong();
    const std::string written = precision->getString();
    // Both precision errors point at the start of the number, just after "(".
    const int32_t atPrecision = offsetAfterToken(scanner, open);
    // DECIMAL(0) stops here with "Precision 0 must be greater than or equal to 1."
    if (digits < 1)
        reportSyntaxError(
            scanner, atPrecision,
            ("Precision " + written + " must be greater than or equal to 1.").c_str());
    // Only the one-number form is bounded: with a scale the server decides.
    if (!scale && digits > maximumDecimalPrecision)
        reportSyntaxError(scanner, atPrecision,
                          ("Precision " + written + " must be less than or equal to " +
                           std::to_string(maximumDecimalPrecision) + ".")
                              .c_str());
    // DECIMAL(30000) fails the check above, while DECIMAL(30000, 2) reaches this point.
    if (scale) {
        const int64_t places = scale->getLong();
        // comma must be non-null whenever scale is. DECIMAL(5, 6) fails because 6 > 5, and the
        // error is placed after the comma.
        if (places < 0 || places > digits)
            reportSyntaxError(scanner, offsetAfterToken(scanner, *comma),
                              ("Scale " + std::string(scale->getString()) +
                               " must be between 0 and precision " + written + ".")
                                  .c_str());
    }
    // The range runs from "(" to ")".
    return parse.makeNode2(SyntaxType::PrecisionAndScale, makeRange(open, close), precision, scale);
}

}  // namespace kelsql::parser
