// The tool's conventions: help and version, usage errors (exit 2), failures (exit 1) with
// one-line messages that name the file, and where the plug-in comes from.

#include "JsonValue.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ToolTest::runTool;

std::string exampleModel() {
    return ToolTest::exampleDirectory() + "/printer.net";
}

// Batch needs a second positional argument. Cases that test something else pass this existing
// file, so that a missing CASES.csv is not the error reported instead.
std::string exampleCases() {
    return ToolTest::exampleDirectory() + "/cases.csv";
}

// Help has to succeed on its own: exit code 0, nothing on standard error. The batch entry gives a
// model but no cases file, so --help must also win over the missing argument that would otherwise
// be a usage error.
TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    const struct {
        std::vector<std::string> arguments;
        std::string begins;
        std::vector<std::string> mentions;
    } cases[] = {
        {{"--help"}, "usage: tshost COMMAND", {"\n  run ", "\n  batch ", "\n  explain "}},
        {{"run", "--help"}, "usage: tshost run MODEL_FILE", {"--plugin PATH", "--json"}},
        {{"batch", exampleModel(), "--help"},
         "usage: tshost batch MODEL_FILE CASES.csv",
         {"-o FILE", "--expect"}},
        {{"explain", "--help"}, "usage: tshost explain MODEL_FILE", {"--plugin PATH", "--json"}},
        {{"--version"}, "tshost " TSHOST_VERSION "\n", {}},
    };
    for (const auto& c : cases) {
        // The label joins the first two arguments, such as "run --help", or takes the first alone.
        // It reads arguments[0] unchecked, so an entry added to the table needs at least one
        // argument.
        SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
        const auto result = runTool(c.arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        // rfind with start position 0 can match nowhere but at the start, so this means "begins
        // with" and gives npos otherwise. The full output is printed on failure because only its
        // beginning is compared.
        EXPECT_EQ(result.out.rfind(c.begins, 0), 0u) << result.out;
        for (const std::string& text : c.mentions)
            EXPECT_NE(result.out.find(text), std::string::npos) << text;
    }
}

// One version, the project's, in --version, every JSON document and validate's report.
TEST(CommandLine, EveryReportNamesTheToolsVersion) {
    const std::string model = exampleModel();
    // These commands print one JSON document with --json and must all succeed on the example
    // model. A command added here has to do both, or the loop stops on it.
    const std::vector<std::string> commands[] = {
        {"run", model, "ProductClass=MF-500", "--json"},
        {"explain", model, "ProductClass=MF-500", "--json"},
        {"info", "--json"},
        {"check", model, "--json"},
    };
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments[0]);
        const auto result = runTool(arguments);
        // The exit code is asserted before parsing, since a failed run need not leave a JSON
        // document to parse. A failure here ends the whole test, the validate check below
        // included.
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ToolTest::JsonValue::parse(result.out)["toolVersion"].asString(), TSHOST_VERSION);
    }
    // validate is asked for its plain text report, so the version is looked for in the opening
    // words and not through a JSON key.
    const auto validate = runTool({"validate", PLUGIN_PATH});
    EXPECT_EQ(validate.out.rfind("tshost " TSHOST_VERSION " validate ", 0), 0u) << validate.out;
}

// Arguments and bytes are counted from 1, and the command itself is argument 1. In "run MODEL
// ProductClass=LX\xE2\x82" the parameter is therefore argument 3; "ProductClass=" takes bytes 1 to
// 13, "LX" bytes 14 and 15, and the sequence that breaks off starts at byte 16, the number the
// message gives.
TEST(CommandLine, UsageErrorsExitWithTwoAndOneLine) {
    const std::string model = exampleModel();
    // The message is kept without the "tshost: " prefix and the line break, which the loop adds.
    // The trace uses a name of its own because the first case has no arguments to build a label
    // from.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"no command", {}, "missing command (see 'tshost --help')"},
        {"unknown command", {"frob"}, "unknown command 'frob' (see 'tshost --help')"},
        {"run without a model", {"run"}, "run: missing MODEL_FILE (see 'tshost run --help')"},
        {"parameter without '='",
         {"run", model, "ProductClass"},
         "run: argument 3: expected NAME=VALUE, not 'ProductClass' (see 'tshost run --help')"},
        {"parameter without a name",
         {"run", model, "ProductClass=A", "=B"},
         "run: argument 4: the parameter name before '=' is empty (see 'tshost run --help')"},
        {"unknown option",
         {"run", model, "--verbose"},
         "run: unknown option '--verbose' (see 'tshost run --help')"},
        // A misspelt option is offered the option of that command it nearly is.
        {"misspelt option of run",
         {"run", model, "--jsno"},
         "run: unknown option '--jsno': did you mean --json? (see 'tshost run --help')"},
        {"misspelt option of batch",
         {"batch", model, exampleCases(), "--expcet"},
         "batch: unknown option '--expcet': did you mean --expect? (see 'tshost batch --help')"},
        {"misspelt option with its value",
         {"batch", model, exampleCases(), "--max-warning=5"},
         "batch: unknown option '--max-warning': did you mean --max-warnings? (see 'tshost "
         "batch --help')"},
        {"misspelt option of explain",
         {"explain", model, "--PLUGIN", "x.so"},
         "explain: unknown option '--PLUGIN': did you mean --plugin? (see 'tshost explain "
         "--help')"},
        {"misspelt option of info",
         {"info", "--jsn"},
         "info: unknown option '--jsn': did you mean --json? (see 'tshost info --help')"},
        {"misspelt option of check",
         {"check", model, "--werrror"},
         "check: unknown option '--werrror': did you mean --werror? (see 'tshost check --help')"},
        {"misspelt option of check with its value",
         {"check", model, "--formt=json"},
         "check: unknown option '--formt=json': did you mean --format? (see 'tshost check "
         "--help')"},
        {"misspelt option of validate",
         {"validate", "--modle", model, "x.so"},
         "validate: unknown option '--modle': did you mean --model? (see 'tshost validate "
         "--help')"},
        {"short option that is none",
         {"batch", model, exampleCases(), "-p"},
         "batch: unknown option '-p' (see 'tshost batch --help')"},
        {"option without its value",
         {"run", model, "--plugin"},
         "run: option '--plugin' needs a value (see 'tshost run --help')"},
        {"flag with a value",
         {"run", model, "--json=yes"},
         "run: option '--json' takes no value (see 'tshost run --help')"},
        {"batch without cases",
         {"batch", model},
         "batch: missing CASES.csv (see 'tshost batch --help')"},
        {"batch with one more argument",
         {"batch", model, exampleCases(), "extra.csv"},
         "batch: unexpected argument 'extra.csv' (see 'tshost batch --help')"},
#if !defined(_WIN32)
        // Windows hands the tool UTF-16 arguments (wmain), which carry no bytes to be invalid.
        {"invalid UTF-8 in a value",
         {"run", model, "ProductClass=LX\xE2\x82", "--json"},
         "run: argument 3 is not valid UTF-8 (byte 16) (see 'tshost run --help')"},
        {"a value starting with a byte that cannot start a sequence",
         {"run", model, "ProductClass=\x80\x90\x80\x80"},
         "run: argument 3 is not valid UTF-8 (byte 14) (see 'tshost run --help')"},
        {"invalid UTF-8 in a name",
         {"run", model, "--json", "\xC0\xAF=1"},
         "run: argument 4 is not valid UTF-8 (byte 1) (see 'tshost run --help')"},
        {"invalid UTF-8 in the model file name",
         {"batch", "model\xFF.net", exampleCases()},
         "batch: argument 2 is not valid UTF-8 (byte 6) (see 'tshost batch --help')"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = runTool(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        // The comparison covers all of standard error, so a usage text or second line printed
        // after the message would fail, as would any change of wording.
        EXPECT_EQ(result.err, "tshost: " + c.message + "\n");
    }
}

// A parameter that no collector takes is warned about in run, explain and batch, with the
// plug-in's parameter it nearly is; a name that is nearly none is warned about alone.
TEST(CommandLine, AParameterNoCollectorTakesIsOfferedTheNameItNearlyIs) {
    // One folder serves all the names: each round writes cases.csv anew with the next name in its
    // header.
    TestSupport::TempDir folder;
    // The hint is the exact text expected after the warning. An empty one, as for CaseId, makes
    // the line end right after the name and so shows that no suggestion was made.
    const struct {
        const char* name;
        const char* hint;
    } names[] = {
        {"ProductClas", ": did you mean ProductClass?"},
        {"productclass", ": did you mean ProductClass?"},
        {"EvntId", ": did you mean EventId?"},
        {"Event_Data", ": did you mean EventData?"},
        {"CaseId", ""},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        const std::string name = n.name;
        const std::string warning =
            "tshost: warning: no collector takes the parameter '" + name + "'";
        for (const char* command : {"run", "explain"}) {
            SCOPED_TRACE(command);
            const auto result = runTool({command, exampleModel(), name + "=LX-200"});
            // The warning must be the first thing on standard error. Including the line break ties
            // the hint to the end of that line; without it, an unexpected suggestion after CaseId
            // would go unnoticed.
            EXPECT_EQ(result.err.find(warning + n.hint + "\n"), 0u) << result.err;
        }
        // SourceId stands first so that the name under test is in column 2, the number the batch
        // warning has to give.
        folder.write("cases.csv", "SourceId," + name + "\nENGINE,LX-200\n");
        const auto batch = runTool({"batch", exampleModel(), folder.file("cases.csv")});
        // A parameter that no collector takes is a warning and not an error, so batch still has to
        // finish with 0.
        EXPECT_EQ(batch.exitCode, 0) << batch.err;
        // Batch puts the file and column between the name and the hint, so the line is assembled
        // differently from that of run and explain. It may stand anywhere in standard error, which
        // also carries other lines such as the closing row count.
        EXPECT_NE(batch.err.find(warning + " (" + folder.file("cases.csv") + ", column 2)" +
                                 n.hint + "\n"),
                  std::string::npos)
            << batch.err;
    }
}

// Every command's help has one layout: the usage line, a blank line, what it does, its
// options in one column with --help among them.
TEST(CommandLine, EveryCommandsHelpHasOneLayout) {
    for (const char* command : {"run", "batch", "check", "explain", "info", "validate"}) {
        SCOPED_TRACE(command);
        const auto result = runTool({command, "--help"});
        EXPECT_EQ(result.exitCode, 0);
        // The space after the command name makes the match end at a whole word, so a longer name
        // that merely begins with this one does not pass.
        EXPECT_EQ(result.out.rfind("usage: tshost " + std::string(command) + " ", 0), 0u)
            << result.out;
        // The usage goes on in indented lines, then a blank line.
        std::size_t usageEnd = result.out.find('\n');
        // Starting from the line break that ends the first line, this moves on over each line
        // indented by seven spaces, the width of "usage: ". It stops on the line break of the last
        // usage line.
        while (result.out.compare(usageEnd + 1, 7, "       ") == 0)
            usageEnd = result.out.find('\n', usageEnd + 1);
        // Two line breaks in a row at that point are the end of the usage and the blank line. A
        // continuation line with a smaller indent would stop the loop early and fail here.
        EXPECT_EQ(result.out.compare(usageEnd, 2, "\n\n"), 0) << result.out;
        // The exact spacing pins the column: two spaces, the six characters of --help and nine
        // more spaces put the description after 17 characters, for each command alike.
        EXPECT_NE(result.out.find("\n  --help         show this help\n"), std::string::npos)
            << result.out;
    }
}

// A model file that is not given, or not there, is worded alike by every command that takes one.
TEST(CommandLine, EveryCommandWordsAMissingModelFileAlike) {
    // Nothing is written to this folder, so the name below is certain not to exist, and one folder
    // can serve all the commands.
    TestSupport::TempDir folder;
    const std::string absent = folder.file("absent.net");
    for (const char* command : {"run", "batch", "check", "explain"}) {
        SCOPED_TRACE(command);
        const auto none = runTool({command});
        // A model that is not given is a mistake in the command line and exits with 2; one that is
        // given but cannot be read is a failure at run time and exits with 1.
        EXPECT_EQ(none.exitCode, 2);
        EXPECT_EQ(none.err, "tshost: " + std::string(command) +
                                ": missing MODEL_FILE (see 'tshost " + command + " --help')\n");
        std::vector<std::string> arguments{command, absent};
        // Without a cases file batch would end in the usage error for the missing CASES.csv, with
        // exit code 2, and would not get as far as the model.
        if (std::string(command) == "batch")
            arguments.push_back(exampleCases());
        const auto gone = runTool(arguments);
        EXPECT_EQ(gone.exitCode, 1);
        // The reason after the colon is left out of the comparison; what has to be alike is the
        // wording before it and the quoted path.
        EXPECT_EQ(gone.err.rfind("tshost: cannot read model file '" + absent + "': ", 0), 0u)
            << gone.err;
    }
}

TEST(CommandLine, FailuresExitWithOneAndNameTheFile) {
    TestSupport::TempDir folder;
    // The base of several names. The folder stays empty, so the model, cases and output paths made
    // from it by adding an ending all lead nowhere.
    const std::string missing = folder.file("missing");
    // The loader's own reason ends the plug-in messages: dlerror's text, or on Windows the
    // system's message for the error, which is only checked to be there.
    const std::string plugin = std::filesystem::path(PLUGIN_PATH).filename().string();
    // The file name is that of the real plug-in and only the folder is wrong, so the failure comes
    // from the file being absent and not from an unusual name.
    const std::string missingPlugin = folder.file(plugin);
#if defined(_WIN32)
    // Left empty because the system's text is not compared: the expected message then ends after
    // the colon, and the check for the beginning accepts whatever reason follows.
    const std::string noLibrary;
    const std::string noEntryPoint = "norvikLoadPlugin: ";
#else
    const std::string noLibrary =
        missingPlugin + ": cannot open shared object file: No such file or directory";
    const std::string noEntryPoint =
        HOSTMAIN_PATH + std::string(": undefined symbol: norvikLoadPlugin");
#endif
    // Apart from the one thing each case is about, its arguments are valid, so the run gets as far
    // as the step under test. /proc/version exists, but no file can be created in /proc, so that
    // case fails on the temporary file and not on the output's own path.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"model file missing",
         {"run", missing + ".net"},
         "cannot read model file '" + missing + ".net': No such file or directory"},
        {"cases file missing",
         {"batch", exampleModel(), missing + ".csv"},
         "cannot read cases file '" + missing + ".csv': No such file or directory"},
        {"output in a missing folder",
         {"batch", exampleModel(), exampleCases(), "-o", missing + "/out.csv"},
         "cannot write '" + missing + "/out.csv': No such file or directory"},
        {"output that exists where no file can be made beside it",
         {"batch", exampleModel(), exampleCases(), "-o", "/proc/version"},
         "cannot write '/proc/version': cannot create the temporary file beside it in '/proc/' "
         "that is renamed over it: No such file or directory"},
        {"plug-in missing",
         {"run", exampleModel(), "--plugin", missingPlugin},
         "cannot load plug-in '" + missingPlugin + "': " + noLibrary},
        {"a library that is no plug-in",
         {"batch", exampleModel(), exampleCases(), "--plugin", HOSTMAIN_PATH},
         std::string("'") + HOSTMAIN_PATH +
             "' is not an evidence-collector plug-in: " + noEntryPoint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = runTool(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
#if defined(_WIN32)
        // One line: the message, then the system's reason.
        EXPECT_EQ(result.err.rfind("tshost: " + c.message, 0), 0u) << result.err;
        // The first line break has to be the last character, which means exactly one line. The
        // check above has already made sure that there is text.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
#else
        EXPECT_EQ(result.err, "tshost: " + c.message + "\n");
#endif
    }
}

TEST(CommandLine, PluginGivenByBareNameIsTakenFromTheCurrentFolder) {
    TestSupport::TempDir folder;
    // The copy gets a name that differs from the plug-in's own, so a run that ignored --plugin and
    // took the usual plug-in would not be mistaken for one that found it by default name. The
    // extension is kept from the original.
    const std::string copy = "copy" + std::filesystem::path(PLUGIN_PATH).extension().string();
    std::filesystem::copy_file(PLUGIN_PATH, folder.file(copy));
    ToolTest::ToolOptions options;
    // The bare name has meaning only relative to this folder. The system's loader, given a name
    // without a slash, searches its library path on POSIX and not the current folder, so the tool
    // has to make the name a path first.
    options.workDirectory = folder.path();
    const auto result =
        runTool({"run", exampleModel(), "ProductClass=LX-300", "--plugin", copy}, options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // A row of evidence shows that the plug-in was loaded and did its work, which the exit code
    // alone would not. The spacing between columns is part of the match, so a change to the
    // table's layout fails here too.
    EXPECT_NE(result.out.find("WHAT_PRODUCT  ProductEvidenceCollector       7      2\n"),
              std::string::npos)
        << result.out;
}

TEST(CommandLine, ToolWithoutAPluginBesideItSaysWhereItLooked) {
    // A copy of the tool alone in a folder: nothing beside it, no installation around it.
    TestSupport::TempDir folder;
    const std::filesystem::path original(ToolTest::toolPath());
    const std::string tool = folder.file(original.filename().string());
    std::filesystem::copy_file(original, tool);
    // This replaces the copy's permissions with read, write and execute for the owner, since the
    // copy has to be started as a program.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
#if defined(_WIN32)
    // Windows finds the DLLs a program imports beside it; the host library has to come along.
    std::filesystem::copy_file(
        HOSTMAIN_PATH, folder.file(std::filesystem::path(HOSTMAIN_PATH).filename().string()));
#endif
    const std::string plugin = std::filesystem::path(PLUGIN_PATH).filename().string();
    ToolTest::ToolOptions options;
    // Runs the copy in place of the built tool, whose own surroundings could supply a plug-in.
    options.program = tool;
    const auto result = runTool({"run", exampleModel()}, options);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    // The message names the folder with symbolic links resolved, while the temporary folder's path
    // may contain some, so the expected text is built from the canonical path.
    const std::string folderPath = std::filesystem::canonical(folder.path()).string();
    // The first place must be the tool's own folder with the plug-in's file name. Of the second
    // only the beginning is compared, up to the slash after that folder, which leaves the rest of
    // the installed path open.
    EXPECT_EQ(result.err.rfind("tshost: cannot find the plug-in: neither '" + folderPath + "/" +
                                   plugin + "' nor '" + folderPath + "/",
                               0),
              0u)
        << result.err;
    EXPECT_NE(result.err.find("(give one with --plugin PATH)\n"), std::string::npos);
}

// POSIX only: /dev/full, pipes without a reader and file-size limits.
#if !defined(_WIN32) // /dev/full, RLIMIT_FSIZE and SIGPIPE
TEST(CommandLine, OutputThatCannotBeWrittenFailsAndLeavesAnEarlierFileAsItWas) {
    TestSupport::TempDir folder;
    std::string rows = "ProductClass,SourceId,EventId,EventData\n";
    // Each row is 29 bytes, so 2000 of them make 58,000 bytes of input, and batch writes the
    // fields back with its results. The output is thus far beyond the 256-byte limit set below.
    for (int i = 0; i < 2000; ++i)
        rows += "LX-200,ENGINE,1001,\"EC=J02,\"\n";
    const std::string cases = folder.write("cases.csv", rows);
    enum class Where { DiskFull, DevFull, ReaderGone };
    // The output text does two jobs: it is looked for in the message, and the value "standard
    // output" tells the loop that the command writes no file of its own.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string output; ///< as the message names it
    } commands[] = {
        {"batch -o", {"batch", exampleModel(), cases, "-o", "out.csv"}, "'out.csv'"},
        {"batch", {"batch", exampleModel(), cases}, "standard output"},
        {"run --json", {"run", exampleModel(), "--json"}, "standard output"},
        {"check --json", {"check", exampleModel(), "--json"}, "standard output"},
    };
    for (const auto& command : commands) {
        for (const Where where : {Where::DiskFull, Where::DevFull, Where::ReaderGone}) {
            const bool toFile = command.output != "standard output";
            // /dev/full and a pipe without a reader take the place of standard output, which a
            // command with -o does not use for its result. That leaves one round for batch -o and
            // three for each of the other three commands, ten in all.
            if (toFile && where != Where::DiskFull)
                continue;
            SCOPED_TRACE(std::string(command.name) + (where == Where::DiskFull  ? ", disk full"
                                                      : where == Where::DevFull ? ", /dev/full"
                                                                                : ", no reader"));
            // Written again in each round, so that damage done in one round cannot affect the
            // next. The commands that write to standard output must leave this file alone as well.
            const std::string earlier = "earlier result\n";
            folder.write("out.csv", earlier);
            ToolTest::ToolOptions options;
            options.workDirectory = folder.path();
            if (where == Where::DiskFull) {
                options.fileSizeLimit = 256; // less than any of the outputs
                // A file-size limit applies to regular files and not to pipes, so standard output
                // has to be sent to a file for the limit to take effect.
                if (!toFile)
                    options.outputFile = folder.file("stdout.txt");
            } else if (where == Where::DevFull) {
                // Opening this device works, but each write to it fails with "no space left", so
                // the error comes when data is written or flushed and not at the start.
                options.outputFile = "/dev/full";
            } else {
                // Writing to a pipe without a reader raises SIGPIPE, which by default ends a
                // process without a word. The exit code and message expected below require the
                // tool to report the failed write itself.
                options.outputReaderGone = true;
            }
            const auto result = runTool(command.arguments, options);
            EXPECT_EQ(result.exitCode, 1);
            // The beginning and the destination are checked separately because the reason differs
            // between the three faults.
            EXPECT_EQ(result.err.rfind("tshost: cannot write ", 0), 0u) << result.err;
            EXPECT_NE(result.err.find(command.output), std::string::npos) << result.err;
            EXPECT_EQ(ToolTest::readFile(folder.file("out.csv")), earlier);
            // The vectors are compared in order, so these names are listed alphabetically and
            // stdout.txt, when present, goes last.
            std::vector<std::string> expected{"cases.csv", "out.csv"};
            if (!options.outputFile.empty() && options.outputFile != "/dev/full")
                expected.push_back("stdout.txt");
            EXPECT_EQ(ToolTest::listFolder(folder.path()), expected)
                << "no temporary file is left behind";
            // Removes the redirected output so that the next round finds just the two files it
            // expects. The test for /dev/full matters: without it a run with enough rights would
            // delete the device itself.
            if (!options.outputFile.empty() && options.outputFile != "/dev/full")
                std::filesystem::remove(options.outputFile);
        }
    }
}
#endif

} // namespace
