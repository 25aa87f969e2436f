/*
 * Checks the mapping between byte offsets in UTF-8 text and positions of line and character, both
 * counted from zero, where a character is a UTF-16 code unit. positionOf and offsetOf are tried
 * over mixed line breaks, places outside the text and bytes that are not UTF-8.
 */
#include "lsp/TextLines.h"

#include <gtest/gtest.h>

#include <string>

using Tshost::Lsp::TextLines;
using Tshost::Lsp::TextPosition;

namespace {

struct Place {
    std::size_t offset;
    std::uint32_t line;
    std::uint32_t character;
};

} // namespace

TEST(TextLines, OffsetsAndPositionsMeetInUtf16CodeUnits) {
    // "aÄ€😀b": bytes a=0, Ä=1..2, €=3..5, 😀=6..9, b=10; units a=0, Ä=1, €=2, 😀=3..4, b=5.
    const std::string text = "x\r\naÄ€😀b\rz\n\nlast";
    const TextLines lines(text);
    // \r\n is one break and a lone \r is one too, so the breaks after x, b and z and that of the
    // empty line make five lines.
    ASSERT_EQ(lines.lineCount(), 5u);
    const Place places[] = {
        {0, 0, 0},  {1, 0, 1},  {3, 1, 0},  {4, 1, 1},  {6, 1, 2},  {9, 1, 3},
        {13, 1, 5}, {14, 1, 6}, {15, 2, 0}, {17, 3, 0}, {18, 4, 0}, {22, 4, 4},
    };
    for (const Place& place : places) {
        SCOPED_TRACE("offset " + std::to_string(place.offset));
        const TextPosition position = lines.positionOf(place.offset);
        EXPECT_EQ(position.line, place.line);
        EXPECT_EQ(position.character, place.character);
        EXPECT_EQ(lines.offsetOf(position), place.offset);
    }
    EXPECT_EQ(lines.line(1), "aÄ€😀b");
    EXPECT_EQ(lines.line(0), "x");
}

TEST(TextLines, PlacesOutsideTheTextAreClampedAsTheProtocolAsks) {
    const std::string text = "ab\ncd";
    const TextLines lines(text);
    struct Row {
        const char* name;
        TextPosition position;
        std::size_t offset;
    };
    // Past a line's end means the offset of its break, 2, not the next line's start; past the last
    // line means the text's size, 5.
    const Row rows[] = {
        {"a character past its line's end", {0, 9}, 2},
        {"a line past the last", {7, 0}, 5},
        {"the very end", {1, 2}, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lines.offsetOf(row.position), row.offset);
    }
    EXPECT_EQ(lines.positionOf(99).line, 1u);
    EXPECT_EQ(lines.positionOf(99).character, 2u);
}

// The literal is cut after the escapes because a following b, c or d would be read as one more hex
// digit. Each of the nine bytes counts as one character, so offset and character agree up to 9,
// the end.
TEST(TextLines, ABytesThatIsNotUtf8CountsAsOneUnit) {
    // A lone continuation byte, a cut-off sequence and an overlong lead each stand for U+FFFD.
    const std::string text = std::string("a\x80") + "b\xE2\x82" + "c\xC0\xAF" + "d";
    const TextLines lines(text);
    struct Row {
        std::size_t offset;
        std::uint32_t character;
    };
    const Row rows[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}};
    for (const Row& row : rows) {
        SCOPED_TRACE("offset " + std::to_string(row.offset));
        EXPECT_EQ(lines.positionOf(row.offset).character, row.character);
        EXPECT_EQ(lines.offsetOf({0, row.character}), row.offset);
    }
}
