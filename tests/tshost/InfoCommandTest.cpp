// `tshost info`: the plug-in's collector tree, with no model and no mapping file read.

#include "JsonValue.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

namespace {

using ToolTest::JsonValue;
using ToolTest::runTool;

const char* const kMappingFiles[] = {"_products.xml", "_events.xml", "_eecs.xml"};
// Windows libraries carry the version resource made from the project's version.
#if defined(_WIN32)
const std::string kPluginVersion = " (file version " TSHOST_VERSION ".0)";
#else
const std::string kPluginVersion;
#endif

TEST(InfoCommand, ShowsTheTreeOfIdsNamesAndChildren) {
    const auto text = runTool({"info", "--plugin", PLUGIN_PATH});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.err, "");
    EXPECT_EQ(text.out, std::string("tshost " TSHOST_VERSION "\nplugin: ") + PLUGIN_PATH +
                            kPluginVersion +
                            "\n"
                            "ProductEventEvidenceCollector (ProductEventEvidenceCollector), 3 "
                            "children\n"
                            "  WHAT_PRODUCT (ProductEvidenceCollector)\n"
                            "  WHAT_EVENT (EventEvidenceCollector)\n"
                            "  WHAT_EEC (EecEvidenceCollector)\n");

    const auto json = runTool({"info", "--json", "--plugin", PLUGIN_PATH});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const JsonValue document = JsonValue::parse(json.out);
    EXPECT_EQ(document["toolVersion"].asString(), TSHOST_VERSION);
#if defined(_WIN32)
    EXPECT_EQ(document["pluginVersion"].asString(), TSHOST_VERSION ".0");
#endif
    const JsonValue& root = document["root"];
    EXPECT_EQ(root["id"].asString(), "ProductEventEvidenceCollector");
    EXPECT_FALSE(root.has("metBefore"));
    EXPECT_EQ(root["description"].asString(), "");
    // Each collector of this plug-in is met once: none is marked as met before.
    EXPECT_FALSE(root.has("metBefore"));
    const auto& children = root["children"].asArray();
    ASSERT_EQ(children.size(), 3u);
    const char* const ids[] = {"WHAT_PRODUCT", "WHAT_EVENT", "WHAT_EEC"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(children[i]["id"].asString(), ids[i]);
        EXPECT_EQ(children[i]["childCount"].asNumber(), 0);
        EXPECT_TRUE(children[i]["children"].asArray().empty());
        EXPECT_FALSE(children[i].has("metBefore")) << ids[i];
    }
}

// The cyclic plug-in's inner composite answers the root again: listed, marked, not walked again
// (the plug-in ends its process if asked for a child outside its count). It answers itself as its
// own third child too, which is not listed under itself at all.
TEST(InfoCommand, MarksACollectorMetBeforeAndWalksItOnce) {
    const auto text = runTool({"info", "--plugin", CYCLIC_PLUGIN_PATH});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, std::string("tshost " TSHOST_VERSION "\nplugin: ") + CYCLIC_PLUGIN_PATH +
                            "\n"
                            "Root (Root), 2 children\n"
                            "  FIRST (FIRST)\n"
                            "  Inner (Inner), 3 children\n"
                            "    SECOND (SECOND)\n"
                            "    Root (Root), met before\n");

    const auto json = runTool({"info", "--json", "--plugin", CYCLIC_PLUGIN_PATH});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const JsonValue document = JsonValue::parse(json.out);
    const JsonValue& inner = document["root"]["children"][1];
    EXPECT_FALSE(document["root"].has("metBefore"));
    EXPECT_FALSE(inner.has("metBefore"));
    EXPECT_EQ(inner["childCount"].asNumber(), 3);
    ASSERT_EQ(inner["children"].asArray().size(), 2u) << "not itself";
    const JsonValue& again = inner["children"][1];
    EXPECT_EQ(again["id"].asString(), "Root");
    EXPECT_TRUE(again["metBefore"].asBool());
    EXPECT_TRUE(again["children"].asArray().empty());
}

// Without a model a leaf that read its file would read "_products.xml" and so on in the current
// folder. Broken files there show it: run, given the model ".net" (base name empty), prints their
// parse lines; info, in the same folder, reads none and gets no log message.
TEST(InfoCommand, AsksNothingThatReadsAMappingFile) {
    TestSupport::TempDir folder;
    folder.write(".net", "");
    for (const char* name : kMappingFiles)
        folder.write(name, "<broken");
    ToolTest::ToolOptions options;
    options.workDirectory = folder.path();

    const auto run = runTool({"run", ".net", "--json"}, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonValue::parse(run.out)["pluginOutput"].asArray().size(), 3u);

    const auto info = runTool({"info", "--json"}, options);
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const JsonValue document = JsonValue::parse(info.out);
    EXPECT_TRUE(document["pluginOutput"].asArray().empty());
    EXPECT_TRUE(document["log"].asArray().empty());
}

// The same seen from the system: every file tshost opens, traced in an empty folder.
TEST(InfoCommand, OpensNoMappingFileInAnEmptyFolder) {
    const std::string strace = STRACE_PATH;
    if (strace.empty())
        GTEST_SKIP() << "strace is not installed";
    TestSupport::TempDir traces;
    TestSupport::TempDir empty;
    const std::string model = traces.write("m.net", "");
    auto traced = [&](const std::vector<std::string>& arguments, const std::string& log) {
        ToolTest::ToolOptions options;
        options.program = strace;
        options.workDirectory = empty.path();
        std::vector<std::string> all{"-f", "-e", "trace=open,openat",
                                     "-o", log,  ToolTest::toolPath()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runTool(all, options);
    };
    const std::string runLog = traces.file("run.log");
    const auto run = traced({"run", model}, runLog);
    if (run.exitCode != 0 || !ToolTest::fileExists(runLog))
        GTEST_SKIP() << "strace cannot trace here: " << run.err;
    const std::string opened = ToolTest::readFile(runLog);
    for (const char* name : kMappingFiles)
        ASSERT_NE(opened.find(std::string("m") + name), std::string::npos)
            << "the trace shows what run opens";

    const std::string infoLog = traces.file("info.log");
    const auto info = traced({"info"}, infoLog);
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const std::string infoOpened = ToolTest::readFile(infoLog);
    EXPECT_NE(infoOpened.find("ProductEventEvidenceCollector"), std::string::npos);
    for (const char* name : kMappingFiles)
        EXPECT_EQ(infoOpened.find(name), std::string::npos) << name;
    EXPECT_TRUE(ToolTest::listFolder(empty.path()).empty());
}

} // namespace
