// A mapping file is read whole: through interrupted and short reads, at the sizes where the
// buffer changes kind, when it shrinks while it is read, and not at all from the size limit on.
//
// POSIX only. A read from a regular file is not interrupted by a signal on Linux, whatever the
// timer, so the interruptions and short counts a network or user-space file system gives are
// made here: this program's `read` stands in front of the C library's for the one descriptor
// under test.

#if !defined(_WIN32)

#include "XmlTestSupport.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "support/StdoutRedirect.h"
#include "xml/ReadOnlyFile.h"
#include "xml/XmlFileBytes.h"
#include "xml/XmlLoader.h"
#include "xml/XmlParseFailure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// What the stand-in `read` does to calls on `fd`.
struct ReadFaults {
    std::atomic<int> fd{-1};
    bool interrupt = false;    ///< every other call fails with EINTR before reading anything
    std::size_t mostBytes = 0; ///< when not 0: no call reads more than this
    std::string shrinkPath;    ///< when set: truncated to `shrinkTo` bytes before the first call
    off_t shrinkTo = 0;
    int failWith = 0; ///< when not 0: every call fails with this errno
    std::size_t calls = 0;
    std::size_t callsAtEnd = 0; ///< calls that answered 0: the end of the data
};

ReadFaults faults;

// The descriptor the next open() answers: the lowest free one, as nothing else runs meanwhile.
int nextDescriptor() {
    const int next = ::dup(STDIN_FILENO);
    ::close(next);
    return next;
}

// Opens `file` on `path` with the faults set for its descriptor, and removes them again.
struct ScopedFaults {
    ScopedFaults(Norvik::Xml::ReadOnlyFile& file, const std::string& path) {
        const int next = nextDescriptor();
        if (file.open(Norvik::Text::toUtf16(path)))
            faults.fd = next;
    }
    /// The faults for the next file opened, by whatever opens it.
    ScopedFaults() { faults.fd = nextDescriptor(); }
    ~ScopedFaults() {
        faults.fd = -1;
        faults.failWith = 0;
        faults.interrupt = false;
        faults.mostBytes = 0;
        faults.shrinkPath.clear();
        faults.calls = 0;
        faults.callsAtEnd = 0;
    }
    ScopedFaults(const ScopedFaults&) = delete;
    ScopedFaults& operator=(const ScopedFaults&) = delete;
};

using ReadFunction = ssize_t (*)(int, void*, std::size_t);

ReadFunction realRead() {
    static const ReadFunction real = [] {
        void* const symbol = ::dlsym(RTLD_NEXT, "read");
        ReadFunction function = nullptr;
        std::memcpy(&function, &symbol, sizeof function);
        return function;
    }();
    return real;
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, std::size_t count) {
    if (fd < 0 || fd != faults.fd.load())
        return realRead()(fd, buffer, count);
    if (faults.calls++ == 0 && !faults.shrinkPath.empty())
        std::filesystem::resize_file(faults.shrinkPath,
                                     static_cast<std::uintmax_t>(faults.shrinkTo));
    if (faults.failWith != 0) {
        errno = faults.failWith;
        return -1;
    }
    if (faults.interrupt && faults.calls % 2 == 1) {
        errno = EINTR;
        return -1;
    }
    if (faults.mostBytes != 0 && count > faults.mostBytes)
        count = faults.mostBytes;
    const ssize_t got = realRead()(fd, buffer, count);
    // A reader that keeps asking at the end of the data would hang: it gets an error instead.
    if (got == 0 && ++faults.callsAtEnd > 100) {
        errno = EIO;
        return -1;
    }
    return got;
}

namespace {

using TestSupport::TempDir;
using Tshost::Support::StdoutRedirect;
using XmlTest::answersOf;
using XmlTest::attributeValues;

// A mapping file of `answers` answers, `v` numbering them from 1, padded with a comment to at
// least `length` bytes.
std::string mappingText(std::size_t answers, std::size_t length = 0) {
    std::string text = "<r>\n";
    for (std::size_t i = 1; i <= answers; ++i)
        text += "<answer v=\"" + std::to_string(i) + "\"/>\n";
    if (text.size() + 12 < length)
        text += "<!--" + std::string(length - text.size() - 12, '.') + "-->\n";
    return text + "</r>\n";
}

std::vector<std::string> numbers(std::size_t count) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i <= count; ++i)
        out.push_back(std::to_string(i));
    return out;
}

TEST(ReadXmlFile, InterruptedAndShortReadsAreContinued) {
    const struct {
        const char* name;
        std::size_t answers;
    } rows[] = {{"a small file, read to the heap", 50}, {"3 MB, read to mapped pages", 120000}};
    TempDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.write("m.xml", mappingText(row.answers));
        Norvik::Xml::ReadOnlyFile file;
        const ScopedFaults scope(file, path);
        ASSERT_TRUE(file.isOpen());
        faults.interrupt = true;
        faults.mostBytes = 509;
        const Norvik::Xml::XmlDocument document = Norvik::Xml::readXmlFile(file);
        EXPECT_EQ(attributeValues(answersOf(document), u"v"), numbers(row.answers));
        EXPECT_GE(faults.calls, 4u) << "interrupted and short reads were made";
    }
}

TEST(ReadXmlFile, FileThatShrinksWhileReadIsParsedAsFarAsItWasRead) {
    TempDir dir;
    const std::string text = mappingText(3, 20000);
    const std::string path = dir.write("m.xml", text);
    Norvik::Xml::ReadOnlyFile file;
    const ScopedFaults scope(file, path);
    ASSERT_TRUE(file.isOpen());
    faults.shrinkPath = path;
    faults.shrinkTo = static_cast<off_t>(text.find("<answer v=\"3\""));
    faults.mostBytes = 4096;
    Tshost::Support::StdoutRedirect output;
    const Norvik::Xml::XmlDocument document = Norvik::Xml::readXmlFile(file);
    const std::string written = output.stop();
    EXPECT_EQ(attributeValues(answersOf(document), u"v"), numbers(2));
    EXPECT_EQ(faults.callsAtEnd, 1u) << "the read ends at the end of the data";
    EXPECT_NE(written.find("XML Parse error"), std::string::npos) << written;
}

// Virtual memory of the process, in bytes.
long virtualBytes() {
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * ::sysconf(_SC_PAGESIZE);
}

// The address sanitizer's quarantine keeps freed blocks.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreedMemoryIsReturned = false;
#else
constexpr bool kFreedMemoryIsReturned = true;
#endif

TEST(XmlFileBytes, SizesAroundTheMappedBoundaryAreReadWholeAndGiveTheirMemoryBack) {
    TempDir dir;
    // The buffer holds the content and one zero byte.
    for (const std::size_t buffer :
         {Norvik::Xml::kXmlFileMappedFrom - 1, Norvik::Xml::kXmlFileMappedFrom,
          Norvik::Xml::kXmlFileMappedFrom + 1}) {
        SCOPED_TRACE("a buffer of " + std::to_string(buffer) + " bytes");
        std::string content(buffer - 1, 'x');
        content.front() = '<';
        content.back() = '>';
        const std::string path = dir.write("m.xml", content);
        const long before = virtualBytes();
        constexpr int kReads = 64;
        for (int i = 0; i < kReads; ++i) {
            Norvik::Xml::ReadOnlyFile file;
            ASSERT_TRUE(file.open(Norvik::Text::toUtf16(path)));
            const Norvik::Xml::XmlFileBytes bytes = Norvik::Xml::XmlFileBytes::read(file);
            ASSERT_EQ(bytes.size(), buffer);
            ASSERT_EQ(std::string(bytes.data(), buffer - 1), content);
            ASSERT_EQ(bytes.data()[buffer - 1], '\0');
        }
        if (kFreedMemoryIsReturned) {
            EXPECT_LT(virtualBytes() - before, static_cast<long>(kReads / 4 * buffer));
        }
    }
}

TEST(XmlFileBytes, FileAtTheSizeLimitIsRefusedBeforeAnythingIsAllocated) {
    TempDir dir;
    const std::string path = dir.write("huge.xml", "<r><answer v=\"1\"/></r>");
    std::filesystem::resize_file(path, Norvik::Xml::kXmlFileSizeLimit); // sparse: costs no disk
    const std::optional<std::string> outcome =
        XmlTest::runGuarded(std::chrono::seconds(20), [&path] {
#if !defined(__SANITIZE_ADDRESS__) // it reserves terabytes of address space up front
            // Room for what the read needs to decide, not for the file.
            const rlim_t room = static_cast<rlim_t>(virtualBytes()) + (rlim_t{256} << 20);
            const rlimit limit{room, room};
            ::setrlimit(RLIMIT_AS, &limit);
#endif
            Norvik::Xml::ReadOnlyFile file;
            if (!file.open(Norvik::Text::toUtf16(path)))
                return std::string("not opened");
            try {
                const Norvik::Xml::XmlFileBytes bytes = Norvik::Xml::XmlFileBytes::read(file);
                return std::string(bytes.empty() && bytes.data() == nullptr ? "refused" : "read");
            } catch (const std::exception& error) {
                return std::string("failed: ") + error.what();
            }
        });
    EXPECT_EQ(outcome, std::optional<std::string>("refused"));
}

// A file that opens but cannot be read is a failure with its reason, for the leaf to log; it is
// not taken for an empty file.
TEST(LoadXmlFile, ReadErrorIsAFailureWithItsReason) {
    TempDir dir;
    const struct {
        const char* name;
        std::size_t answers;
    } rows[] = {{"a small file, read to the heap", 3}, {"3 MB, read to mapped pages", 120000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::u16string path =
            Norvik::Text::toUtf16(dir.write("m.xml", mappingText(row.answers)));
        std::string outcome = "no failure";
        std::size_t calls = 0;
        StdoutRedirect output;
        {
            const ScopedFaults scope;
            faults.failWith = EIO;
            try {
                Norvik::Xml::loadXmlFile(path);
            } catch (const Norvik::Xml::XmlParseFailure& failure) {
                outcome = Norvik::Text::toUtf8(failure.reason());
            }
            calls = faults.calls;
        }
        EXPECT_EQ(output.stop(), "") << "nothing reaches the parser";
        EXPECT_EQ(calls, 1u) << "the fault reached the file's descriptor";
        EXPECT_EQ(outcome, "cannot read the file (Input/output error)");
        EXPECT_EQ(answersOf(Norvik::Xml::loadXmlFile(path)).size(), row.answers)
            << "read without the fault";
    }
}

// A host that closed its standard input leaves descriptor 0 free, and the next file opened gets
// it: it is the file's like any other, and closed once the file is read.
TEST(LoadXmlFile, FileOpenedAsDescriptorZeroIsClosedAfterItIsRead) {
    TestSupport::TempDir dir;
    const std::u16string path =
        Norvik::Text::toUtf16(dir.write("m.xml", "<r><answer v=\"1\"/></r>"));
    const auto isOpen = [] { return ::fcntl(0, F_GETFD) != -1; };
    const std::optional<std::string> outcome = XmlTest::runGuarded(std::chrono::seconds(10), [&] {
        ::close(0);
        std::string seen;
        {
            Norvik::Xml::ReadOnlyFile file;
            seen += file.open(path) && isOpen() ? "opened as 0, " : "not opened as 0, ";
        }
        seen += isOpen() ? "left open, " : "closed, ";
        const Norvik::Xml::XmlDocument document = Norvik::Xml::loadXmlFile(path);
        seen += XmlTest::answersOf(document).size() == 1 ? "read, " : "not read, ";
        seen += isOpen() ? "left open" : "closed";
        return seen;
    });
    EXPECT_EQ(outcome, std::optional<std::string>("opened as 0, closed, read, closed"));
}

} // namespace

#endif
