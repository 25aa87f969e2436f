// A real editor as the language server's client: Neovim's built-in client, headless, opens the
// broken example's product file, and what it shows is held to what check reports on that file.

#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <iostream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

const std::string kBroken = std::string(EXAMPLE_DIR) + "/../broken";

// check names a severity and the protocol numbers it: 1 for an error, 2 for a warning, and 3 for
// whatever else check says.
int severityNumber(const std::string& name) {
    return name == "error" ? 1 : name == "warning" ? 2 : 3;
}

// One diagnostic as the editor shows it and one finding as check reports it, alike.
std::string shown(int line, int column, int severity, const std::string& kind,
                  const std::string& message) {
    return std::to_string(line) + ":" + std::to_string(column) + " " + std::to_string(severity) +
           " [" + kind + "] " + message;
}

// Lines and columns are taken as they stand, so the editor script has to report them as check
// counts them, from 1.
std::vector<std::string> editorLines(const json& diagnostics) {
    std::vector<std::string> lines;
    for (const json& d : diagnostics)
        lines.push_back(shown(d["line"], d["column"], d["severity"], d["code"], d["message"]));
    return lines;
}

// Runs check on the whole model and keeps the findings whose file ends in fileName, in check's
// order. Accepted findings are skipped, since the server does not publish them either.
std::vector<std::string> checkLines(const std::string& model, const std::string& fileName) {
    const ToolTest::ToolResult check = ToolTest::runTool({"check", model, "--format", "json"});
    const json report = json::parse(check.out);
    std::vector<std::string> lines;
    for (const json& finding : report["findings"]) {
        const std::string file = finding["file"];
        // The size is tested first because the subtraction in compare would wrap around for a path
        // shorter than fileName.
        if (file.size() < fileName.size() ||
            file.compare(file.size() - fileName.size(), fileName.size(), fileName) != 0 ||
            !finding.value("acceptedBy", std::string()).empty())
            continue;
        lines.push_back(shown(finding["line"], finding["column"],
                              severityNumber(finding["severity"]), finding["kind"],
                              finding["message"]));
    }
    return lines;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // Without a further newline end is npos, and substr cuts the huge count down to the rest
        // of the text. A closing newline adds no empty line at the end.
        lines.push_back(text.substr(at, end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return lines;
}

} // namespace

TEST(LspEditor, NeovimShowsChecksFindingsAHoverAndAppliesAFix) {
    if (std::string(NVIM_PATH).empty())
        GTEST_SKIP() << "nvim is not installed: the editor's test cannot run";
    // The editor works on a copy of the model and its mapping files, so the example stays as it is
    // and check can run on the very same files.
    TestSupport::TempDir folder;
    for (const char* name :
         {"broken.net", "broken_products.xml", "broken_events.xml", "broken_eecs.xml"})
        folder.write(name, ToolTest::readFile(kBroken + "/" + name));
    const std::string file = folder.file("broken_products.xml");
    const std::string out = folder.file("editor.json");
    ToolTest::ToolOptions options;
    options.program = NVIM_PATH;
    options.workDirectory = folder.path();
    // LINE counts from 0, so 5 is the line that check calls 6. HOME and the XDG folders point into
    // the temporary folder, so that Neovim keeps its state and data there and not in the user's
    // own folders.
    options.environment = {{"TSHOST", ToolTest::toolPath()},
                           {"MAPPING_FILE", file},
                           {"LINE", "5"}, // the dropped duplicate LX-200
                           {"APPLY", "Delete this duplicate"},
                           {"OUT", out},
                           {"HOME", folder.path()},
                           {"XDG_STATE_HOME", folder.path()},
                           {"XDG_DATA_HOME", folder.path()}};
    options.timeLimit = 120;
    const ToolTest::ToolResult editor =
        ToolTest::runTool({"--headless", "-u", "NONE", "-i", "NONE", "-c",
                           std::string("luafile ") + LSP_EDITOR_SCRIPT},
                          options);
    // The report file is tested before the exit status, so that a failure prints either what the
    // editor said or the report itself.
    ASSERT_TRUE(ToolTest::fileExists(out)) << editor.err << editor.out;
    const json report = json::parse(ToolTest::readFile(out));
    ASSERT_EQ(editor.exitCode, 0) << report.dump(2) << editor.err;

    // The diagnostics are check's findings on the same file, at the same lines and columns.
    const std::vector<std::string> expected =
        checkLines(folder.file("broken.net"), "broken_products.xml");
    // Two empty lists would be equal, so the comparison below means something only with at least
    // one finding.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(editorLines(report["diagnostics"]), expected);
    for (const json& d : report["diagnostics"])
        EXPECT_EQ(d["source"], "tshost");

    // The hover on the duplicate says what explain says of its key.
    const std::string hover = report.value("hover", std::string());
    EXPECT_NE(hover.find("answered by: line 4: LX-200 state 1"), std::string::npos) << hover;
    EXPECT_NE(hover.find("why: the entry at line 6 has the same key but is dropped: the entry at "
                         "line 4 comes first in the file and wins (state 1, never 3)"),
              std::string::npos)
        << hover;

    // The fix removed the duplicate's line and nothing else; its finding is gone, the rest stay.
    std::vector<std::string> text = linesOf(ToolTest::readFile(file));
    text.erase(text.begin() + 5);
    EXPECT_EQ(report["text"].get<std::vector<std::string>>(), text);
    std::vector<std::string> after = editorLines(report["diagnosticsAfter"]);
    // Lines below the deleted one move up, so what remains is compared by count and kind, not by
    // position.
    ASSERT_EQ(after.size() + 1, expected.size()) << report["diagnosticsAfter"].dump(2);
    for (const std::string& line : after)
        EXPECT_EQ(line.find("[duplicate-key]"), std::string::npos) << line;
    std::cout << "what Neovim got:\n" << report.dump(2) << '\n';
}
