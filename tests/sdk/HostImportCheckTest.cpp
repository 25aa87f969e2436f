// A Windows plug-in is read against the host library before it is loaded: the PE file's export
// and import directories, and the names it takes from tshostmain.dll that the host library does
// not export, told with the C++ ABI each side is built for.

#include "support/HostImportCheck.h"
#include "TestSupport.h"
#include "TinyDll.h"
#include "norvik/plugin/PluginEntryPoints.h"
#include "support/BinaryImage.h"
#include "support/DynamicLibrary.h"
#include "support/PluginLibrary.h"
#include "support/PortableExecutable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using SdkTests::TinyDll;
using Tshost::Support::BinaryImage;
using Tshost::Support::PluginError;
using Tshost::Support::PortableExecutable;

// The host log's two members as each compiler names them.
const std::string kGccLog = "_ZN14Troubleshooter3Log4_logENS_8LogLevelERKNSt7__cxx1112basic_"
                            "stringIwSt11char_traitsIwESaIwEEE";
const std::string kGccSingleton = "_ZN14Troubleshooter9SingletonINS_3LogEE12getSingletonEv";
// MSVC's decorated C++ names begin with '?' and GCC's mangled ones with "_Z", so the ABI of a name
// can be told from its first characters. The rows below rely on these constants showing both
// styles for the same two members.
const std::string kMsvcLog = "?_log@Log@Troubleshooter@@QEAAXW4LogLevel@2@AEBV?$basic_string@_"
                             "WU?$char_traits@_W@std@@V?$allocator@_W@2@@std@@@Z";
const std::string kMsvcSingleton =
    "?getSingleton@?$Singleton@VLog@Troubleshooter@@@Troubleshooter@@SAAEAVLog@2@XZ";

using Imports = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Copies the reader's records into plain pairs so that one EXPECT_EQ can hold them against the
// table a TinyDll was built from. Order is kept, so libraries and names must come back in the
// order they were written.
Imports importsOf(const PortableExecutable& image) {
    Imports imports;
    for (const auto& library : image.imports())
        imports.emplace_back(library.library, library.names);
    return imports;
}

// A round trip: each TinyDll is turned into bytes and parsed again, and the parser must give back
// the lists the bytes were made from. Imports by ordinal take part as names such as "#17", and a
// library with an empty name list must still be reported.
TEST(PortableExecutable, ReadsTheExportAndImportDirectories) {
    const struct {
        const char* name;
        TinyDll dll;
    } rows[] = {
        {"a plug-in's tables",
         {{Norvik::kLoadPluginName, Norvik::kUnloadPluginName},
          {{"tshostmain.dll", {kMsvcSingleton, kMsvcLog}},
           {"xerces-c_3_2.dll",
            {"?Initialize@XMLPlatformUtils@xercesc_3_2@@SAXPEBD0PEAVPanicHandler@2@"
             "PEAVMemoryManager@2@@Z"}},
           {"KERNEL32.dll", {"GetLastError", "#17"}}}}},
        {"entries in the address table only",
         {{"f"}, {{"a.dll", {"x", "y"}}, {"b.dll", {"#3"}}}, true, false}},
        {"no directories at all", {{}, {}}},
        {"a library that imports nothing by name", {{}, {{"c.dll", {}}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The bytes are held in a local string first because begin() and end() must come from the
        // same object; two calls of bytes() inside the vector's constructor would pair iterators
        // of two different temporaries.
        const BinaryImage image("tiny.dll", [&] {
            const std::string bytes = row.dll.bytes();
            return std::vector<char>(bytes.begin(), bytes.end());
        }());
        ASSERT_TRUE(PortableExecutable::looksLikeOne(image));
        const PortableExecutable dll(image);
        EXPECT_EQ(dll.exports(), row.dll.exports);
        EXPECT_EQ(importsOf(dll), row.dll.imports);
    }
}

TEST(PortableExecutable, RefusesWhatIsNoDllAndTablesThatLeaveTheFile) {
    TinyDll executable{{"main"}, {}};
    executable.dll = false;
    const std::string plugin = TinyDll{{"f"}, {{"tshostmain.dll", {kGccLog}}}}.bytes();
    std::string notPe32Plus = plugin;
    // The PE signature stands at 0x40 in these bytes; its 4 bytes and the 20 of the file header
    // put the optional header at 0x40 + 24 = 0x58. The magic is little-endian, so 0x0B then 0x01
    // reads as 0x010B, where a 64-bit image has 0x020B.
    notPe32Plus[0x58] = 0x0B; // the optional header's magic of 32-bit PE
    notPe32Plus[0x59] = 0x01;
    std::string noSignature = plugin;
    noSignature[0x40] = 'X';
    // The row cut at 0x60 keeps 8 bytes of the optional header, so signature and magic are intact
    // and only the length is wrong. The last row loses its final 40 bytes, which leaves the
    // headers whole and damages what lies behind them.
    const struct {
        const char* name;
        std::string bytes;
        const char* message; // of the constructor, or else of reading the imports
    } rows[] = {
        {"an executable", executable.bytes(), "'x.dll' is not a 64-bit Windows DLL"},
        {"a 32-bit DLL", notPe32Plus, "'x.dll' is not a 64-bit Windows DLL"},
        {"no PE signature", noSignature, "'x.dll' is not a 64-bit Windows DLL"},
        {"headers cut short", plugin.substr(0, 0x60),
         "'x.dll' is not a shared library: truncated data"},
        {"the import table cut short", plugin.substr(0, plugin.size() - 40),
         "'x.dll' is not a shared library"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BinaryImage image("x.dll", std::vector<char>(row.bytes.begin(), row.bytes.end()));
        try {
            PortableExecutable(image).imports();
            ADD_FAILURE() << "read without complaint";
        } catch (const PluginError& error) {
            // Only as much of the error as the row spells out is compared, so a row may leave the
            // end of the message open: "'x.dll' is not a shared library" also accepts a text that
            // goes on with ": truncated data".
            EXPECT_EQ(std::string(error.what()).substr(0, std::string(row.message).size()),
                      row.message)
                << error.what();
        }
    }
    // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
    // and the E of ELF is one. "M" and the empty string are shorter than the two-byte "MZ" mark,
    // and must give a plain false rather than an exception.
    for (const std::string& bytes : {std::string("\x7f"
                                                 "ELF\2\1\1"),
                                     std::string("M"), std::string()}) {
        EXPECT_FALSE(PortableExecutable::looksLikeOne(
            BinaryImage("x", std::vector<char>(bytes.begin(), bytes.end()))));
    }
}

// The ABI wording is expected only when the missing name is a C++ name of one compiler and the
// host exports the other's. A missing name of the host's own ABI, a C name, or a host without C++
// names gets the plain "does not export it".
TEST(HostImportCheck, NamesTheFirstMissingImportAndTheAbiOfEachSide) {
    // Both host lists carry an export that no row imports, and hold the log's two names in another
    // order than the matching row asks for them, so neither surplus exports nor order may count as
    // a mismatch.
    const std::vector<std::string> gccHost{
        "_ZN6Norvik4Host10setLogSinkESt8functionIFvN14Troubleshooter8LogLevelERKNSt7__cxx1112basic_"
        "stringIDsSt11char_traitsIDsESaIDsEEEEE",
        kGccLog, kGccSingleton};
    const std::vector<std::string> msvcHost{
        kMsvcSingleton,
        "?setLogSink@Host@Norvik@@YAXV?$function@$$A6AXW4LogLevel@Troubleshooter@@AEBV?$basic_"
        "string@_SU?$char_traits@_S@std@@V?$allocator@_S@2@@std@@@Z@std@@@Z",
        kMsvcLog};
    // The message names the first import that is missing, not the first import: with kGccSingleton
    // exported, the flush name after it is the one told. "(and 1 more)" counts the further missing
    // names, here kMsvcLog after kMsvcSingleton.
    const struct {
        const char* name;
        std::vector<std::string> imported;
        std::vector<std::string> hostExports;
        std::optional<std::string> expected;
    } rows[] = {
        {"GCC on both sides", {kGccSingleton, kGccLog}, gccHost, std::nullopt},
        {"MSVC on both sides", {kMsvcLog, kMsvcSingleton}, msvcHost, std::nullopt},
        {"nothing imported", {}, msvcHost, std::nullopt},
        {"a GCC plug-in, an MSVC host",
         {kGccLog},
         msvcHost,
         "built for GCC's C++ ABI: it imports `" + kGccLog +
             "` from tshostmain.dll, which exports the MSVC names"},
        {"an MSVC plug-in, a GCC host",
         {kMsvcSingleton, kMsvcLog},
         gccHost,
         "built for MSVC's C++ ABI: it imports `" + kMsvcSingleton +
             "` (and 1 more) from tshostmain.dll, which exports the GCC names"},
        {"the first missing name is named",
         {kGccSingleton, "_ZN14Troubleshooter3Log5flushEv"},
         gccHost,
         "it imports `_ZN14Troubleshooter3Log5flushEv` from tshostmain.dll, which does not "
         "export it"},
        {"a C name the host lacks",
         {kMsvcLog, "hostVersion"},
         msvcHost,
         "it imports `hostVersion` from tshostmain.dll, which does not export it"},
        {"a host with no C++ names",
         {kGccLog},
         {"hostVersion"},
         "it imports `" + kGccLog + "` from tshostmain.dll, which does not export it"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            Tshost::Support::unboundHostImports(row.imported, row.hostExports, "tshostmain.dll"),
            row.expected);
    }
}

// Only imports from the host library count, matched by file name without regard to case:
// "TSHOSTMAIN.DLL" is checked, while GCC names taken from libstdc++-6.dll are not. A plug-in that
// is no PE file, or a host file that cannot be found, must pass without an exception.
TEST(HostImportCheck, ReadsThePluginFileAgainstTheHostLibraryFile) {
    const TestSupport::TempDir folder;
    const std::string msvcHost =
        folder.write("tshostmain.dll", TinyDll{{kMsvcLog, kMsvcSingleton}, {}}.bytes());
    // This host exports nothing, so its row passes only because its file name differs from the
    // tshostmain.dll that the plug-in imports from.
    const std::string other = folder.write("other.dll", TinyDll{{}, {}}.bytes());
    const struct {
        const char* name;
        std::string plugin; // the file's bytes
        std::string host;   // the host library's path
        bool refused;
    } rows[] = {
        {"a GCC plug-in",
         TinyDll{{"norvikLoadPlugin"}, {{"TSHOSTMAIN.DLL", {kGccSingleton, kGccLog}}}}.bytes(),
         msvcHost, true},
        {"an MSVC plug-in",
         TinyDll{{"norvikLoadPlugin"}, {{"tshostmain.dll", {kMsvcSingleton, kMsvcLog}}}}.bytes(),
         msvcHost, false},
        {"GCC names from another DLL",
         TinyDll{{}, {{"libstdc++-6.dll", {kGccLog}}, {"tshostmain.dll", {kMsvcLog}}}}.bytes(),
         msvcHost, false},
        {"a host library of another name", TinyDll{{}, {{"tshostmain.dll", {kGccLog}}}}.bytes(),
         other, false},
        {"no PE file",
         "\x7f"
         "ELF and more",
         msvcHost, false},
        {"a host library that is not there", TinyDll{{}, {{"tshostmain.dll", {kGccLog}}}}.bytes(),
         folder.file("missing.dll"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row overwrites the same plugin.dll, so the file has to be checked before the next
        // turn of the loop.
        const std::string plugin = folder.write("plugin.dll", row.plugin);
        if (!row.refused) {
            EXPECT_NO_THROW(Tshost::Support::checkHostImports(plugin, row.host));
            continue;
        }
        try {
            Tshost::Support::checkHostImports(plugin, row.host);
            ADD_FAILURE() << "not refused";
        } catch (const PluginError& error) {
            // The text is fixed to the one refused row, whose import list starts with
            // kGccSingleton and leaves kGccLog as the "1 more". Another refused row would need an
            // expected message of its own.
            EXPECT_EQ(std::string(error.what()),
                      "cannot load plug-in '" + plugin +
                          "': built for GCC's C++ ABI: it imports `" + kGccSingleton +
                          "` (and 1 more) from tshostmain.dll, which exports the MSVC names");
        }
    }
}

// The plug-in is bound to the host library that the process has loaded: this program links it.
TEST(HostImportCheck, TheHostLibraryIsTheOneThisProcessLoaded) {
    const std::string loaded =
        Tshost::Support::DynamicLibrary::loadedFile(Norvik::kHostLibraryFileName);
    // An empty path means that no such library is loaded; the test stops here because the lines
    // below open the file at that path.
    ASSERT_FALSE(loaded.empty());
    // File name and size are compared instead of the whole path, so the loaded copy may lie in
    // another directory than HOSTMAIN_PATH.
    EXPECT_EQ(std::filesystem::u8path(loaded).filename().u8string(),
              std::filesystem::u8path(HOSTMAIN_PATH).filename().u8string());
    EXPECT_EQ(Tshost::Support::BinaryImage::load(loaded).size(),
              Tshost::Support::BinaryImage::load(HOSTMAIN_PATH).size());
    // A library that is not loaded is answered with an empty string, not with an exception.
    EXPECT_EQ(Tshost::Support::DynamicLibrary::loadedFile("no-such-library.dll"), "");
}

} // namespace
