#include "TestSupport.h"

#include "common/StringFunctions.h"
#include "hostmain/LogSink.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace TestSupport {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/peec-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const std::string path = file(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    std::cout.flush();
    std::wcout.flush();
    char name[] = "/tmp/peec-stdout-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    file_ = name;
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
}

StdoutCapture::~StdoutCapture() {
    stop();
}

std::string StdoutCapture::stop() {
    if (saved_ < 0)
        return text_;
    std::cout.flush();
    std::wcout.flush();
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    text_ = content.str();
    std::remove(file_.c_str());
    return text_;
}

LogCapture::LogCapture() : entries_(new std::vector<LogEntry>()) {
    auto* entries = entries_;
    Troubleshooter::setLogSink([entries](Troubleshooter::LogLevel level, const std::u16string& m) {
        entries->push_back({static_cast<int>(level), Norvik::toUtf8(m)});
    });
}

LogCapture::~LogCapture() {
    Troubleshooter::setLogSink({});
    delete entries_;
}

std::u16string u16(const std::string& text) {
    std::u16string out;
    std::size_t offset = 0;
    if (!Norvik::fromUtf8(text, out, offset))
        throw std::invalid_argument("invalid UTF-8 in a test literal");
    return out;
}

std::string u8(const std::u16string& text) {
    return Norvik::toUtf8(text);
}

std::string utf16leWithBom(const std::string& text) {
    std::string out = "\xFF\xFE";
    for (const char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

void PrintTo(const LogEntry& entry, std::ostream* out) {
    *out << "{" << entry.level << ", \"" << entry.text << "\"}";
}

} // namespace TestSupport
