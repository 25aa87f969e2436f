// The SARIF log's places and its run: file URIs relative to a base folder that the log names, and
// a log for a run that checked nothing, which says why.

#include "CheckRun.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using CheckTest::runCheck;

// Each result's artifact location as "URI" or "BASE:URI".
std::vector<std::string> placesOf(const boost::property_tree::ptree& log) {
    std::vector<std::string> places;
    for (const auto& [unused, result] : log.get_child("runs").front().second.get_child("results")) {
        const auto& artifact = result.get_child("locations")
                                   .front()
                                   .second.get_child("physicalLocation.artifactLocation");
        const std::string base = artifact.get<std::string>("uriBaseId", "");
        places.push_back((base.empty() ? "" : base + ":") + artifact.get<std::string>("uri"));
    }
    return places;
}

TEST(SarifLog, GivesTheFilesRelativeToTheBaseFolderItNames) {
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.file("repo/models"));
    std::filesystem::create_directories(dir.file("elsewhere"));
    const std::string model = dir.write("repo/models/m.net", "");
    dir.write("repo/models/m_products.xml", "<product_evidence><answer product_class=\"A\" "
                                            "state=\"0\"/></product_evidence>");
    dir.write("repo/models/m_events.xml", "<event_evidence/>");
    dir.write("repo/models/m_eecs.xml", "<eec_evidence/>");
    // A Windows path's URI has a third slash before its drive: file:///C:/...
    const std::string folder = std::filesystem::path(dir.path()).generic_string();
    const std::string root = (folder[0] == '/' ? "file://" : "file:///") + folder;
    const struct {
        const char* name;
        std::string base;    ///< --sarif-base; empty for none
        const char* baseUri; ///< originalUriBaseIds' SRCROOT below the temp folder; "" for none
        std::vector<std::string> places;
    } rows[] = {
        {"the repository's root",
         dir.file("repo"),
         "/repo/",
         {"SRCROOT:models/m_products.xml", "SRCROOT:models/m_events.xml",
          "SRCROOT:models/m_eecs.xml"}},
        {"the same, with a trailing slash and a dot",
         dir.file("repo/./"),
         "/repo/",
         {"SRCROOT:models/m_products.xml", "SRCROOT:models/m_events.xml",
          "SRCROOT:models/m_eecs.xml"}},
        // A file outside the base is no path below it: it keeps its absolute URI.
        {"a folder beside the files",
         dir.file("elsewhere"),
         "/elsewhere/",
         {root + "/repo/models/m_products.xml", root + "/repo/models/m_events.xml",
          root + "/repo/models/m_eecs.xml"}},
        {"none",
         "",
         "",
         {root + "/repo/models/m_products.xml", root + "/repo/models/m_events.xml",
          root + "/repo/models/m_eecs.xml"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args{model, "--format", "sarif"};
        if (!row.base.empty()) {
            args.push_back("--sarif-base");
            args.push_back(row.base);
        }
        const CheckTest::CommandResult result = runCheck(args);
        EXPECT_EQ(result.status, 0) << result.err;
        const auto log = CheckTest::jsonOf(result.out);
        EXPECT_EQ(placesOf(log), row.places);
        const auto& theRun = log.get_child("runs").front().second;
        const std::string baseUri = theRun.get<std::string>("originalUriBaseIds.SRCROOT.uri", "");
        EXPECT_EQ(baseUri, *row.baseUri == '\0' ? "" : root + row.baseUri);
        EXPECT_EQ(theRun.get<std::string>("invocations..executionSuccessful"), "true");
    }
    EXPECT_EQ(runCheck({model, "--sarif-base"}).status, 2);
}

// A run that cannot check anything still gives the CI system a log, of a run that failed, with
// the error that standard error shows.
TEST(SarifLog, ARunThatFailsWritesALogThatSaysWhy) {
    TestSupport::TempDir dir;
    const std::string model = dir.write("m.net", "");
    dir.write("bad-baseline.txt", "not a baseline\n");
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* error;
    } rows[] = {
        {"a model that is not there", {dir.file("absent.net")}, "cannot read model file"},
        {"a baseline that is none",
         {model, "--baseline", dir.file("bad-baseline.txt")},
         "not a baseline that check wrote"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"--format", "sarif"});
        const CheckTest::CommandResult result = runCheck(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(row.error), std::string::npos) << result.err;
        const auto log = CheckTest::jsonOf(result.out);
        EXPECT_EQ(log.get<std::string>("version"), "2.1.0");
        const auto& theRun = log.get_child("runs").front().second;
        EXPECT_TRUE(theRun.get_child("results").empty());
        const auto& invocation = theRun.get_child("invocations").front().second;
        EXPECT_EQ(invocation.get<std::string>("executionSuccessful"), "false");
        const auto& notification =
            invocation.get_child("toolExecutionNotifications").front().second;
        EXPECT_EQ(notification.get<std::string>("level"), "error");
        // The same words as standard error's line, without its "tshost: ".
        EXPECT_EQ("tshost: " + notification.get<std::string>("message.text") + "\n", result.err);
        // Other forms write nothing to standard output then.
        EXPECT_EQ(runCheck(row.args).out, "");
    }
}

} // namespace
