#include "ToolMain.h"

#include "common/StringFunctions.h"
#include "common/WindowsApi.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace {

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

} // namespace

// The arguments as UTF-16, so that every name reaches the tool intact; the tool works in UTF-8.
// Both output streams are binary, so that they carry the same bytes as on POSIX: a text-mode
// stream would turn each line break into CR LF.
int wmain(int argc, wchar_t** argv) {
    const ConsoleUtf8 console;
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return Tshost::runTool([argc, argv] {
        std::vector<std::string> arguments;
        arguments.reserve(static_cast<std::size_t>(argc));
        for (int i = 0; i < argc; ++i)
            arguments.push_back(Norvik::Text::toUtf8(Norvik::Text::fromWide(argv[i])));
        return arguments;
    });
}
