/*
 * Asks Windows for the running program's path, converts it to UTF-8, and cuts it at the last
 * separator for the folder.
 */
#include "support/ModulePath.h"

#include "common/StringFunctions.h"
#include "common/WindowsApi.h"

#include <stdexcept>
#include <vector>

namespace Tshost::Support {

std::string executablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            throw std::runtime_error("error " + std::to_string(GetLastError()));
        // A path that does not fit is cut and the buffer size returned, so only a smaller length
        // proves it whole.
        if (length < buffer.size())
            return Norvik::Text::toUtf8(
                Norvik::Text::fromWide(Norvik::WideStringView(buffer.data(), length)));
        buffer.resize(buffer.size() * 2);
    }
}

std::string executableDirectory() {
    const std::string path = executablePath();
    // Either kind of slash may separate the last part.
    return path.substr(0, path.find_last_of("\\/"));
}

} // namespace Tshost::Support
