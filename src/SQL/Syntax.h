// The one node class of the SQL syntax tree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Foundation/RefPtr.h"
#include "Foundation/StringClass.h"
#include "SQL/SourceRange.h"
#include "SQL/Symbol.h"
#include "SQL/SyntaxType.h"

class SQLParse;
class SyntaxArena;

// Nodes made with `new` own their slots and text on the heap. Nodes a parse
// makes live in its arena with their slots and text, and only that parse
// destroys them.
class Syntax final {
public:
    explicit Syntax(SyntaxType type);
    Syntax(SyntaxType type, int count);  // count empty child slots
    Syntax(SyntaxType type, Syntax* child1);
    Syntax(SyntaxType type, Syntax* child1, Syntax* child2);
    Syntax(SyntaxType type, Syntax* child1, Syntax* child2, Syntax* child3);
    Syntax(SyntaxType type, Syntax* child1, Syntax* child2, Syntax* child3, Syntax* child4);
    // A node holding a copy of the text; not for Name nodes.
    Syntax(SyntaxType type, const char* text);
    // A Name node holding its own reference to the symbol.
    Syntax(SyntaxType type, RefPtr<Symbol> symbol);
    virtual ~Syntax();

    Syntax(const Syntax&) = delete;
    Syntax& operator=(const Syntax&) = delete;

    virtual Syntax* getChild(int index);
    virtual void addChild(Syntax* child);
    // Name nodes: the symbol's text; True/False: "TRUE"/"FALSE"; else the text or null.
    virtual const char* getString();
    virtual Symbol* getSymbol();
    virtual int32_t getInt();
    virtual int64_t getLong();
    virtual double getDouble();
    virtual void setChild(int n, Syntax* child);
    // Dump lines through the debug log, category "dump".
    virtual void print(int indent);
    virtual void print(const char* title);
    virtual SyntaxType getType() { return type; }
    virtual int getCount() { return count; }
    virtual Syntax* getLastChild();
    virtual bool hasRowValueTuple();
    // The common part of every constructor: kind, default category, slots.
    virtual void reset(SyntaxType type, int count);

    String printToString(int indent);

    void setText(const char* text);
    // The first `length` bytes of text, terminated.
    void setText(const char* text, size_t length);
    int32_t getCategory() const noexcept { return category; }
    void setCategory(int32_t newCategory) noexcept { category = newCategory; }
    bool isDdl() const noexcept { return category == toUnderlying(SyntaxCategory::Ddl); }
    const char* getTypeName() const noexcept { return getSyntaxTypeName(type); }
    void setOwnsSubtree() noexcept { ownsSubtree = true; }
    // All ones from reset; nothing in the front end reads it.
    uint64_t getSpare() const noexcept { return spare; }

    const SourceRange& getRange() const noexcept { return range; }
    void extendRange(const SourceRange& other) noexcept { range.extend(other); }
    void extendRange(const Syntax* node) noexcept {
        if (node)
            range.extend(node->range);
    }
    void shiftRange(int delta);

    // Deep copy; the caller owns the copy and its subtree.
    Syntax* clone();

    // Deletes the node and everything below it (nodes made with `new`).
    static void deleteSubtree(Syntax* node);

private:
    friend class SQLParse;

    // Nodes of a parse, as the public constructors but with slots and text in
    // the arena; the parse places them in the arena too and destroys them.
    Syntax(SyntaxArena& arena, SyntaxType type, int slotCount);
    Syntax(SyntaxArena& arena, SyntaxType type, const char* text, size_t length);
    Syntax(SyntaxArena& arena, SyntaxType type, RefPtr<Symbol> symbol);

    Syntax** allocateSlots(int capacity);
    void freeSlots(Syntax** old) noexcept;
    void resizeSlots(int newCount);
    void freeText() noexcept;

    SyntaxType type;               // node kind
    int32_t count = 0;             // child slots in use
    Syntax** slots = nullptr;      // child slots in order; a slot may be null
    int32_t capacity = 0;          // child slots allocated
    int32_t category = 0;          // SyntaxCategory; starts as the kind's default
    SyntaxArena* arena = nullptr;  // where slots and text live; null: the heap
    RefPtr<Symbol> symbol;         // Name nodes only
    char* text = nullptr;          // owned literal, number or keyword text
    SourceRange range;             // the text the node covers
    bool ownsSubtree = false;      // destroying the node destroys its subtree first
    uint64_t spare = 0;            // set to all ones by reset; unused by the front end
};
