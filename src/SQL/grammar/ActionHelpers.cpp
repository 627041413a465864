// Helpers the grammar actions share: node builders, ranges, names and checks.
#include "SQL/grammar/ActionHelpers.h"

#include <string>

#include "Foundation/LocalCodeset.h"
#include "Foundation/SQLError.h"
#include "SQL/BuiltinSymbols.h"
#include "SQL/SQLParse.h"
#include "SQL/SymbolMap.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/ParserScanner.h"

namespace kelsql::parser {

// 42 marks it as deliberate; being empty, it never reaches a node.
const SourceRange emptyRange(42, 42);

namespace {

// Names with more bytes than this are refused by checkNameLength, whose message spells out 128 in
// its text, so the two must change together.
constexpr size_t maximumNameLength = 128;
// Bytes of a refused name that its message quotes.
constexpr size_t maximumQuotedName = 256;

// Only these five count as blanks for the offsets below; a vertical tab or any other byte ends the
// skip.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n';
}

// Returns the first non-blank offset at or after offset, or the statement length if only blanks
// remain. An offset already past the end comes back unchanged.
int32_t skipBlanks(const Scanner& scanner, size_t offset) {
    const char* text = statementText(scanner);
    const size_t length = statementLength(scanner);
    while (offset < length && isBlank(text[offset]))
        ++offset;
    return static_cast<int32_t>(offset);
}

// Clamps the span to the statement before copying. For example, with length 10, begin 12 and end
// 5, both become 10, and the node gets empty text.
void setTextFrom(Syntax* node, const Scanner& scanner, size_t begin, size_t end) {
    const size_t length = statementLength(scanner);
    begin = std::min(begin, length);
    end = std::min(std::max(end, begin), length);
    node->setText(statementText(scanner) + begin, end - begin);
}

}  // namespace

// When the first argument is already a List218 node, it becomes the argument list and any further
// arguments are not added. Otherwise a new list takes the arguments up to the first null, so {a,
// nullptr, c} gives a list holding only a. The call node has the name, the list and a null third
// child.
Syntax* makeFunctionCall(SQLParse& parse, const SourceRange& range, Syntax* name,
                         std::initializer_list<Syntax*> arguments) {
    Syntax* first = arguments.size() ? *arguments.begin() : nullptr;
    Syntax* list;
    if (first && first->getType() == SyntaxType::List218) {
        list = first;
    } else {
        list = parse.makeNode(SyntaxType::List218, emptyRange);
        for (Syntax* argument : arguments) {
            if (!argument)
                break;
            list->addChild(argument);
        }
    }
    return parse.makeNode3(SyntaxType::Function220, range, name, list, nullptr);
}

// The name becomes an identifier node carrying the call's own range.
Syntax* makeFunctionCall(SQLParse& parse, const SourceRange& range, RefPtr<Symbol> name,
                         std::initializer_list<Syntax*> arguments) {
    return makeFunctionCall(parse, range, parse.makeIdentifier(range, std::move(name)), arguments);
}

// The count is read once before the loop, so appending a node to itself stops after its original
// children.
void appendChildren(Syntax* target, Syntax* source) {
    const int count = source->getCount();
    for (int i = 0; i < count; ++i)
        target->addChild(source->getChild(i));
}

// The range spans the token's bytes, from offset to offset plus length; a token at offset 7 of
// length 5 gives 7 to 12.
SourceRange makeRange(const SemanticValue& a) {
    SourceRange range;
    range.extend(static_cast<uint32_t>(a.offset), static_cast<uint32_t>(a.offset + a.length));
    return range;
}

// Each further token is folded in with extend, so the result covers every token passed.
SourceRange makeRange(const SemanticValue& a, const SemanticValue& b) {
    SourceRange range = makeRange(a);
    range.extend(makeRange(b));
    return range;
}

SourceRange makeRange(const SemanticValue& a, const SemanticValue& b, const SemanticValue& c) {
    SourceRange range = makeRange(a, b);
    range.extend(makeRange(c));
    return range;
}

SourceRange makeRange(const SemanticValue& a, const SemanticValue& b, const SemanticValue& c,
                      const SemanticValue& d) {
    SourceRange range = makeRange(a, b, c);
    range.extend(makeRange(d));
    return range;
}

void extendNodeRange(Syntax* node, const SourceRange& range) {
    if (node)
        node->extendRange(range);
}

// For a token at 0 of length 3 in SET   x, the three blanks are skipped and 6 is returned.
int32_t offsetAfterToken(const Scanner& scanner, const SemanticValue& location) {
    return skipBlanks(scanner,
                      static_cast<size_t>(location.offset) + static_cast<size_t>(location.length));
}

// A negative length is interned as zero bytes.
RefPtr<Symbol> internName(SymbolMap& symbols, const char* text, int32_t length, int32_t collation) {
    return symbols.intern(text, static_cast<size_t>(length < 0 ? 0 : length), collation);
}

RefPtr<Symbol> internFoldedName(SymbolMap& symbols, const SemanticValue& token) {
    return internName(symbols, token.text, token.length, SymbolCollationCaselessUpper);
}

// Only a Name node as the first child is looked up; a null name, a missing child or any other name
// gives Function220, the plain-call kind.
SyntaxType aggregateKindOf(Syntax* name) {
    Syntax* first = name && name->getCount() > 0 ? name->getChild(0) : nullptr;
    Symbol* symbol = first && first->getType() == SyntaxType::Name ? first->getSymbol() : nullptr;
    if (!symbol)
        return SyntaxType::Function220;
    static constexpr std::pair<BuiltinName, SyntaxType> aggregates[] = {
        {BuiltinName::Count, SyntaxType::Count}, {BuiltinName::Avg, SyntaxType::Avg},
        {BuiltinName::Max, SyntaxType::Max182},  {BuiltinName::Min, SyntaxType::Min181},
        {BuiltinName::Sum, SyntaxType::Sum},     {BuiltinName::Listagg, SyntaxType::ListAgg},
    };
    for (const auto& [builtin, kind] : aggregates)
        if (*symbol == builtinSymbol(builtin))
            return kind;
    return SyntaxType::Function220;
}

// The text runs from the start token's offset to the end of the last token the scanner read.
void captureSourceText(Syntax* node, const SemanticValue& start, const Scanner& scanner) {
    setTextFrom(node, scanner, static_cast<size_t>(start.offset),
                static_cast<size_t>(lastTokenOffset(scanner)) +
                    static_cast<size_t>(lastTokenLength(scanner)));
}

void captureRestOfInput(Syntax* node, const SemanticValue& location, const Scanner& scanner) {
    setTextFrom(node, scanner, static_cast<size_t>(offsetAfterToken(scanner, location)),
                statementLength(scanner));
}

// With a null node, the rest starts from offset 0, so the whole statement, leading blanks skipped,
// is captured.
void captureRestOfInput(Syntax* node, Syntax* from, const Scanner& scanner) {
    const size_t after = from ? from->getRange().end : 0;
    setTextFrom(node, scanner, static_cast<size_t>(skipBlanks(scanner, after)),
                statementLength(scanner));
}

// The search stops at Select and QueryExpression nodes, so aggregates inside a subquery are not
// refused. The error is thrown, not reported through the scanner.
void checkWhereClause(Syntax* node) {
    if (!node)
        return;
    const SyntaxType type = node->getType();
    if (type == SyntaxType::Select || type == SyntaxType::QueryExpression)
        return;
    if (type == SyntaxType::Function220 &&
        node->getCategory() == toUnderlying(SyntaxCategory::Aggregate))
        throw SQLEngine::SQLError(SqlCode::SyntaxError,
                                  "Aggregate functions not allowed in WHERE clause");
    if (type == SyntaxType::WindowFunction)
        throw SQLEngine::SQLError(SqlCode::SyntaxError,
                                  "Window functions not allowed in WHERE clause");
    const int count = node->getCount();
    for (int i = 0; i < count; ++i)
        checkWhereClause(node->getChild(i));
}

void checkNameLength(Syntax* name, Scanner& scanner) {
    Symbol* symbol = name->getSymbol();
    if (!symbol || symbol->getLength() <= maximumNameLength)
        return;
    // A name of many megabytes quoted whole would flood the terminal: its
    // first characters are enough to tell which one it is.
    const char* text = symbol->getName();
    const size_t length = symbol->getLength();
    size_t shown = 0;
    LocalCharacters characters;
    while (shown < length) {
        // Whole characters are counted through LocalCharacters, so a multibyte character is never
        // cut; a 300-byte name in single-byte characters shows 256 bytes followed by ....
        const size_t next = characters.next(text + shown, length - shown).length;
        if (shown + next > maximumQuotedName)
            break;
        shown += next;
    }
    std::string message = "expected name to be <= 128 characters got ";
    message.append(text, shown);
    if (shown < length)
        message += "...";
    reportError(scanner, SqlCode::SyntaxError, static_cast<int32_t>(name->getRange().begin),
                message);
}

// Refuses a default that parsed as Not over Null, the shape NOT NULL gives.
void checkDefaultValue(Syntax* value, Scanner& scanner) {
    if (value && value->getType() == SyntaxType::Not && value->getCount() > 0 &&
        value->getChild(0) && value->getChild(0)->getType() == SyntaxType::Null)
        reportError(scanner, SqlCode::SyntaxError, lastTokenOffset(scanner),
                    "Invalid DEFAULT value for column.\n");
}

// Both flags are gathered over all attributes, so the order of DEFAULT and GENERATED does not
// matter.
void checkGeneratedDefault(Syntax* attributes, Scanner& scanner) {
    if (!attributes)
        return;
    bool hasDefault = false;
    bool hasGenerated = false;
    const int count = attributes->getCount();
    for (int i = 0; i < count; ++i) {
        Syntax* child = attributes->getChild(i);
        if (!child)
            continue;
        hasDefault |= child->getType() == SyntaxType::DefaultValue;
        hasGenerated |= child->getType() == SyntaxType::Generated;
    }
    if (hasDefault && hasGenerated)
        reportError(scanner, SqlCode::SyntaxError, lastTokenOffset(scanner),
                    "Can't specify a DEFAULT value for a GENERATED column.\n");
}

// A Function220 kind from aggregateKindOf means the name is not an aggregate, so aggregate-only
// syntax is reported at the node's start.
void checkAggregateSyntax(SyntaxType kind, Syntax* node, Scanner& scanner) {
    if (kind == SyntaxType::Function220)
        reportError(scanner, SqlCode::SyntaxError, static_cast<int32_t>(node->getRange().begin),
                    "aggregate syntax found in non-aggregate function");
}

// Both bounds are inclusive.
void checkIntRange(Syntax* node, Scanner& scanner, int32_t offset, int64_t minimum, int64_t maximum,
                   const char* message) {
    const int64_t value = node->getLong();
    if (value < minimum || value > maximum)
        reportError(scanner, SqlCode::SyntaxError, offset, message);
}

// With a null message, a second child at the same index replaces the first without a report.
Syntax* setChildOnce(Syntax* node, int index, Syntax* child, Scanner& scanner,
                     const char* message) {
    if (message && node->getChild(index))
        reportError(scanner, SqlCode::SyntaxError, lastTokenOffset(scanner), message);
    node->setChild(index, child);
    return node;
}

void reportSyntaxError(Scanner& scanner, int32_t offset, const char* message) {
    reportError(scanner, SqlCode::SyntaxError, offset, message);
}

// For FullOuter, the message reads: join type "full outer" is not yet implemented.
void notImplementedJoinType(Scanner& scanner, int32_t offset, SyntaxType kind) {
    reportError(
        scanner, SqlCode::NotImplemented, offset,
        std::string("join type \"") + getSyntaxTypeName(kind) + "\" is not yet implemented");
}

}  // namespace kelsql::parser
