// The file access on Windows: what is not a plain disk file is refused at once, a name is used as
// the UTF-16 it is, and a large file's buffer of mapped pages goes back to the system whole.

#include "common/StringFunctions.h"
#include "xml/MappedPages.h"
#include "xml/ReadOnlyFile.h"
#include "xml/XmlFileBytes.h"
#include "xml/XmlLoader.h"

#include "XmlTestSupport.h"

#include "TestSupport.h"
#include "support/StdoutRedirect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/WindowsApi.h"
#include <process.h>

namespace {

using TestSupport::TempDir;
using Tshost::Support::StdoutRedirect;

// A pipe server waiting for a client: opening the name connects at once, and reading it would
// wait for data that never comes.
class PipeServer {
public:
    PipeServer()
        : name_(u"\\\\.\\pipe\\peec-test-" + Norvik::Text::toUtf16(std::to_string(_getpid()))),
          handle_(CreateNamedPipeW(wide().c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 4, 4096,
                                   4096, 0, nullptr)) {}
    ~PipeServer() {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;
    bool ready() const { return handle_ != INVALID_HANDLE_VALUE; }
    const std::u16string& name() const { return name_; }

private:
    std::wstring wide() const { return std::wstring(name_.begin(), name_.end()); }
    std::u16string name_;
    HANDLE handle_;
};

TEST(WindowsFile, WhatIsNotAPlainDiskFileCannotBeOpened) {
    TempDir dir;
    PipeServer pipe;
    ASSERT_TRUE(pipe.ready());
    const struct {
        const char* what;
        std::u16string name;
    } rows[] = {
        {"a folder", Norvik::Text::toUtf16(dir.path())},
        {"the null device", u"NUL"},
        {"the null device by its device name", u"\\\\.\\NUL"},
        {"the console", u"CON"},
        {"a named pipe with a server waiting", pipe.name()},
        {"a name with a zero inside", std::u16string(u"NUL\0x", 5)},
        {"an empty name", u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Norvik::Xml::ReadOnlyFile file;
        EXPECT_FALSE(file.open(row.name));
        EXPECT_FALSE(file.isOpen());
        StdoutRedirect output;
        EXPECT_TRUE(Norvik::Xml::loadXmlFile(row.name).empty());
        EXPECT_EQ(output.stop(), "");
    }
}

TEST(WindowsFile, NameWithNonAsciiCharactersAndSpacesIsRead) {
    TempDir dir;
    const std::string folder = dir.file("Mod\xC3\xA8les v2 \xE2\x82\xAC \xF0\x9F\x98\x80");
    std::filesystem::create_directory(std::filesystem::u8path(folder));
    const std::string path = dir.write("Mod\xC3\xA8les v2 \xE2\x82\xAC \xF0\x9F\x98\x80/m.xml",
                                       "<r><answer v=\"1\"/></r>");
    // Backslashes, as a Windows user writes the name.
    std::u16string name = Norvik::Text::toUtf16(path);
    for (char16_t& c : name) {
        if (c == u'/')
            c = u'\\';
    }
    const Norvik::Xml::XmlDocument document = Norvik::Xml::loadXmlFile(name);
    EXPECT_EQ(XmlTest::attributeValues(XmlTest::answersOf(document), u"v"),
              std::vector<std::string>{"1"});
}

// The state of the pages at `address`: MEM_FREE once they are released.
DWORD pageState(const void* address) {
    MEMORY_BASIC_INFORMATION information{};
    if (VirtualQuery(address, &information, sizeof information) != sizeof information)
        return 0;
    return information.State;
}

// A release takes the whole reservation back only when it is asked for with size 0; given the
// buffer's size, the system refuses it and the pages stay committed.
TEST(WindowsFile, MappedBuffersAreReleasedWhole) {
    const struct {
        const char* name;
        std::size_t size;
    } rows[] = {
        {"the smallest mapped buffer", Norvik::Xml::kXmlFileMappedFrom},
        {"3 MiB and a part page", (std::size_t{3} << 20) + 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        void* const pages = Norvik::Xml::mapPages(row.size);
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pageState(pages), static_cast<DWORD>(MEM_COMMIT));
        static_cast<char*>(pages)[row.size - 1] = 'x';
        Norvik::Xml::unmapPages(pages, row.size);
        EXPECT_EQ(pageState(pages), static_cast<DWORD>(MEM_FREE));
    }

    // A file's buffer of that size, released with the bytes that hold it.
    TempDir dir;
    const std::string path =
        dir.write("m.xml", "<r>" + std::string(Norvik::Xml::kXmlFileMappedFrom, ' ') + "</r>");
    const char* data = nullptr;
    {
        Norvik::Xml::ReadOnlyFile file;
        ASSERT_TRUE(file.open(Norvik::Text::toUtf16(path)));
        const Norvik::Xml::XmlFileBytes bytes = Norvik::Xml::XmlFileBytes::read(file);
        ASSERT_GE(bytes.size(), Norvik::Xml::kXmlFileMappedFrom);
        data = bytes.data();
        EXPECT_EQ(pageState(data), static_cast<DWORD>(MEM_COMMIT));
    }
    EXPECT_EQ(pageState(data), static_cast<DWORD>(MEM_FREE));
}

} // namespace
