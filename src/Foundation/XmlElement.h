#pragma once
// XmlElement: the in-memory XML of the broker request and reply. An element
// has a name, ordered attributes (elements that use only name and value),
// ordered children, the text after its start tag and the tail after its end
// tag. It owns its attributes and children.

#include <cstdint>

#include "Foundation/StringClass.h"

class Referenced;
class Stream;

class XmlElement {
public:
    explicit XmlElement(const String& name);
    XmlElement(const String& name, const String& value);
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;
    virtual ~XmlElement();

    // Building. Lists only grow; names may repeat.
    XmlElement* addChild(const String& name);
    void addChild(XmlElement* child);
    void addAttribute(XmlElement* attribute);
    XmlElement* addAttribute(const String& name, const String& value);
    XmlElement* addAttribute(const String& name, int value);
    XmlElement* addAttribute(const String& name, unsigned int value);
    XmlElement* addAttribute(const String& name, long value);
    XmlElement* addAttribute(const String& name, unsigned long value);
    XmlElement* addAttribute(const String& name, long long value);
    XmlElement* addAttribute(const String& name, unsigned long long value);
    XmlElement* addAttribute(const String& name, double value);
    void addAttribute(const String& name);
    // Records where the element came from; takes a reference to source.
    void setSource(int line, Referenced* source);

    // Lookups: the first match in list order, or null.
    XmlElement* findAttribute(const char* name) const;
    XmlElement* findAttribute(int position) const;
    XmlElement* findChild(const char* name) const;
    XmlElement* findChildIgnoreCase(const char* name) const;
    XmlElement* findChild(const char* name, const char* attribute, const char* value) const;

    // Attribute values by name; the default when no attribute has the name.
    const char* getAttribute(const char* name) const;
    const char* getAttribute(const char* name, const char* defaultValue) const;
    const char* getAttributeName(int position) const;
    int32_t getAttributeInt(const char* name, int32_t defaultValue) const;
    uint32_t getAttributeUInt(const char* name, uint32_t defaultValue) const;
    int64_t getAttributeInt64(const char* name, int64_t defaultValue) const;
    uint64_t getAttributeUInt64(const char* name, uint64_t defaultValue) const;
    double getAttributeDouble(const char* name, double defaultValue) const;
    bool getAttributeBool(const char* name, bool defaultValue) const;

    // Text form. Names must be XML names (XmlException otherwise), so that no
    // name can inject markup; values and text are escaped.
    void print(int level, Stream* stream) const;
    String toString() const;
    void print(int level) const;
    static void indent(int level, Stream* stream);
    static void putEscaped(const String& text, Stream* stream);
    // The escape text of a byte, or null for bytes written as they are.
    static const char* escapeFor(unsigned char c) noexcept;
    // True for a name of the XML 1.0 Name production (UTF-8).
    static bool isValidName(const String& name) noexcept;

    const String& getName() const noexcept { return name; }
    const String& getValue() const noexcept { return value; }
    const String& getText() const noexcept { return text; }
    const String& getTail() const noexcept { return tail; }
    void setText(const String& newText) { text = newText; }
    void setTail(const String& newTail) { tail = newTail; }
    XmlElement* getParent() const noexcept { return parent; }
    XmlElement* getSibling() const noexcept { return sibling; }
    XmlElement* getFirstChild() const noexcept { return firstChild; }
    XmlElement* getFirstAttribute() const noexcept { return firstAttribute; }
    int getSourceLine() const noexcept { return sourceLine; }

private:
    void init(const String& elementName);
    void checkNames() const;
    void printTree(int level, Stream* stream) const;
    void printTree(int level) const;

    String name;                       // element or attribute name
    String value;                      // attribute value; empty in elements
    String text;                       // text after the start tag
    String tail;                       // text after the end tag; never printed
    XmlElement* parent = nullptr;      // element this is a child of
    XmlElement* sibling = nullptr;     // next child, or next attribute
    XmlElement* firstChild = nullptr;  // child list, in order of addition
    XmlElement* lastChild = nullptr;
    XmlElement* lastAttribute = nullptr;  // attribute list, in order of addition
    XmlElement* firstAttribute = nullptr;
    Referenced* source = nullptr;  // optional origin, counted
    int32_t sourceLine = 0;        // line recorded with the source
};
