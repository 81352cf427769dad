/*
 * Parses one small document, writes it plain and indented, and parses the plain form again to see
 * that nothing changes.
 */
#include "game/foundation/xml/XmlReader.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlWriter, WritesPlainAndFormattedText) {
    XmlResults results;
    const XmlNodeRef doc = XmlParseString(
        "<?xml version=\"1.0\"?><a k=\"v&amp;\" flag><b/><c>t &lt;</c><![CDATA[raw<]]></a>",
        nullptr, &results);
    ASSERT_TRUE(doc);
    // The entities come out as they went in, while the CDATA text keeps its bare < and flag stays
    // without a value.
    EXPECT_EQ(doc->ToString(false),
              "<?xml version=\"1.0\"?><a k=\"v&amp;\" flag><b/><c>t &lt;</c><![CDATA[raw<]]></a>");
    // The indented form puts line breaks and tabs around texts as well, so only the plain form is
    // compared after a second parse.
    EXPECT_EQ(doc->ToString(true), "<?xml version=\"1.0\"?>\n"
                                   "<a k=\"v&amp;\" flag>\n"
                                   "\t<b/>\n"
                                   "\t<c>\n"
                                   "\t\tt &lt;\n"
                                   "\t</c>\n"
                                   "\t<![CDATA[raw<]]>\n"
                                   "</a>\n");
    // What is written reads back to the same text.
    const std::string plain = doc->ToString(false);
    const XmlNodeRef again = XmlParseString(plain.c_str(), nullptr, &results);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ToString(false), plain);
}

} // namespace
