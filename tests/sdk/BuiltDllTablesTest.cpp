// The built Windows DLLs read as the tool reads them before loading: the plug-in exports its two
// entry points, takes from tshostmain.dll what the built host library exports and Xerces from
// its DLL; and a DLL built for the other C++ ABI is refused with the names it lacks, where
// wine's loader would bind it to stubs.

#include "TestSupport.h"
#include "TinyDll.h"
#include "norvik/plugin/PluginEntryPoints.h"
#include "support/BinaryImage.h"
#include "support/HostImportCheck.h"
#include "support/PluginLibrary.h"
#include "support/PortableExecutable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

using Tshost::Support::BinaryImage;
using Tshost::Support::PortableExecutable;

bool sameName(std::string a, std::string b) {
    for (std::string* text : {&a, &b})
        std::transform(text->begin(), text->end(), text->begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return a == b;
}

std::vector<std::string> importsFrom(const PortableExecutable& dll, const std::string& library) {
    for (const auto& imported : dll.imports()) {
        if (sameName(imported.library, library))
            return imported.names;
    }
    return {};
}

TEST(BuiltDllTables, ThePluginTakesFromTheHostLibraryOnlyWhatItExports) {
    const BinaryImage pluginFile = BinaryImage::load(PLUGIN_PATH);
    const BinaryImage hostFile = BinaryImage::load(HOSTMAIN_PATH);
    const PortableExecutable plugin(pluginFile);
    std::vector<std::string> exports = plugin.exports();
    std::sort(exports.begin(), exports.end());
    EXPECT_EQ(exports,
              (std::vector<std::string>{Norvik::kLoadPluginName, Norvik::kUnloadPluginName}));

    const std::vector<std::string> fromHost = importsFrom(plugin, Norvik::kHostLibraryFileName);
    EXPECT_EQ(fromHost.size(), 2u) << "the log's _log and getSingleton";
    const std::vector<std::string> hostExports = PortableExecutable(hostFile).exports();
    for (const std::string& name : fromHost)
        EXPECT_NE(std::find(hostExports.begin(), hostExports.end(), name), hostExports.end())
            << name;
    EXPECT_EQ(
        Tshost::Support::unboundHostImports(fromHost, hostExports, Norvik::kHostLibraryFileName),
        std::nullopt);
    EXPECT_NO_THROW(Tshost::Support::checkHostImports(PLUGIN_PATH, HOSTMAIN_PATH));
    // Xerces' own MSVC build names its DLL xerces-c_3_2.dll, its mingw build libxerces-c.dll.
    const auto libraries = plugin.imports();
    EXPECT_TRUE(std::any_of(libraries.begin(), libraries.end(), [](const auto& library) {
        std::string name = library.library;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return name.find("xerces-c") != std::string::npos && !library.names.empty();
    }));
}

// The tool's host library is this build's tshostmain.dll, loaded with the test program; a DLL
// that takes the log's members under the other compiler's names from it is refused before the
// loader sees it.
TEST(BuiltDllTables, ADllForTheOtherAbiIsRefusedBeforeItIsLoaded) {
    const std::vector<std::string> hostExports =
        PortableExecutable(BinaryImage::load(HOSTMAIN_PATH)).exports();
    const bool hostIsMsvc = std::any_of(hostExports.begin(), hostExports.end(),
                                        [](const std::string& name) { return name[0] == '?'; });
    const std::string gccLog = "_ZN14Troubleshooter3Log4_logENS_8LogLevelERKNSt7__cxx1112basic_"
                               "stringIwSt11char_traitsIwESaIwEEE";
    const std::string msvcLog = "?_log@Log@Troubleshooter@@QEAAXW4LogLevel@2@AEBV?$basic_string@_"
                                "WU?$char_traits@_W@std@@V?$allocator@_W@2@@std@@@Z";
    const std::string foreign = hostIsMsvc ? gccLog : msvcLog;
    const TestSupport::TempDir folder;
    const std::string path = folder.write(
        "foreign.dll", SdkTests::TinyDll{{Norvik::kLoadPluginName, Norvik::kUnloadPluginName},
                                         {{"tshostmain.dll", {foreign}}}}
                           .bytes());
    try {
        Tshost::Support::PluginLibrary library(path);
        ADD_FAILURE() << "loaded";
    } catch (const Tshost::Support::PluginError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot load plug-in '" + path + "': built for " +
                                                 (hostIsMsvc ? "GCC" : "MSVC") +
                                                 "'s C++ ABI: it imports `" + foreign +
                                                 "` from tshostmain.dll, which exports the " +
                                                 (hostIsMsvc ? "MSVC" : "GCC") + " names");
    }
}

} // namespace
