// What every command that loads a plug-in shares: the walk of its collector tree, which refuses a
// collector that claims an absurd number of children, and the order in which the plug-in is set
// up and torn down, seen through what it logs and writes while it is unloaded.

#include "JsonValue.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ToolTest::JsonValue;
using ToolTest::runTool;

std::string exampleModel() {
    return ToolTest::exampleDirectory() + "/printer.net";
}

// The plug-in ends its process when asked for a child beyond its two; each command refuses the
// tree before that, with the same message and no partial output.
TEST(PluginSession, AnAbsurdChildCountIsRefusedByEveryCommand) {
    const std::string message = "collector 'BrokenComposite' answers getChildCount 2147483647, "
                                "outside 0 to 10000";
    const std::string plugin = HUGE_CHILD_COUNT_PLUGIN_PATH;
    TestSupport::TempDir folder;
    const std::string cases = folder.write("cases.csv", "ProductClass\nMF-500\n");
    const std::vector<std::vector<std::string>> commands = {
        {"run", exampleModel(), "--plugin", plugin},
        {"run", exampleModel(), "--plugin", plugin, "--json"},
        {"explain", exampleModel(), "--plugin", plugin},
        {"batch", exampleModel(), cases, "--plugin", plugin},
        {"info", "--plugin", plugin},
        {"info", "--plugin", plugin, "--json"},
    };
    for (const std::vector<std::string>& command : commands) {
        const auto result = runTool(command);
        const std::string name = command[0] + (command.back() == "--json" ? " --json" : "");
        EXPECT_EQ(result.exitCode, 1) << name << "\n" << result.err;
        EXPECT_EQ(result.err, "tshost: " + message + "\n") << name;
        EXPECT_EQ(result.out, "") << name;
    }
    const auto validate = runTool({"validate", plugin});
    EXPECT_EQ(validate.exitCode, 1) << validate.err;
    EXPECT_NE(validate.out.find("FAIL  children: " + message + "\n"), std::string::npos)
        << validate.out;
}

// The log sink is the first thing set up and the last undone, the capture of standard output the
// second: both are still there when the plug-in unloads its root.
TEST(PluginSession, WhatThePluginLogsAndWritesWhileUnloadingIsKept) {
    const std::string plugin = UNLOAD_NOISE_PLUGIN_PATH;
    for (const char* command : {"run", "info"}) {
        std::vector<std::string> arguments{command};
        if (std::string(command) == "run")
            arguments.push_back(exampleModel());
        for (const char* option : {"--plugin", plugin.c_str(), "--json"})
            arguments.push_back(option);
        const auto result = runTool(arguments);
        ASSERT_EQ(result.exitCode, 0) << command << "\n" << result.err;
        EXPECT_EQ(result.err, "") << command;
        const JsonValue document = JsonValue::parse(result.out);
        const auto& log = document["log"].asArray();
        ASSERT_EQ(log.size(), 1u) << command << "\n" << result.out;
        EXPECT_EQ(log[0]["message"].asString(), "unloading WHAT_NOISE") << command;
        EXPECT_EQ(log[0]["level"].asNumber(), 2) << command;
        const auto& output = document["pluginOutput"].asArray();
        ASSERT_EQ(output.size(), 1u) << command << "\n" << result.out;
        EXPECT_EQ(output[0].asString(), "WHAT_NOISE unloaded") << command;
    }

    // In text mode run keeps the log on standard error and the output beside its table.
    const auto text = runTool({"run", exampleModel(), "--plugin", plugin});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.err, "warning: unloading WHAT_NOISE\n");
    EXPECT_EQ(text.out, "WHAT_NOISE unloaded\n"
                        "question    collector             states  state\n"
                        "WHAT_NOISE  UnloadNoiseCollector       2      1\n");

    // batch sends the plug-in's output to standard error, away from the CSV.
    TestSupport::TempDir folder;
    const std::string cases = folder.write("cases.csv", "ProductClass\nMF-500\n");
    const auto batch = runTool({"batch", exampleModel(), cases, "--plugin", plugin});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(batch.out, "ProductClass,WHAT_NOISE\nMF-500,1\n");
    EXPECT_NE(batch.err.find("warning: unloading WHAT_NOISE\n"), std::string::npos) << batch.err;
    EXPECT_NE(batch.err.find("WHAT_NOISE unloaded\n"), std::string::npos) << batch.err;
}

} // namespace
