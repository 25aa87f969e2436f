// The host log of libtshostmain: with no sink installed, messages are lines on standard error.
// POSIX only: standard error is taken over at its descriptor.

#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "norvik/host/LogSink.h"
#include "norvik/host/Singleton.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// What is written to descriptor 2 while `body` runs.
template <class Body> std::string standardErrorOf(Body body) {
    TestSupport::TempDir folder;
    const std::string path = folder.file("stderr.txt");
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Keeps a second descriptor for the real standard error, from which descriptor 2 is restored
    // after the body.
    const int saved = ::dup(STDERR_FILENO);
    // Throws because an ASSERT cannot leave a function that returns a value.
    if (file < 0 || saved < 0 || ::dup2(file, STDERR_FILENO) < 0)
        throw std::runtime_error("cannot take over standard error");
    ::close(file);
    body();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::string text;
    char buffer[256];
    // Reads up to 256 bytes at a time until nothing is left; a file that cannot be opened gives an
    // empty text.
    for (std::size_t n = 0; in != nullptr && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        text.append(buffer, n);
    if (in != nullptr)
        std::fclose(in);
    return text;
}

TEST(HostLog, WithoutASinkWritesEachMessageAsALineToStandardError) {
    // An empty sink removes the installed one, which is returned and kept to be put back before
    // the check, so that a mismatch cannot leave later tests without it.
    const Norvik::Host::LogSink before = Norvik::Host::setLogSink({});
    Troubleshooter::Log& log = Troubleshooter::Singleton<Troubleshooter::Log>::getSingleton();
    const std::string written = standardErrorOf([&] {
        log._log(Troubleshooter::LevelError, Norvik::Text::toWide(u"cannot read 'a.xml'"));
        log._log(Troubleshooter::LevelWarning, Norvik::Text::toWide(u"caf\u00e9"));
        // A level written by its number, as "log(7)", where the two above have a word.
        log._log(static_cast<Troubleshooter::LogLevel>(7), Norvik::Text::toWide(u"other"));
    });
    Norvik::Host::setLogSink(before);
    // The é, U+00E9, arrives as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(written, "error: cannot read 'a.xml'\nwarning: caf\xC3\xA9\nlog(7): other\n");
}

} // namespace
