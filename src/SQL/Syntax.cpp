// Syntax: the syntax-tree node, its children, ranges, copies and printing.
#include "SQL/Syntax.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Foundation/Error.h"
#include "Foundation/Log.h"
#include "Foundation/LogHook.h"
#include "Foundation/SQLError.h"
#include "SQL/SyntaxArena.h"

namespace {

// Makes a heap copy of exactly length bytes plus a terminator, for nodes without an arena, so the
// text need not be terminated at length.
char* copyText(const char* text, size_t length) {
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

void appendFormatted(std::string& out, const char* format, int width, const char* a,
                     const char* b) {
    // A first snprintf with no buffer measures the output, and the padding argument is the empty
    // string printed width spaces wide, which gives the indent.
    int needed = std::snprintf(nullptr, 0, format, width, "", a, b);
    size_t start = out.size();
    // One extra byte holds the terminator that snprintf writes, and the resize below drops it
    // again.
    out.resize(start + static_cast<size_t>(needed) + 1);
    std::snprintf(out.data() + start, static_cast<size_t>(needed) + 1, format, width, "", a, b);
    out.resize(start + static_cast<size_t>(needed));
}

// Tree dumps go to the log at debug priority in the dump category.
void writeDumpLine(const String& line) {
    LogHook::write(LogHook::Debug | Log::categoryBit(LogCategory::Dump), line.getString());
}

}  // namespace

// For heap nodes arena stays null, so slots come from new[] and text from copyText.
Syntax::Syntax(SyntaxType type) : type(type) {
    reset(type, 0);
}

Syntax::Syntax(SyntaxType type, int slotCount) : type(type) {
    reset(type, slotCount);
}

// Arena nodes take their slots and text from the arena and never free them one by one.
Syntax::Syntax(SyntaxArena& arena, SyntaxType type, int slotCount) : type(type), arena(&arena) {
    reset(type, slotCount);
}

Syntax::Syntax(SyntaxArena& arena, SyntaxType type, const char* text, size_t length)
    : type(type), arena(&arena) {
    PRECONDITION(type != SyntaxType::Name);
    reset(type, 0);
    setText(text, length);
}

Syntax::Syntax(SyntaxArena& arena, SyntaxType type, RefPtr<Symbol> symbol)
    : type(type), arena(&arena) {
    PRECONDITION(type == SyntaxType::Name);
    PRECONDITION(symbol);
    reset(type, 0);
    this->symbol = std::move(symbol);
}

Syntax::Syntax(SyntaxType type, Syntax* child1) : type(type) {
    reset(type, 1);
    slots[0] = child1;
}

Syntax::Syntax(SyntaxType type, Syntax* child1, Syntax* child2) : type(type) {
    reset(type, 2);
    slots[0] = child1;
    slots[1] = child2;
}

Syntax::Syntax(SyntaxType type, Syntax* child1, Syntax* child2, Syntax* child3) : type(type) {
    reset(type, 3);
    slots[0] = child1;
    slots[1] = child2;
    slots[2] = child3;
}

Syntax::Syntax(SyntaxType type, Syntax* child1, Syntax* child2, Syntax* child3, Syntax* child4)
    : type(type) {
    reset(type, 4);
    slots[0] = child1;
    slots[1] = child2;
    slots[2] = child3;
    slots[3] = child4;
}

Syntax::Syntax(SyntaxType type, const char* text) : type(type) {
    PRECONDITION(type != SyntaxType::Name);
    reset(type, 0);
    setText(text);
}

Syntax::Syntax(SyntaxType type, RefPtr<Symbol> symbol) : type(type) {
    PRECONDITION(type == SyntaxType::Name);
    PRECONDITION(symbol);
    reset(type, 0);
    this->symbol = std::move(symbol);
}

// With ownsSubtree set the children are deleted first, while slots and text that live in an arena
// are left to the arena.
Syntax::~Syntax() {
    if (ownsSubtree)
        for (int i = 0; i < count; ++i)
            if (slots[i])
                deleteSubtree(slots[i]);
    freeText();
    freeSlots(slots);
}

Syntax** Syntax::allocateSlots(int newCapacity) {
    const size_t n = static_cast<size_t>(newCapacity);
    if (arena)
        return static_cast<Syntax**>(arena->allocate(n * sizeof(Syntax*)));
    return new Syntax*[n];
}

void Syntax::freeSlots(Syntax** old) noexcept {
    if (!arena)
        delete[] old;
}

void Syntax::resizeSlots(int newCount) {
    if (newCount > capacity) {
        // Lists grow one child at a time: double, so appending stays cheap.
        const int grown = count == 0 ? newCount : std::max(newCount, 2 * capacity);
        // For example, a full list of capacity 4 given a fifth child grows to 8, while the first
        // resize of an empty node takes exactly newCount.
        Syntax** larger = allocateSlots(grown);
        std::copy(slots, slots + count, larger);
        freeSlots(slots);
        slots = larger;
        capacity = grown;
    }
    // Only the new slots are cleared: when the count shrinks the range is empty, and old pointers
    // past it stay in the capacity untouched.
    std::fill(slots + std::min(count, newCount), slots + newCount, nullptr);
    count = newCount;
}

void Syntax::freeText() noexcept {
    if (!arena)
        delete[] text;
    text = nullptr;
}

// Every constructor runs this. It drops any old text and symbol and returns the category to the
// kind's default, and a zero count leaves the slots as they are.
void Syntax::reset(SyntaxType newType, int newCount) {
    type = newType;
    freeText();
    symbol.reset();
    ownsSubtree = false;
    spare = ~uint64_t{0};
    category = toUnderlying(defaultSyntaxCategory(newType));
    if (newCount != 0)
        resizeSlots(newCount);
}

// Checked against getCount, it throws InternalError with the node's kind, the index and the count
// rather than reading past the slots.
Syntax* Syntax::getChild(int index) {
    if (index < 0 || index >= getCount())
        throw SQLEngine::SQLError(SqlCode::InternalError,
                                  "Internal error: %s->getChild(%d) but count=%d", getTypeName(),
                                  index, getCount());
    return slots[index];
}

Syntax* Syntax::getLastChild() {
    PRECONDITION(count > 0);
    return slots[count - 1];
}

void Syntax::setChild(int n, Syntax* child) {
    PRECONDITION(n < getCount());
    PRECONDITION(n >= 0);
    slots[n] = child;
    extendRange(child);
}

// Uses spare capacity when there is some, and otherwise resizeSlots grows the slots and sets the
// count.
void Syntax::addChild(Syntax* child) {
    if (count == capacity)
        resizeSlots(count + 1);
    else
        ++count;
    slots[count - 1] = child;
    // Each added or set child widens this node's range to cover it, and null children leave the
    // range unchanged.
    extendRange(child);
}

const char* Syntax::getString() {
    switch (type) {
    case SyntaxType::Name:
        return getSymbol()->getName();
    case SyntaxType::True:
        return "TRUE";
    case SyntaxType::False:
        return "FALSE";
    default:
        return text;
    }
}

Symbol* Syntax::getSymbol() {
    PRECONDITION(symbol);
    return symbol.get();
}

// Parses the text as a decimal 64-bit number and narrows it to 32 bits.
int32_t Syntax::getInt() {
    return static_cast<int32_t>(getLong());
}

int64_t Syntax::getLong() {
    // Null text reads as 0, and strtoll parses a leading decimal prefix and ignores what follows,
    // so "12abc" gives 12.
    return text ? std::strtoll(text, nullptr, 10) : 0;
}

double Syntax::getDouble() {
    return text ? std::strtod(text, nullptr) : 0.0;
}

void Syntax::setText(const char* newText) {
    PRECONDITION(newText);
    setText(newText, std::strlen(newText));
}

void Syntax::setText(const char* newText, size_t length) {
    PRECONDITION(type != SyntaxType::Name);
    PRECONDITION(newText);
    // The copy is made before the old text is freed, so newText may point into this node's own
    // current text.
    char* copy = arena ? arena->copyText(newText, length) : copyText(newText, length);
    freeText();
    text = copy;
}

bool Syntax::hasRowValueTuple() {
    int slotCount = getCount();
    for (int i = 0; i < slotCount; ++i) {
        Syntax* child = getChild(i);
        if (child && child->getType() == SyntaxType::RowValueTuple)
            return true;
    }
    return false;
}

// Moves the whole subtree by delta, and unset ranges stay unset.
void Syntax::shiftRange(int delta) {
    if (range.isSet())
        range.shift(delta);
    for (int i = 0; i < count; ++i)
        if (slots[i])
            slots[i]->shiftRange(delta);
}

Syntax* Syntax::clone() {
    int slotCount = getCount();
    // A copy still being built takes its finished children along if it fails.
    std::unique_ptr<Syntax, decltype(&deleteSubtree)> copy(new Syntax(type, slotCount),
                                                           &deleteSubtree);
    copy->extendRange(range);
    copy->category = category;
    for (int i = 0; i < slotCount; ++i) {
        Syntax* child = slots[i];
        // Each child is cloned recursively, and clones are heap nodes, so a clone of an arena node
        // can be freed by deleteSubtree.
        copy->setChild(i, child ? child->clone() : nullptr);
    }
    if (text)
        copy->setText(text);
    // The copy points at the same Symbol.
    copy->symbol = symbol;
    return copy.release();
}

void Syntax::deleteSubtree(Syntax* node) {
    ASSERT_MSG(!node->arena, "a parse's nodes are freed by their parse");
    // Clearing ownsSubtree before recursing stops the destructor from deleting the children a
    // second time.
    node->ownsSubtree = false;
    for (int i = 0; i < node->count; ++i)
        if (node->slots[i])
            deleteSubtree(node->slots[i]);
    delete node;
}

String Syntax::printToString(int indent) {
    std::string lines;
    const char* value = getString();
    // Each level indents by three spaces and prints the node's kind, a space, then its string or
    // nothing.
    appendFormatted(lines, "%*s%s %s\n", 3 * indent, getTypeName(), value ? value : "");
    int slotCount = getCount();
    for (int i = 0; i < slotCount; ++i) {
        Syntax* child = getChild(i);
        if (child) {
            String childLines = child->printToString(indent + 1);
            lines.append(childLines.getString(), childLines.length());
        } else {
            // A null child prints as "null" one level deeper than this node.
            appendFormatted(lines, "%*snull\n", 3 * indent + 3, "", "");
        }
    }
    return String(lines.size(), lines.data());
}

void Syntax::print(int indent) {
    // Without listeners nothing is formatted at all.
    if (!LogHook::hasListeners())
        return;
    const char* value = getString();
    writeDumpLine(
        String::fromFormat("%*s%s %s\n", 3 * indent, "", getTypeName(), value ? value : ""));
    int slotCount = getCount();
    for (int i = 0; i < slotCount; ++i) {
        Syntax* child = getChild(i);
        if (child)
            child->print(indent + 1);
        else
            writeDumpLine(String::fromFormat("%*snull\n", 3 * indent + 3, ""));
    }
}

void Syntax::print(const char* title) {
    if (!LogHook::hasListeners())
        return;
    writeDumpLine(String::fromFormat("%s\n", title));
    // The title line comes first, and the tree follows one level below it.
    print(1);
}
