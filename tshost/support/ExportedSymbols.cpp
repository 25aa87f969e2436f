#include "support/ExportedSymbols.h"

#include "support/BinaryImage.h"

namespace Tshost::Support {

std::vector<std::string> exportedSymbols(const std::string& path) {
    return BinaryImage::load(path).exports();
}

} // namespace Tshost::Support
