// The entry points' header names the files that the build makes; a host that goes by the header
// finds them.

#include "norvik/plugin/PluginEntryPoints.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(EntryPointNames, FileNamesAreThoseOfTheBuiltLibraries) {
    EXPECT_EQ(std::filesystem::path(PLUGIN_PATH).filename().string(), Norvik::kPluginFileName);
    EXPECT_EQ(std::filesystem::path(HOSTMAIN_PATH).filename().string(),
              Norvik::kHostLibraryFileName);
}

} // namespace
