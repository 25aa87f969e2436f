/*
 * Prepares a fuzzing process by starting Xerces-C and redirecting descriptor 1, and turns failed
 * checks into an abort.
 */
#include "FuzzSupport.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

void Fuzz::setUpProcess() {
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        // Text buffered so far must go out before dup2, or it would end in /dev/null.
        std::fflush(stdout);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
}

void Fuzz::fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}
