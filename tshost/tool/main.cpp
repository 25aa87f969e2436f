// tshost: the stand-in troubleshooting host. It loads an evidence-collector plug-in through the
// binary contract and shows, replays or scripts the evidence it gives.

#include "BatchCommand.h"
#include "CommandSupport.h"
#include "ExplainCommand.h"
#include "InfoCommand.h"
#include "RunCommand.h"
#include "ToolError.h"
#include "check/CheckCommand.h"
#include "support/ToolVersion.h"
#include "validate/ValidateCommand.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#if defined(_WIN32)
#include "common/StringFunctions.h"

#include "common/WindowsApi.h"
#include <fcntl.h>
#include <io.h>
#else
#include <langinfo.h>
#endif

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
    {"explain", &Tshost::kExplainSummary, Tshost::explainCommand},
    {"info", &Tshost::kInfoSummary, Tshost::infoCommand},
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

#if defined(_WIN32)
// The tool writes UTF-8; a console shows it as such only with its output code page set to it,
// which goes back to what it was when the tool ends.
class ConsoleUtf8 {
public:
    ConsoleUtf8() : previous_(GetConsoleOutputCP()) {
        if (previous_ != 0 && previous_ != CP_UTF8)
            SetConsoleOutputCP(CP_UTF8);
    }
    ~ConsoleUtf8() {
        if (previous_ != 0 && previous_ != CP_UTF8)
            SetConsoleOutputCP(previous_);
    }
    ConsoleUtf8(const ConsoleUtf8&) = delete;
    ConsoleUtf8& operator=(const ConsoleUtf8&) = delete;

private:
    UINT previous_;
};
#else
// The plug-in's parse lines and our own output are UTF-8 only under a UTF-8 character type.
void useUtf8Locale() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}
#endif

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
        std::printf("tshost %s\n", Tshost::Support::toolVersion());
        return 0;
    }
    throw Tshost::usageError("unknown command '" + argv[1] + "'");
}

int runTool(const std::vector<std::string>& arguments) {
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

} // namespace

#if defined(_WIN32)
// The arguments as UTF-16, so that every name reaches the tool intact; the tool works in UTF-8.
// Both output streams are binary, so that they carry the same bytes as on POSIX: a text-mode
// stream would turn each line break into CR LF.
int wmain(int argc, wchar_t** argv) {
    const ConsoleUtf8 console;
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        arguments.push_back(Norvik::Text::toUtf8(Norvik::Text::fromWide(argv[i])));
    return runTool(arguments);
}
#else
int main(int argc, char** argv) {
    useUtf8Locale();
    return runTool(std::vector<std::string>(argv, argv + argc));
}
#endif
