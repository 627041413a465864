// The text form of XmlElement trees: exactly what a broker receives.

#include <gtest/gtest.h>

#include <string>

#include "Foundation/Exception.h"
#include "Foundation/StackStream.h"
#include "Foundation/XmlElement.h"

namespace {
// Prints element at the given indentation level into a StackStream and copies exactly getLength
// bytes, so the comparison sees every byte written.
std::string printed(const XmlElement& element, int level = 0) {
    StackStream stream;
    element.print(level, &stream);
    return std::string(stream.toString().getString(), stream.getLength());
}
}  // namespace

// Attributes print in the order added, a < in a value becomes &lt;, and an element with no text
// and no children closes itself and ends with an LF. toString gives the same text as print at
// level zero.
TEST(XmlElementTest, ConnectRequestPrintsByteForByte) {
    XmlElement connect("Connect");
    connect.addAttribute("A", "x");
    connect.addAttribute("B", "1 < 2");
    const std::string text = printed(connect);
    EXPECT_EQ(text, "<Connect A=\"x\" B=\"1 &lt; 2\"/>\n");
    EXPECT_EQ(text.size(), 30u);  // 29 characters and the LF
    EXPECT_STREQ(connect.toString().getString(), text.c_str());
}

TEST(XmlElementTest, LayoutOfTextChildrenAndEmptyValues) {
    // Each case builds a fresh tree through a captureless lambda converted to a function pointer,
    // prints it at its level, and then deletes the root.
    struct Case {
        const char* what;
        XmlElement* (*build)();
        int level;
        const char* expected;
    };
    // Each level indents by three spaces, so level 2 starts with six. Text is printed right after
    // the opening tag with no line break, and a child that follows it still gets its own
    // indentation. Repeated attribute names are all printed, and an attribute added without a
    // value prints as empty. The five markup characters are escaped, while multi-byte UTF-8, tabs
    // and other control bytes pass through unchanged. A child's tail is not printed.
    const Case cases[] = {
        {"bare element", [] { return new XmlElement("E"); }, 0, "<E/>\n"},
        {"indented bare element", [] { return new XmlElement("E"); }, 2, "      <E/>\n"},
        {"text escaped on one line",
         [] {
             auto* e = new XmlElement("T");
             e->setText("a&b");
             return e;
         },
         0, "<T>a&amp;b</T>\n"},
        {"children indented by three",
         [] {
             auto* e = new XmlElement("Root");
             e->addChild("One")->addChild("Two");
             e->addChild("Three");
             return e;
         },
         0, "<Root>\n   <One>\n      <Two/>\n   </One>\n   <Three/>\n</Root>\n"},
        {"text followed by children",
         [] {
             auto* e = new XmlElement("M");
             e->setText("t");
             e->addChild("C");
             return e;
         },
         1, "   <M>t      <C/>\n   </M>\n"},
        {"empty value and repeated name",
         [] {
             auto* e = new XmlElement("A");
             e->addAttribute("x");
             e->addAttribute("d", "1");
             e->addAttribute("d", "2");
             return e;
         },
         0, "<A x=\"\" d=\"1\" d=\"2\"/>\n"},
        {"every escape, UTF-8 and controls pass",
         [] {
             auto* e = new XmlElement("V");
             e->addAttribute("v", "&'\"<>\xC3\xA9\t\x01");
             return e;
         },
         0, "<V v=\"&amp;&apos;&quot;&lt;&gt;\xC3\xA9\t\x01\"/>\n"},
        {"tail never printed",
         [] {
             auto* e = new XmlElement("P");
             e->addChild("Q")->setTail("lost");
             return e;
         },
         0, "<P>\n   <Q/>\n</P>\n"},
    };
    for (const Case& c : cases) {
        XmlElement* element = c.build();
        EXPECT_EQ(printed(*element, c.level), c.expected) << c.what;
        delete element;
    }
}

// Integers print in decimal across each C integer type's full range, including the unsigned 64-bit
// maximum and INT64_MIN. Doubles print as 0.1 and 1e+300.
TEST(XmlElementTest, TypedAttributesUseCFormats) {
    XmlElement e("N");
    e.addAttribute("i", -7);
    e.addAttribute("u", 4000000000u);
    e.addAttribute("l", -5000000000L);
    e.addAttribute("ul", 18446744073709551615UL);
    e.addAttribute("ll", static_cast<long long>(INT64_MIN));
    e.addAttribute("d", 0.1);
    e.addAttribute("big", 1e300);
    EXPECT_EQ(printed(e),
              "<N i=\"-7\" u=\"4000000000\" l=\"-5000000000\" ul=\"18446744073709551615\" "
              "ll=\"-9223372036854775808\" d=\"0.1\" big=\"1e+300\"/>\n");
}

TEST(XmlElementTest, LookupsAndGetters) {
    XmlElement e("R");
    e.addAttribute("t", "true");
    e.addAttribute("one", "1");
    e.addAttribute("seven", " 7x");
    e.addAttribute("yes", "yes");
    e.addAttribute("upper", "TRUE");
    e.addAttribute("zero", "0");
    e.addAttribute("empty", "");
    e.addAttribute("neg", "-1");
    e.addAttribute("huge", "99999999999999999999");
    e.addAttribute("t", "second");
    // getAttributeBool is true for the exact lowercase text true, or for text whose leading
    // integer is nonzero, such as 1 and " 7x". yes, TRUE, 0 and the empty value are false. Each
    // check passes the opposite of the expected result as the default, so falling back to the
    // default would fail.
    struct BoolCase {
        const char* name;
        bool expected;
    };
    for (const BoolCase& c : {BoolCase{"t", true},
                              {"one", true},
                              {"seven", true},
                              {"yes", false},
                              {"upper", false},
                              {"zero", false},
                              {"empty", false}})
        EXPECT_EQ(e.getAttributeBool(c.name, !c.expected), c.expected) << c.name;
    EXPECT_TRUE(e.getAttributeBool("missing", true));
    EXPECT_FALSE(e.getAttributeBool("missing", false));

    EXPECT_STREQ(e.getAttribute("t"), "true");  // the first of two
    // An empty value comes back as a non-null empty string, while a missing attribute gives null
    // or the supplied default.
    EXPECT_STREQ(e.getAttribute("empty"), "");
    EXPECT_EQ(e.getAttribute("missing"), nullptr);
    EXPECT_STREQ(e.getAttribute("missing", "dflt"), "dflt");
    // Positions count from zero in insertion order. With ten attributes, 9 is the last and 10 is
    // past the end.
    EXPECT_STREQ(e.getAttributeName(1), "one");
    EXPECT_EQ(e.getAttributeName(10), nullptr);
    EXPECT_EQ(e.findAttribute(10), nullptr);  // position == count
    EXPECT_NE(e.findAttribute(9), nullptr);

    // The numeric getters read a leading number and ignore what follows: " 7x" gives 7, and yes
    // gives 0 rather than the default. Out-of-range text saturates, so huge gives INT32_MAX,
    // 0xFFFFFFFF or UINT64_MAX, and -1 read as unsigned becomes 0xFFFFFFFF.
    EXPECT_EQ(e.getAttributeInt("seven", 0), 7);
    EXPECT_EQ(e.getAttributeInt("yes", 5), 0);
    EXPECT_EQ(e.getAttributeInt("missing", 5), 5);
    EXPECT_EQ(e.getAttributeInt("huge", 0), INT32_MAX);
    EXPECT_EQ(e.getAttributeUInt("neg", 0), 0xFFFFFFFFu);
    EXPECT_EQ(e.getAttributeUInt("huge", 0), 0xFFFFFFFFu);
    EXPECT_EQ(e.getAttributeInt64("neg", 0), -1);
    EXPECT_EQ(e.getAttributeUInt64("seven", 0), 7u);
    EXPECT_EQ(e.getAttributeUInt64("huge", 0), UINT64_MAX);
    EXPECT_DOUBLE_EQ(e.getAttributeDouble("seven", 0), 7.0);
    EXPECT_DOUBLE_EQ(e.getAttributeDouble("missing", 2.5), 2.5);

    XmlElement tree("Tree");
    tree.addChild("Item")->addAttribute("k", "a");
    XmlElement* second = tree.addChild("Item");
    second->addAttribute("k", "");
    tree.addChild("ITEM");
    // findChild matches names case-sensitively and, when one is given, an attribute value, so the
    // empty value selects the second Item. findChildIgnoreCase returns the first match, here the
    // first child.
    EXPECT_EQ(tree.findChild("Item", "k", ""), second);
    EXPECT_EQ(tree.findChild("Item", "k", "zzz"), nullptr);
    EXPECT_EQ(tree.findChild("ITEM"), second->getSibling());
    EXPECT_EQ(tree.findChildIgnoreCase("item"), tree.getFirstChild());
    EXPECT_EQ(second->getParent(), &tree);
}

// Connection properties travel as attributes, so a name must never be able
// to close the tag and add markup of its own.
TEST(XmlElementTest, NamesThatAreNotXmlNamesAreRejected) {
    // Each name is checked with isValidName and then used both as an attribute name and as a
    // grandchild element's name.
    struct Case {
        const char* name;
        bool valid;
    };
    // Valid names start with a letter or underscore, including letters outside ASCII, and may
    // continue with digits, -, . and :. Invalid ones include a leading digit, dash or dot, blanks,
    // markup characters, a tag-closing injection, and malformed or excluded UTF-8 sequences.
    const Case cases[] = {
        {"Connect", true},
        {"_x", true},
        {"a-b.c9", true},
        {"ns:tag", true},
        {"\xC3\xA9t\xC3\xA9", true},
        {"\xE4\xB8\xAD", true},
        {"", false},
        {"9lives", false},
        {"-x", false},
        {".x", false},
        {"a b", false},
        {"a=b", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a/b", false},
        {"a&b", false},
        {"x\"/><Evil a", false},
        {"\xC3", false},
        {"\xC0\x80", false},
        {"\xED\xA0\x80", false},
        {"\xC3\x97", false},  // the multiplication sign is not a name character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlElement::isValidName(c.name), c.valid) << c.name;

        XmlElement asAttribute("Connect");
        asAttribute.addAttribute(c.name, "v");
        XmlElement asChild("Connect");
        asChild.addChild("Ok")->addChild(c.name);
        for (XmlElement* tree : {&asAttribute, &asChild}) {
            StackStream stream;
            stream.putCString("before", true);
            if (c.valid) {
                EXPECT_NO_THROW(tree->print(0, &stream)) << c.name;
            } else {
                EXPECT_THROW(tree->print(0, &stream), XmlException) << c.name;
                // The stream holds only the six bytes of before, so the whole tree is validated
                // before anything is written, even when the bad name sits two levels down.
                EXPECT_EQ(stream.getLength(), 6u) << "nothing written for " << c.name;
            }
        }
    }
    // toString raises the same exception, and its message quotes the bad name and its element.
    XmlElement bad("Connect");
    bad.addAttribute("a b", "v");
    try {
        bad.toString();
        FAIL();
    } catch (const XmlException& e) {
        EXPECT_STREQ(e.getMessage(), "invalid XML attribute name \"a b\" in element Connect");
    }
}
