#include "support/HostName.h"

#include <unistd.h>

std::string Tshost::Support::hostName() {
    char name[256] = {};
    // A name cut at the buffer's end may lack its terminator: the last byte stays zero.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}
