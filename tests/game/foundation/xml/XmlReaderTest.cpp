/*
 * Feeds small texts and files to the XML parser and checks the tree, the error code and the
 * position it reports, then tries the escaping helpers directly. A parse returns a reference that
 * is empty on failure, and the XmlResults passed along tells why. The tag argument picks the
 * element to return; a null tag returns the top node that holds everything parsed. References keep
 * their nodes alive, so a child may be used after its root is gone.
 */
#include "game/foundation/xml/XmlReader.h"
#include "game/foundation/xml/XmlEscape.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

XmlNodeRef Parse(const std::string& text, const char* tag, XmlResults& results) {
    return XmlParseString(text.c_str(), tag, &results);
}

const char kDevice[] =
    "<?xml version=\"1.0\"?>\r\n"
    "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\r\n"
    "  <specVersion><major>1</major><minor>0</minor></specVersion>\r\n"
    "  <device>\r\n"
    "    <deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>\r\n"
    "    <serviceList>\r\n"
    "      <service><serviceType>urn:a</serviceType></service>\r\n"
    "      <s:service><serviceType>urn:b</serviceType></s:service>\r\n"
    "    </serviceList>\r\n"
    "  </device>\r\n"
    "</root>\r\n";

TEST(XmlReader, ADeviceDescriptionIsFoundInsideItsDeclaration) {
    XmlResults results;
    const XmlNodeRef root = Parse(kDevice, "root", results);
    ASSERT_TRUE(root);
    EXPECT_EQ(results.error, kXmlOk);
    EXPECT_STREQ(root->Name(), "root");
    EXPECT_EQ(root->Parent(), nullptr); // the declaration holding it is released
    // Attribute names are matched without regard to case.
    EXPECT_STREQ(root->AttributeOf("XMLNS", 0), "urn:schemas-upnp-org:device-1-0");
    const XmlNodeRef device = root->ChildAt("device", 0);
    EXPECT_STREQ(device->ChildAt("deviceType", 0)->Text(),
                 "urn:schemas-upnp-org:device:InternetGatewayDevice:1");
    const XmlNodeRef list = device->ChildAt("serviceList", 0);
    EXPECT_EQ(list->CountChildren("service"), 1);
    EXPECT_EQ(list->CountChildren("s:service"), 1);
    int index = 0;
    // NextChild also accepts a prefixed name, so "service" finds s:service too, whereas
    // CountChildren above takes the name exactly. index is the caller's cursor: each call moves it
    // past the child it found, and the third call finds nothing.
    EXPECT_STREQ(list->NextChild("service", index)->ChildAt("serviceType", 0)->Text(), "urn:a");
    EXPECT_STREQ(list->NextChild("service", index)->ChildAt("serviceType", 0)->Text(), "urn:b");
    EXPECT_FALSE(list->NextChild("service", index));
    EXPECT_STREQ(root->ChildAt("specVersion", 0)->ChildAt("minor", 0)->Text(), "0");

    // A well-formed text without the wanted tag also gives an empty reference, so only the error
    // code tells it from a syntax error.
    EXPECT_FALSE(Parse(kDevice, "nothing", results));
    EXPECT_EQ(results.error, kXmlFirstTagNotFound);
}

TEST(XmlReader, ErrorsAndWarnings) {
    // Lines and columns count from 1, and both stay 0 when the result is fine or only a warning.
    // The column is the one just after the offending token: in "<a><b>x</c></a>" the tag </c>
    // fills columns 8 to 11, so 12 is reported. An end tag that matches an outer open element is a
    // warning and keeps the tree; </c> inside <a><b> matches none and loses it. Elements still
    // open at the end of the text are accepted.
    const struct {
        const char* text;
        int32_t error;
        bool tree;
        int32_t line, column;
    } cases[] = {
        {"<a><b>x</a>", kXmlUnmatchedEndTagWarning, true, 0, 0},
        {"<a><b>x</c></a>", kXmlUnmatchedEndTag, false, 1, 12},
        {"<a>\n<b>\n</c>\n</a>", kXmlUnmatchedEndTag, false, 3, 5},
        {"<a><>", kXmlMissingStartTagName, false, 1, 6},
        {"<a></>", kXmlMissingEndTagName, false, 1, 7},
        {"<a></a x>", kXmlMissingEndTagName, false, 1, 9},
        {"<a = >", kXmlUnexpectedToken, false, 1, 5},
        {"<a b=>", kXmlUnexpectedToken, false, 1, 7},
        {"<a>x > y</a>", kXmlUnexpectedToken, false, 1, 7},
        {"<a><!-- never closed", kXmlUnmatchedEndTag, false, 1, 8},
        {"<a><b>open", kXmlOk, true, 0, 0},
        {"", kXmlOk, true, 0, 0},
        {"</x>", kXmlUnmatchedEndTagWarning, true, 0, 0},
    };
    for (const auto& c : cases) {
        XmlResults results;
        const XmlNodeRef node = Parse(c.text, nullptr, results);
        EXPECT_EQ(results.error, c.error) << c.text;
        EXPECT_EQ(static_cast<bool>(node), c.tree) << c.text;
        EXPECT_EQ(results.line, c.line) << c.text;
        EXPECT_EQ(results.column, c.column) << c.text;
    }
    XmlResults results;
    // Null text is an error, unlike the empty string in the table, which parses to an empty tree.
    EXPECT_FALSE(XmlParseString(nullptr, nullptr, &results));
    EXPECT_EQ(results.error, kXmlNoElements);
    EXPECT_STREQ(XmlErrorText(kXmlUnmatchedEndTag), "Error: Unmatched end tag");
    // Codes beyond either end of the table get a fixed text, so any number can be passed.
    EXPECT_STREQ(XmlErrorText(99), "Unknown");
    EXPECT_STREQ(XmlErrorText(-1), "Unknown");
}

TEST(XmlReader, AnUnmatchedEndTagClosesTheInnerElements) {
    XmlResults results;
    // The </a> closes c, b and a together, so <d/> lands beside a and not inside it.
    const XmlNodeRef a = Parse("<a><b><c>t</a><d/>", "a", results);
    ASSERT_TRUE(a);
    EXPECT_EQ(results.error, kXmlUnmatchedEndTagWarning);
    EXPECT_STREQ(a->ChildAt("b", 0)->ChildAt("c", 0)->Text(), "t");
    EXPECT_EQ(a->ChildCount(), 1);
    const XmlNodeRef top = XmlParseString("<a><b><c>t</a><d/>", nullptr, &results);
    EXPECT_EQ(top->ChildCount(), 2); // <d/> follows at the top
}

TEST(XmlReader, TextsEntitiesAndClearSections) {
    XmlResults results;
    const XmlNodeRef a = Parse("<A>x &amp; y<b/>tail &LT;ok&gt; &#65; &x</a >", "a", results);
    ASSERT_TRUE(a);
    EXPECT_EQ(results.error, kXmlOk);
    ASSERT_EQ(a->TextCount(), 2);
    // The text in front of <b/> keeps its entity as written, while the one that ends at the
    // closing tag is decoded. Numeric references such as &#65; and a bare & stay as they are in
    // both the text and the result.
    EXPECT_STREQ(a->Text(), "x &amp; y");
    // Contents numbers texts and children together in document order: text 0, <b/> 1, text 2, then
    // nothing.
    EXPECT_EQ(a->Contents(2).kind, kXmlText);
    EXPECT_STREQ(a->Contents(2).text, "tail <ok> &#65; &x");
    EXPECT_EQ(a->Contents(1).kind, kXmlChild);
    EXPECT_EQ(a->Contents(3).kind, kXmlNone);

    const XmlNodeRef c = Parse("<c><![cdata[a < b]]><!-- <x> --><!DOCTYPE z>end</c>", "c", results);
    ASSERT_TRUE(c);
    // CDATA, comments and the DOCTYPE are kept apart from the texts, with their spaces intact. The
    // opener is matched in any case but reported in its standard spelling.
    ASSERT_EQ(c->ClearCount(), 3);
    EXPECT_EQ(c->ClearAt(0)->text, "a < b");
    EXPECT_STREQ(c->ClearAt(0)->opener, "<![CDATA[");
    EXPECT_EQ(c->ClearAt(1)->text, " <x> ");
    EXPECT_EQ(c->ClearAt(2)->text, " z");
    EXPECT_STREQ(c->Text(), "end");
    EXPECT_EQ(c->ClearAt(3), nullptr);
}

TEST(XmlReader, Attributes) {
    XmlResults results;
    const XmlNodeRef e = Parse("<e flag other='say \"hi\"' n=1 n=\"a&quot;b\" />", "e", results);
    ASSERT_TRUE(e) << results.error;
    ASSERT_EQ(e->AttributeCount(), 4);
    EXPECT_EQ(e->AttributeAt(0)->name, "flag");
    EXPECT_FALSE(e->AttributeAt(0)->hasValue);
    EXPECT_TRUE(e->HasAttribute("FLAG"));
    int index = 0;
    // An attribute without a value gives null just like a missing one; the cursor moving to 1, or
    // HasAttribute, shows that it is there.
    EXPECT_EQ(e->Attribute("flag", index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(e->AttributeOf("other", 0), "say \"hi\"");
    EXPECT_STREQ(e->AttributeOf("n", 0), "1");
    // A repeated name keeps both attributes, and the second argument picks which one, counting
    // from 0.
    EXPECT_STREQ(e->AttributeOf("n", 1), "a\"b");
    EXPECT_EQ(e->AttributeOf("n", 2), nullptr);
    EXPECT_FALSE(e->HasAttribute("missing"));
    EXPECT_EQ(e->ElementCount(), 4);
    EXPECT_FALSE(Parse("<e x=\"1<2\"/>", "e", results)); // '<' ends an unquoted value
    EXPECT_EQ(results.error, kXmlUnexpectedToken);
}

TEST(XmlReader, NestingIsBoundedAndHugeDocumentsAreRefused) {
    std::string deep;
    // Exactly the permitted depth must still parse; the missing end tags do no harm, as the end of
    // the text closes them.
    for (int i = 0; i < kXmlMaxDepth; ++i)
        deep += "<n>";
    XmlResults results;
    EXPECT_TRUE(Parse(deep, "n", results));
    EXPECT_EQ(results.error, kXmlOk);

    std::string tooDeep;
    for (int i = 0; i < 100000; ++i)
        tooDeep += "<n>";
    EXPECT_FALSE(Parse(tooDeep, "n", results));
    EXPECT_EQ(results.error, kXmlTooDeep);
    EXPECT_STREQ(XmlErrorText(results.error), "Error: Nesting too deep");

    // The body alone fills the size limit, so the seven characters of the two tags push the text
    // over it.
    const std::string huge = "<a>" + std::string(kXmlMaxSize, 'x') + "</a>";
    EXPECT_FALSE(Parse(huge, "a", results));
    EXPECT_EQ(results.error, kXmlTooLarge);
}

TEST(XmlReader, AChildOutlivesItsReleasedRoot) {
    XmlResults results;
    XmlNodeRef child;
    {
        const XmlNodeRef root = Parse("<a><b>t</b></a>", "a", results);
        child = root->ChildAt("b", 0);
        EXPECT_EQ(child->Parent(), &*root);
    }
    // Releasing the root has to clear the child's parent pointer, or it would point at a freed
    // node.
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_STREQ(child->Text(), "t");
    // An empty reference behaves like an empty node, which is why lookups can be chained without
    // testing each step.
    const XmlNodeRef empty;
    EXPECT_EQ(empty->Name(), nullptr);
    EXPECT_EQ(empty->ChildCount(), 0);
    EXPECT_FALSE(empty->ChildAt("x", 0));
    EXPECT_EQ(empty->ToString(true), "");
}

TEST(XmlReader, FilesIncludingUtf16) {
    TempDir dir;
    dir.Write("Desc.xml", kDevice);
    // The bytes FF FE mark little-endian UTF-16, and a zero after each character makes its high
    // byte. The parser must bring E9 back as a single byte, not as a UTF-8 pair.
    std::string wide = "\xFF\xFE";
    for (char c : std::string("<a>caf\xE9</a>")) {
        wide += c;
        wide += '\0';
    }
    dir.Write("wide.xml", wide);
    XmlResults results;
    // The file was written as Desc.xml, so the lookup has to cope with a backslash and with
    // different case.
    EXPECT_TRUE(XmlParseFile(dir.path() + "\\DESC.XML", "root", &results));
    const XmlNodeRef a = XmlParseFile(dir.path() + "/wide.xml", "a", &results);
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->Text(), "caf\xE9");
    EXPECT_FALSE(XmlParseFile(dir.path() + "/none.xml", "a", &results));
    EXPECT_EQ(results.error, kXmlFileNotFound);
    EXPECT_FALSE(XmlOpenFile(dir.path() + "/none.xml", "a"));
}

TEST(XmlEscape, EscapeAndUnescape) {
    // The length leaves out the terminator: a, &lt;, b, &quot; and c make 1 + 4 + 1 + 6 + 1 = 13,
    // so a buffer needs one more.
    EXPECT_EQ(XmlEscapedLength("a<b\"c"), 13u);
    EXPECT_EQ(XmlEscapeAlloc("<'&\">"), "&lt;&apos;&amp;&quot;&gt;");
    char buffer[32];
    XmlEscape("x&y", buffer);
    EXPECT_STREQ(buffer, "x&amp;y");
    std::string reused = "long old content";
    XmlEscapeReuse("a>b", reused);
    EXPECT_EQ(reused, "a&gt;b");
    // The number is an upper bound: 100 still stops at the end of the text, while 2 cuts "&am" to
    // "&a". Entity names match in any case, and &#1; is left alone.
    EXPECT_EQ(XmlUnescape("&LT;&amp;&Quot;&apos;&gt;&#1;&", 100), "<&\"'>&#1;&");
    EXPECT_EQ(XmlUnescape("&amp;&amp;", 6), "&&");
    EXPECT_EQ(XmlUnescape("&am", 2), "&a");
    EXPECT_EQ(XmlUnescape(nullptr, 5), "");
}

} // namespace
