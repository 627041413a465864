// Node builders of the view statements.
#include "SQL/grammar/ViewActions.h"

#include <string>

#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/ActionHelpers.h"
#include "SQL/grammar/ParserScanner.h"

namespace kelsql::parser {

namespace {

bool isBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n';
}

// The view's text ends with the last token read. When that was the end of
// the input, the scanner has moved its last-token position past the trailing
// blanks, which are no part of the view.
void captureViewText(Syntax* view, const SemanticValue& keyword, const Scanner& scanner) {
    captureSourceText(view, keyword, scanner);
    if (lastTokenLength(scanner) != 0)
        return;
    const std::string text = view->getString() ? view->getString() : "";
    size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    if (end != text.size())
        view->setText(text.substr(0, end).c_str());
}

}  // namespace

Syntax* makeViewStatement(SQLParse& parse, const Scanner& scanner, SyntaxType kind,
                          const SourceRange& range, const SemanticValue& keyword,
                          const ViewParts& parts) {
    const bool header = parts.version || parts.schema;
    Syntax* view = parse.makeNodeWithSlots(kind, range, header ? 6 : 4);
    view->setChild(0, parts.name);
    view->setChild(1, parts.aliases);
    view->setChild(2, parts.query);
    if (header) {
        view->setChild(4, parts.version);
        view->setChild(5, parts.schema);
    }
    // The query carries the aliases too, so it can name its columns alone.
    if (parts.query)
        parts.query->setChild(2, parts.aliases);
    captureViewText(view, keyword, scanner);
    return view;
}

}  // namespace kelsql::parser
