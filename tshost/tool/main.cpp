// tshost: the stand-in troubleshooting host. It loads an evidence-collector plug-in through the
// binary contract and shows, replays or scripts the evidence it gives.

#include "BatchCommand.h"
#include "CheckCommand.h"
#include "CommandSupport.h"
#include "RunCommand.h"
#include "ToolError.h"
#include "ValidateCommand.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <langinfo.h>
#include <string>
#include <vector>

namespace {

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
        std::printf("  %-8s %s\n", command.name, *command.summary);
    std::fputs("\nRun 'tshost COMMAND --help' for a command's arguments.\n", stdout);
}

// The plug-in's parse lines and our own output are UTF-8 only under a UTF-8 character type.
void useUtf8Locale() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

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
    if (command != nullptr)
        return command->run(argv);
    if (argv.size() < 2)
        throw Tshost::usageError("missing command");
    if (argv[1] == "--help" || argv[1] == "-h") {
        printHelp();
        return 0;
    }
    if (argv[1] == "--version") {
        std::printf("tshost %s\n", TSHOST_VERSION);
        return 0;
    }
    throw Tshost::usageError("unknown command '" + argv[1] + "'");
}

} // namespace

int main(int argc, char** argv) {
    useUtf8Locale();
    const std::vector<std::string> arguments(argv, argv + argc);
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
