#pragma once

#include <cstddef>
#include <cstdio>

namespace Tshost::Support {

/// Reads one physical line of `file` with its '\n', bytes as they are (zero bytes too), into
/// `buffer` (of `capacity` bytes, grown with realloc and freed by the caller), zero-terminated;
/// answers its length, or -1 at the end of the file or on an error, as POSIX getline answers.
/// Where the C library has no getline (Windows), throws std::bad_alloc when the buffer cannot
/// grow.
long long readLineBytes(char*& buffer, std::size_t& capacity, std::FILE* file);

} // namespace Tshost::Support
