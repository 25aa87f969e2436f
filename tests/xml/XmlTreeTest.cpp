/*
 * Checks how the node tree is read: picking direct children by name pattern, reading attribute
 * values, finding the root element, and keeping a document alive through its handles. A test
 * parses inline text with parseText, takes the root with getRootElement and passes it to
 * getChildren or getAttributeValue. Node lists are compared through describe, which turns them
 * into short strings such as "answer#1", so a failure shows names and ids instead of pointers. No
 * state is shared but the constant fixture, so the tests can run in any order.
 */
#include "xml/XmlTree.h"

#include "XmlTestSupport.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <string>
#include <vector>

using Norvik::Text::toUtf16;
using Norvik::Xml::getAttributeValue;
using Norvik::Xml::getChildren;
using Norvik::Xml::getRootElement;
using Norvik::Xml::XmlDocument;
using Norvik::Xml::XmlNode;
using Norvik::Xml::XmlNodeList;
using XmlTest::describe;
using XmlTest::parseText;
using Strings = std::vector<std::string>;

namespace {

// Every kind of direct child a root can have. The comment leaves no node behind, so the white
// space on both sides of it is one text node.
const char* const kMixedChildren = R"(<root>
  <answer id="1"/>
  <Answer id="2"/>
  loose text
  <group><answer id="3"/></group>
  <p:answer id="4"/>
  <![CDATA[raw]]>
  <?pi data?>
  <!-- comment -->
  <answer id="5"/>
</root>)";

TEST(GetChildren, PatternTable) {
    const XmlDocument document = parseText(kMixedChildren);
    const XmlNode root = getRootElement(document);
    ASSERT_TRUE(root.valid());
    // Fifteen nodes in document order. "loose text" and the white space around it are one node,
    // which describe trims. The answer with id 3 is missing because it is a child of group and not
    // of the root.
    const Strings everything = {"#text", "answer#1", "#text",      "Answer#2", "#text:loose text",
                                "group", "#text",    "p:answer#4", "#text",    "#cdata-section",
                                "#text", "pi",       "#text",      "answer#5", "#text"};
    const Strings allButBlankText = {"answer#1", "Answer#2",   "#text:loose text",
                                     "group",    "p:answer#4", "#cdata-section",
                                     "pi",       "answer#5"};
    // A plain pattern is an exact, case-sensitive match on the node name, prefix included, so
    // "answer" finds neither "Answer" nor "p:answer". A leading "!" keeps what does not have the
    // name and also drops blank text: "!answer" takes the two answers out of the eight non-blank
    // nodes and leaves six. "!*" excludes nothing more than "!" does, and "!!" excludes the name
    // "!", which no node has.
    const struct {
        const char* pattern;
        Strings expected;
    } rows[] = {
        {"", everything},
        {"*", everything},
        {"answer", {"answer#1", "answer#5"}},
        {"Answer", {"Answer#2"}},
        {"ANSWER", {}},
        {"answer ", {}},
        {"p:answer", {"p:answer#4"}},
        {"group", {"group"}},
        {"missing", {}},
        {"#text",
         {"#text", "#text", "#text:loose text", "#text", "#text", "#text", "#text", "#text"}},
        {"#cdata-section", {"#cdata-section"}},
        {"pi", {"pi"}},
        {"!", allButBlankText},
        {"!*", allButBlankText},
        {"!missing", allButBlankText},
        {"!!", allButBlankText},
        {"!answer",
         {"Answer#2", "#text:loose text", "group", "p:answer#4", "#cdata-section", "pi"}},
        {"!Answer",
         {"answer#1", "#text:loose text", "group", "p:answer#4", "#cdata-section", "pi",
          "answer#5"}},
        {"!#text",
         {"answer#1", "Answer#2", "group", "p:answer#4", "#cdata-section", "pi", "answer#5"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("pattern \"") + row.pattern + "\"");
        EXPECT_EQ(describe(getChildren(root, toUtf16(row.pattern))), row.expected);
    }
}

TEST(GetChildren, IndentedChildrenAreFiveNodes) {
    const XmlNode root = getRootElement(parseText("<r>\n    <a/>\n    <b/>\n</r>\n"));
    EXPECT_EQ(describe(getChildren(root, u"*")), (Strings{"#text", "a", "#text", "b", "#text"}));
    // No child is named c, so only the three blank text nodes fall away.
    EXPECT_EQ(describe(getChildren(root, u"!c")), (Strings{"a", "b"}));
}

// Blank is what iswspace says, and the Windows C runtime (measured under wine) counts U+00A0 as
// white space: see TrimWhiteSpace in the common tests.
#if !defined(_WIN32)
TEST(GetChildren, TextHoldingOnlyNoBreakSpaceIsNotBlank) {
    // The edit turns &nbsp; into U+00A0, which is no white space: "!" keeps the text.
    const XmlNode root = getRootElement(parseText("<r> &nbsp; <a/></r>"));
    // The plain spaces around U+00A0 are trimmed by describe, which leaves its two UTF-8 bytes, C2
    // A0.
    EXPECT_EQ(describe(getChildren(root, u"!")), (Strings{"#text:\xC2\xA0", "a"}));
}
#endif

TEST(GetChildren, NoChildrenForLeavesTextAndTheEmptyHandle) {
    const XmlNode root = getRootElement(parseText("<r>text<leaf a=\"1\"/></r>"));
    const XmlNodeList all = getChildren(root, u"");
    // Must hold before the rows below index all[0] and all[1].
    ASSERT_EQ(describe(all), (Strings{"#text:text", "leaf"}));
    const struct {
        const char* name;
        XmlNode node;
    } rows[] = {
        {"text node", all[0]},
        {"element without children", all[1]},
        {"empty handle", XmlNode()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // "leaf" is the name of the second row's own node: a search that counted the node itself
        // would show up here.
        for (const char16_t* pattern : {u"", u"*", u"!", u"#text", u"leaf"})
            EXPECT_TRUE(getChildren(row.node, pattern).empty());
    }
}

TEST(GetAttributeValue, ValueTable) {
    // The parser turns the \r\n in "lines" into one line feed and then each line feed into a
    // space, so "a\nb\r\nc" reads "a b c". A tab written as &#9; is exempt from that and stays a
    // tab.
    const XmlNode element = getRootElement(parseText(
        "<answer id=\"7\" empty=\"\" Case=\"upper\" spaced=\"  a  b  \" lines=\"a\nb\r\nc\" "
        "tab=\"a&#9;b\" refs=\"&lt;&amp;&#233;&quot;\" single='it\"s'/>"));
    // An empty handle gives empty text for every name, so without this check the rows that expect
    // "" would pass for the wrong reason.
    ASSERT_TRUE(element.valid());
    const struct {
        const char* name;
        std::u16string attribute;
        std::u16string expected;
    } rows[] = {
        {"present", u"id", u"7"},
        {"written empty", u"empty", u""},
        {"absent", u"absent", u""},
        {"empty name", u"", u""},
        {"name compared with case", u"ID", u""},
        {"name written in capitals", u"Case", u"upper"},
        {"lower-case spelling of it", u"case", u""},
        {"white space kept, not trimmed", u"spaced", u"  a  b  "},
        {"line breaks become spaces", u"lines", u"a b c"},
        {"character reference to a tab stays a tab", u"tab", u"a\tb"},
        {"references resolved", u"refs", u"<&\u00E9\""},
        {"single quotes", u"single", u"it\"s"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(getAttributeValue(element, row.attribute), row.expected);
    }
}

TEST(GetAttributeValue, EmptyTextForHandlesThatHoldNoElement) {
    const XmlDocument document = parseText("<r id=\"root\">text</r>");
    const XmlNode root = getRootElement(document);
    // Shows that the attribute is there to be found, so the empty results below come from the kind
    // of handle.
    ASSERT_EQ(getAttributeValue(root, u"id"), u"root");
    const XmlNodeList texts = getChildren(root, u"#text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(getAttributeValue(texts[0], u"id"), u"");
    EXPECT_EQ(getAttributeValue(XmlNode(), u"id"), u"");
    // Here the handle has both its parts, but its node is the document itself, which is no
    // element.
    EXPECT_EQ(getAttributeValue(XmlNode(document, document.get()), u"id"), u"");
}

TEST(GetRootElement, EmptyDocumentGivesTheEmptyHandle) {
    const XmlNode root = getRootElement(XmlDocument());
    EXPECT_FALSE(root.valid());
    EXPECT_EQ(root.node(), nullptr);
    EXPECT_TRUE(root.document().empty());
    EXPECT_TRUE(XmlDocument(nullptr).empty());
}

TEST(GetRootElement, HandleSharesTheDocument) {
    const XmlDocument document = parseText("<mapping><answer/></mapping>");
    const XmlDocument copy = document;
    // Copying the handle does not clone the tree: both copies point at the same DOM document.
    EXPECT_EQ(copy.get(), document.get());
    const XmlNode root = getRootElement(copy);
    ASSERT_TRUE(root.valid());
    EXPECT_EQ(root.document().get(), document.get());
    EXPECT_EQ(root.node(), document.get()->getDocumentElement());
    EXPECT_EQ(describe(root), "mapping");
    for (const XmlNode& child : getChildren(root, u""))
        EXPECT_EQ(child.document().get(), document.get());
}

TEST(XmlNode, HandleNeedsBothDocumentAndNode) {
    const XmlDocument document = parseText("<r/>");
    EXPECT_FALSE(XmlNode(document, nullptr).valid());
    // The node is real, but a handle without its document would have nothing to keep that node
    // alive.
    EXPECT_FALSE(XmlNode(XmlDocument(), document.get()->getDocumentElement()).valid());
    EXPECT_TRUE(XmlNode(document, document.get()->getDocumentElement()).valid());
}

TEST(Lifetime, HandlesAndListsOutliveTheDocument) {
    XmlNodeList answers;
    XmlNode root;
    {
        const XmlDocument document =
            parseText("<r><answer id=\"1\"><sub id=\"1.1\"/></answer><answer id=\"2\"/></r>");
        root = getRootElement(document);
        answers = getChildren(root, u"answer");
    }
    // The handles are the only owners now; under the address sanitizer any use of a released
    // document would be reported.
    ASSERT_EQ(describe(answers), (Strings{"answer#1", "answer#2"}));
    // Leaves the handles in the list as the only owners.
    root = XmlNode();
    EXPECT_EQ(describe(getChildren(answers[0], u"sub")), Strings{"sub#1.1"});

    // Has to be a copy: a reference into the list would dangle after clear().
    XmlNode last = answers.back();
    answers.clear();
    EXPECT_EQ(getAttributeValue(last, u"id"), u"2");
    // One handle on the second answer still reaches the first, so it keeps the whole document and
    // not just its own subtree.
    EXPECT_EQ(describe(getChildren(getRootElement(last.document()), u"answer")),
              (Strings{"answer#1", "answer#2"}));
}

TEST(Lifetime, RootOfATemporaryDocumentStaysUsable) {
    // The temporary document is destroyed at the end of this statement, so from here on root alone
    // holds the tree.
    const XmlNode root = getRootElement(parseText("<r><answer id=\"only\"/></r>"));
    EXPECT_EQ(describe(getChildren(root, u"answer")), Strings{"answer#only"});
}

} // namespace
