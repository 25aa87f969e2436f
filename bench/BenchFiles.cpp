/*
 * Reads and writes whole files for the benchmarks, and works out paths from where the running
 * executable lies.
 */
#include "BenchFiles.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace Bench {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::ostringstream content;
    // An empty file sets the fail bit on `content` here, but str() still answers an empty string,
    // so it is no error.
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool fileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

std::string directoryOfExecutable() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        throw std::runtime_error("cannot read /proc/self/exe");
    // readlink writes no closing zero, so the length it answers must bound the text.
    std::string text(path, static_cast<std::size_t>(length));
    // "/opt/b/bench" becomes "/opt/b".
    return text.substr(0, text.rfind('/'));
}

std::string pluginPath() {
    return directoryOfExecutable() + "/ProductEventEvidenceCollector.so";
}

} // namespace Bench
