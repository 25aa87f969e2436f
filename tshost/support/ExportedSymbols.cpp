#include "support/ExportedSymbols.h"

#include "support/BinaryImage.h"

#include <fstream>
#include <iterator>

namespace Tshost::Support {

std::vector<std::string> exportedSymbols(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw PluginError("cannot read '" + path + "'");
    const BinaryImage image(path, std::vector<char>(std::istreambuf_iterator<char>(file), {}));
    return image.exports();
}

} // namespace Tshost::Support
