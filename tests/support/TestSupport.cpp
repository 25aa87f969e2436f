/*
 * Gives tests a temporary folder, a recording host log sink and UTF-16 file bytes. A TempDir
 * creates its folder in the constructor, hands out paths below it and deletes the tree at the end.
 * A LogCapture owns a vector that its sink fills, each message turned into UTF-8.
 */
#include "TestSupport.h"

#include "common/StringFunctions.h"
#include "norvik/host/LogSink.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <atomic>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace TestSupport {

#if defined(_WIN32)
// The user's temporary folder; a name of the process and a counter is made unique by creating it.
TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::filesystem::path candidate =
            base / ("peec-test-" + std::to_string(_getpid()) + "-" + std::to_string(counter++));
        std::error_code error;
        // False means the name is taken or creation failed; either way the next counter value is
        // tried, up to 1000 times.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate.u8string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}
#else
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/peec-test-XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer, and
    // path_ takes the changed text.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}
#endif

TempDir::~TempDir() {
    // Given an error code, remove_all reports a file system failure there instead of throwing,
    // which in a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::u8path(path_), ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const std::string path = file(name);
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

LogCapture::LogCapture() : entries_(new std::vector<LogEntry>()) {
    auto* entries = entries_;
    Norvik::Host::setLogSink([entries](Troubleshooter::LogLevel level, const std::u16string& m) {
        entries->push_back({static_cast<int>(level), Norvik::Text::toUtf8(m)});
    });
}

LogCapture::~LogCapture() {
    // The sink holds a raw pointer to the vector, so it is replaced before the vector is deleted;
    // a later message would otherwise write to freed memory.
    Norvik::Host::setLogSink({});
    delete entries_;
}

std::string utf16FileBytes(std::u16string_view text, ByteOrder order, bool withBom) {
    const bool big = order == ByteOrder::BigEndian;
    std::string out;
    if (withBom)
        out = big ? "\xFE\xFF" : "\xFF\xFE";
    // U+20AC has high byte 20 and low byte AC: little endian writes AC 20, big endian 20 AC. A
    // surrogate pair is two units, each ordered by itself.
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += big ? high : low;
        out += big ? low : high;
    }
    return out;
}

void PrintTo(const LogEntry& entry, std::ostream* out) {
    *out << "{" << entry.level << ", \"" << entry.text << "\"}";
}

} // namespace TestSupport
