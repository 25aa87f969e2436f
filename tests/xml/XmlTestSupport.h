#pragma once

// Helpers shared by the XML layer's tests: parsing inline fixtures, an independent record of what
// the parser reports, describing nodes, and running code in a child process.

#include "xml/XmlLoader.h"
#include "xml/XmlNode.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace XmlTest {

/// Parses `text` the way readXmlFile hands a file over: its bytes followed by one zero byte.
Norvik::Xml::XmlDocument parseText(std::string text);

/// One report of the parser, taken from a parse of our own with a recording handler.
struct ParseReport {
    std::uint64_t line;
    std::uint64_t column;
    std::u16string message;
};

/// What the parser reports for `text` (no DTD loading, no entity fetching), in order.
std::vector<ParseReport> recordParseReports(const std::string& text);

/// The report line for `report`, the message given in the form it must come out in.
std::string reportLine(const ParseReport& report, const std::string& message);
/// The report line for `report` with its message in UTF-8.
std::string reportLine(const ParseReport& report);

/// A short description of a node: an element's name, followed by "#" and its `id` attribute when
/// it has one; "#text" for a text node holding only white space, "#text:" and the trimmed text
/// otherwise; the node name for anything else.
std::string describe(const Norvik::Xml::XmlNode& node);
/// `describe` of every node.
std::vector<std::string> describe(const Norvik::Xml::XmlNodeList& nodes);
/// The UTF-8 value of attribute `name` of every node.
std::vector<std::string> attributeValues(const Norvik::Xml::XmlNodeList& nodes,
                                         const char16_t* name);
/// The `answer` children of the document's root element.
Norvik::Xml::XmlNodeList answersOf(const Norvik::Xml::XmlDocument& document);

/// Sets one locale category for the scope and restores the previous setting.
class ScopedLocale {
public:
    ScopedLocale(int category, const char* name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    /// Whether the locale could be set.
    bool active() const { return active_; }

private:
    int category_;
    std::string saved_;
    bool active_;
};

// Child processes with fork: POSIX only.
#if !defined(_WIN32)
/// Runs `body` in a child process whose `stdout` is reopened onto a fresh file, so that its
/// orientation is undecided, and answers what the child wrote there. The child ends with _exit
/// once `body` returns; a child that fails to end cleanly is reported as a test failure.
std::string runWithFreshStdout(const std::function<void()>& body);

/// Runs `body` in a child process and answers the text it returns, or nothing when the child
/// has not finished within `limit` (it is then killed) or did not end cleanly.
std::optional<std::string> runGuarded(std::chrono::milliseconds limit,
                                      const std::function<std::string()>& body);
#endif

} // namespace XmlTest
