#include "support/BinaryImage.h"

#include "support/PortableExecutable.h"

namespace Tshost::Support {

std::vector<std::string> BinaryImage::exports() const {
    return PortableExecutable(*this).exports();
}

} // namespace Tshost::Support
