/*
 * Reads one line by handing the caller's buffer to POSIX getline, which grows it.
 */
#include "support/LineReader.h"

#include <sys/types.h>

namespace Tshost::Support {

long long readLineBytes(char*& buffer, std::size_t& capacity, std::FILE* file) {
    return ::getline(&buffer, &capacity, file);
}

} // namespace Tshost::Support
