// A mapping file is data from beside a model: it must not make the host open devices, hang on a
// FIFO, send requests, or expand entities without bound.

#include "xml/XmlLoader.h"
#include "xml/XmlParseFailure.h"
#include "xml/XmlParserSettings.h"

#include "XmlTestSupport.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "support/ParseLines.h"
#include "support/StdoutRedirect.h"
#include "xml/XmlTree.h"

#include <gtest/gtest.h>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using Norvik::Xml::XmlDocument;
using TestSupport::TempDir;
using Tshost::Support::readParseLine;
using Tshost::Support::splitLines;
using Tshost::Support::StdoutRedirect;
using XmlTest::answersOf;
using XmlTest::attributeValues;
using XmlTest::parseText;
using Strings = std::vector<std::string>;

namespace {

using namespace std::chrono_literals;

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

struct TimedParse {
    XmlDocument document;
    bool inTime;
};

// Runs `parse` on another thread. When it has not returned within `limit`, `unblock` is called
// so that a parse stuck on a FIFO or a socket ends and the test reports instead of hanging.
TimedParse parseWithin(std::chrono::milliseconds limit, std::function<XmlDocument()> parse,
                       const std::function<void()>& unblock) {
    std::future<XmlDocument> result = std::async(std::launch::async, std::move(parse));
    const bool inTime = result.wait_for(limit) == std::future_status::ready;
    if (!inTime)
        unblock();
    return {result.get(), inTime};
}

void releaseFifoReader(const std::string& fifo) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}

/// A TCP listener on 127.0.0.1 that never accepts; a connection shows as a pending one.
class LoopbackListener {
public:
    LoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackListener() { close(); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return port_; }
    /// Whether a connection is waiting to be accepted within `wait`.
    bool connectionPending(std::chrono::milliseconds wait) const {
        pollfd ready{fd_, POLLIN, 0};
        return ::poll(&ready, 1, static_cast<int>(wait.count())) > 0;
    }
    /// Closing resets pending connections, which ends a client waiting for an answer.
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Text a parse wrote: the report lines, each checked for its prefix.
Strings reportLines(const std::string& output) {
    const Strings lines = splitLines(output);
    for (const auto& line : lines)
        EXPECT_TRUE(readParseLine(line)) << line;
    return lines;
}

// External entities in every place a DTD can name them. "TARGET" stands for the FIFO or URL.
const struct {
    const char* name;
    const char* text;
    std::size_t reportLines;
} kExternalEntityRows[] = {
    {"general entity in content",
     "<!DOCTYPE r [<!ENTITY e SYSTEM \"TARGET\">]>\n"
     "<r><answer v=\"1\"/>&e;<answer v=\"2\"/></r>",
     1},
    {"general entity used twice",
     "<!DOCTYPE r [<!ENTITY e SYSTEM \"TARGET\">]>\n"
     "<r><answer v=\"1\"/>&e;&e;<answer v=\"2\"/></r>",
     2},
    {"parameter entity in the internal subset",
     "<!DOCTYPE r [<!ENTITY % p SYSTEM \"TARGET\">%p;]>\n"
     "<r><answer v=\"1\"/><answer v=\"2\"/></r>",
     1},
    {"public identifier with a system literal",
     "<!DOCTYPE r [<!ENTITY e PUBLIC \"-//x//e\" \"TARGET\">]>\n"
     "<r><answer v=\"1\"/>&e;<answer v=\"2\"/></r>",
     1},
    {"external DTD subset",
     "<!DOCTYPE r SYSTEM \"TARGET\">\n<r><answer v=\"1\"/><answer v=\"2\"/></r>", 0},
};

TEST(ExternalEntities, FifoIsNeverOpened) {
    TempDir dir;
    const std::string fifo = dir.file("entity.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& target : {fifo, "file://" + fifo}) {
        for (const auto& row : kExternalEntityRows) {
            SCOPED_TRACE(std::string(row.name) + ", " + target);
            const std::string text = replaceAll(row.text, "TARGET", target);
            StdoutRedirect output;
            const TimedParse parsed = parseWithin(
                5s, [&] { return parseText(text); }, [&] { releaseFifoReader(fifo); });
            const Strings lines = reportLines(output.stop());
            EXPECT_TRUE(parsed.inTime) << "the parse waited for a writer on the FIFO";
            EXPECT_EQ(attributeValues(answersOf(parsed.document), u"v"), (Strings{"1", "2"}));
            ASSERT_EQ(lines.size(), row.reportLines);
            for (const auto& line : lines)
                EXPECT_NE(line.find(target), std::string::npos) << line;
        }
    }
}

TEST(ExternalEntities, MappingFileThatIsAFifoGivesTheEmptyDocumentAtOnce) {
    TempDir dir;
    const std::string fifo = dir.file("m_products.xml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    StdoutRedirect output;
    const TimedParse parsed = parseWithin(
        5s, [&] { return Norvik::Xml::loadXmlFile(Norvik::Text::toUtf16(fifo)); },
        [&] { releaseFifoReader(fifo); });
    EXPECT_TRUE(parsed.inTime);
    EXPECT_TRUE(parsed.document.empty());
    EXPECT_EQ(output.stop(), "");
}

TEST(ExternalEntities, NothingIsSentToAUrl) {
    for (const auto& row : kExternalEntityRows) {
        SCOPED_TRACE(row.name);
        LoopbackListener listener;
        ASSERT_NE(listener.port(), 0);
        const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/e.xml";
        const std::string text = replaceAll(row.text, "TARGET", url);
        bool connected = false;
        StdoutRedirect output;
        const TimedParse parsed = parseWithin(
            5s, [&] { return parseText(text); },
            [&] {
                connected = listener.connectionPending(0ms);
                listener.close();
            });
        const Strings lines = reportLines(output.stop());
        EXPECT_TRUE(parsed.inTime) << "the parse waited for an answer from the listener";
        connected = connected || listener.connectionPending(200ms);
        EXPECT_FALSE(connected) << "the parse connected to " << url;
        EXPECT_EQ(attributeValues(answersOf(parsed.document), u"v"), (Strings{"1", "2"}));
        EXPECT_EQ(lines.size(), row.reportLines);
    }
}

TEST(ExternalEntities, ListenerSeesAConnection) {
    // Shows that the check above can fail: a connection is seen as soon as one is made.
    LoopbackListener listener;
    ASSERT_NE(listener.port(), 0);
    EXPECT_FALSE(listener.connectionPending(0ms));
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(listener.port()));
    EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_TRUE(listener.connectionPending(2000ms));
    ::close(client);
}

// Ten levels of ten references each over a leaf of `leafLength` characters, used in the content
// or in an attribute, with an answer on each side of the use.
std::string billionLaughs(std::size_t leafLength, bool inAttribute) {
    std::string text = "<!DOCTYPE r [\n<!ENTITY e0 \"" + std::string(leafLength, 'a') + "\">\n";
    for (int level = 1; level <= 10; ++level) {
        text += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            text += "&e" + std::to_string(level - 1) + ";";
        text += "\">\n";
    }
    const std::string use = inAttribute ? "<answer v=\"&e10;\"/>" : "&e10;";
    return text + "]>\n<r><answer v=\"1\"/>" + use + "<answer v=\"2\"/></r>";
}

// `count` references to one internal entity, then an answer.
std::string flatReferences(std::size_t count) {
    std::string text = "<!DOCTYPE r [<!ENTITY e \"x\">]>\n<r><answer v=\"before\"/>";
    for (std::size_t i = 0; i < count; ++i)
        text += "&e;";
    return text + "<answer v=\"after\"/></r>";
}

long residentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

long peakResidentBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// Resident memory the parse of a hostile file may add. Under the address sanitizer freed blocks
// stay resident in its quarantine (256 MiB by default) instead of going back to the allocator.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMemoryBound = (200L + 256L) << 20;
#else
constexpr long kMemoryBound = 200L << 20;
#endif

TEST(EntityExpansion, BillionLaughsStopsEarlyAndSmall) {
    // The baseline: as many plain references as the expansion limit allows. Each parse runs in a
    // child of its own, so none finds memory that another has made resident.
    const std::optional<std::string> baseline = XmlTest::runGuarded(60s, [] {
        const std::string flat = flatReferences(Norvik::Xml::kXmlEntityExpansionLimit);
        const auto start = std::chrono::steady_clock::now();
        parseText(flat);
        return std::to_string(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    });
    ASSERT_TRUE(baseline.has_value());
    const double flatSeconds = std::stod(*baseline);
    RecordProperty("baseline seconds", *baseline);

    const struct {
        const char* name;
        std::size_t leafLength;
        bool inAttribute;
        bool endsAtExpansionLimit; ///< else it ends at the memory budget, which the parser
                                   ///< gives up on, with no report line
    } rows[] = {
        {"short text in content", 3, false, true},
        {"32 KB text in content", 32768, false, false},
        {"32 KB text in an attribute", 32768, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A bound that does not hold costs a killed child, not the machine's memory or a hung
        // test program.
        const std::optional<std::string> result = XmlTest::runGuarded(60s, [&] {
            const std::string laughs = billionLaughs(row.leafLength, row.inAttribute);
            const long residentBefore = residentBytes();
            const long peakBefore = peakResidentBytes();
            StdoutRedirect output;
            const auto start = std::chrono::steady_clock::now();
            XmlDocument document;
            std::string gaveUp = "-";
            try {
                document = parseText(laughs);
            } catch (const Norvik::Xml::XmlParseFailure& failure) {
                gaveUp = Norvik::Text::toUtf8(failure.reason());
            }
            const auto seconds = std::chrono::steady_clock::now() - start;
            const long residentGrowth = residentBytes() - residentBefore;
            const long peakGrowth = peakResidentBytes() - peakBefore;
            const std::string written = output.stop();
            std::ostringstream out;
            out << document.empty() << ' ' << attributeValues(answersOf(document), u"v").size()
                << ' ' << residentGrowth << ' ' << peakGrowth << ' '
                << std::chrono::duration<double>(seconds).count() << '\n'
                << gaveUp << '\n'
                << written;
            return out.str();
        });
        ASSERT_TRUE(result.has_value()) << "the nested entities were still expanding after 60 s";

        std::istringstream in(*result);
        bool empty = true;
        std::size_t answers = 0;
        long residentGrowth = 0;
        long peakGrowth = 0;
        double seconds = 0;
        in >> empty >> answers >> residentGrowth >> peakGrowth >> seconds;
        in.ignore(1);
        std::string gaveUp;
        std::getline(in, gaveUp);
        const Strings lines = reportLines(std::string(std::istreambuf_iterator<char>(in), {}));
        RecordProperty(std::string(row.name) + ": seconds", std::to_string(seconds));
        RecordProperty(std::string(row.name) + ": peak growth bytes", std::to_string(peakGrowth));
        SCOPED_TRACE(std::to_string(seconds) + " s against " + std::to_string(flatSeconds) +
                     " s, resident +" + std::to_string(residentGrowth >> 20) + " MiB, peak +" +
                     std::to_string(peakGrowth >> 20) + " MiB");

        EXPECT_LT(residentGrowth, kMemoryBound);
        EXPECT_LT(peakGrowth, kMemoryBound);
        // Stopped early, the nested file costs no more than about the baseline.
        EXPECT_LT(seconds, 3 * flatSeconds + 0.05);
        if (row.endsAtExpansionLimit) {
            // Partial: the fatal error keeps the answer before the use, never the one after.
            EXPECT_FALSE(empty);
            EXPECT_EQ(answers, 1u);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(std::to_string(Norvik::Xml::kXmlEntityExpansionLimit)),
                      std::string::npos)
                << lines[0];
            EXPECT_EQ(gaveUp, "-");
        } else {
            EXPECT_TRUE(empty);
            EXPECT_NE(gaveUp.find("needs more memory than the parse's limit of "),
                      std::string::npos)
                << gaveUp;
            EXPECT_EQ(lines, Strings{});
        }
    }
}

TEST(EntityExpansion, LimitCountsEachReferenceOnce) {
    const struct {
        const char* name;
        std::size_t references;
        Strings answers;
        std::size_t reportLines;
    } rows[] = {
        // The limit by its number, so that a change of it shows here.
        {"at the limit of 50,000", 50000, {"before", "after"}, 0},
        {"one beyond the limit", 50001, {"before"}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StdoutRedirect output;
        const XmlDocument document = parseText(flatReferences(row.references));
        const Strings lines = reportLines(output.stop());
        EXPECT_EQ(attributeValues(answersOf(document), u"v"), row.answers);
        EXPECT_EQ(lines.size(), row.reportLines);
    }
}

// The parse's memory budget by its numbers: 64 MiB for the parser's own tables and buffers, and
// 128 bytes per input byte. The budget is granted to the byte, in one block or in several, and
// the first byte beyond it is refused.
TEST(ParseBudget, GrantsExactlyItsLimitAndRefusesOneByteMore) {
    using XERCES_CPP_NAMESPACE::OutOfMemoryException;
    const struct {
        const char* name;
        std::size_t inputLength;
        std::size_t limit;
    } rows[] = {
        {"no input: the base alone", 0, 67108864},
        {"1,000 input bytes", 1000, 67236864},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        XERCES_CPP_NAMESPACE::HandlerBase handler;
        const Norvik::Xml::XmlParserSettings settings(handler, row.inputLength);
        EXPECT_EQ(settings.memoryLimit(), row.limit);
        XERCES_CPP_NAMESPACE::MemoryManager* const memory =
            Norvik::Xml::XmlParserSettings::memoryManager();

        void* const whole = memory->allocate(row.limit);
        memory->deallocate(whole);
        EXPECT_FALSE(settings.memoryRefused()) << "exactly the limit in one block";
        void* const most = memory->allocate(row.limit - 1);
        void* const last = memory->allocate(1);
        EXPECT_FALSE(settings.memoryRefused()) << "exactly the limit in two blocks";
        EXPECT_THROW(memory->allocate(1), OutOfMemoryException) << "one byte beyond it";
        EXPECT_TRUE(settings.memoryRefused());
        memory->deallocate(last);
        memory->deallocate(most);
        EXPECT_THROW(memory->allocate(row.limit + 1), OutOfMemoryException)
            << "one byte beyond it in one block";
    }
}

// Descriptors of this process, as the system lists them.
std::size_t openDescriptors() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        static_cast<void>(entry);
        ++count;
    }
    return count;
}

// A name that opens but is no regular file is refused right after it is opened; the descriptor
// goes with the refusal, at every lookup, so a host asking again and again runs out of none.
TEST(LoadXmlFile, RefusedNamesThatOpenLeaveNoDescriptorOpen) {
    TempDir dir;
    const std::string fifo = dir.file("m_events.xml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string path;
    } rows[] = {
        {"a folder", dir.path()},
        {"a FIFO", fifo},
        {"a character device", "/dev/null"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int probe = ::open(row.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(probe, 0) << "the name opens";
        ::close(probe);
        for (int lookup = 1; lookup <= 3; ++lookup) {
            SCOPED_TRACE(lookup);
            const std::size_t before = openDescriptors();
            StdoutRedirect output;
            EXPECT_TRUE(Norvik::Xml::loadXmlFile(Norvik::Text::toUtf16(row.path)).empty());
            EXPECT_EQ(output.stop(), "");
            EXPECT_EQ(openDescriptors(), before);
        }
    }
}

TEST(EntityExpansion, RealisticEntityUseParsesFully) {
    // Ten thousand answers, each naming two internal entities: one plain, one nested.
    constexpr std::size_t kAnswers = 10000;
    std::string text = "<!DOCTYPE r [<!ENTITY vendor \"Norvik\"><!ENTITY line \"&vendor; L\">]>\n"
                       "<r>\n";
    for (std::size_t i = 0; i < kAnswers / 2; ++i) {
        text += "<answer product_class=\"&vendor; " + std::to_string(i) + "\"/>\n";
        text += "<answer product_class=\"&line;" + std::to_string(i) + "\"/>\n";
    }
    text += "</r>\n";
    StdoutRedirect output;
    const XmlDocument document = parseText(text);
    EXPECT_EQ(output.stop(), "");
    const Strings classes = attributeValues(answersOf(document), u"product_class");
    ASSERT_EQ(classes.size(), kAnswers);
    EXPECT_EQ(classes.front(), "Norvik 0");
    EXPECT_EQ(classes[1], "Norvik L0");
    EXPECT_EQ(classes.back(), "Norvik L" + std::to_string(kAnswers / 2 - 1));
}

} // namespace
