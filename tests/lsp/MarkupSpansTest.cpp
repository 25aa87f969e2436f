/*
 * Checks how byte offsets in XML text become spans: the tag, attribute or reference a finding
 * stands at, an element whole, and the lines it fills. Spans are compared through the text they
 * cut out, so a failure shows the wrong piece and not two numbers.
 */
#include "lsp/MarkupSpans.h"

#include <gtest/gtest.h>

#include <string>

using Tshost::Lsp::ByteSpan;

namespace {

// A span is half-open: `end` is the offset just past its last byte.
std::string spanText(const std::string& text, ByteSpan span) {
    return text.substr(span.begin, span.end - span.begin);
}

} // namespace

TEST(MarkupSpans, AFindingMarksTheTagOrAttributeItStandsAt) {
    const std::string text = "<r>\n  <answer a=\"x > y\" b = 'z'/>\n  <group>\n    <answer c=\"1\">"
                             "t</answer>\n  </group>\n  &amp;\n</r>\n";
    struct Row {
        const char* name;
        std::string at; ///< the text the finding stands at, found in `text`
        std::string marked;
    };
    const Row rows[] = {
        {"a start tag, with a '>' in a value", "<answer a", "<answer a=\"x > y\" b = 'z'/>"},
        {"an attribute", "a=\"x", "a=\"x > y\""},
        {"an attribute with spaces around '='", "b = ", "b = 'z'"},
        {"a reference", "&amp;", "&"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t at = text.find(row.at);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(spanText(text, Tshost::Lsp::markedAt(text, at)), row.marked);
    }
    // An element whole: self-closed, or to its end tag; deleted with its line.
    const std::size_t nested = text.find("<answer c");
    EXPECT_EQ(spanText(text, Tshost::Lsp::elementAt(text, nested)), "<answer c=\"1\">t</answer>");
    const std::size_t first = text.find("<answer a");
    // wholeLines widens the element's span by the two spaces before it and the line break after
    // it, so cutting it out leaves no blank line.
    EXPECT_EQ(spanText(text, Tshost::Lsp::wholeLines(text, Tshost::Lsp::elementAt(text, first))),
              "  <answer a=\"x > y\" b = 'z'/>\n");
    EXPECT_EQ(Tshost::Lsp::indentBefore(text, first), "  ");
}

TEST(MarkupSpans, OnlyAPlaceInsideAStartTagHasOne) {
    const std::string text = "<r a=\"1\"> text <!-- c --> <?pi x?> </r>";
    struct Row {
        std::string at;
        bool inTag;
    };
    const Row rows[] = {
        {"a=", true}, {"text", false}, {"c -->", false}, {"x?>", false}, {"/r>", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.at);
        EXPECT_EQ(Tshost::Lsp::startTagAround(text, text.find(row.at)).has_value(), row.inTag);
    }
    // The first '>' is at 8, so the tag spans 0 to 9, end excluded; `a` stands at 3, while `r` is
    // the element's name and no attribute.
    const ByteSpan tag{0, text.find('>') + 1};
    EXPECT_EQ(Tshost::Lsp::attributeIn(text, tag, "a"), 3u);
    EXPECT_FALSE(Tshost::Lsp::attributeIn(text, tag, "r").has_value());
}
