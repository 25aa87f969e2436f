/*
 * Reads one line, newline included, into a malloc buffer that grows as needed and is kept by the
 * caller between calls.
 */
#include "support/LineReader.h"

#include <cstdlib>
#include <new>

namespace Tshost::Support {

// The Windows C runtime has no getline.
long long readLineBytes(char*& buffer, std::size_t& capacity, std::FILE* file) {
    std::size_t length = 0;
    for (int c; (c = std::getc(file)) != EOF;) {
        // Room for this character and the terminator: at capacity 128, length 126 still fits and
        // 127 grows it to 256.
        if (length + 2 > capacity) {
            const std::size_t grown = capacity < 128 ? 128 : capacity * 2;
            void* const larger = std::realloc(buffer, grown);
            if (larger == nullptr)
                throw std::bad_alloc();
            buffer = static_cast<char*>(larger);
            capacity = grown;
        }
        buffer[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    // End of file before any character; a last line without a newline is still returned.
    if (length == 0)
        return -1;
    buffer[length] = '\0';
    return static_cast<long long>(length);
}

} // namespace Tshost::Support
