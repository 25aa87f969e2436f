// The plug-in session on its own: a set-up that fails half-way leaves the process as it found it.

#include "support/PluginSession.h"
#include "TestSupport.h"
#include "norvik/host/Singleton.h"

#include <gtest/gtest.h>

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

} // namespace
