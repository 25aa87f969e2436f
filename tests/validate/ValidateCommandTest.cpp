// `tshost validate` on this project's plug-in and on plug-ins that each break one rule: every
// rule gets one line, the broken rule and only it fails, and the exit status says so.

#include "validate/ValidateCommand.h"
#include "FailedStarts.h"
#include "JsonValue.h"
#include "ToolProcess.h"
#include "support/HeapInUse.h"
#include "support/ModulePath.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kRules[] = {"exports",     "load-unload", "texts",    "children",
                              "description", "parameters",  "evidence", "memory"};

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

// Rules that keep the contract take a second or two even under wine; a plug-in that never
// returns is ended after this long.
const char* const kTimeLimit = "20";

ToolTest::ToolResult validate(const std::string& plugin, const char* timeLimit = kTimeLimit) {
    return ToolTest::runTool({"validate", "--time-limit", timeLimit, plugin});
}

std::string brokenPlugin(const std::string& name) {
    return std::string(BROKEN_PLUGIN_DIR) + "/" + name + PLUGIN_SUFFIX;
}

// How a rule that a plug-in keeps comes out: the memory rule is skipped where the heap cannot
// be measured.
std::string keptOutcome(const std::string& rule) {
    return rule == "memory" && !Tshost::Support::heapBytesInUse() ? "skip" : "pass";
}

TEST(ValidateCommand, ThisProjectsPluginPassesEveryRule) {
    const auto result = validate(PLUGIN_PATH);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const auto found = outcomes(result.out);
    for (const char* rule : kRules)
        EXPECT_EQ(found.count(rule) ? found.at(rule) : "none", keptOutcome(rule)) << rule << "\n"
                                                                                  << result.out;
    EXPECT_EQ(found.size(), std::size(kRules)) << result.out;
    EXPECT_NE(result.out.find(": no rule fails\n"), std::string::npos) << result.out;
}

struct BrokenCase {
    const char* plugin;     ///< file in BROKEN_PLUGIN_DIR, without its suffix
    const char* brokenRule; ///< the one rule that fails; null for the plug-in that keeps them all
    const char* detail;     ///< what its line says
    /// The rules after the broken one still run and pass, unless it leaves nothing to check
    /// them on, when they are skipped.
    bool laterSkipped = false;
    const char* timeLimit = kTimeLimit;
};

class BrokenPluginTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenPluginTest, FailsTheRuleItBreaksAndNoOther) {
    const BrokenCase& broken = GetParam();
    const auto result = validate(brokenPlugin(broken.plugin), broken.timeLimit);
    ASSERT_EQ(result.exitCode, broken.brokenRule != nullptr ? 1 : 0) << result.out << result.err;
    const auto found = outcomes(result.out);
    EXPECT_EQ(found.size(), std::size(kRules)) << result.out;
    bool after = false;
    for (const char* rule : kRules) {
        const std::string outcome = found.count(rule) ? found.at(rule) : "none";
        if (broken.brokenRule != nullptr && std::string(rule) == broken.brokenRule) {
            EXPECT_EQ(outcome, "FAIL") << rule << "\n" << result.out;
            after = true;
        } else {
            EXPECT_EQ(outcome, after && broken.laterSkipped ? "skip" : keptOutcome(rule))
                << rule << "\n"
                << result.out;
        }
    }
    EXPECT_NE(result.out.find(broken.detail), std::string::npos) << result.out;

    // The same verdicts as one JSON document, a rule an object.
    const auto json = ToolTest::runTool(
        {"validate", "--time-limit", broken.timeLimit, brokenPlugin(broken.plugin), "--json"});
    EXPECT_EQ(json.exitCode, result.exitCode);
    const ToolTest::JsonValue document = ToolTest::JsonValue::parse(json.out);
    const auto& rules = document["rules"].asArray();
    ASSERT_EQ(rules.size(), std::size(kRules)) << json.out;
    double failed = 0;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const std::string name = rules[i]["name"].asString();
        EXPECT_EQ(name, kRules[i]);
        std::string label = found.count(name) ? found.at(name) : "none";
        for (char& c : label)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        EXPECT_EQ(rules[i]["result"].asString(), label) << name;
        EXPECT_NE(result.out.find(name + ": " + rules[i]["detail"].asString()), std::string::npos)
            << name;
        failed += rules[i]["result"].asString() == "fail" ? 1 : 0;
    }
    EXPECT_EQ(document["failed"].asNumber(), failed);
    EXPECT_EQ(document["notRun"].asNumber(), 0);
}

const BrokenCase kBrokenCases[] = {
    {"broken_plugin_keeps_all", nullptr, "no rule fails"},
    // Keeps the contract, though built without -fvisibility-inlines-hidden and at -O0.
    {"uninlined_plugin", nullptr, "no rule fails"},
    // Without an entry point nothing can be loaded.
    {"broken_plugin_missing_export", "exports", "exports: norvikUnloadPlugin is not exported",
     true},
    {"broken_plugin_extra_export", "exports", "exports: also exported: norvikPluginVersion"},
    {"broken_plugin_unterminated_text", "texts",
     "FIRST: getName answers a text that is not zero-terminated at its length 10"},
    // Its length points at a zero: read as it stands, the text would be an empty one.
    {"broken_plugin_negative_length", "texts",
     "FAIL  texts: FIRST: getName answers length -1; SECOND: getName answers length -1\n"},
    {"broken_plugin_null_child", "children", "FIRST: a leaf's getChild(0) answers null"},
    {"broken_plugin_leak", "memory", "memory: the heap grew by"},
    // Refused, not believed: a host that believed it would ask for a third child, which ends
    // the plug-in's process.
    {"broken_plugin_huge_child_count", "children",
     "FAIL  children: collector 'BrokenComposite' answers getChildCount 2147483647, outside 0 to "
     "10000\n"},
    {"broken_plugin_state_out_of_range", "evidence",
     "FAIL  evidence: FIRST with no model: getState answers -1, outside 0 to 1; SECOND with no "
     "model: getState answers -1, outside 0 to 1\n"},
    {"broken_plugin_null_load", "load-unload",
     "FAIL  load-unload: norvikLoadPlugin answered no collector\n", true},
    // The call an exception left, with its arguments, and the exception.
    {"broken_plugin_throwing_parameter", "parameters",
     "parameters: FIRST: setParameter(\"EventId\", \"MF-500\") threw std::invalid_argument: "
     "EventId must be a number"},
    // A crash fails its rule, naming the call it crashed in, and the others still run.
    {"broken_plugin_unload_null", "load-unload",
     "FAIL  load-unload: the check did not finish: the process "},
    // A call that never returns is ended at the time limit, and named; the limit is short, as
    // the test waits it out twice.
    {"broken_plugin_loops_state", "evidence",
     "FAIL  evidence: the check did not finish: getState did not return within 5 s\n", false, "5"},
};

INSTANTIATE_TEST_SUITE_P(ValidateCommand, BrokenPluginTest, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& param) {
                             return std::string(param.param.plugin) + "_" +
                                    std::to_string(param.index);
                         });

// The model given reaches the leaves before they are asked; the question without one is still
// asked.
TEST(ValidateCommand, AsksForEvidenceWithAndWithoutTheModelGiven) {
    const std::string model = std::string(EXAMPLE_DIR) + "/printer.net";
    const auto broken = ToolTest::runTool(
        {"validate", brokenPlugin("broken_plugin_state_out_of_range"), "--model", model});
    EXPECT_EQ(broken.exitCode, 1) << broken.out << broken.err;
    EXPECT_NE(broken.out.find("FAIL  evidence: FIRST with no model: getState answers -1, outside 0 "
                              "to 1; SECOND with no model: getState answers -1, outside 0 to 1; "
                              "FIRST with the model '" +
                              model + "': getState answers 2, outside 0 to 1 (and 1 more)\n"),
              std::string::npos)
        << broken.out;

    const auto kept = ToolTest::runTool({"validate", PLUGIN_PATH, "--model", model});
    EXPECT_EQ(kept.exitCode, 0) << kept.out << kept.err;
    EXPECT_NE(kept.out.find("pass  evidence: every leaf's state is one of its count's, with no "
                            "model and with the one given\n"),
              std::string::npos)
        << kept.out;
}

// Each rule after a load that answers null has one line, a skip, and the tally counts the one
// failure.
TEST(ValidateCommand, ANullLoadSkipsEachLaterRuleOnce) {
    const std::string plugin = brokenPlugin("broken_plugin_null_load");
    const auto result = validate(plugin);
    ASSERT_EQ(result.exitCode, 1) << result.out << result.err;
    std::string expected = "tshost " TSHOST_VERSION " validate " + plugin +
                           "\n"
                           "pass  exports: norvikLoadPlugin and norvikUnloadPlugin are exported, "
                           "nothing else of the plug-in's\n"
                           "FAIL  load-unload: norvikLoadPlugin answered no collector\n";
    for (const char* rule :
         {"texts", "children", "description", "parameters", "evidence", "memory"})
        expected += std::string("skip  ") + rule + ": no collector to check\n";
    expected += plugin + ": 1 of 8 rules fail\n";
    EXPECT_EQ(result.out, expected);
}

TEST(ValidateCommand, WrongCommandLinesAndUnreadableFiles) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } usageErrors[] = {
        {{"validate"}, "validate: missing PLUGIN"},
        {{"validate", "--time-limit"}, "validate: --time-limit needs a value"},
        {{"validate", "--time-limit", "0", PLUGIN_PATH},
         "validate: --time-limit takes a number of seconds greater than 0, not '0'"},
        {{"validate", "--time-limit", "5s", PLUGIN_PATH},
         "validate: --time-limit takes a number of seconds greater than 0, not '5s'"},
        // A day is the longest limit.
        {{"validate", "--time-limit", "86400.5", PLUGIN_PATH},
         "validate: --time-limit takes a number of seconds greater than 0, not '86400.5'"},
    };
    for (const auto& row : usageErrors) {
        const auto result = ToolTest::runTool(row.arguments);
        EXPECT_EQ(result.exitCode, 2) << row.message;
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    }

    // Two plug-ins, and options that are wrong: nothing is loaded, and nothing is reported on
    // standard output.
    struct Wrong {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Wrong wrong[] = {
        {{"validate", PLUGIN_PATH, PLUGIN_PATH},
         "validate: one PLUGIN only, got '" PLUGIN_PATH "' too"},
        {{"validate", PLUGIN_PATH, "--model"}, "validate: --model needs a MODEL_FILE"},
        {{"validate", PLUGIN_PATH, "--models", "m.net"}, "validate: unknown option '--models'"},
    };
    for (const Wrong& line : wrong) {
        const auto result = ToolTest::runTool(line.arguments);
        EXPECT_EQ(result.exitCode, 2) << line.message;
        EXPECT_EQ(result.out, "") << line.message;
        EXPECT_NE(result.err.find(line.message), std::string::npos) << result.err;
    }

    // A name that is no text cannot be handed to the plug-in as one. In this process, as the
    // Windows command line could not carry it.
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(Tshost::runValidateCommand({PLUGIN_PATH, "--model", "m\xff.net"}, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "tshost: validate: the model file's name is not valid UTF-8 (byte 2) "
                         "(see 'tshost validate --help')\n");

    // Files that cannot be read: one line on standard error and exit status 1; with --json a
    // document that says the same, with no rules.
#if defined(_WIN32)
    const std::string noLibrary = "is not a 64-bit Windows DLL";
#else
    const std::string noLibrary = "is not a 64-bit ELF shared library";
#endif
    const std::string printerModel = std::string(EXAMPLE_DIR) + "/printer.net";
    const struct {
        std::string plugin;
        std::vector<std::string> options;
        std::string error; ///< what the error says, in part
    } unreadable[] = {
        {PLUGIN_PATH,
         {"--model", "/nonexistent/m.net"},
         "cannot read model file '/nonexistent/m.net'"},
        {"/nonexistent/plugin.so",
         {},
         "cannot read '/nonexistent/plugin.so': No such file or directory"},
        // A file that is no shared library at all.
        {printerModel, {}, noLibrary},
    };
    for (const auto& row : unreadable) {
        SCOPED_TRACE(row.error);
        std::vector<std::string> arguments{"validate", row.plugin};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        const auto text = ToolTest::runTool(arguments);
        EXPECT_EQ(text.exitCode, 1);
        EXPECT_EQ(text.out, "");
        EXPECT_NE(text.err.find(row.error), std::string::npos) << text.err;

        arguments.push_back("--json");
        const auto json = ToolTest::runTool(arguments);
        EXPECT_EQ(json.exitCode, 1);
        EXPECT_EQ(json.err, text.err);
        const ToolTest::JsonValue document = ToolTest::JsonValue::parse(json.out);
        EXPECT_EQ(document["plugin"].asString(), row.plugin);
        EXPECT_EQ("tshost: " + document["error"].asString() + "\n", json.err);
        EXPECT_TRUE(document["rules"].asArray().empty()) << json.out;
        EXPECT_EQ(document["failed"].asNumber(), 0);
    }
}

// The longest limit, a day, is taken: the rules run and pass.
TEST(ValidateCommand, TakesADayAsItsTimeLimit) {
    const auto result = validate(PLUGIN_PATH, "86400");
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find(": no rule fails\n"), std::string::npos) << result.out;
}

// A rule whose process cannot be started is validate's error, with its own exit status and the
// reason, never a failure of the plug-in. In this process, whose starts the seam makes fail:
// under load, for want of resources (tried again, then given up), or refused.
TEST(ValidateCommand, ARuleItCannotStartIsItsOwnErrorNotThePlugins) {
    using Tshost::Support::StartFault;
    const std::string self = Tshost::Support::executablePath();
    const struct {
        const char* name;
        const char* plugin;
        StartFault fault;
        bool json;
        int exitCode;
        const char* exports; ///< the exports rule's outcome, checked in this process
        std::string reasonEnd;
        const char* summary;
    } rows[] = {
        {"short of resources", "broken_plugin_keeps_all", StartFault::WantOfResources, false, 3,
         "pass", " (" + std::to_string(Tshost::Support::kStartAttempts) + " starts tried)",
         "no rule that ran fails; validate could not run 7 of 8 rules"},
        {"refused, as JSON", "broken_plugin_keeps_all", StartFault::Refused, true, 3, "pass", "",
         nullptr},
        // A rule that fails settles the verdict.
        {"refused, with a rule that fails", "broken_plugin_extra_export", StartFault::Refused,
         false, 1, "FAIL", "", "1 of 8 rules fail; validate could not run 7 of 8 rules"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string plugin = brokenPlugin(row.plugin);
        std::vector<std::string> arguments{"--time-limit", kTimeLimit, plugin};
        if (row.json)
            arguments.push_back("--json");
        std::ostringstream out;
        std::ostringstream err;
        int status = 0;
        {
            const ValidateTest::FailedStarts failing(-1, row.fault);
            status = Tshost::runValidateCommand(arguments, out, err);
        }
        EXPECT_EQ(status, row.exitCode) << out.str() << err.str();

        // Each collector rule: its outcome, its detail, and validate's error line.
        const std::string reasonStart = "cannot start '" + self + "': ";
        std::map<std::string, std::pair<std::string, std::string>> lines; // outcome, detail
        if (row.json) {
            const ToolTest::JsonValue document = ToolTest::JsonValue::parse(out.str());
            for (const ToolTest::JsonValue& rule : document["rules"].asArray())
                lines[rule["name"].asString()] = {rule["result"].asString(),
                                                  rule["detail"].asString()};
            EXPECT_EQ(document["failed"].asNumber(), row.exitCode == 1 ? 1 : 0);
            EXPECT_EQ(document["notRun"].asNumber(), 7);
        } else {
            std::istringstream report(out.str());
            std::string line;
            while (std::getline(report, line)) {
                const std::size_t space = line.find(' ');
                const std::size_t colon = line.find(": ");
                if (space == std::string::npos || colon == std::string::npos || colon < space)
                    continue;
                const std::size_t name = line.find_first_not_of(' ', space);
                lines[line.substr(name, colon - name)] = {line.substr(0, space),
                                                          line.substr(colon + 2)};
            }
            EXPECT_NE(out.str().find(plugin + ": " + row.summary + "\n"), std::string::npos)
                << out.str();
        }
        std::string label = row.exports;
        if (row.json)
            for (char& c : label)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        EXPECT_EQ(lines["exports"].first, label);
        std::istringstream errors(err.str());
        for (const char* rule : kRules) {
            if (std::string(rule) == "exports")
                continue;
            SCOPED_TRACE(rule);
            const auto& [outcome, detail] = lines[rule];
            EXPECT_EQ(outcome, row.json ? "error" : "ERROR");
            const std::string start = "validate could not run the rule: " + reasonStart;
            EXPECT_EQ(detail.substr(0, start.size()), start) << detail;
            ASSERT_GE(detail.size(), start.size() + row.reasonEnd.size()) << detail;
            EXPECT_EQ(detail.substr(detail.size() - row.reasonEnd.size()), row.reasonEnd) << detail;
            std::string error;
            std::getline(errors, error);
            EXPECT_EQ(error, "tshost: validate: could not run rule '" + std::string(rule) +
                                 "': " + detail.substr(detail.find(reasonStart)));
        }
    }
}

} // namespace
