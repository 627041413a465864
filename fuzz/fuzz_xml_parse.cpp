// Random bytes through the XML parser: every input ends in a tree or an
// XmlException. A tree that prints reads back as the same tree: names,
// attributes in order, children, and the text of leaves (printing indents,
// so the blank text around children is not compared).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Foundation/Exception.h"
#include "Foundation/StackStream.h"
#include "Foundation/XmlElement.h"
#include "Foundation/XmlParse.h"

namespace {

std::string trimmed(const String& text) {
    std::string s(text.getString(), text.length());
    const char* blanks = " \t\r\n";
    size_t first = s.find_first_not_of(blanks);
    return first == std::string::npos ? ""
                                      : s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool sameTree(const XmlElement* a, const XmlElement* b) {
    if (!(a->getName() == b->getName()))
        return false;
    const XmlElement* x = a->getFirstAttribute();
    const XmlElement* y = b->getFirstAttribute();
    for (; x && y; x = x->getSibling(), y = y->getSibling())
        if (!(x->getName() == y->getName()) || !(x->getValue() == y->getValue()))
            return false;
    if (x || y)
        return false;
    if (!a->getFirstChild() && !b->getFirstChild() &&
        trimmed(a->getText()) != trimmed(b->getText()))
        return false;
    x = a->getFirstChild();
    y = b->getFirstChild();
    for (; x && y; x = x->getSibling(), y = y->getSibling())
        if (!sameTree(x, y))
            return false;
    return !x && !y;
}

std::unique_ptr<XmlElement> parsed(const char* text, size_t size) {
    XmlParse parser(size, text);
    return std::unique_ptr<XmlElement>(parser.parse());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<XmlElement> tree;
    std::string printed;
    try {
        tree = parsed(reinterpret_cast<const char*>(data), size);
        if (!tree)
            return 0;
        StackStream stream;
        tree->print(0, &stream);  // refuses a tree with names that are not XML names
        const String text = stream.toString();
        printed.assign(text.getString(), text.length());
    } catch (const XmlException&) {
        return 0;
    }
    std::unique_ptr<XmlElement> again;
    try {
        again = parsed(printed.data(), printed.size());
    } catch (const XmlException&) {
        std::abort();  // the printer wrote text its own parser refuses
    }
    if (!again || !sameTree(tree.get(), again.get()))
        std::abort();
    return 0;
}
