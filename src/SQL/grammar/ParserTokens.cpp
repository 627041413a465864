// The parser's token source (the scanner) and its empty-list node.
#include "SQL/SQLParse.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/ParserGlue.h"
#include "SQL/grammar/ParserScanner.h"
#include "SQL/grammar/ParserTrace.h"

namespace kelsql::parser {

int yylex(SemanticValue* value, Scanner& scanner, SQLParse& parse) {
    const int code = scanner.lex(value);
    if (ParserTrace* trace = parse.parserTrace())
        trace->tokenRead(code);
    return code;
}

Syntax* newEmptyList(SQLParse& parse) {
    return parse.makeNode(SyntaxType::List218, SourceRange());
}

}  // namespace kelsql::parser
