// XmlParse: XML text to an XmlElement tree.
#include "Foundation/XmlParse.h"

#include <memory>

#include "Foundation/InputStream.h"

namespace {
constexpr const char* XmlPunctuation = "<>=/";
}

// "<", ">", "=" and "/" are the only punctuation, and there are no multi-character strings, so
// "<!--" is read as "<" followed by the name "!--". Because textStart is '>', each matched ">"
// collects the text up to the next '<'.
XmlParse::XmlParse() : XmlLex(XmlPunctuation, nullptr) {
    textStart = '>';
    textEnd = '<';
}

XmlParse::XmlParse(const char* text) : XmlParse() {
    setInput(text);
}

XmlParse::XmlParse(size_t length, const char* text) : XmlParse() {
    setInput(length, text);
}

// Drops any earlier input. Once pushed, the lexer's reference keeps the stream alive, so the
// creator's reference can be released at once. The first buffer is loaded here.
void XmlParse::setInput(const char* text) {
    while (source)
        popSource();
    auto* input = new InputStream(text);
    pushSource(input);
    input->release();
    refill();
}

// The first buffer is loaded by the refill inside skipWhitespace when nextToken first runs.
void XmlParse::setInput(size_t length, const char* text) {
    while (source)
        popSource();
    auto* input = new InputStream(length, text);
    pushSource(input);
    input->release();
}

XmlElement* XmlParse::parse(const char* text) {
    setInput(text);
    return parse();
}

// The element count starts again for each parse. nextToken reads the first token, which must be
// "<".
XmlElement* XmlParse::parse() {
    elementCount = 0;
    nextToken();
    return parseDocument();
}

// Only one top-level element is read. The text after its end tag, up to the next '<', becomes its
// tail.
XmlElement* XmlParse::parseDocument() {
    if (!match("<"))
        expected("open angle bracket");
    return parseElement(1);
}

// Called with "<" already matched, so the current token is the element name or "!--". Text goes to
// whoever matched the ">" in front of it. For "<a>x<b/>y</a>z", a's text is "x", b's tail is "y"
// and a's tail is "z".
XmlElement* XmlParse::parseElement(int depth) {
    if (depth > MaximumDepth)
        error("XML nesting too deep");
    while (match("!--")) {
        skipComment();
        if (!match("<"))
            expected("element following comment");
    }
    // Comments are skipped before this point and are never counted. With the limit set to 2, a
    // third element throws.
    if (maximumElements > 0 && ++elementCount > maximumElements)
        error("XML has too many elements");
    // Deleted with everything attached to it when a syntax error unwinds.
    std::unique_ptr<XmlElement> element(new XmlElement(takeName()));
    // A name starting with '?' may end its tag with "?>" and is given no content.
    const bool declaration = element->getName().getString()[0] == '?';
    bool hasContent = true;
    if (!match(">")) {
        do {
            if (match("/")) {
                hasContent = false;
            } else if (declaration && match("?")) {
                hasContent = false;
            } else {
                const String name = takeName();
                if (!match("="))
                    expected("=");
                if (tokenType != DoubleQuoted)
                    expected("quoted string");
                String value;
                // Values without '&' are copied as they are. Otherwise the five entities are
                // decoded, and an unknown one such as "&x;" is kept byte for byte.
                if (tokenText.find('&') == std::string::npos) {
                    value = String(tokenText.size(), tokenText.data());
                } else {
                    std::string decoded;
                    decoded.reserve(tokenText.size());
                    const char* p = tokenText.data();
                    const char* limit = p + tokenText.size();
                    while (p < limit) {
                        char c;
                        const size_t length = *p == '&' ? decodeEntity(p, limit, &c) : 0;
                        if (length) {
                            decoded.push_back(c);
                            p += length;
                        } else {
                            decoded.push_back(*p++);
                        }
                    }
                    value = String(decoded.size(), decoded.data());
                }
                element->addAttribute(name, value);
                // The quoted token was only inspected, so it still has to be consumed here.
                nextToken();
            }
        } while (!match(">"));
    }
    if (hasContent) {
        // The textStream still holds what was collected when the start tag's ">" was matched.
        element->setText(textStream.toString());
        for (;;) {
            if (!match("<"))
                expected("open angle bracket");
            if (match("/"))
                break;
            element->addChild(parseElement(depth + 1));
        }
        // The closing name must equal the opening name exactly, byte for byte and case included.
        if (!match(element->getName().getString()))
            expected(element->getName().getString());
        if (!match(">"))
            expected(">");
    }
    // This is the text collected by the last ">" matched: the one that ended the end tag, or the
    // one that ended a tag closed with "/".
    element->setTail(textStream.toString());
    return element.release();
}

// Consumes tokens until "--" is directly followed by ">". Matching that ">" also collects the text
// after the comment. An unterminated comment reaches the end of input, and nextToken then throws.
void XmlParse::skipComment() {
    for (;;) {
        if (match("--") && match(">"))
            return;
        nextToken();
    }
}
