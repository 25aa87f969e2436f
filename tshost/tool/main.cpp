// tshost: the stand-in troubleshooting host. It loads an evidence-collector plug-in through the
// binary contract and shows, replays or scripts the evidence it gives.

#include "BatchCommand.h"
#include "CommandSupport.h"
#include "ExplainCommand.h"
#include "InfoCommand.h"
#include "RunCommand.h"
#include "ToolError.h"
#include "ToolHelp.h"
#include "ToolMain.h"
#include "check/CheckCommand.h"
#include "lsp/LspCommand.h"
#include "support/ToolVersion.h"
#include "validate/ValidateCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

// The summary is held by address because its text is defined in another source file; the address
// is a constant, so the table needs no code to run at start-up.
struct Subcommand {
    const char* name;
    const char* const* summary;
    int (*run)(const std::vector<std::string>& argv);
};

// A new subcommand is one more row.
const Subcommand kSubcommands[] = {
    {"run", &Tshost::kRunSummary, Tshost::runCommand},
    {"batch", &Tshost::kBatchSummary, Tshost::batchCommand},
    {"check", &Tshost::kCheckSummary, Tshost::checkCommand},
    {"explain", &Tshost::kExplainSummary, Tshost::explainCommand},
    {"info", &Tshost::kInfoSummary, Tshost::infoCommand},
    {"lsp", &Tshost::kLspSummary, Tshost::lspCommand},
    {"validate", &Tshost::kValidateSummary, Tshost::validateCommand},
};

void printHelp() {
    std::fputs("usage: tshost COMMAND [ARGUMENTS]\n"
               "       tshost --help | --version\n"
               "\n"
               "The stand-in troubleshooting host: it loads an evidence-collector plug-in and\n"
               "asks it for evidence.\n"
               "\n"
               "Commands:\n",
               stdout);
    for (const Subcommand& command : kSubcommands)
        std::printf("  %-9s %s\n", command.name, *command.summary);
    std::fputs("\nRun 'tshost COMMAND --help' for a command's arguments.\n\n", stdout);
    std::fputs(Tshost::helpTopics().c_str(), stdout);
}

// Answers null for a missing command as well as for an unknown one or an option; dispatch tells
// these apart.
const Subcommand* findSubcommand(const std::vector<std::string>& argv) {
    if (argv.size() < 2)
        return nullptr;
    for (const Subcommand& command : kSubcommands) {
        if (argv[1] == command.name)
            return &command;
    }
    return nullptr;
}

int dispatch(const std::vector<std::string>& argv, const Subcommand* command) {
    // The subcommand gets the whole command line, so its own arguments start at index 2.
    if (command != nullptr)
        return command->run(argv);
    if (argv.size() < 2)
        throw Tshost::usageError("missing command");
    if (argv[1] == "--help" || argv[1] == "-h") {
        printHelp();
        return 0;
    }
    if (argv[1] == "--version") {
        std::printf("tshost %s\n", Tshost::Support::toolVersion());
        return 0;
    }
    throw Tshost::usageError("unknown command '" + argv[1] + "'");
}

// The last word when even a message could not be made: no allocation, so that it is said also
// when memory is what ran out.
void printUnformatted(const char* first, const char* second) noexcept {
    std::fputs("tshost: ", stderr);
    std::fputs(first, stderr);
    std::fputs(second, stderr);
    std::fputs("\n", stderr);
}

int runCommandLine(const std::vector<std::string>& arguments) {
    const Subcommand* command = findSubcommand(arguments);
    try {
        return dispatch(arguments, command);
    } catch (const Tshost::ToolError& error) {
        if (error.status() != Tshost::ExitStatus::Usage) {
            Tshost::printMessage(error.what());
        } else if (command != nullptr) {
            Tshost::printMessage(std::string(command->name) + ": " + error.what() +
                                 " (see 'tshost " + command->name + " --help')");
        } else {
            Tshost::printMessage(std::string(error.what()) + " (see 'tshost --help')");
        }
        return static_cast<int>(error.status());
    } catch (const std::exception& error) {
        Tshost::printMessage(error.what());
        return static_cast<int>(Tshost::ExitStatus::Failure);
    }
}

// What a command left in stdout's buffer is written at exit, where a failure would pass
// unnoticed: so it is written here, and a command that succeeded fails when it cannot be.
int finishStandardOutput(int status) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (status != 0 || (flushed && !std::ferror(stdout)))
        return status;
    const int error = errno;
    printUnformatted("cannot write standard output",
                     !flushed && error != 0 ? (std::string(": ") + std::strerror(error)).c_str()
                                            : "");
    return static_cast<int>(Tshost::ExitStatus::Failure);
}

} // namespace

int Tshost::runTool(const std::function<std::vector<std::string>()>& arguments) noexcept {
    try {
        return finishStandardOutput(runCommandLine(arguments()));
    } catch (const std::exception& error) {
        printUnformatted(error.what(), "");
    } catch (...) {
        // A plug-in may throw anything through the collector interface.
        printUnformatted("the command ended with an exception that is no std::exception", "");
    }
    return static_cast<int>(Tshost::ExitStatus::Failure);
}
