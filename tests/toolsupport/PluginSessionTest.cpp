// The plug-in session on its own: a set-up that fails half-way leaves the process as it found it,
// and an exception that passes through a session finds the plug-in's library still loaded.

#include "support/PluginSession.h"
#include "TestSupport.h"
#include "norvik/host/Singleton.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void logWarning(const char* text) {
    const std::string ascii(text);
    Troubleshooter::Singleton<Troubleshooter::Log>::getSingleton()._log(
        Troubleshooter::LevelWarning, Norvik::WideString(ascii.begin(), ascii.end()));
}

// The session's sink was installed before the library failed to load; the sink before it is back
// once the constructor has thrown.
TEST(PluginSession, ALibraryThatCannotLoadLeavesTheLogSinkAsItWas) {
    const TestSupport::LogCapture before;
    int sessionMessages = 0;
    Tshost::Support::PluginSession::Setup setup;
    setup.sink = [&sessionMessages](Troubleshooter::LogLevel, const std::u16string&) noexcept {
        ++sessionMessages;
    };
    setup.capture = Tshost::Support::StdoutRedirect::Target::Text;
    EXPECT_THROW(Tshost::Support::PluginSession("/nonexistent/plugin.so", std::move(setup)),
                 Tshost::Support::PluginError);
    logWarning("after the failed session");
    EXPECT_EQ(sessionMessages, 0);
    ASSERT_EQ(before.entries().size(), 1u);
    EXPECT_EQ(before.entries()[0].text, "after the failed session");
}

// What a plug-in throws may be its library's object (in the MSVC ABI its type information and
// destructor always are), caught after the session has gone: the library must outlive it. A
// session that ends without one unloads the library. The rows run in this order because a kept
// library stays loaded for the rest of the process.
TEST(PluginSession, AnExceptionPassingThroughKeepsTheLibraryLoaded) {
    const struct {
        const char* name;
        bool throwInside;
        bool loadedAfter;
    } rows[] = {
        {"the session ends normally", false, false},
        {"an exception passes through the session", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(Tshost::Support::PluginLibrary::isLoaded(PLUGIN_PATH));
        bool caught = false;
        try {
            const Tshost::Support::PluginSession session(PLUGIN_PATH, {});
            EXPECT_TRUE(Tshost::Support::PluginLibrary::isLoaded(PLUGIN_PATH));
            if (row.throwInside)
                throw std::runtime_error("thrown through the session");
        } catch (const std::runtime_error&) {
            caught = true;
            EXPECT_TRUE(Tshost::Support::PluginLibrary::isLoaded(PLUGIN_PATH));
        }
        EXPECT_EQ(caught, row.throwInside);
        EXPECT_EQ(Tshost::Support::PluginLibrary::isLoaded(PLUGIN_PATH), row.loadedAfter);
    }
}

} // namespace
