/*
 * Reads a whole file into memory as a BinaryImage, and reports a path that cannot be read or
 * opened as a PluginError.
 */
#include "support/BinaryImage.h"

#include "support/ReadableFile.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>

namespace Tshost::Support {

BinaryImage BinaryImage::load(const std::string& path) {
    if (const std::optional<std::string> why = whyUnreadable(path))
        throw PluginError("cannot read '" + path + "': " + *why);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw PluginError("cannot read '" + path + "': " + std::strerror(errno));
    // Stream buffer iterators skip no whitespace, so the bytes arrive unchanged.
    return BinaryImage(path, std::vector<char>(std::istreambuf_iterator<char>(file), {}));
}

} // namespace Tshost::Support
