// `tshost validate` on this project's plug-in and on plug-ins that each break one rule: every
// rule gets one line, the broken rule and only it fails, and the exit status says so.

#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

const char* const kRules[] = {"exports",     "load-unload", "texts", "children",
                              "description", "parameters",  "memory"};

// The report's rule lines, "pass  NAME: DETAIL", as NAME to its label.
std::map<std::string, std::string> outcomes(const std::string& report) {
    std::map<std::string, std::string> found;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        if (line.size() > 6 && line[4] == ' ' && line[5] == ' ' && colon != std::string::npos)
            found[line.substr(6, colon - 6)] = line.substr(0, 4);
    }
    return found;
}

ToolTest::ToolResult validate(const std::string& plugin) {
    return ToolTest::runTool({"validate", plugin});
}

TEST(ValidateCommand, ThisProjectsPluginPassesEveryRule) {
    const auto result = validate(PLUGIN_PATH);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const auto found = outcomes(result.out);
    for (const char* rule : kRules)
        EXPECT_EQ(found.count(rule) ? found.at(rule) : "none", "pass") << rule << "\n"
                                                                       << result.out;
    EXPECT_EQ(found.size(), std::size(kRules)) << result.out;
    EXPECT_NE(result.out.find(": no rule fails\n"), std::string::npos) << result.out;
}

struct BrokenCase {
    const char* plugin;     ///< file in BROKEN_PLUGIN_DIR, without its suffix
    const char* brokenRule; ///< the one rule that fails; null for the plug-in that keeps them all
    const char* detail;     ///< what its line says
};

class BrokenPluginTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenPluginTest, FailsTheRuleItBreaksAndNoOther) {
    const BrokenCase& broken = GetParam();
    const auto result =
        validate(std::string(BROKEN_PLUGIN_DIR) + "/" + broken.plugin + PLUGIN_SUFFIX);
    ASSERT_EQ(result.exitCode, broken.brokenRule != nullptr ? 1 : 0) << result.out << result.err;
    const auto found = outcomes(result.out);
    EXPECT_EQ(found.size(), std::size(kRules)) << result.out;
    for (const char* rule : kRules) {
        const std::string outcome = found.count(rule) ? found.at(rule) : "none";
        if (broken.brokenRule != nullptr && std::string(rule) == broken.brokenRule)
            EXPECT_EQ(outcome, "FAIL") << rule << "\n" << result.out;
        else
            EXPECT_NE(outcome, "FAIL") << rule << "\n" << result.out;
    }
    EXPECT_NE(result.out.find(broken.detail), std::string::npos) << result.out;
}

const BrokenCase kBrokenCases[] = {
    {"broken_plugin_keeps_all", nullptr, "no rule fails"},
    // Keeps the contract, though built without -fvisibility-inlines-hidden and at -O0.
    {"uninlined_plugin", nullptr, "no rule fails"},
    {"broken_plugin_missing_export", "exports", "exports: norvikUnloadPlugin is not exported"},
    {"broken_plugin_extra_export", "exports", "exports: also exported: norvikPluginVersion"},
    {"broken_plugin_unterminated_text", "texts",
     "FIRST: getName answers a text that is not zero-terminated at its length 10"},
    {"broken_plugin_null_child", "children", "FIRST: a leaf's getChild(0) answers null"},
    {"broken_plugin_leak", "memory", "memory: the heap grew by"},
    // The call an exception left, with its arguments, and the exception.
    {"broken_plugin_throwing_parameter", "parameters",
     "parameters: FIRST: setParameter(\"EventId\", \"MF-500\") threw std::invalid_argument: "
     "EventId must be a number"},
#if !defined(_WIN32)
    // A crash fails its rule and the others still run. Windows runs every rule in the tool's own
    // process, which the crash would end.
    {"broken_plugin_unload_null", "load-unload",
     "load-unload: the check did not finish: the process "},
#endif
};

INSTANTIATE_TEST_SUITE_P(ValidateCommand, BrokenPluginTest, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& param) {
                             return std::string(param.param.plugin);
                         });

TEST(ValidateCommand, WrongCommandLinesAndUnreadableFiles) {
    const auto missing = ToolTest::runTool({"validate"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("validate: missing PLUGIN"), std::string::npos) << missing.err;

    const auto absent = validate("/nonexistent/plugin.so");
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_NE(absent.err.find("cannot read '/nonexistent/plugin.so': No such file or directory"),
              std::string::npos)
        << absent.err;

    // A file that is no shared library at all.
    const auto notElf = validate(std::string(EXAMPLE_DIR) + "/printer.net");
    EXPECT_EQ(notElf.exitCode, 1);
#if defined(_WIN32)
    EXPECT_NE(notElf.err.find("is not a 64-bit Windows DLL"), std::string::npos) << notElf.err;
#else
    EXPECT_NE(notElf.err.find("is not a 64-bit ELF shared library"), std::string::npos)
        << notElf.err;
#endif
}

} // namespace
