/*
 * Lists a library's exports from the bytes of its file, read whole into memory and handed to
 * BinaryImage for parsing.
 */
#include "support/ExportedSymbols.h"

#include "support/BinaryImage.h"
#include "support/PluginLibrary.h"
#include "support/ReadableFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace Tshost::Support {

std::vector<std::string> exportedSymbols(const std::string& path) {
    if (const std::optional<std::string> why = whyUnreadable(path))
        throw PluginError("cannot read '" + path + "': " + *why);
    std::ifstream file(path, std::ios::binary);
    // Opening is checked separately, since the file can change after whyUnreadable has looked at
    // it.
    if (!file)
        throw PluginError("cannot read '" + path + "': " + std::strerror(errno));
    const BinaryImage image(path, std::vector<char>(std::istreambuf_iterator<char>(file), {}));
    return image.exports();
}

} // namespace Tshost::Support
