// Syntax: the syntax-tree node, its children, ranges, copies and printing.
#include "SQL/Syntax.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Foundation/Error.h"
#include "Foundation/LogHook.h"
#include "Foundation/SQLError.h"

namespace {

char* copyText(const char* text) {
    size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

void appendFormatted(std::string& out, const char* format, int width, const char* a,
                     const char* b) {
    int needed = std::snprintf(nullptr, 0, format, width, "", a, b);
    size_t start = out.size();
    out.resize(start + static_cast<size_t>(needed) + 1);
    std::snprintf(out.data() + start, static_cast<size_t>(needed) + 1, format, width, "", a, b);
    out.resize(start + static_cast<size_t>(needed));
}

// Tree dumps go to the log at debug priority in category 1, "dump".
void writeDumpLine(const String& line) {
    constexpr uint64_t dumpCategory = uint64_t(1) << (1 + 4);
    LogHook::write(LogHook::Debug | dumpCategory, line.getString());
}

}  // namespace

Syntax::Syntax(SyntaxType type) : type(type) {
    reset(type, 0);
}

Syntax::Syntax(SyntaxType type, int count) : type(type) {
    reset(type, count);
}

Syntax::Syntax(SyntaxType type, Syntax* child1) : type(type) {
    reset(type, 1);
    children[0] = child1;
}

Syntax::Syntax(SyntaxType type, Syntax* child1, Syntax* child2) : type(type) {
    reset(type, 2);
    children[0] = child1;
    children[1] = child2;
}

Syntax::Syntax(SyntaxType type, Syntax* child1, Syntax* child2, Syntax* child3) : type(type) {
    reset(type, 3);
    children[0] = child1;
    children[1] = child2;
    children[2] = child3;
}

Syntax::Syntax(SyntaxType type, Syntax* child1, Syntax* child2, Syntax* child3, Syntax* child4)
    : type(type) {
    reset(type, 4);
    children[0] = child1;
    children[1] = child2;
    children[2] = child3;
    children[3] = child4;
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
    this->symbol = symbol;
}

Syntax::~Syntax() {
    if (ownsSubtree)
        for (Syntax* child : children)
            if (child)
                deleteSubtree(child);
    delete[] text;
}

void Syntax::reset(SyntaxType newType, int count) {
    type = newType;
    delete[] text;
    text = nullptr;
    symbol.reset();
    ownsSubtree = false;
    spare = ~uint64_t(0);
    category = toUnderlying(defaultSyntaxCategory(newType));
    if (count != 0)
        children.resize(static_cast<size_t>(count), nullptr);
}

Syntax* Syntax::getChild(int index) {
    if (index < 0 || index >= getCount())
        throw SQLEngine::SQLError(SqlCode::InternalError,
                                  "Internal error: %s->getChild(%d) but count=%d", getTypeName(),
                                  index, getCount());
    return children[static_cast<size_t>(index)];
}

Syntax* Syntax::getLastChild() {
    PRECONDITION(!children.empty());
    return children.back();
}

void Syntax::setChild(int n, Syntax* child) {
    PRECONDITION(n < getCount());
    PRECONDITION(n >= 0);
    children[static_cast<size_t>(n)] = child;
    extendRange(child);
}

void Syntax::addChild(Syntax* child) {
    children.push_back(child);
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

int32_t Syntax::getInt() {
    return static_cast<int32_t>(getLong());
}

int64_t Syntax::getLong() {
    return text ? std::strtoll(text, nullptr, 10) : 0;
}

double Syntax::getDouble() {
    return text ? std::strtod(text, nullptr) : 0.0;
}

void Syntax::setText(const char* newText) {
    PRECONDITION(type != SyntaxType::Name);
    PRECONDITION(newText);
    char* copy = copyText(newText);
    delete[] text;
    text = copy;
}

bool Syntax::hasRowValueTuple() {
    int count = getCount();
    for (int i = 0; i < count; ++i) {
        Syntax* child = getChild(i);
        if (child && child->getType() == SyntaxType::RowValueTuple)
            return true;
    }
    return false;
}

void Syntax::shiftRange(int delta) {
    if (range.isSet())
        range.shift(delta);
    for (Syntax* child : children)
        if (child)
            child->shiftRange(delta);
}

Syntax* Syntax::clone() {
    int count = getCount();
    // A copy still being built takes its finished children along if it fails.
    std::unique_ptr<Syntax, decltype(&deleteSubtree)> copy(new Syntax(type, count), &deleteSubtree);
    copy->extendRange(range);
    copy->category = category;
    for (int i = 0; i < count; ++i) {
        Syntax* child = children[static_cast<size_t>(i)];
        copy->setChild(i, child ? child->clone() : nullptr);
    }
    if (text)
        copy->setText(text);
    copy->symbol = symbol;
    return copy.release();
}

void Syntax::deleteSubtree(Syntax* node) {
    node->ownsSubtree = false;
    for (Syntax* child : node->children)
        if (child)
            deleteSubtree(child);
    delete node;
}

String Syntax::printToString(int indent) {
    std::string lines;
    const char* value = getString();
    appendFormatted(lines, "%*s%s %s\n", 3 * indent, getTypeName(), value ? value : "");
    int count = getCount();
    for (int i = 0; i < count; ++i) {
        Syntax* child = getChild(i);
        if (child) {
            String childLines = child->printToString(indent + 1);
            lines.append(childLines.getString(), childLines.length());
        } else {
            appendFormatted(lines, "%*snull\n", 3 * indent + 3, "", "");
        }
    }
    return String(lines.size(), lines.data());
}

void Syntax::print(int indent) {
    if (!LogHook::hasListeners())
        return;
    const char* value = getString();
    writeDumpLine(
        String::fromFormat("%*s%s %s\n", 3 * indent, "", getTypeName(), value ? value : ""));
    int count = getCount();
    for (int i = 0; i < count; ++i) {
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
    print(1);
}
