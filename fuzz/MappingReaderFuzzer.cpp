// Bytes of a mapping file, written to disk and read by the three readers and by the three leaves
// of a composite, as the host drives them. Checks: each table against a second one built from the
// same document with std::map (first entry wins), the leaves' state counts against the tables,
// and that no reading ends in the host log as a failure unless the parser gave up on the file.

#include "FuzzSupport.h"
#include "ReferenceTables.h"

#include "common/StringFunctions.h"
#include "mapping/EecMap.h"
#include "mapping/EventMap.h"
#include "mapping/ProductMap.h"
#include "norvik/collector/EvidenceCollector.h"
#include "norvik/host/LogSink.h"
#include "norvik/plugin/PluginEntryPoints.h"

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

std::string folder;
int loadFailures = 0;

std::string file(const char* name) {
    return folder + "/" + name;
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        Fuzz::fail("cannot write " + path);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            Fuzz::fail("cannot write " + path);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

template <class Table, class Key>
void checkTable(const Table& table, const std::map<Key, std::int32_t>& expected, const char* what) {
    if (table.size() != expected.size())
        Fuzz::fail(std::string(what) + ": wrong number of entries");
    auto want = expected.begin();
    for (const auto& entry : table) {
        if (Norvik::Mapping::KeyOrder<Key>::compare(entry.key, want->first) != 0 ||
            entry.value != want->second)
            Fuzz::fail(std::string(what) + ": entries differ from the reference table");
        ++want;
    }
}

std::u16string digits(std::int32_t number) {
    const std::string text = std::to_string(number);
    return std::u16string(text.begin(), text.end());
}

bool setParameter(Norvik::EvidenceCollector& collector, const std::u16string& name,
                  const std::u16string& value) {
    return collector.setParameter(Norvik::Text::toStringRef(name),
                                  Norvik::Text::toStringRef(value));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::setUpProcess();
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/peec-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        Fuzz::fail("mkdtemp failed");
    folder = pattern;
    std::atexit([] {
        for (const char* name : {"m_products.xml", "m_events.xml", "m_eecs.xml"})
            ::unlink(file(name).c_str());
        ::rmdir(folder.c_str());
    });
    // The composite's three leaves read the one file under its three names.
    writeFile(file("m_products.xml"), nullptr, 0);
    if (::link(file("m_products.xml").c_str(), file("m_events.xml").c_str()) != 0 ||
        ::link(file("m_products.xml").c_str(), file("m_eecs.xml").c_str()) != 0)
        Fuzz::fail("cannot link the mapping files");
    Norvik::Host::setLogSink([](Troubleshooter::LogLevel level, const std::u16string&) {
        if (level == Troubleshooter::LevelError)
            ++loadFailures;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = file("m_products.xml");
    writeFile(path, data, size);
    // mkdtemp gives an ASCII path.
    const std::u16string fileName(path.begin(), path.end());
    const std::u16string modelName = std::u16string(folder.begin(), folder.end()) + u"/m.net";

    const Fuzz::ReferenceTables reference =
        Fuzz::referenceTables(reinterpret_cast<const char*>(data), size);
    const auto& products = reference.products;
    const auto& events = reference.events;
    const auto& eecs = reference.eecs;
    checkTable(Fuzz::readOrEmpty(Norvik::Mapping::readProductMap, fileName), products,
               "product table");
    checkTable(Fuzz::readOrEmpty(Norvik::Mapping::readEventMap, fileName), events, "event table");
    checkTable(Fuzz::readOrEmpty(Norvik::Mapping::readEecMap, fileName), eecs,
               "extended-error-code table");

    // The same file through the leaves, as the host drives them: each asked for the first key of
    // its table, whose state the tables above give.
    const int failuresBefore = loadFailures;
    Norvik::EvidenceCollector* composite = norvikLoadPlugin();
    Fuzz::check(composite != nullptr, "norvikLoadPlugin answered null");
    setParameter(*composite, u"ModelNetFile", modelName);
    Norvik::EvidenceCollector& product = *composite->getChild(0);
    Norvik::EvidenceCollector& event = *composite->getChild(1);
    Norvik::EvidenceCollector& eec = *composite->getChild(2);
    Fuzz::check(product.getStateCount() == static_cast<std::int32_t>(products.size()) + 1,
                "product state count");
    Fuzz::check(event.getStateCount() == static_cast<std::int32_t>(events.size()) + 1,
                "event state count");
    Fuzz::check(eec.getStateCount() == static_cast<std::int32_t>(eecs.size()) + 1,
                "extended-error-code state count");
    if (!products.empty()) {
        const std::u16string& wanted = products.begin()->first;
        setParameter(*composite, u"ProductClass", wanted);
        // The walk stops at the first class equal ignoring case, which the first key is.
        Fuzz::check(product.getState() == products.begin()->second, "product state");
    }
    if (!events.empty()) {
        setParameter(*composite, u"SourceId", events.begin()->first.first);
        setParameter(*composite, u"EventId", digits(events.begin()->first.second));
        Fuzz::check(event.getState() == events.begin()->second, "event state");
    }
    if (!eecs.empty()) {
        const std::u16string& code = eecs.begin()->first.second;
        setParameter(*composite, u"EventId", digits(eecs.begin()->first.first));
        setParameter(*composite, u"EventData", u"EC=" + code + u",");
        // A code with a comma in it cannot be given through the event data.
        if (code.find(u',') == std::u16string::npos)
            Fuzz::check(eec.getState() == eecs.begin()->second, "extended-error-code state");
    }
    norvikUnloadPlugin(composite);
    // A file the parser gives up on is logged once by each leaf; nothing else may fail.
    Fuzz::check(loadFailures == failuresBefore + (reference.parserGaveUp ? 3 : 0),
                "a reading failed with an exception, or the parser's giving up went unsaid");
    return 0;
}
