// Mapping-file loading measured the way a host pays for it, against a bare Xerces-C DOM parse of
// the same bytes alternated with it in the same process; look-ups against a std::map; peak
// memory; and `tshost batch` against the same tool with a plug-in that does nothing. It prints
// figures and ratios and asserts nothing about time, so it also serves as the smoke test.
//
//   peec_bench [--sizes N,N,...] [--reps R] [--lookups Q] [--dir DIR] [--data FILE]
//              [--batch-cases N] [--batch-model N] [--batch-products N,N,...]
//              [--tshost PATH] [--floor-plugin PATH]
//              [--no-memory] [--no-batch] [--breakdown]
//
// Writes the three files of N entries, as the run would, for profiling:
//   peec_bench --generate DIR N
//
// Internal modes, run in child processes so each peak is the child's own:
//   peec_bench --peak baseline FILE
//   peec_bench --peak plugin MODEL_NET_FILE LEAF_INDEX

#include "MappingGenerator.h"

#include "collector/EvidenceCollector.h"
#include "common/StringFunctions.h"
#include "hostmain/XercesSession.h"
#include "mapping/EecMap.h"
#include "mapping/EventMap.h"
#include "mapping/ProductMap.h"
#include "xml/XmlLoader.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Bench::MappingKind;
using Bench::MappingRecord;
using Clock = std::chrono::steady_clock;

constexpr MappingKind kKinds[] = {MappingKind::Product, MappingKind::Event, MappingKind::Eec};
constexpr std::uint64_t kSeed = 20240611;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double minimum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Every timed load starts from a heap that has given its free memory back, as in a host that
// has just started: otherwise whichever of the two runs second would find the pages the first
// one freed and skip their faults.
void returnFreeMemory() {
    ::malloc_trim(0);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool fileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

std::string directoryOfExecutable() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        throw std::runtime_error("cannot read /proc/self/exe");
    std::string text(path, static_cast<std::size_t>(length));
    return text.substr(0, text.rfind('/'));
}

// The peak resident set of this process so far, from the kernel's high-water mark.
long peakResidentKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::u16string utf16(const std::string& text) {
    std::u16string out;
    std::size_t errorOffset = 0;
    if (!Norvik::fromUtf8(text, out, errorOffset))
        throw std::runtime_error("invalid UTF-8: " + text);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The baseline: the parse that the plug-in's design puts under every load, with the same
// settings, of the same bytes (the file's, followed by the zero byte the plug-in adds).

void bareDomParse(const char* bytes, std::size_t length) {
    using namespace XERCES_CPP_NAMESPACE;
    MemoryManager* const memory = XMLPlatformUtils::fgMemoryManager;
    XercesDOMParser parser(nullptr, memory, nullptr);
    parser.setIncludeIgnorableWhitespace(false);
    parser.setCreateCommentNodes(false);
    parser.setLoadExternalDTD(false);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), length, "fake-id", false,
                             memory);
    parser.parse(source);
    DOMDocument* document = parser.adoptDocument();
    if (document == nullptr || document->getDocumentElement() == nullptr)
        throw std::runtime_error("the bare parse gave no document");
    document->release();
}

void bareDomParse(const std::string& bytes) {
    bareDomParse(bytes.c_str(), bytes.size() + 1);
}

// ---------------------------------------------------------------------------------------------
// The plug-in, reached only through its two exports, as a host reaches it.

class Plugin {
public:
    explicit Plugin(const std::string& path) {
        handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr)
            throw std::runtime_error(std::string("dlopen: ") + ::dlerror());
        load_ = reinterpret_cast<Load>(::dlsym(handle_, "norvikLoadPlugin"));
        unload_ = reinterpret_cast<Unload>(::dlsym(handle_, "norvikUnloadPlugin"));
        if (load_ == nullptr || unload_ == nullptr)
            throw std::runtime_error("the plug-in lacks its exports: " + path);
    }
    ~Plugin() { ::dlclose(handle_); }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    using Owned = std::unique_ptr<Norvik::EvidenceCollector, std::function<void(void*)>>;
    Owned create() const {
        Norvik::EvidenceCollector* collector = load_();
        if (collector == nullptr)
            throw std::runtime_error("norvikLoadPlugin answered null");
        Unload unload = unload_;
        return Owned(collector,
                     [unload](void* c) { unload(static_cast<Norvik::EvidenceCollector*>(c)); });
    }

private:
    using Load = Norvik::EvidenceCollector* (*)();
    using Unload = void (*)(Norvik::EvidenceCollector*);
    void* handle_ = nullptr;
    Load load_ = nullptr;
    Unload unload_ = nullptr;
};

std::string pluginPath() {
    return directoryOfExecutable() + "/ProductEventEvidenceCollector.so";
}

bool setParameter(Norvik::EvidenceCollector& collector, const std::u16string& name,
                  const std::u16string& value) {
    return collector.setParameter(Norvik::toStringRef(name), Norvik::toStringRef(value));
}

std::size_t leafIndex(MappingKind kind) {
    return static_cast<std::size_t>(kind);
}

// ---------------------------------------------------------------------------------------------
// Options and the data sets.

struct Options {
    std::vector<std::size_t> sizes = {10000, 100000, 1000000};
    int reps = 7;
    std::size_t lookups = 200000;
    std::string dir;
    std::string dataFile;
    std::size_t batchCases = 1000000;
    std::size_t batchModel = 10000;
    // The product leaf walks its table on every question, so batch is measured for several
    // sizes of the product file; the event and eec files have batchModel entries.
    std::vector<std::size_t> batchProducts = {100, 1000, 10000};
    std::string tshost;
    std::string floorPlugin;
    bool memory = true;
    bool batch = true;
    bool breakdown = false;
};

struct DataSet {
    std::size_t size = 0;
    std::string modelNetFile;
    std::string files[3];
    std::string bytes[3];
    std::vector<MappingRecord> records[3];
};

// The three files of `size` entries; the product file of `productSize` when that is not 0.
DataSet makeDataSet(const std::string& dir, std::size_t size, std::size_t productSize = 0) {
    DataSet data;
    data.size = size;
    const std::string base = dir + "/m" + std::to_string(size) +
                             (productSize == 0 ? "" : "p" + std::to_string(productSize));
    data.modelNetFile = base + ".net";
    // Hosts open the model itself; the plug-in only derives its mapping files' names from it.
    writeFile(data.modelNetFile, "net\n{\n}\n");
    for (MappingKind kind : kKinds) {
        const std::size_t k = leafIndex(kind);
        const std::size_t count =
            kind == MappingKind::Product && productSize != 0 ? productSize : size;
        data.records[k] = Bench::generateRecords(kind, count, kSeed + count);
        data.bytes[k] = Bench::renderMappingFile(kind, data.records[k]);
        data.files[k] = base + Bench::mappingSuffix(kind);
        writeFile(data.files[k], data.bytes[k]);
    }
    return data;
}

void removeDataSet(const DataSet& data) {
    for (const std::string& file : data.files)
        std::remove(file.c_str());
    std::remove(data.modelNetFile.c_str());
}

// ---------------------------------------------------------------------------------------------
// First load against the bare parse.

struct LoadFigures {
    std::size_t size = 0;
    double megabytes[3] = {};
    std::size_t entries[3] = {};
    double baseline[3] = {};  // fastest bare parse, seconds
    double plugin[3] = {};    // fastest first load through the exports, seconds
    double pairRatio[3] = {}; // median of the per-repetition ratios
    double setParameter = 0;  // fastest ModelNetFile
    double xmlLayer[3] = {};  // fastest loadXmlFile, with --breakdown
    double reader[3] = {};    // fastest readXxxMap, with --breakdown
    double ratio(std::size_t k) const { return plugin[k] / baseline[k]; }
};

// Reads the table of `kind` and keeps it in `kept`, so that its destruction is not timed.
void readTable(MappingKind kind, const std::string& file, std::size_t& entries,
               std::shared_ptr<void>& kept) {
    const std::u16string name = utf16(file);
    switch (kind) {
    case MappingKind::Product: {
        auto table = std::make_shared<Norvik::ProductMap>(Norvik::readProductMap(name));
        entries = table->size();
        kept = table;
        return;
    }
    case MappingKind::Event: {
        auto table = std::make_shared<Norvik::EventMap>(Norvik::readEventMap(name));
        entries = table->size();
        kept = table;
        return;
    }
    case MappingKind::Eec: {
        auto table = std::make_shared<Norvik::EecMap>(Norvik::readEecMap(name));
        entries = table->size();
        kept = table;
        return;
    }
    }
}

LoadFigures measureLoads(const Plugin& plugin, const DataSet& data, int reps, bool breakdown) {
    LoadFigures figures;
    figures.size = data.size;
    std::vector<double> bare[3], load[3], ratios[3], layer[3], reader[3], parameter;
    const std::u16string modelNetFile = utf16(data.modelNetFile);
    for (int rep = 0; rep < reps; ++rep) {
        Plugin::Owned composite = plugin.create();
        Clock::time_point start = Clock::now();
        setParameter(*composite, u"ModelNetFile", modelNetFile);
        parameter.push_back(secondsSince(start));
        for (MappingKind kind : kKinds) {
            const std::size_t k = leafIndex(kind);
            Norvik::EvidenceCollector* leaf = composite->getChild(static_cast<std::int32_t>(k));
            double bareTime = 0;
            double loadTime = 0;
            // Which of the two goes first changes from one repetition to the next.
            const bool bareFirst = (rep + static_cast<int>(k)) % 2 == 0;
            for (int turn = 0; turn < 2; ++turn) {
                returnFreeMemory();
                start = Clock::now();
                if ((turn == 0) == bareFirst) {
                    bareDomParse(data.bytes[k]);
                    bareTime = secondsSince(start);
                } else {
                    if (!leaf->providesEvidence())
                        throw std::runtime_error("a leaf gives no evidence");
                    loadTime = secondsSince(start);
                }
            }
            figures.entries[k] = static_cast<std::size_t>(leaf->getStateCount() - 1);
            figures.megabytes[k] = static_cast<double>(data.bytes[k].size()) / (1 << 20);
            bare[k].push_back(bareTime);
            load[k].push_back(loadTime);
            ratios[k].push_back(loadTime / bareTime);

            if (breakdown) {
                // Where the time goes: the XML layer alone, and the reader without the leaf.
                returnFreeMemory();
                start = Clock::now();
                if (Norvik::loadXmlFile(utf16(data.files[k])).empty())
                    throw std::runtime_error("loadXmlFile gave no document");
                layer[k].push_back(secondsSince(start));
                std::size_t entries = 0;
                std::shared_ptr<void> kept;
                returnFreeMemory();
                start = Clock::now();
                readTable(kind, data.files[k], entries, kept);
                reader[k].push_back(secondsSince(start));
                if (entries != figures.entries[k])
                    throw std::runtime_error("the reader and the leaf disagree on the table");
            }
        }
    }
    for (std::size_t k = 0; k < 3; ++k) {
        figures.baseline[k] = minimum(bare[k]);
        figures.plugin[k] = minimum(load[k]);
        figures.pairRatio[k] = median(ratios[k]);
        figures.xmlLayer[k] = minimum(layer[k]);
        figures.reader[k] = minimum(reader[k]);
    }
    figures.setParameter = minimum(parameter);
    return figures;
}

// ---------------------------------------------------------------------------------------------
// getState against a bare std::map look-up of the same keys.

struct LookupFigures {
    std::string table;
    std::string kind; // "hits" or "misses"
    std::size_t queries;
    double getState; // seconds per query
    double bareMap;  // seconds per query
};

// One query as the host gives it (parameter texts) and as the bare map is asked (its key), with
// the state the answer must be.
template <class Key> struct Query {
    std::u16string first;
    std::u16string second;
    Key key;
    std::int32_t expected;
};

// getState's cost is (set the parameters + getState) - (set the parameters alone), each loop's
// fastest repetition; the loops alternate. Every answer is checked against the expected state.
template <class Key, class Map>
LookupFigures timeLookups(const std::string& table, const std::string& kind,
                          Norvik::EvidenceCollector& leaf, const std::u16string& firstName,
                          const std::u16string& secondName, const Map& bare,
                          const std::vector<Query<Key>>& queries, int reps) {
    double withState = 1e300;
    double parametersOnly = 1e300;
    double bareLookup = 1e300;
    for (int rep = 0; rep < reps; ++rep) {
        std::size_t wrong = 0;
        Clock::time_point start = Clock::now();
        for (const Query<Key>& q : queries) {
            setParameter(leaf, firstName, q.first);
            if (!secondName.empty())
                setParameter(leaf, secondName, q.second);
            wrong += leaf.getState() != q.expected;
        }
        withState = std::min(withState, secondsSince(start));

        start = Clock::now();
        for (const Query<Key>& q : queries) {
            setParameter(leaf, firstName, q.first);
            if (!secondName.empty())
                setParameter(leaf, secondName, q.second);
        }
        parametersOnly = std::min(parametersOnly, secondsSince(start));

        start = Clock::now();
        for (const Query<Key>& q : queries) {
            const auto it = bare.find(q.key);
            wrong += (it == bare.end() ? 0 : it->second) != q.expected;
        }
        bareLookup = std::min(bareLookup, secondsSince(start));
        if (wrong != 0)
            throw std::runtime_error(table + " " + kind + ": " + std::to_string(wrong) +
                                     " wrong answers");
    }
    const double n = static_cast<double>(queries.size());
    return {table, kind, queries.size(), std::max(withState - parametersOnly, 0.0) / n,
            bareLookup / n};
}

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::size_t below(std::size_t bound) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>((state_ >> 33) % bound);
    }

private:
    std::uint64_t state_;
};

std::string foldAscii(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<LookupFigures> measureAllLookups(const Plugin& plugin, const DataSet& data,
                                             std::size_t count, int reps) {
    std::vector<LookupFigures> out;
    Plugin::Owned composite = plugin.create();
    setParameter(*composite, u"ModelNetFile", utf16(data.modelNetFile));
    Random random(kSeed);

    { // events: (source id, event id)
        const auto& records = data.records[leafIndex(MappingKind::Event)];
        std::map<Norvik::EventKey, std::int32_t> bare;
        for (const MappingRecord& r : records)
            bare.emplace(Norvik::EventKey{utf16(r.text), r.eventId}, r.state);
        std::vector<Query<Norvik::EventKey>> hits, misses;
        while (hits.size() < count || misses.size() < count) {
            const MappingRecord& r = records[random.below(records.size())];
            const std::int32_t id = random.below(2) == 0 ? r.eventId + 1 : r.eventId;
            Norvik::EventKey key{utf16(r.text), id};
            const auto found = bare.find(key);
            auto& into = found != bare.end() ? hits : misses;
            if (into.size() < count)
                into.push_back({key.first, utf16(std::to_string(id)), key,
                                found != bare.end() ? found->second : 0});
        }
        Norvik::EvidenceCollector& leaf = *composite->getChild(1);
        leaf.providesEvidence();
        for (const auto* queries : {&hits, &misses})
            out.push_back(timeLookups("event", queries == &hits ? "hits" : "misses", leaf,
                                      u"SourceId", u"EventId", bare, *queries, reps));
    }
    { // extended error codes: (event id, code), the code handed over inside EventData
        const auto& records = data.records[leafIndex(MappingKind::Eec)];
        std::map<Norvik::EecKey, std::int32_t> bare;
        for (const MappingRecord& r : records)
            bare.emplace(Norvik::EecKey{r.eventId, utf16(r.text)}, r.state);
        std::vector<Query<Norvik::EecKey>> hits, misses;
        while (hits.size() < count || misses.size() < count) {
            const MappingRecord& r = records[random.below(records.size())];
            const std::string code = random.below(2) == 0 ? r.text + "Z" : r.text;
            Norvik::EecKey key{r.eventId, utf16(code)};
            const auto found = bare.find(key);
            auto& into = found != bare.end() ? hits : misses;
            if (into.size() < count)
                into.push_back({utf16(std::to_string(r.eventId)),
                                utf16("Severity=2,EC=" + code + ",Origin=engine"), key,
                                found != bare.end() ? found->second : 0});
        }
        Norvik::EvidenceCollector& leaf = *composite->getChild(2);
        leaf.providesEvidence();
        for (const auto* queries : {&hits, &misses})
            out.push_back(timeLookups("eec", queries == &hits ? "hits" : "misses", leaf, u"EventId",
                                      u"EventData", bare, *queries, reps));
    }
    { // products: the leaf matches ignoring case, the first match in table order winning; the
      // bare map is keyed by the folded class, so that it answers the same question
        const auto& records = data.records[leafIndex(MappingKind::Product)];
        std::map<std::u16string, std::int32_t> exact;
        for (const MappingRecord& r : records)
            exact.emplace(utf16(r.text), r.state);
        std::map<std::string, std::int32_t> bare;
        for (const auto& [key, state] : exact)
            bare.emplace(foldAscii(Norvik::toUtf8(key)), state);
        Norvik::EvidenceCollector& leaf = *composite->getChild(0);
        leaf.providesEvidence();

        // A leaf that walks its whole table for every question gets a few questions only.
        const Clock::time_point start = Clock::now();
        setParameter(leaf, u"ProductClass", u"no such product class");
        leaf.getState();
        const bool slow = secondsSince(start) > 20e-6;
        const std::size_t wanted = slow ? std::min<std::size_t>(count, 100) : count;
        std::vector<Query<std::string>> hits, misses;
        while (hits.size() < wanted || misses.size() < wanted) {
            const MappingRecord& r = records[random.below(records.size())];
            std::string text = random.below(2) == 0 ? r.text + " Z" : r.text;
            if (random.below(4) == 0)
                text = foldAscii(text);
            const auto found = bare.find(foldAscii(text));
            auto& into = found != bare.end() ? hits : misses;
            if (into.size() < wanted)
                into.push_back(
                    {utf16(text), {}, foldAscii(text), found != bare.end() ? found->second : 0});
        }
        for (const auto* queries : {&hits, &misses})
            out.push_back(timeLookups("product", queries == &hits ? "hits" : "misses", leaf,
                                      u"ProductClass", u"", bare, *queries, slow ? 1 : reps));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Peak memory, each load in a child process of its own.

// Runs this program with `arguments` and answers what it wrote to standard output.
std::string runChild(const std::vector<std::string>& arguments) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork");
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        std::_Exit(127);
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("child " + arguments[1] + " " + arguments[2] +
                                 " failed: " + output);
    return output;
}

long childPeakKib(const std::vector<std::string>& arguments) {
    const std::string output = runChild(arguments);
    const std::size_t at = output.find("peak_kib=");
    if (at == std::string::npos)
        throw std::runtime_error("no peak from the child: " + output);
    return std::strtol(output.c_str() + at + 9, nullptr, 10);
}

int runPeakChild(int argc, char** argv) {
    Troubleshooter::XercesSession xerces;
    const std::string mode = argv[2];
    if (mode == "baseline" && argc == 4) {
        // The bytes held as the plug-in holds them: one buffer of the file and a zero byte.
        const int fd = ::open(argv[3], O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0)
            throw std::runtime_error(std::string("cannot open ") + argv[3]);
        const auto size = static_cast<std::size_t>(info.st_size);
        std::unique_ptr<char[]> buffer(new char[size + 1]);
        std::size_t done = 0;
        for (ssize_t got; done < size && (got = ::read(fd, buffer.get() + done, size - done)) > 0;)
            done += static_cast<std::size_t>(got);
        ::close(fd);
        buffer[done] = '\0';
        bareDomParse(buffer.get(), done + 1);
    } else if (mode == "plugin" && argc == 5) {
        const Plugin plugin(pluginPath());
        Plugin::Owned composite = plugin.create();
        setParameter(*composite, u"ModelNetFile", utf16(argv[3]));
        composite->getChild(std::atoi(argv[4]))->providesEvidence();
    } else {
        std::fprintf(stderr, "usage: peec_bench --peak baseline FILE | plugin MODEL LEAF\n");
        return 2;
    }
    std::printf("peak_kib=%ld\n", peakResidentKib());
    return 0;
}

// ---------------------------------------------------------------------------------------------
// tshost batch against the same tool with the constant plug-in.

struct BatchFigures {
    std::size_t cases = 0;
    std::size_t modelSize = 0;
    std::size_t productSize = 0;
    double real = 0;  // fastest, seconds
    double floor = 0; // fastest, seconds
};

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// Cases as a host would record them: known and unknown product classes, events and codes.
void writeCases(const std::string& path, const DataSet& model, std::size_t count) {
    const auto& products = model.records[leafIndex(MappingKind::Product)];
    const auto& events = model.records[leafIndex(MappingKind::Event)];
    const auto& eecs = model.records[leafIndex(MappingKind::Eec)];
    Random random(kSeed ^ count);
    std::string out = "ProductClass,SourceId,EventId,EventData\n";
    out.reserve(count * 96);
    for (std::size_t i = 0; i < count; ++i) {
        const MappingRecord& product = products[random.below(products.size())];
        const MappingRecord& event = events[random.below(events.size())];
        const MappingRecord& eec = eecs[random.below(eecs.size())];
        // Half of the cases name the event of a known code, half a known event.
        const std::int32_t eventId = random.below(2) == 0 ? eec.eventId : event.eventId;
        out += csvField(random.below(10) == 0 ? product.text + " Z" : product.text);
        out += ',';
        out += csvField(event.text);
        out += ',';
        out += std::to_string(eventId);
        out += ',';
        out += csvField("Severity=2,EC=" + eec.text + ",Origin=engine");
        out += '\n';
    }
    writeFile(path, out);
}

std::size_t countLines(const std::string& path) {
    const std::string content = readFile(path);
    return static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
}

double timeTool(const std::string& tool, const std::vector<std::string>& arguments,
                const std::string& log) {
    const Clock::time_point start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork");
    if (child == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
            ::close(fd);
        }
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(tool.c_str(), argv.data());
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const double seconds = secondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(tool + " failed, see " + log);
    return seconds;
}

BatchFigures measureBatch(const Options& options, const DataSet& model) {
    BatchFigures figures;
    figures.cases = options.batchCases;
    figures.modelSize = model.size;
    figures.productSize = model.records[leafIndex(MappingKind::Product)].size();
    const std::string cases = options.dir + "/cases.csv";
    const std::string realOut = options.dir + "/batch-real.csv";
    const std::string floorOut = options.dir + "/batch-floor.csv";
    const std::string log = options.dir + "/batch.log";
    writeCases(cases, model, options.batchCases);
    std::vector<double> real, floor;
    const int reps = std::min(options.reps, 3);
    for (int rep = 0; rep < reps; ++rep) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool realTurn = (turn == 0) == (rep % 2 == 0);
            const std::string& out = realTurn ? realOut : floorOut;
            const std::string plugin = realTurn ? pluginPath() : options.floorPlugin;
            const double seconds =
                timeTool(options.tshost,
                         {"batch", model.modelNetFile, cases, "--plugin", plugin, "-o", out}, log);
            (realTurn ? real : floor).push_back(seconds);
        }
    }
    for (const std::string* out : {&realOut, &floorOut}) {
        if (countLines(*out) != options.batchCases + 1)
            throw std::runtime_error(*out + ": not one row per case");
    }
    figures.real = minimum(real);
    figures.floor = minimum(floor);
    for (const std::string& file : {cases, realOut, floorOut, log})
        std::remove(file.c_str());
    return figures;
}

// ---------------------------------------------------------------------------------------------

std::vector<std::size_t> parseSizes(const std::string& text) {
    std::vector<std::size_t> sizes;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        sizes.push_back(std::stoul(item));
    return sizes;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error("missing value after " + arg);
            return argv[++i];
        };
        if (arg == "--sizes")
            options.sizes = parseSizes(value());
        else if (arg == "--reps")
            options.reps = std::max(1, std::stoi(value()));
        else if (arg == "--lookups")
            options.lookups = std::max<std::size_t>(1, std::stoul(value()));
        else if (arg == "--dir")
            options.dir = value();
        else if (arg == "--data")
            options.dataFile = value();
        else if (arg == "--batch-cases")
            options.batchCases = std::max<std::size_t>(1, std::stoul(value()));
        else if (arg == "--batch-model")
            options.batchModel = std::max<std::size_t>(1, std::stoul(value()));
        else if (arg == "--batch-products")
            options.batchProducts = parseSizes(value());
        else if (arg == "--tshost")
            options.tshost = value();
        else if (arg == "--floor-plugin")
            options.floorPlugin = value();
        else if (arg == "--no-memory")
            options.memory = false;
        else if (arg == "--no-batch")
            options.batch = false;
        else if (arg == "--breakdown")
            options.breakdown = true;
        else
            throw std::runtime_error("unknown option " + arg);
    }
    if (options.sizes.empty())
        throw std::runtime_error("no sizes");
    if (options.tshost.empty())
        options.tshost = directoryOfExecutable() + "/tshost";
    if (options.floorPlugin.empty())
        options.floorPlugin = directoryOfExecutable() + "/ConstantEvidencePlugin.so";
    return options;
}

const char* verdict(double value, double target) {
    return value <= target ? "ok" : "MISSED";
}

int run(const Options& given) {
    // Each line as it is made, also when the report goes through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options = given;
    bool madeDir = false;
    if (options.dir.empty()) {
        char pattern[] = "/tmp/peec_bench.XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp");
        options.dir = pattern;
        madeDir = true;
    }
    Troubleshooter::XercesSession xerces;
    const Plugin plugin(pluginPath());
    std::printf("peec_bench: %ld cores online; %d repetitions, bare parse and plug-in alternated; "
                "files in %s\n",
                ::sysconf(_SC_NPROCESSORS_ONLN), options.reps, options.dir.c_str());

    std::vector<LoadFigures> loads;
    DataSet largest;
    std::vector<DataSet> kept;
    for (std::size_t size : options.sizes) {
        DataSet data = makeDataSet(options.dir, size);
        loads.push_back(measureLoads(plugin, data, options.reps, options.breakdown));
        const LoadFigures& f = loads.back();
        std::printf("\nfirst load, N = %zu (fastest of %d; seconds)\n", size, options.reps);
        std::printf("  %-8s %8s %9s %10s %10s %8s %10s", "file", "MiB", "entries", "bare DOM",
                    "plug-in", "ratio", "pair med.");
        if (options.breakdown)
            std::printf(" %10s %10s", "xml layer", "reader");
        std::printf("\n");
        for (MappingKind kind : kKinds) {
            const std::size_t k = leafIndex(kind);
            std::printf("  %-8s %8.1f %9zu %10.4f %10.4f %8.3f %10.3f", Bench::mappingName(kind),
                        f.megabytes[k], f.entries[k], f.baseline[k], f.plugin[k], f.ratio(k),
                        f.pairRatio[k]);
            if (options.breakdown)
                std::printf(" %10.4f %10.4f", f.xmlLayer[k], f.reader[k]);
            std::printf("\n");
        }
        std::printf("  setParameter(ModelNetFile): %.1f us\n", f.setParameter * 1e6);
        if (largest.size < size) {
            if (largest.size != 0)
                kept.push_back(std::move(largest));
            largest = std::move(data);
        } else {
            kept.push_back(std::move(data));
        }
    }

    const std::vector<LookupFigures> lookups =
        measureAllLookups(plugin, largest, options.lookups, options.reps);
    std::printf("\ngetState on the N = %zu tables (per query; fastest of %d)\n", largest.size,
                options.reps);
    for (const LookupFigures& l : lookups) {
        std::printf(
            "  %-7s %-6s %7zu queries  getState %10.1f ns  std::map %8.1f ns  ratio %7.2f\n",
            l.table.c_str(), l.kind.c_str(), l.queries, l.getState * 1e9, l.bareMap * 1e9,
            l.getState / l.bareMap);
    }

    std::vector<std::pair<long, long>> peaks;
    if (options.memory) {
        std::printf("\npeak resident memory, N = %zu, one load per child process\n", largest.size);
        for (MappingKind kind : kKinds) {
            const std::size_t k = leafIndex(kind);
            const long bare = childPeakKib({"peec_bench", "--peak", "baseline", largest.files[k]});
            const long load = childPeakKib(
                {"peec_bench", "--peak", "plugin", largest.modelNetFile, std::to_string(k)});
            peaks.emplace_back(bare, load);
            std::printf("  %-7s bare parse %8.1f MiB  plug-in load %8.1f MiB  ratio %6.3f\n",
                        Bench::mappingName(kind), bare / 1024.0, load / 1024.0,
                        static_cast<double>(load) / static_cast<double>(bare));
        }
    }

    std::vector<BatchFigures> batches;
    if (options.batch) {
        if (!fileExists(options.tshost) || !fileExists(options.floorPlugin)) {
            std::printf("\ntshost batch: skipped, %s or %s is missing\n", options.tshost.c_str(),
                        options.floorPlugin.c_str());
        } else {
            std::printf("\ntshost batch, %zu cases, event and eec files of %zu entries (fastest "
                        "of %d; seconds)\n",
                        options.batchCases, options.batchModel, std::min(options.reps, 3));
            std::printf("  product classes   real plug-in   constant plug-in (floor)   ratio\n");
            for (std::size_t products : options.batchProducts) {
                const DataSet model = makeDataSet(options.dir, options.batchModel, products);
                const BatchFigures batch = measureBatch(options, model);
                removeDataSet(model);
                std::printf("  %15zu   %12.3f   %24.3f   %5.2f\n", batch.productSize, batch.real,
                            batch.floor, batch.real / batch.floor);
                batches.push_back(batch);
            }
        }
    }

    std::printf("\nratios against the targets\n");
    const LoadFigures* at100k = nullptr;
    const LoadFigures* at1m = nullptr;
    for (const LoadFigures& f : loads) {
        if (f.size == 100000)
            at100k = &f;
        if (f.size == 1000000)
            at1m = &f;
        if (f.size < 100000)
            continue;
        for (MappingKind kind : kKinds) {
            const std::size_t k = leafIndex(kind);
            std::printf("  first load / bare parse, %-7s N = %-8zu %6.3f  (<= 1.10) %s\n",
                        Bench::mappingName(kind), f.size, f.ratio(k), verdict(f.ratio(k), 1.10));
        }
    }
    if (at100k != nullptr && at1m != nullptr) {
        for (MappingKind kind : kKinds) {
            const std::size_t k = leafIndex(kind);
            const double growth = at1m->plugin[k] / at100k->plugin[k];
            std::printf("  load at 1M / load at 100k, %-7s %6.2f  (<= 11) %s  [bare parse %.2f]\n",
                        Bench::mappingName(kind), growth, verdict(growth, 11),
                        at1m->baseline[k] / at100k->baseline[k]);
        }
    }
    for (const LookupFigures& l : lookups) {
        if (l.table == "product")
            continue;
        const double ratio = l.getState / l.bareMap;
        std::printf("  getState / std::map, %-5s %-6s %6.2f  (<= 1.5) %s\n", l.table.c_str(),
                    l.kind.c_str(), ratio, verdict(ratio, 1.5));
    }
    for (const BatchFigures& batch : batches) {
        const double ratio = batch.real / batch.floor;
        std::printf("  tshost batch / floor, %6zu product classes %6.2f  (<= 2) %s\n",
                    batch.productSize, ratio, verdict(ratio, 2));
    }
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        const double ratio =
            static_cast<double>(peaks[k].second) / static_cast<double>(peaks[k].first);
        std::printf("  peak memory / bare parse's, %-7s %6.3f  (<= 1.10) %s\n",
                    Bench::mappingName(kKinds[k]), ratio, verdict(ratio, 1.10));
    }

    if (!options.dataFile.empty()) {
        std::ofstream data(options.dataFile, std::ios::trunc);
        data << "# N\tbare_products_s\tplugin_products_s\tbare_events_s\tplugin_events_s"
                "\tbare_eecs_s\tplugin_eecs_s\n";
        for (const LoadFigures& f : loads) {
            data << f.size;
            for (std::size_t k = 0; k < 3; ++k)
                data << '\t' << f.baseline[k] << '\t' << f.plugin[k];
            data << '\n';
        }
    }
    if (madeDir) {
        removeDataSet(largest);
        for (const DataSet& data : kept)
            removeDataSet(data);
        ::rmdir(options.dir.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 3 && std::strcmp(argv[1], "--peak") == 0)
            return runPeakChild(argc, argv);
        if (argc == 4 && std::strcmp(argv[1], "--generate") == 0) {
            const DataSet data = makeDataSet(argv[2], std::stoul(argv[3]));
            std::printf("%s\n", data.modelNetFile.c_str());
            return 0;
        }
        return run(parseOptions(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "peec_bench: %s\n", e.what());
        return 1;
    }
}
