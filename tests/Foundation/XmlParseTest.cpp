// The XML parser against Python's xml.etree on a corpus both dialects read
// alike, plus the dialect's own rules and its errors with their lines.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Exception.h"
#include "Foundation/XmlElement.h"
#include "Foundation/XmlParse.h"

namespace {

std::string hex(const String& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < text.length(); ++i) {
        const auto c = static_cast<unsigned char>(text.getString()[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

// The same token form as tests/Foundation/xml_reference.py.
void dump(const XmlElement* e, std::string& out) {
    out += " E " + hex(e->getName());
    for (const XmlElement* a = e->getFirstAttribute(); a; a = a->getSibling())
        out += " A " + hex(a->getName()) + " " + hex(a->getValue());
    out += " T " + hex(e->getText());
    for (const XmlElement* c = e->getFirstChild(); c; c = c->getSibling())
        dump(c, out);
    out += " L " + hex(e->getTail());
    out += " /";
}

std::string parsed(const std::string& document) {
    XmlParse parser(document.size(), document.data());
    std::unique_ptr<XmlElement> root(parser.parse());
    std::string out;
    dump(root.get(), out);
    return out.substr(1);
}

// Runs a parse that must fail; returns "message @line". Lines count from 0;
// errors at the end of the input carry none and read as 0.
std::string failure(const std::string& document) {
    XmlParse parser(document.size(), document.data());
    try {
        delete parser.parse();
    } catch (const XmlException& e) {
        return std::string(e.getMessage()) + " @" + std::to_string(e.getLine());
    }
    return "parsed";
}

}  // namespace

TEST(XmlParseTest, AgreesWithPythonElementTree) {
    const std::vector<std::string> corpus = {
        "<a/>",
        "<a></a>",
        "<a />",
        "<Connect Database=\"test\" User=\"dba\" Port=\"48004\"/>",
        "<Response Status=\"0\" Address=\"127.0.0.1\" Port=\"48006\" Ciphers=\"None,RC4,AES\"/>",
        "<r msg=\"a &lt; b &amp; c &gt; d &quot;q&quot; &apos;s&apos;\"/>",
        "<r v=\"x>y\" w=\"it's\" e=\"\"/>",
        "<root>text<child x=\"1\">inner</child>tail text<child2/>more</root>",
        "<a><b><c><d>deep</d></c></b></a>",
        "<a>\n  <b>x</b>\n  <c/>\n</a>",
        "<a>1 &lt; 2 &amp;&amp; 3 &gt; 2 &quot;&apos;</a>",
        "<a name=\"caf\xC3\xA9\">na\xC3\xAFve \xE2\x80\x94 ok</a>",
        "<a\n  x=\"1\"\n\ty=\"2\"\r\n/>",
        "<my-el.x_1 a-b=\"1\" _c=\"2\"/>",
        "<!-- leading comment --><a/>",
        "<a><!-- comment in a child position --><b/></a>",
        "<a>t<b/>u<c>v</c>w</a>",
        "<a><b></b><b></b><b>3</b></a>",
    };
    const std::string corpusPath = testing::TempDir() + "xml_corpus_" + std::to_string(getpid());
    FILE* file = fopen(corpusPath.c_str(), "w");
    ASSERT_NE(file, nullptr);
    for (const std::string& document : corpus)
        fprintf(file, "%s\n", hex(String(document.size(), document.data())).c_str());
    fclose(file);

    const std::string command =
        KELVO_PYTHON " " KELVO_SOURCE_DIR "/tests/Foundation/xml_reference.py " + corpusPath;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> expected;
    char line[8192];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        expected.push_back(text);
    }
    ASSERT_EQ(pclose(pipe), 0);
    remove(corpusPath.c_str());
    ASSERT_EQ(expected.size(), corpus.size());
    for (size_t i = 0; i < corpus.size(); ++i)
        EXPECT_EQ(parsed(corpus[i]), expected[i]) << corpus[i];
}

TEST(XmlParseTest, DialectRules) {
    struct Case {
        const char* document;
        const char* expected;  // the token form, strings hex-encoded
    };
    const Case cases[] = {
        // An XML declaration comes back as the root; nothing after it is read.
        {"<?xml version=\"1.0\"?>\n<a/>", "E 3f786d6c A 76657273696f6e 312e30 T - L 0a /"},
        // Other entities and numeric references stay as they are.
        {"<a>&foo; &#65; &amp</a>", "E 61 T 26666f6f3b20262336353b2026616d70 L - /"},
        // A comment whose last word runs into the dashes is not closed there.
        {"<!-- a--><!-- b --><x/>", "E 78 T - L - /"},
        // Whitespace-only text and the root's own tail are kept.
        {"<a> <b/> </a>\n", "E 61 T 20 E 62 T - L 20 / L 0a /"},
        // Names take any characters but blanks and the four punctuation marks.
        {"<a.b:c-1 x:y=\"1\"/>", "E 612e623a632d31 A 783a79 31 T - L - /"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.document), c.expected) << c.document;
}

TEST(XmlParseTest, MalformedInputFailsWithTheTokenAndItsLine) {
    struct Case {
        std::string document;
        const char* expected;
    };
    const Case cases[] = {
        {"", "expected open angle bracket, got \"-end-of-file-\" @0"},
        {"<a>", "expected open angle bracket, got \"-end-of-file-\" @0"},
        {"<a></a", "expected >, got \"-end-of-file-\" @0"},
        {"hello", "expected open angle bracket, got \"hello\" @0"},
        {"<a></b>", "expected a, got \"b\" @0"},
        {"<a\n x='1'/>", "expected quoted string, got \"1\" @1"},
        {"<a\n  x=\"1\"\n\n  y>", "expected =, got \">\" @3"},
        {"<a x=1/>", "expected quoted string, got \"1\" @0"},
        {"<a x/>", "expected =, got \"/\" @0"},
        {"<a>\n<b>\n</c></a>", "expected b, got \"c\" @0"},  // LFs in text are not counted
        {"<a><!-- c --></a>", "expected name, got \"/\" @0"},
        {"<!-- c\n\n-->", "expected element following comment, got \"-end-of-file-\" @0"},
        {"<a\n\n><!-- x\n -->\n</a>", "expected name, got \"/\" @3"},
        {"<1a/>", "expected name, got \"1\" @0"},
        {"<a x=\"unterminated/>", "end of file in quoted string @0"},
        {"<!-- never closed <a/>", "expected token, got end-of-file @0"},
        // No CDATA: the section reads as an element name that is never closed.
        {"<a><![CDATA[x]]></a>", "expected ![CDATA[x]], got \"a\" @0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure(c.document), c.expected) << c.document;
}

TEST(XmlParseTest, DeepNestingIsAnErrorNotACrash) {
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    EXPECT_EQ(failure(deep), "XML nesting too deep @0");

    std::string fine;
    for (int i = 0; i < XmlParse::MaximumDepth; ++i)
        fine += "<a>";
    for (int i = 0; i < XmlParse::MaximumDepth; ++i)
        fine += "</a>";
    XmlParse parser(fine.size(), fine.data());
    delete parser.parse();
}

TEST(XmlParseTest, NulTerminatedFormsAndPrintedTreesRoundTrip) {
    XmlElement request("Connect");
    request.addAttribute("Database", "db");
    request.addAttribute("Note", "<&\"'>");
    request.addChild("Property")->addAttribute("name", "x y");
    const String text = request.toString();

    XmlParse parser(text.getString());
    std::unique_ptr<XmlElement> root(parser.parse());
    EXPECT_STREQ(root->getAttribute("Note"), "<&\"'>");
    EXPECT_STREQ(root->findChild("Property")->getAttribute("name"), "x y");
    EXPECT_STREQ(root->getText().getString(), "\n   ");  // the layout is text here

    XmlParse reused;
    std::unique_ptr<XmlElement> again(reused.parse("<b k=\"v\"/>"));
    EXPECT_STREQ(again->getAttribute("k"), "v");
}
