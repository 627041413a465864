// The parse driver: turns SQL text into a syntax tree and owns every node of
// that tree, so a whole parse is freed at once, whether it succeeded or not.
// The nodes it makes live in its arena; a tree stays valid until the next
// statement, a failed run, freeNodes or the driver's end.
#pragma once

#include <cstddef>
#include <vector>

#include "Foundation/RefPtr.h"
#include "Foundation/StringClass.h"
#include "SQL/SourceRange.h"
#include "SQL/Symbol.h"
#include "SQL/SyntaxArena.h"
#include "SQL/SyntaxType.h"

class Syntax;

namespace kelsql::parser {
class ParserTrace;
class Scanner;
}

class SQLParse {
public:
    SQLParse();
    ~SQLParse();

    SQLParse(const SQLParse&) = delete;
    SQLParse& operator=(const SQLParse&) = delete;

    // Parse entries: each returns the root (null when the text stored none)
    // and throws SQLEngine::SQLError on failure, after freeing every node.
    // A statement typed at the client: client commands on; frees the nodes
    // of the previous parse first. The text is read where it stands, not
    // copied (a statement may be long).
    Syntax* parseStatement(const char* text);
    Syntax* parseText(String text);
    Syntax* parseWithMode(String text, bool viewDefinition);
    Syntax* parseBooleanExpression(const char* text);
    Syntax* parseExpression(const char* text);
    Syntax* parseFunctionBody(const char* text);
    Syntax* parseProcedureBody(const char* text);
    // The body's statement list (child 4 of the trigger the markers build).
    Syntax* parseTriggerBody(const char* text);

    // Node factories: the node belongs to this parse; a non-empty range is
    // applied, then each non-null child widens it.
    Syntax* makeNode(SyntaxType type, const SourceRange& range);
    Syntax* makeNodeWithSlots(SyntaxType type, const SourceRange& range, int count);
    Syntax* makeNode1(SyntaxType type, const SourceRange& range, Syntax* child1);
    Syntax* makeNode2(SyntaxType type, const SourceRange& range, Syntax* child1, Syntax* child2);
    Syntax* makeNode3(SyntaxType type, const SourceRange& range, Syntax* child1, Syntax* child2,
                      Syntax* child3);
    Syntax* makeNode4(SyntaxType type, const SourceRange& range, Syntax* child1, Syntax* child2,
                      Syntax* child3, Syntax* child4);
    Syntax* makeTextNode(SyntaxType type, const SourceRange& range, const char* text);
    // The first `length` bytes of text, terminated.
    Syntax* makeTextNode(SyntaxType type, const SourceRange& range, const char* text,
                         size_t length);
    Syntax* makeNameNode(SyntaxType type, const SourceRange& range, RefPtr<Symbol> symbol);
    // Identifier(Name(symbol)), both nodes with the range.
    Syntax* makeIdentifier(const SourceRange& range, RefPtr<Symbol> symbol);
    // Deep copy of a subtree; every copied node belongs to this parse.
    Syntax* cloneTree(Syntax* source);

    // Takes ownership of a node made with `new`.
    void addNode(Syntax* node);
    // Deletes every owned node, last created first.
    void freeNodes() noexcept;

    // Nodes owned now (for diagnostics and tests).
    size_t nodeCount() const noexcept { return nodes.size(); }

    // The trace of the parse running now; null when the trace is off.
    kelsql::parser::ParserTrace* parserTrace() const noexcept { return trace; }

private:
    Syntax* runParser(kelsql::parser::Scanner& scanner);
    // A node built in the arena from the arguments, registered, widened by range.
    template <typename... Arguments>
    Syntax* newNode(const SourceRange& range, Arguments&&... arguments);

    std::vector<Syntax*> nodes;  // owned nodes in creation order
    SyntaxArena arena;           // memory of the nodes made here, their slots and texts
    kelsql::parser::ParserTrace* trace = nullptr;  // during a traced parse only
};

// Set once at start-up when ENABLE_PARSER_TRACE exists, whatever its value.
bool parserTraceEnabled() noexcept;
