// The text form of an XmlElement: what a broker receives, byte for byte.

#include <cstdio>

#include "Foundation/Exception.h"
#include "Foundation/StackStream.h"
#include "Foundation/XmlElement.h"

// The apostrophe is escaped as well as the double quote, so an escaped value can sit inside either
// kind of quote. Bytes 0x80 and above pass unchanged, so UTF-8 is written as it stands.
const char* XmlElement::escapeFor(unsigned char c) noexcept {
    switch (c) {
    case '&':
        return "&amp;";
    case '\'':
        return "&apos;";
    case '"':
        return "&quot;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        return nullptr;
    }
}

namespace {

// Strict UTF-8 decoding of one character; -1 for a malformed sequence.
int32_t decodeCharacter(const unsigned char*& p, const unsigned char* end) {
    // p always moves past the lead byte, even on failure. For example, C3 A9 gives 0xE9. The
    // overlong C0 80 gives 0, which is below its minimum of 0x80, so it returns -1. ED A0 80 gives
    // 0xD800, a surrogate, and also returns -1. A continuation byte or F8..FF as the lead byte
    // returns -1 at once.
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra;
    int32_t value;
    int32_t minimum;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        value = c & 0x1F;
        minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        value = c & 0x0F;
        minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        value = c & 0x07;
        minimum = 0x10000;
    } else
        return -1;
    // A sequence cut short by the end of the text is malformed.
    if (end - p < extra)
        return -1;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        value = (value << 6) | (p[i] & 0x3F);
    }
    p += extra;
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return -1;
    return value;
}

// These are the ranges of the XML 1.0 NameStartChar. isNameCharacter adds digits, '-', '.', U+00B7
// and the combining ranges.
bool isNameStart(int32_t c) {
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameCharacter(int32_t c) {
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

}  // namespace

// For example, "" is false, "1a" is false because a digit cannot start a name, "a b" is false
// because a space is no name character, and "xml:lang" and "a-1" are true.
bool XmlElement::isValidName(const String& candidate) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(candidate.getString());
    const unsigned char* end = p + candidate.length();
    if (p == end)
        return false;
    for (bool first = true; p < end; first = false) {
        const int32_t c = decodeCharacter(p, end);
        if (c < 0 || !(first ? isNameStart(c) : isNameCharacter(c)))
            return false;
    }
    return true;
}

// Walks the whole subtree depth-first. It checks only names, because values and text are escaped
// when printed.
void XmlElement::checkNames() const {
    if (!isValidName(name))
        throw XmlException("invalid XML element name \"%s\"", name.getString());
    for (const XmlElement* attribute = firstAttribute; attribute; attribute = attribute->sibling)
        if (!isValidName(attribute->name))
            throw XmlException("invalid XML attribute name \"%s\" in element %s",
                               attribute->name.getString(), name.getString());
    for (const XmlElement* child = firstChild; child; child = child->sibling)
        child->checkNames();
}

// Three spaces per level.
void XmlElement::indent(int level, Stream* stream) {
    for (int i = 0; i < 3 * level; ++i)
        stream->putCharacter(' ');
}

// The bytes between escapes are copied as whole runs, one putSegment each. For example, "a<b"
// writes "a", then "&lt;", then "b".
void XmlElement::putEscaped(const String& value, Stream* stream) {
    const char* text = value.getString();
    const size_t length = value.length();
    size_t runStart = 0;
    for (size_t i = 0; i < length; ++i) {
        const char* escape = escapeFor(static_cast<unsigned char>(text[i]));
        if (!escape)
            continue;
        if (i > runStart)
            stream->putSegment(i - runStart, text + runStart, true);
        stream->putCString(escape, true);
        runStart = i + 1;
    }
    if (length > runStart)
        stream->putSegment(length - runStart, text + runStart, true);
}

// Names are checked for the whole tree before anything is written, so a
// rejected tree leaves the stream untouched.
void XmlElement::print(int level, Stream* stream) const {
    checkNames();
    printTree(level, stream);
}

// With text and no children the element is "<n>hi</n>". With neither it is "<n/>". With children
// only, "<n>" ends its line, each child is printed one level deeper, and the indented end tag
// follows. When there is text, the first child follows it on the same line.
void XmlElement::printTree(int level, Stream* stream) const {
    indent(level, stream);
    stream->putCharacter('<');
    stream->putString(name, true);
    for (const XmlElement* attribute = firstAttribute; attribute; attribute = attribute->sibling) {
        stream->putCharacter(' ');
        stream->putString(attribute->name, true);
        stream->putSegment(2, "=\"", true);
        putEscaped(attribute->value, stream);
        stream->putCharacter('"');
    }
    // Text decides the layout before children do.
    if (!text.isEmpty()) {
        stream->putCharacter('>');
        putEscaped(text, stream);
    } else if (!firstChild) {
        stream->putSegment(3, "/>\n", true);
        return;
    } else {
        stream->putSegment(2, ">\n", true);
    }
    for (const XmlElement* child = firstChild; child; child = child->sibling)
        child->printTree(level + 1, stream);
    // The end tag is indented only when children come before it, so an element with only text
    // closes on its own line.
    if (firstChild)
        indent(level, stream);
    stream->putSegment(2, "</", true);
    stream->putString(name, true);
    stream->putSegment(2, ">\n", true);
}

// print checks every name before writing, so an XmlException leaves this stream empty.
String XmlElement::toString() const {
    StackStream stream;
    print(0, &stream);
    return stream.toString();
}

void XmlElement::print(int level) const {
    checkNames();
    printTree(level);
}

// Writes to stdout with printf. Values and text go out as they are, an attribute with an empty
// value appears as its bare name, and text appears only for an element without children.
void XmlElement::printTree(int level) const {
    printf("%*s<%s", 3 * level, "", name.getString());
    for (const XmlElement* attribute = firstAttribute; attribute; attribute = attribute->sibling) {
        printf(" %s", attribute->name.getString());
        if (!attribute->value.isEmpty())
            printf("=\"%s\"", attribute->value.getString());
    }
    if (firstChild)
        printf(">");
    else if (!text.isEmpty())
        printf(">%s</%s>", text.getString(), name.getString());
    else
        printf("/>");
    printf("\n");
    if (firstChild) {
        for (const XmlElement* child = firstChild; child; child = child->sibling)
            child->printTree(level + 1);
        printf("%*s</%s>\n", 3 * level, "", name.getString());
    }
}
