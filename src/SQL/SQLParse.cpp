// SQLParse: the parse driver that turns SQL text into a syntax tree it owns.
#include "SQL/SQLParse.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "Foundation/ScopeGuard.h"
#include "SQL/Scanner.h"
#include "SQL/StackGuard.h"
#include "SQL/SymbolMap.h"
#include "SQL/Syntax.h"
#include "SQL/grammar/ParserTrace.h"
#include "SQL/grammar/SQLGrammar.h"

namespace {

// Read during static initialisation, before main, and never again.
const bool traceFlag = std::getenv("ENABLE_PARSER_TRACE") != nullptr;

// Room a parse needs on the thread's stack before it starts.
constexpr int parseStackMargin = 64000;

// Node-list entries kept across statements.
constexpr size_t keptNodeSlots = 4096;

}  // namespace

bool parserTraceEnabled() noexcept {
    return traceFlag;
}

SQLParse::SQLParse() = default;

// Destroys every node still owned, including trees returned by earlier parses, so no returned
// pointer stays valid after the driver ends.
SQLParse::~SQLParse() {
    freeNodes();
}

// The unique_ptr owns the node until push_back succeeds. If growing the list throws, the node is
// deleted rather than lost; on success, ownership passes to the list.
void SQLParse::addNode(Syntax* node) {
    std::unique_ptr<Syntax> owned(node);
    nodes.push_back(node);
    owned.release();
}

// Runs in reverse creation order. Arena nodes only get their destructor called, because their
// bytes belong to the arena and are released all at once by the reset at the end, which must come
// after every destructor. Nodes taken by addNode were made with new and are deleted. A null entry
// goes to delete, which does nothing.
void SQLParse::freeNodes() noexcept {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        Syntax* node = *it;
        if (node && node->arena == &arena)
            node->~Syntax();
        else
            delete node;
    }
    nodes.clear();
    // The list keeps its room for the next statement unless a big one grew it.
    if (nodes.capacity() > keptNodeSlots)
        std::vector<Syntax*>().swap(nodes);
    arena.reset();
}

// Reserving before construction means the push_back below cannot throw, so every node that
// finished constructing is registered and later destroyed. Capacity grows from 0 to 64, then
// doubles: 64, 128, 256.
template <typename... Arguments>
Syntax* SQLParse::newNode(const SourceRange& range, Arguments&&... arguments) {
    // Room first, so that registering cannot fail once the node exists.
    if (nodes.size() == nodes.capacity())
        nodes.reserve(std::max<size_t>(nodes.capacity() * 2, 64));
    // A constructor that throws leaves its bytes in the arena until the reset.
    Syntax* node = new (arena.allocate(sizeof(Syntax)))
        Syntax(arena, std::forward<Arguments>(arguments)...);
    nodes.push_back(node);
    node->extendRange(range);
    return node;
}

Syntax* SQLParse::makeNode(SyntaxType type, const SourceRange& range) {
    return newNode(range, type, 0);
}

Syntax* SQLParse::makeNodeWithSlots(SyntaxType type, const SourceRange& range, int count) {
    return newNode(range, type, count);
}

Syntax* SQLParse::makeNode1(SyntaxType type, const SourceRange& range, Syntax* child1) {
    Syntax* node = newNode(range, type, 1);
    node->slots[0] = child1;
    node->extendRange(child1);
    return node;
}

Syntax* SQLParse::makeNode2(SyntaxType type, const SourceRange& range, Syntax* child1,
                            Syntax* child2) {
    Syntax* node = newNode(range, type, 2);
    node->slots[0] = child1;
    node->slots[1] = child2;
    node->extendRange(child1);
    node->extendRange(child2);
    return node;
}

Syntax* SQLParse::makeNode3(SyntaxType type, const SourceRange& range, Syntax* child1,
                            Syntax* child2, Syntax* child3) {
    Syntax* node = newNode(range, type, 3);
    node->slots[0] = child1;
    node->slots[1] = child2;
    node->slots[2] = child3;
    node->extendRange(child1);
    node->extendRange(child2);
    node->extendRange(child3);
    return node;
}

Syntax* SQLParse::makeNode4(SyntaxType type, const SourceRange& range, Syntax* child1,
                            Syntax* child2, Syntax* child3, Syntax* child4) {
    Syntax* node = newNode(range, type, 4);
    node->slots[0] = child1;
    node->slots[1] = child2;
    node->slots[2] = child3;
    node->slots[3] = child4;
    node->extendRange(child1);
    node->extendRange(child2);
    node->extendRange(child3);
    node->extendRange(child4);
    return node;
}

Syntax* SQLParse::makeTextNode(SyntaxType type, const SourceRange& range, const char* text) {
    return newNode(range, type, text, text ? std::strlen(text) : 0);
}

Syntax* SQLParse::makeTextNode(SyntaxType type, const SourceRange& range, const char* text,
                               size_t length) {
    return newNode(range, type, text, length);
}

Syntax* SQLParse::makeNameNode(SyntaxType type, const SourceRange& range, RefPtr<Symbol> symbol) {
    return newNode(range, type, std::move(symbol));
}

Syntax* SQLParse::makeIdentifier(const SourceRange& range, RefPtr<Symbol> symbol) {
    Syntax* name = makeNameNode(SyntaxType::Name, range, std::move(symbol));
    return makeNode1(SyntaxType::Identifier, range, name);
}

// Recursive, with one call frame per level of the source tree. Null children stay null, and
// category and text are copied. A Name node gets no children copied, only a new counted reference
// to the same symbol.
Syntax* SQLParse::cloneTree(Syntax* source) {
    if (source->getType() == SyntaxType::Name) {
        // A name's text is its symbol's: the copy shares the symbol.
        Syntax* name =
            makeNameNode(SyntaxType::Name, source->getRange(), RefPtr<Symbol>(source->getSymbol()));
        name->setCategory(source->getCategory());
        return name;
    }
    const int count = source->getCount();
    Syntax* copy = makeNodeWithSlots(source->getType(), source->getRange(), count);
    copy->setCategory(source->getCategory());
    if (const char* text = source->getString())
        copy->setText(text);
    for (int i = 0; i < count; ++i) {
        Syntax* child = source->getChild(i);
        copy->setChild(i, child ? cloneTree(child) : nullptr);
    }
    return copy;
}

// The stack check comes first, before any node exists. On failure, the unwind guard frees every
// owned node, including trees from earlier successful parseText or expression calls, not only this
// run's. The parser stores the root through &root.
Syntax* SQLParse::runParser(kelsql::parser::Scanner& scanner) {
    checkStackDepth(parseStackMargin);
    // A failed parse frees every node it made.
    OnUnwind free([this] { freeNodes(); });
    SymbolMap symbols;
    Syntax* root = nullptr;
    {
        kelsql::parser::Parser parser(scanner, *this, symbols, &root);
        std::optional<kelsql::parser::ParserTrace> traced;
        if (traceFlag) {
            traced.emplace(std::cerr);
            trace = &*traced;
            parser.set_debug_stream(traced->parserStream());
            parser.set_debug_level(1);
        }
        // Declared after traced, so it is destroyed first: trace is cleared before the ParserTrace
        // it points to is destroyed, on both success and failure.
        ScopeExit untrace([this] { trace = nullptr; });
        parser.parse();
    }
    return root;
}

// Only this entry frees the previous parse first. The other entries add to the nodes already
// owned, so their earlier trees stay valid until freeNodes, a failed run or the next
// parseStatement.
Syntax* SQLParse::parseStatement(const char* text) {
    freeNodes();
    kelsql::parser::Scanner scanner(text, true, false);
    return runParser(scanner);
}

Syntax* SQLParse::parseText(String text) {
    kelsql::parser::Scanner scanner(text.getString(), false, false);
    return runParser(scanner);
}

Syntax* SQLParse::parseWithMode(String text, bool viewDefinition) {
    kelsql::parser::Scanner scanner(text.getString(), false, viewDefinition);
    return runParser(scanner);
}

// A null text is scanned as an empty one. The scanner delivers the construct's header token ahead
// of the text, here the boolean-expression marker, so the grammar parses an expression on its own.
Syntax* SQLParse::parseBooleanExpression(const char* text) {
    kelsql::parser::Scanner scanner(text ? text : "", SyntaxType::Boolean);
    return runParser(scanner);
}

Syntax* SQLParse::parseExpression(const char* text) {
    kelsql::parser::Scanner scanner(text ? text : "", SyntaxType::Expression);
    return runParser(scanner);
}

Syntax* SQLParse::parseFunctionBody(const char* text) {
    kelsql::parser::Scanner scanner(text ? text : "", SyntaxType::CreateFunction);
    return runParser(scanner);
}

Syntax* SQLParse::parseProcedureBody(const char* text) {
    kelsql::parser::Scanner scanner(text ? text : "", SyntaxType::CreateProcedure);
    return runParser(scanner);
}

// The scanner prepends CREATE TRIGGER, two synthetic identifiers and AS, so the text holds only
// the body. A parse that stores no root gives null.
Syntax* SQLParse::parseTriggerBody(const char* text) {
    kelsql::parser::Scanner scanner(text ? text : "", SyntaxType::CreateTrigger);
    Syntax* root = runParser(scanner);
    return root ? root->getChild(4) : nullptr;
}
