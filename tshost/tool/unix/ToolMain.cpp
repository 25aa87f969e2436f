#include "ToolMain.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <vector>

namespace {

// The plug-in's parse lines and our own output are UTF-8 only under a UTF-8 character type.
void useUtf8Locale() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

} // namespace

int main(int argc, char** argv) {
    useUtf8Locale();
    return Tshost::runTool([argc, argv] { return std::vector<std::string>(argv, argv + argc); });
}
