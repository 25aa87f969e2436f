#include "xml/ReadOnlyFile.h"

#include <cerrno>

namespace Norvik::Xml {

bool ReadOnlyFile::open(const std::u16string& path) {
    close();
    // Both systems take a name only up to its first zero, which would name another file than the
    // one asked for.
    if (path.empty() || path.find(u'\0') != std::u16string::npos) {
        errno = ENOENT;
        return false;
    }
    return openSystemName(path);
}

} // namespace Norvik::Xml
