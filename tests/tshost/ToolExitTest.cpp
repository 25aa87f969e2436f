// The tool never ends in silence: whatever makes it fail says so in one line on standard error,
// also an exception of a type no code expects and a write of its output that fails at the end.

#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ToolTest::runTool;

const std::string kModel = ToolTest::exampleDirectory() + "/printer.net";

// The test plug-in's getState throws an int when given Throw: the commands that ask for states
// end, each with the one line and nothing written.
TEST(ToolExit, AnExceptionOfAnyTypeEndsTheCommandWithALine) {
    TestSupport::TempDir folder;
    const std::string cases = folder.write("cases.csv", "Throw\n1\n");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } commands[] = {
        {"run", {"run", kModel, "Throw=1", "--plugin", FIXED_ANSWER_PLUGIN_PATH}},
        {"run --json", {"run", kModel, "Throw=1", "--json", "--plugin", FIXED_ANSWER_PLUGIN_PATH}},
        {"batch -o",
         {"batch", kModel, cases, "-o", folder.file("out.csv"), "--plugin",
          FIXED_ANSWER_PLUGIN_PATH}},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        const auto result = runTool(command.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err,
                  "tshost: the command ended with an exception that is no std::exception\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(ToolTest::listFolder(folder.path()), std::vector<std::string>{"cases.csv"});
    }
}

#if !defined(_WIN32) // /dev/full
// What is left in standard output's buffer when a command returns is written by the tool itself,
// which then knows when that fails; before, exit wrote it and the failure went unseen.
TEST(ToolExit, OutputThatCannotBeWrittenAtTheEndFailsTheCommand) {
    const std::vector<std::string> commands[] = {
        {"--version"}, {"--help"}, {"batch", "--help"}, {"info", "--help"}, {"check", "--help"},
    };
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments.size() == 1 ? arguments[0] : arguments[0] + " " + arguments[1]);
        ToolTest::ToolOptions options;
        options.outputFile = "/dev/full";
        const auto result = runTool(arguments, options);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "tshost: cannot write standard output: No space left on device\n");
    }
}
#endif

} // namespace
