// batch's progress line on a terminal of a given width: each drawing fits into one line of it,
// so that the next one is drawn over it instead of below it.

#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The texts of the progress line's drawings in what the tool wrote to standard error: each one
// is drawn as "\r" TEXT "\x1b[K", and cleared as "\r\x1b[K".
std::vector<std::string> drawings(const std::string& err) {
    std::vector<std::string> texts;
    for (std::size_t at = err.find('\r'); at != std::string::npos; at = err.find('\r', at + 1)) {
        const std::size_t end = err.find("\x1b[K", at);
        if (end == std::string::npos)
            break;
        const std::string text = err.substr(at + 1, end - at - 1);
        if (!text.empty() && text.find_first_of("\r\n") == std::string::npos)
            texts.push_back(text);
    }
    return texts;
}

TEST(ProgressWidth, EachDrawingLeavesTheTerminalsLastColumnFree) {
    // Enough rows that the line is longer than the pane ("tshost: 1 of 1,000,000 rows (0%)"),
    // and that a run takes long enough for several drawings.
    std::string cases = "SourceId,EventId\n";
    for (int i = 0; i < 1000000; ++i)
        cases += "ENGINE,1001\n";
    TestSupport::TempDir folder;
    const std::string input = folder.write("cases.csv", cases);
    const std::string whole = "tshost: 1 of 1,000,000 rows (0%)";
    const struct {
        const char* name;
        unsigned short reported; ///< what the terminal reports; 0 for nothing
        const char* columns;     ///< the environment's COLUMNS
        std::size_t longest;     ///< the most a drawing may take; 0 for no cut
    } terminals[] = {
        {"a 30-column pane", 30, "", 29},
        {"a pane narrower than the prefix", 6, "", 5},
        {"a wide terminal", 200, "", 0},
        {"the terminal's report before COLUMNS", 120, "20", 0},
        {"COLUMNS where the terminal reports nothing", 0, "24", 23},
        {"COLUMNS that is no number", 0, "24x", 0},
        {"neither", 0, "", 0},
    };
    for (const auto& terminal : terminals) {
        SCOPED_TRACE(terminal.name);
        ToolTest::ToolOptions options;
        options.errorToTerminal = true;
        options.terminalColumns = terminal.reported;
        options.environment = {{"COLUMNS", terminal.columns}};
        const auto result =
            ToolTest::runTool({"batch", ToolTest::exampleDirectory() + "/printer.net", input, "-o",
                               folder.file("out.csv")},
                              options);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::vector<std::string> texts = drawings(result.err);
        ASSERT_FALSE(texts.empty()) << result.err;
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            // Each drawing is the line's start, cut where the terminal ends, or all of it.
            EXPECT_EQ(text.compare(0, 8, std::string("tshost: ").substr(0, text.size())), 0);
            if (terminal.longest > 0) {
                EXPECT_LE(text.size(), terminal.longest);
            } else {
                EXPECT_NE(text.find(" of 1,000,000 rows ("), std::string::npos);
                EXPECT_EQ(text.back(), ')');
            }
        }
        if (terminal.longest > 0) {
            EXPECT_EQ(texts.front(), whole.substr(0, terminal.longest))
                << "the first drawing is after the first row, cut to the width";
        }
    }
}

} // namespace
