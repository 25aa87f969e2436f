/*
 * Loads a plug-in, copies its collector tree into plain nodes, and prints that copy as indented
 * text or as one JSON document. infoCommand finds the plug-in and calls outline, which opens a
 * session, walks the tree and collects the log and the captured output. The session is over before
 * any printing starts, so appendText, writeNode and printJson work on the Outline alone. Both tree
 * writers recurse from the root, each writing a node before its children.
 */
#include "InfoCommand.h"

#include "CaseRun.h"
#include "CommandLine.h"
#include "CommandSupport.h"
#include "FileVersion.h"
#include "PluginLocator.h"
#include "PluginOutline.h"
#include "ToolError.h"
#include "common/StringFunctions.h"
#include "norvik/host/LogSink.h"
#include "support/JsonWriter.h"
#include "support/ParseLines.h"
#include "support/PluginSession.h"
#include "support/ToolVersion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

const char* const Tshost::kInfoSummary = "show a plug-in's collector tree, without a model";

namespace {

const char* const kUsage =
    "usage: tshost info [--plugin PATH] [--json]\n"
    "\n"
    "Loads the evidence-collector plug-in and prints its collector tree: each collector's id,\n"
    "name and description (getDescription(0)), and its children. No model is given and no\n"
    "collector is asked providesEvidence or for states, so no mapping file is read; a collector\n"
    "without children is a leaf.\n"
    "\n"
    "  --plugin PATH  the plug-in to load (default: the one installed with tshost)\n"
    "  --json         print one JSON document\n"
    "  --help         show this help\n";

struct Outline {
    Tshost::OutlineNode root;
    std::vector<Tshost::LogMessage> log;
    std::string pluginOutput;
};

// The sink keeps a reference to result, so result must be declared before the session and thus
// outlive it. The tree is taken while the session is open; session.end() then hands over the
// output captured up to that point.
Outline outline(const std::string& pluginPath) {
    Outline result;
    Tshost::Support::PluginSession::Setup setup;
    // The sink runs inside the plug-in's call: nothing may leave it.
    setup.sink = [&result](Troubleshooter::LogLevel level, const std::u16string& message) noexcept {
        // A message that cannot be stored, say for lack of memory, is dropped. An exception
        // leaving this noexcept function would end the whole program.
        try {
            result.log.push_back({static_cast<int>(level), Norvik::Host::logLevelName(level),
                                  Norvik::Text::toUtf8(message)});
        } catch (...) {
        }
    };
    setup.capture = Tshost::Support::StdoutRedirect::Target::Text;
    Tshost::Support::PluginSession session(pluginPath, std::move(setup));
    result.root = Tshost::outlinePlugin(session.root());
    result.pluginOutput = session.end();
    return result;
}

// Appends one line per node and indents each level by two more spaces. A node with two children
// reads "ID (NAME): DESCRIPTION, 2 children", with the children's lines below it.
void appendText(const Tshost::OutlineNode& node, const std::string& indent, std::string& text) {
    text += indent + node.id + " (" + node.name + ")";
    if (!node.description.empty())
        text += ": " + node.description;
    // "met before" takes the place of the child count, so a repeated node does not look like a
    // leaf or like a node whose children are listed here.
    if (node.repeated)
        text += ", met before";
    else if (node.childCount > 0)
        text += ", " + std::to_string(node.childCount) +
                (node.childCount == 1 ? " child" : " children");
    text += "\n";
    for (const Tshost::OutlineNode& child : node.children)
        appendText(child, indent + "  ", text);
}

void writeNode(Tshost::Support::JsonWriter& json, const Tshost::OutlineNode& node) {
    json.beginObject();
    json.member("id", node.id);
    json.member("name", node.name);
    json.member("description", node.description);
    json.member("childCount", node.childCount);
    // Present only when true, so a consumer has to read its absence as false.
    if (node.repeated)
        json.member("metBefore", true);
    json.key("children");
    json.beginArray();
    for (const Tshost::OutlineNode& child : node.children)
        writeNode(json, child);
    json.endArray();
    json.endObject();
}

// The version of the --json document's shape; the README says what a new one may change.
constexpr int kJsonShape = 1;

void printJson(const Outline& result, const std::string& pluginPath) {
    Tshost::Support::JsonWriter json;
    json.beginDocument(kJsonShape);
    json.member("plugin", pluginPath);
    // Left out altogether when the plug-in has no file version, rather than written as empty.
    if (const std::optional<std::string> version = Tshost::fileVersion(pluginPath))
        json.member("pluginVersion", *version);
    json.key("root");
    writeNode(json, result.root);
    Tshost::writeLogJson(json, result.log, Tshost::Support::JsonWriter::Layout::OneLine);
    json.key("pluginOutput");
    json.beginArray();
    for (const std::string& line : Tshost::Support::splitLines(result.pluginOutput))
        json.string(line);
    json.endArray();
    json.endObject();
    std::fwrite(json.text().data(), 1, json.text().size(), stdout);
}

} // namespace

int Tshost::infoCommand(const std::vector<std::string>& argv) {
    const CommandLine line(argv, 2, {{"--plugin", true}, {"--json", false}, {"--help", false}});
    // Answered before the other arguments are judged and before the plug-in is located, so the
    // help can be shown where no plug-in is found.
    if (line.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!line.positionals().empty())
        throw usageError("unexpected argument '" + line.positionals()[0].text + "'");
    const std::string pluginPath = locatePlugin(line.value("--plugin"));
    const Outline result = outline(pluginPath);
    if (line.has("--json")) {
        printJson(result, pluginPath);
    } else {
        // The log and the plug-in's output go to standard error, so that standard output holds
        // only the heading and the tree.
        for (const LogMessage& message : result.log)
            std::fprintf(stderr, "%s\n", message.text.c_str());
        std::fwrite(result.pluginOutput.data(), 1, result.pluginOutput.size(), stderr);
        std::string text =
            "tshost " + std::string(Support::toolVersion()) + "\nplugin: " + pluginPath;
        if (const std::optional<std::string> version = fileVersion(pluginPath))
            text += " (file version " + *version + ")";
        text += "\n";
        appendText(result.root, "", text);
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    // A write error may show only when the buffer is flushed; unchecked, a truncated tree could be
    // reported as success.
    if (std::fflush(stdout) != 0)
        throw failure(std::string("cannot write standard output: ") + std::strerror(errno));
    return 0;
}
