#pragma once
// XmlParse: XML text to an XmlElement tree. A small dialect: elements,
// double-quoted attributes, text, the five named entities and comments in
// element positions. Used once per text; the caller owns the returned root.

#include <cstddef>

#include "Foundation/XmlElement.h"
#include "Foundation/XmlLex.h"

class XmlParse : public XmlLex {
public:
    // Deeper nesting is rejected, so that no input can exhaust the stack.
    static constexpr int MaximumDepth = 1000;

    XmlParse();
    explicit XmlParse(const char* text);
    // Over a counted text that need not end in NUL; the text is not copied.
    XmlParse(size_t length, const char* text);
    ~XmlParse() override = default;

    // More elements than this (comments aside) are rejected; no limit by default.
    void setMaximumElements(int count) noexcept { maximumElements = count; }

    void setInput(const char* text);
    void setInput(size_t length, const char* text);
    XmlElement* parse();
    XmlElement* parse(const char* text);

private:
    XmlElement* parseDocument();
    XmlElement* parseElement(int depth);
    void skipComment();

    int maximumElements = 0;  // 0: no limit
    int elementCount = 0;     // elements begun in this parse
};
