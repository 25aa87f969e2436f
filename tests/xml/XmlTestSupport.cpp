/*
 * Turns XML text into documents, error reports and short strings that tests can compare, and runs
 * test bodies in forked children. Parsing goes through the loader, while recordParseReports drives
 * a Xerces parser directly and collects what it signals. The two process helpers share one
 * pattern: flush, fork, run the body in the child, collect its text, then reap it. Only that text
 * and the exit status come back, so variables a body changes stay unchanged in the parent.
 */
#include "XmlTestSupport.h"

#include "common/StringFunctions.h"
#include "xml/XmlTree.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#if !defined(_WIN32)
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "TestSupport.h"

namespace XmlTest {

namespace {

using namespace XERCES_CPP_NAMESPACE;

// Appends to a vector owned by the caller, which must outlive the handler. No callback throws, so
// even after a fatal error parse() returns normally and the reports gathered so far are kept.
class RecordingHandler final : public ErrorHandler {
public:
    explicit RecordingHandler(std::vector<ParseReport>& reports) : reports_(reports) {}
    void warning(const SAXParseException& e) override { record(e); }
    void error(const SAXParseException& e) override { record(e); }
    void fatalError(const SAXParseException& e) override { record(e); }
    void resetErrors() override {}

private:
    void record(const SAXParseException& e) {
        reports_.push_back({e.getLineNumber(), e.getColumnNumber(), e.getMessage()});
    }
    std::vector<ParseReport>& reports_;
};

#if !defined(_WIN32)
// Reads until end of file, which on a pipe comes only once every copy of the write end is closed.
// A read error also ends the loop and yields the text so far.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    // A pipe can take fewer bytes than offered, so done advances by what was accepted and the rest
    // is offered again.
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        done += static_cast<std::size_t>(put);
    }
}

// A child inherits the parent's unwritten stdio buffers; flushing first keeps it from writing
// them a second time.
pid_t forkClean() {
    std::cout.flush();
    std::wcout.flush();
    std::fflush(nullptr);
    return ::fork();
}

#endif

} // namespace

// The size passed on includes the appended terminator: "<r/>" arrives as 5 bytes, not 4. Taking
// the text by value keeps that extra byte out of the caller's string.
Norvik::Xml::XmlDocument parseText(std::string text) {
    text.push_back('\0');
    return Norvik::Xml::parseXml(text.data(), static_cast<std::int32_t>(text.size()));
}

// Xerces must already be initialised here. The handler is declared before the parser, so it is
// destroyed after it.
std::vector<ParseReport> recordParseReports(const std::string& text) {
    std::vector<ParseReport> reports;
    RecordingHandler handler(reports);
    XercesDOMParser parser;
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setErrorHandler(&handler);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(),
                             "recorded");
    parser.parse(source);
    return reports;
}

std::string reportLine(const ParseReport& report, const std::string& message) {
    return " XML Parse error: line=" + std::to_string(report.line) +
           ",column=" + std::to_string(report.column) + ", error = " + message + "\n";
}

std::string reportLine(const ParseReport& report) {
    return reportLine(report, Norvik::Text::toUtf8(report.message));
}

std::string describe(const Norvik::Xml::XmlNode& node) {
    const DOMNode* dom = node.node();
    if (dom == nullptr)
        return "(empty handle)";
    const std::string name = Norvik::Text::toUtf8(dom->getNodeName());
    // A text node holding "  hi " becomes "#text:hi", and one of white space alone just "#text".
    // Other nodes show their id, as in "answer#7".
    if (dom->getNodeType() == DOMNode::TEXT_NODE) {
        const std::u16string value = dom->getNodeValue();
        const std::u16string_view trimmed = Norvik::Text::trimWhiteSpace(value);
        return trimmed.empty() ? name : name + ":" + Norvik::Text::toUtf8(trimmed);
    }
    const std::u16string id = Norvik::Xml::getAttributeValue(node, u"id");
    return id.empty() ? name : name + "#" + Norvik::Text::toUtf8(id);
}

std::vector<std::string> describe(const Norvik::Xml::XmlNodeList& nodes) {
    std::vector<std::string> out;
    for (const auto& node : nodes)
        out.push_back(describe(node));
    return out;
}

// Gives one entry per node in list order, so the result's size is also the node count.
std::vector<std::string> attributeValues(const Norvik::Xml::XmlNodeList& nodes,
                                         const char16_t* name) {
    std::vector<std::string> out;
    for (const auto& node : nodes)
        out.push_back(Norvik::Text::toUtf8(Norvik::Xml::getAttributeValue(node, name)));
    return out;
}

Norvik::Xml::XmlNodeList answersOf(const Norvik::Xml::XmlDocument& document) {
    return Norvik::Xml::getChildren(Norvik::Xml::getRootElement(document), u"answer");
}

// Calling setlocale with null only queries. The name is copied into saved_ because the next call
// may overwrite the returned buffer, so saved_ has to be initialised before active_. An unknown
// locale changes nothing and leaves active_ false.
ScopedLocale::ScopedLocale(int category, const char* name)
    : category_(category), saved_(std::setlocale(category, nullptr)),
      active_(std::setlocale(category, name) != nullptr) {}

ScopedLocale::~ScopedLocale() {
    std::setlocale(category_, saved_.c_str());
}

#if !defined(_WIN32)
std::string runWithFreshStdout(const std::function<void()>& body) {
    TestSupport::TempDir dir;
    const std::string path = dir.file("stdout");
    const pid_t child = forkClean();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return {};
    }
    if (child == 0) {
        // freopen gives the stream back its undecided orientation.
        if (std::freopen(path.c_str(), "w", stdout) == nullptr)
            ::_exit(3);
        body();
        // _exit skips stdio flushing and destructors. The output must therefore be flushed by
        // hand, and the directory is left for the parent to remove.
        std::cout.flush();
        std::wcout.flush();
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The body finishes before its first byte is written, so waiting for the pipe to become readable
// times the whole body. A child that dies early closes its end, which also wakes poll; the exit
// status then tells this from an answer.
std::optional<std::string> runGuarded(std::chrono::milliseconds limit,
                                      const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = forkClean();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(fds[0]);
        writeAll(fds[1], body());
        ::_exit(0);
    }
    ::close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    int polled = 0;
    do {
        polled = ::poll(&ready, 1, static_cast<int>(limit.count()));
    } while (polled < 0 && errno == EINTR);
    // The kill must come before waitpid, which would otherwise block for as long as the body runs.
    if (polled <= 0)
        ::kill(child, SIGKILL);
    // Reading before reaping matters: a child with more text than the pipe holds cannot exit until
    // someone drains it.
    const std::string text = polled > 0 ? readAll(fds[0]) : std::string();
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (polled <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // Said, so that a child that ends early can be told from one that ran out of time.
        std::fprintf(stderr, "guarded child: %s\n",
                     polled <= 0           ? "did not answer in time"
                     : WIFSIGNALED(status) ? ::strsignal(WTERMSIG(status))
                                           : "exited with a failure");
        return std::nullopt;
    }
    return text;
}

#endif

} // namespace XmlTest
