// The text report as compilers write theirs: each finding's kind in brackets, findings that say
// the same of many places summed up, and the list of kinds that the brackets name.

#include "CheckRun.h"
#include "TestSupport.h"
#include "check/FindingKinds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CheckTest::runCheck;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of a report that are findings or notes that sum findings up.
std::vector<std::string> findingLines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(text)) {
        if (line.find(": warning: ") != std::string::npos ||
            line.find(": error: ") != std::string::npos ||
            line.find(": note: ") != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

TEST(TextReport, SumsUpFindingsThatSayTheSameOfOtherPlaces) {
    const std::string answer = "  <answer product_class=\"A\" state=\"1\"/>\n";
    const struct {
        const char* name;
        std::string body; ///< the products file's lines after the root's start tag, line 2 on
        /// The report's finding lines with --show-all gives them (the products file's only).
        std::vector<std::string> grouped;
    } rows[] = {
        {"five answers inside one wrapper",
         "<source>\n" + answer + answer + answer + answer + answer + "</source>\n",
         {":2:1: note: element <source> is not an entry: the plug-in ignores it [ignored-element]",
          ":3:3: warning: answer element inside <source> is not a direct child of the root: the "
          "plug-in ignores it [nested-answer]",
          ":4:3: note: and 4 more like it (lines 4 to 7) (--show-all shows each) "
          "[nested-answer]"}},
        {"two wrappers of other names, apart",
         "<a>\n" + answer + "</a>\n<b>\n" + answer + answer + "</b>\n<a>\n" + answer + "</a>\n",
         {":2:1: note: element <a> is not an entry: the plug-in ignores it [ignored-element]",
          ":9:1: note: and 1 more like it (line 9) (--show-all shows each) [ignored-element]",
          ":3:3: warning: answer element inside <a> is not a direct child of the root: the "
          "plug-in ignores it [nested-answer]",
          ":10:3: note: and 1 more like it (line 10) (--show-all shows each) [nested-answer]",
          ":5:1: note: element <b> is not an entry: the plug-in ignores it [ignored-element]",
          ":6:3: warning: answer element inside <b> is not a direct child of the root: the "
          "plug-in ignores it [nested-answer]",
          ":7:3: note: and 1 more like it (line 7) (--show-all shows each) [nested-answer]"}},
        {"one mistake in entries of other keys, each said of its own key",
         "  <answer product_class=\"A\" state=\"0\"/>\n"
         "  <answer product_class=\"B\" state=\"0\"/>\n",
         {":2:29: warning: state 0 is reserved for no product class: the plug-in answers 0 for A "
          "and logs a warning on every lookup that passes it [state-zero]",
          ":3:29: warning: state 0 is reserved for no product class: the plug-in answers 0 for B "
          "and logs a warning on every lookup that passes it [state-zero]"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        const std::string model = dir.write("m.net", "");
        const std::string products = dir.write("m_products.xml", "<product_evidence>\n" + row.body +
                                                                     "</product_evidence>\n");
        dir.write("m_events.xml", "<event_evidence/>");
        dir.write("m_eecs.xml", "<eec_evidence/>");
        std::vector<std::string> expected;
        for (const std::string& line : row.grouped)
            expected.push_back(products + line);
        // The products file's findings at a place; its "no entries" note is not one.
        const auto atPlace = [&products](const std::string& line) {
            return line.rfind(products + ":", 0) == 0 && line.size() > products.size() + 1 &&
                   std::isdigit(static_cast<unsigned char>(line[products.size() + 1]));
        };
        std::vector<std::string> grouped;
        for (const std::string& line : findingLines(runCheck({model}).out)) {
            if (atPlace(line))
                grouped.push_back(line);
        }
        EXPECT_EQ(grouped, expected);

        // --show-all and JSON: one line, one object per finding, in the same order.
        const std::vector<std::string> all = findingLines(runCheck({model, "--show-all"}).out);
        const auto document = CheckTest::jsonOf(runCheck({model, "--json"}).out);
        std::vector<std::string> fromJson;
        for (const auto& [unused, finding] : document.get_child("findings")) {
            if (finding.get<std::string>("file") != products ||
                finding.get<std::string>("line") == "0")
                continue;
            fromJson.push_back(
                finding.get<std::string>("file") + ":" + finding.get<std::string>("line") + ":" +
                finding.get<std::string>("column") + ": " + finding.get<std::string>("severity") +
                ": " + finding.get<std::string>("message") + " [" +
                finding.get<std::string>("kind") + "]");
        }
        std::vector<std::string> allOfProducts;
        for (const std::string& line : all) {
            if (atPlace(line))
                allOfProducts.push_back(line);
            EXPECT_EQ(line.find("more like it"), std::string::npos) << line;
        }
        EXPECT_EQ(allOfProducts, fromJson);
    }
}

// One table of kinds: --list-kinds and the help (from which the manual page is made) name each
// kind once, with its severity and title.
TEST(TextReport, ListsEveryKindWithItsSeverityInTheListAndTheHelp) {
    const CheckTest::CommandResult list = runCheck({"--list-kinds"});
    EXPECT_EQ(list.status, 0);
    const CheckTest::CommandResult help = runCheck({"--help"});
    std::map<std::string, std::string> listed;
    for (const std::string& line : linesOf(list.out)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        EXPECT_TRUE(listed.emplace(name, line).second) << "listed twice: " << name;
        EXPECT_NE(help.out.find(line + "\n"), std::string::npos) << line;
    }
    const auto& kinds = Tshost::Check::findingKinds();
    EXPECT_EQ(listed.size(), kinds.size());
    for (const Tshost::Check::KindDescription& kind : kinds) {
        SCOPED_TRACE(std::string(kind.name));
        const auto it = listed.find(std::string(kind.name));
        ASSERT_NE(it, listed.end());
        EXPECT_NE(it->second.find("  " + std::string(kind.severity) + "  "), std::string::npos)
            << it->second;
        EXPECT_EQ(it->second.substr(it->second.size() - kind.title.size()), kind.title);
    }
}

} // namespace

namespace {

// The README's table of kinds is the tool's, row for row: each kind's anchor, which SARIF's help
// links name, its severity, title and help.
TEST(TextReport, TheReadmeListsTheKindsAsTheToolDoes) {
    std::vector<std::string> rows;
    std::ifstream readme(README_PATH, std::ios::binary);
    ASSERT_TRUE(readme) << README_PATH;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| <a id=\"kind-", 0) == 0)
            rows.push_back(line);
    }
    std::vector<std::string> kinds;
    for (const Tshost::Check::KindDescription& kind : Tshost::Check::findingKinds())
        kinds.push_back("| <a id=\"kind-" + std::string(kind.name) + "\"></a>`" +
                        std::string(kind.name) + "` | " + std::string(kind.severity) + " | **" +
                        std::string(kind.title) + ".** " + std::string(kind.help) + " |");
    EXPECT_EQ(rows, kinds);
}

} // namespace
