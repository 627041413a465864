// XmlElement: building the in-memory XML of broker requests and replies.
#include "Foundation/XmlElement.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Foundation/Error.h"
#include "Foundation/Exception.h"
#include "Foundation/RefObject.h"
#include "Foundation/StackStream.h"

XmlElement::XmlElement(const String& elementName) {
    init(elementName);
}

XmlElement::XmlElement(const String& elementName, const String& elementValue)
    : value(elementValue) {
    init(elementName);
}

void XmlElement::init(const String& elementName) {
    name = elementName;
    parent = sibling = firstChild = lastChild = lastAttribute = firstAttribute = nullptr;
    source = nullptr;
    sourceLine = 0;
}

// Each child and attribute deletes its own lists in turn, so this frees the whole subtree. The
// next link is read before the delete because the freed node's sibling field cannot be read
// afterwards. The reference to source is dropped last.
XmlElement::~XmlElement() {
    for (XmlElement* child = firstChild; child;) {
        XmlElement* next = child->sibling;
        delete child;
        child = next;
    }
    for (XmlElement* attribute = firstAttribute; attribute;) {
        XmlElement* next = attribute->sibling;
        delete attribute;
        attribute = next;
    }
    if (source)
        source->release();
}

XmlElement* XmlElement::addChild(const String& childName) {
    auto* child = new XmlElement(childName);
    addChild(child);
    return child;
}

// Takes ownership and appends in constant time through lastChild, so children stay in the order
// they were added. The child's sibling is overwritten, so it must not still be linked into another
// list.
void XmlElement::addChild(XmlElement* child) {
    child->parent = this;
    child->sibling = nullptr;
    if (lastChild) {
        ASSERT(lastChild->sibling == NULL);
        lastChild->sibling = child;
    } else {
        ASSERT(lastChild == NULL);
        firstChild = child;
    }
    lastChild = child;
}

// Takes ownership and appends through lastAttribute, like addChild; parent is not set on
// attributes.
void XmlElement::addAttribute(XmlElement* attribute) {
    attribute->sibling = nullptr;
    if (lastAttribute) {
        ASSERT(lastAttribute->sibling == NULL);
        lastAttribute->sibling = attribute;
    } else {
        ASSERT(lastAttribute == NULL);
        firstAttribute = attribute;
    }
    lastAttribute = attribute;
}

XmlElement* XmlElement::addAttribute(const String& attributeName, const String& attributeValue) {
    auto* attribute = new XmlElement(attributeName, attributeValue);
    addAttribute(attribute);
    return attribute;
}

namespace {
// The buffer holds the longest result of any integer format; snprintf cuts longer output at 63
// bytes. With %g, 0.1 gives "0.1" and 1234567.0 gives "1.23457e+06".
template <typename T>
String formatted(const char* format, T number) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, format, number);
    return String(buffer);
}
}  // namespace

XmlElement* XmlElement::addAttribute(const String& n, int v) {
    return addAttribute(n, formatted("%d", v));
}
XmlElement* XmlElement::addAttribute(const String& n, unsigned int v) {
    return addAttribute(n, formatted("%u", v));
}
XmlElement* XmlElement::addAttribute(const String& n, long v) {
    return addAttribute(n, formatted("%ld", v));
}
XmlElement* XmlElement::addAttribute(const String& n, unsigned long v) {
    return addAttribute(n, formatted("%lu", v));
}
XmlElement* XmlElement::addAttribute(const String& n, long long v) {
    return addAttribute(n, formatted("%lld", v));
}
XmlElement* XmlElement::addAttribute(const String& n, unsigned long long v) {
    return addAttribute(n, formatted("%llu", v));
}
XmlElement* XmlElement::addAttribute(const String& n, double v) {
    return addAttribute(n, formatted("%g", v));
}

// An attribute with an empty value; the stream printer writes it as name="".
void XmlElement::addAttribute(const String& attributeName) {
    addAttribute(attributeName, String());
}

// The new source is counted before the old one is released, so passing the source already held
// never drops its count to zero in between.
void XmlElement::setSource(int line, Referenced* newSource) {
    if (newSource)
        newSource->addRef();
    if (source)
        source->release();
    source = newSource;
    sourceLine = line;
}

XmlElement* XmlElement::findAttribute(const char* attributeName) const {
    for (XmlElement* attribute = firstAttribute; attribute; attribute = attribute->sibling)
        if (attribute->name.equals(attributeName))
            return attribute;
    return nullptr;
}

// Zero-based: 0 is the first attribute. A position past the end or below zero gives null.
XmlElement* XmlElement::findAttribute(int position) const {
    XmlElement* attribute = firstAttribute;
    for (int i = 0; attribute && i < position; ++i)
        attribute = attribute->sibling;
    return position < 0 ? nullptr : attribute;
}

XmlElement* XmlElement::findChild(const char* childName) const {
    for (XmlElement* child = firstChild; child; child = child->sibling)
        if (child->name.equals(childName))
            return child;
    return nullptr;
}

// Children with the name that lack the attribute, or carry another value, are skipped.
XmlElement* XmlElement::findChild(const char* childName, const char* attributeName,
                                  const char* attributeValue) const {
    for (XmlElement* child = firstChild; child; child = child->sibling) {
        if (!child->name.equals(childName))
            continue;
        const XmlElement* attribute = child->findAttribute(attributeName);
        if (attribute && attribute->value.equals(attributeValue))
            return child;
    }
    return nullptr;
}

// The pointer refers to the value stored in the attribute element, not to a copy.
const char* XmlElement::getAttribute(const char* attributeName) const {
    const XmlElement* attribute = findAttribute(attributeName);
    return attribute ? attribute->value.getString() : nullptr;
}

const char* XmlElement::getAttribute(const char* attributeName, const char* defaultValue) const {
    const XmlElement* attribute = findAttribute(attributeName);
    return attribute ? attribute->value.getString() : defaultValue;
}

const char* XmlElement::getAttributeName(int position) const {
    const XmlElement* attribute = findAttribute(position);
    return attribute ? attribute->name.getString() : nullptr;
}

// The numeric getters follow the C library: leading blanks skipped, the
// conversion stops at the first unusable character, nothing usable gives 0.
// Out-of-range values saturate at the type's limits.
int32_t XmlElement::getAttributeInt(const char* attributeName, int32_t defaultValue) const {
    const char* text = getAttribute(attributeName);
    if (!text)
        return defaultValue;
    // For example, "3000000000" gives INT32_MAX, "  -12abc" gives -12 and "abc" gives 0.
    const long long v = strtoll(text, nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

uint32_t XmlElement::getAttributeUInt(const char* attributeName, uint32_t defaultValue) const {
    const char* text = getAttribute(attributeName);
    if (!text)
        return defaultValue;
    errno = 0;
    // For example, "-1" makes strtoull return its largest value and sets negative, and strtoll
    // then gives -1, which the cast turns into 4294967295. "-5000000000" lies below -UINT32_MAX
    // and gives UINT32_MAX. "7000000000" has no minus sign and gives UINT32_MAX.
    const unsigned long long v = strtoull(text, nullptr, 10);
    const bool negative = strchr(text, '-') != nullptr;
    if (v > UINT32_MAX && !negative)
        return UINT32_MAX;
    if (negative) {
        // strtoul negates in the unsigned type: "-1" is the largest value.
        const long long s = strtoll(text, nullptr, 10);
        return s < -static_cast<long long>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(s);
    }
    return static_cast<uint32_t>(v);
}

int64_t XmlElement::getAttributeInt64(const char* attributeName, int64_t defaultValue) const {
    const char* text = getAttribute(attributeName);
    // Beyond the int64 range, strtoll returns LLONG_MAX or LLONG_MIN.
    return text ? strtoll(text, nullptr, 10) : defaultValue;
}

uint64_t XmlElement::getAttributeUInt64(const char* attributeName, uint64_t defaultValue) const {
    const char* text = getAttribute(attributeName);
    // strtoull takes "-1" as the largest uint64_t value.
    return text ? strtoull(text, nullptr, 10) : defaultValue;
}

double XmlElement::getAttributeDouble(const char* attributeName, double defaultValue) const {
    const char* text = getAttribute(attributeName);
    // atof gives 0.0 for text with no number in it, not the default.
    return text ? atof(text) : defaultValue;
}

bool XmlElement::getAttributeBool(const char* attributeName, bool defaultValue) const {
    const char* text = getAttribute(attributeName);
    if (!text)
        return defaultValue;
    // Any text that starts with a non-zero integer is true: "1", "-3" and "7x". Other text is true
    // only when it is exactly "true", so "True", "yes" and "0" are false.
    if (strtoll(text, nullptr, 10) != 0)
        return true;
    return strcmp(text, "true") == 0;
}
