#include "support/ParseLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tshost::Support::readParseLine;
using Tshost::Support::readParseLines;
using Tshost::Support::splitLines;
using Strings = std::vector<std::string>;

TEST(SplitLines, LineFeedsEndLinesAndALastLineNeedsNone) {
    EXPECT_EQ(splitLines(""), Strings{});
    EXPECT_EQ(splitLines("a"), Strings{"a"});
    EXPECT_EQ(splitLines("a\n"), Strings{"a"});
    EXPECT_EQ(splitLines("a\nb"), (Strings{"a", "b"}));
    EXPECT_EQ(splitLines("\n\nc\r\n"), (Strings{"", "", "c\r"}));
}

TEST(ReadParseLine, ReadsTheFieldsAndRefusesAnythingElse) {
    const auto line = readParseLine(" XML Parse error: line=12,column=345, error = a, error = b");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->line, 12u);
    EXPECT_EQ(line->column, 345u);
    EXPECT_EQ(line->message, "a, error = b");

    const auto empty = readParseLine(" XML Parse error: line=0,column=0, error = ");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->message, "");

    for (const char* other : {
             "XML Parse error: line=1,column=2, error = no leading space",
             " XML Parse error: line=,column=2, error = no line",
             " XML Parse error: line=1,column=x, error = no column",
             " XML Parse error: line=-1,column=2, error = signed",
             " XML Parse error: line= 1,column=2, error = space",
             " XML Parse error: line=1,column=2 error = no comma",
             " XML Parse error: line=1,column=2",
             " XML Parse error: line=99999999999999999999,column=2, error = too long",
             "warning: something else",
             "",
         })
        EXPECT_FALSE(readParseLine(other)) << other;
}

TEST(ReadParseLines, TakesEveryParseLineInOrderAndPassesOverTheRest) {
    const auto lines = readParseLines(" XML Parse error: line=3,column=4, error = first\n"
                                      "something the plug-in printed\n"
                                      " XML Parse error: line=1,column=2, error = second");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, 3u);
    EXPECT_EQ(lines[0].message, "first");
    EXPECT_EQ(lines[1].column, 2u);
    EXPECT_EQ(lines[1].message, "second");
}

} // namespace
