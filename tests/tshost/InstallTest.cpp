// `cmake --install` gives a prefix whose tshost finds the installed plug-in on its own.

#include "JsonValue.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Installs the built tree into a temporary folder, then runs the tool from there without --plugin,
// so the plug-in path in its JSON answer is one it found itself.
TEST(Install, InstalledToolFindsTheInstalledPlugin) {
    TestSupport::TempDir prefix;
    ToolTest::ToolOptions install;
    install.program = CMAKE_COMMAND_PATH;
    const auto installed =
        ToolTest::runTool({"--install", BUILD_DIR, "--prefix", prefix.path()}, install);
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;

    // EXPECT rather than ASSERT: the loop goes on after a missing header, and each one absent is
    // named in the output.
    for (const char* header :
         {"include/norvik/collector/EvidenceCollector.h", "include/norvik/collector/StringRef.h",
          "include/norvik/host/Log.h", "include/norvik/host/Singleton.h"}) {
        EXPECT_TRUE(ToolTest::fileExists(prefix.file(header))) << header;
    }

    ToolTest::ToolOptions options;
    options.program = prefix.file("bin/tshost");
    const auto result = ToolTest::runTool({"run", ToolTest::exampleDirectory() + "/printer.net",
                                           "ProductClass=MF-500", "SourceId=ENGINE", "EventId=1001",
                                           "EventData=tray=2,EC=J02,page=14", "--json"},
                                          options);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto document = ToolTest::JsonValue::parse(result.out);
    const std::string plugin = document["plugin"].asString();
    // The canonical form resolves symbolic links in the temporary path. The closing slash makes
    // the match end at a folder boundary: a prefix /tmp/a must not accept /tmp/ab/plugin.
    const std::string root = std::filesystem::canonical(prefix.path()).string() + "/";
    // rfind with position 0 can match only at the start, so this asks whether the path begins with
    // root.
    EXPECT_EQ(plugin.rfind(root, 0), 0u) << plugin << " lies outside the prefix";
    EXPECT_TRUE(ToolTest::fileExists(plugin));
    EXPECT_EQ(document["questions"][0]["state"].asNumber(), 4);
    EXPECT_EQ(document["questions"][1]["state"].asNumber(), 1);
    EXPECT_EQ(document["questions"][2]["state"].asNumber(), 2);
}

} // namespace
