// Mapping-file loading measured the way a host pays for it, against a bare Xerces-C DOM parse of
// the same bytes in the same process, plus look-ups and peak memory. Prints ratios only as
// figures: it asserts nothing about time, so it also serves as the smoke test.
//
//   peec_bench [--sizes N,N,...] [--reps R] [--lookups Q] [--dir DIR] [--data FILE]
//              [--tshost PATH --floor-plugin PATH --batch-cases N] [--no-memory]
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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <map>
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
volatile long long sink = 0;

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

// ---------------------------------------------------------------------------------------------
// The baseline: the parse the plug-in's design puts under every load, with the same settings.

void bareDomParse(const std::string& bytes) {
    using namespace XERCES_CPP_NAMESPACE;
    MemoryManager* const memory = XMLPlatformUtils::fgMemoryManager;
    XercesDOMParser parser(nullptr, memory, nullptr);
    parser.setIncludeIgnorableWhitespace(false);
    parser.setCreateCommentNodes(false);
    parser.setLoadExternalDTD(false);
    // The plug-in parses the file's bytes followed by its terminating zero byte.
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.c_str()), bytes.size() + 1,
                             "fake-id", false, memory);
    parser.parse(source);
    DOMDocument* document = parser.adoptDocument();
    if (document == nullptr || document->getDocumentElement() == nullptr)
        throw std::runtime_error("baseline parse gave no document");
    document->release();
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
            throw std::runtime_error("plug-in lacks its exports: " + path);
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

bool setParameter(Norvik::EvidenceCollector& collector, const std::u16string& name,
                  const std::u16string& value) {
    return collector.setParameter(Norvik::toStringRef(name), Norvik::toStringRef(value));
}

std::u16string utf16(const std::string& text) {
    std::u16string out;
    std::size_t errorOffset = 0;
    if (!Norvik::fromUtf8(text, out, errorOffset))
        throw std::runtime_error("invalid UTF-8: " + text);
    return out;
}

std::size_t leafIndex(MappingKind kind) {
    return static_cast<std::size_t>(kind);
}

// ---------------------------------------------------------------------------------------------
// Options and the data set.

struct Options {
    std::vector<std::size_t> sizes = {10000, 100000, 1000000};
    int reps = 5;
    std::size_t lookups = 200000;
    std::string dir;
    std::string dataFile;
    std::string tshost;
    std::string floorPlugin;
    std::size_t batchCases = 1000000;
    bool memory = true;
};

struct DataSet {
    std::size_t size = 0;
    std::string modelNetFile;
    std::string files[3];
    std::string bytes[3];
    std::vector<MappingRecord> records[3];
};

DataSet makeDataSet(const Options& options, std::size_t size) {
    DataSet data;
    data.size = size;
    const std::string base = options.dir + "/m" + std::to_string(size);
    data.modelNetFile = base + ".net";
    for (MappingKind kind : kKinds) {
        const std::size_t k = leafIndex(kind);
        data.records[k] = Bench::generateRecords(kind, size, kSeed + size);
        data.bytes[k] = Bench::renderMappingFile(kind, data.records[k]);
        data.files[k] = base + Bench::mappingSuffix(kind);
        writeFile(data.files[k], data.bytes[k]);
    }
    return data;
}

// ---------------------------------------------------------------------------------------------
// First load against the bare parse.

struct LoadFigures {
    std::size_t size = 0;
    double baseline[3] = {};   // median seconds
    double plugin[3] = {};     // median seconds
    double ratio[3] = {};      // median of the per-repetition ratios
    double xmlLayer[3] = {};   // loadXmlFile alone
    double reader[3] = {};     // readXxxMap alone
    double totalRatio = 0;     // setParameter and all three first loads / three bare parses
    std::size_t entries[3] = {};
};

std::size_t readTable(MappingKind kind, const std::string& file) {
    const std::u16string name = utf16(file);
    switch (kind) {
    case MappingKind::Product:
        return Norvik::readProductMap(name).size();
    case MappingKind::Event:
        return Norvik::readEventMap(name).size();
    case MappingKind::Eec:
        return Norvik::readEecMap(name).size();
    }
    return 0;
}

LoadFigures measureLoads(const Plugin& plugin, const DataSet& data, int reps) {
    LoadFigures figures;
    figures.size = data.size;
    std::vector<double> baseline[3], loads[3], ratios[3], layer[3], reader[3], totals;
    const std::u16string modelNetFile = utf16(data.modelNetFile);
    for (int rep = 0; rep < reps; ++rep) {
        Plugin::Owned composite = plugin.create();
        Clock::time_point start = Clock::now();
        setParameter(*composite, u"ModelNetFile", modelNetFile);
        double total = secondsSince(start);
        double bareTotal = 0;
        for (MappingKind kind : kKinds) {
            const std::size_t k = leafIndex(kind);
            Norvik::EvidenceCollector* leaf = composite->getChild(static_cast<std::int32_t>(k));
            double bare = 0;
            double load = 0;
            // Alternate which of the two goes first, so neither always finds the caches and the
            // allocator warmed up by the other.
            const bool bareFirst = (rep + static_cast<int>(k)) % 2 == 0;
            for (int turn = 0; turn < 2; ++turn) {
                start = Clock::now();
                if ((turn == 0) == bareFirst) {
                    bareDomParse(data.bytes[k]);
                    bare = secondsSince(start);
                } else {
                    if (!leaf->providesEvidence())
                        throw std::runtime_error("leaf gives no evidence");
                    load = secondsSince(start);
                }
            }
            figures.entries[k] = static_cast<std::size_t>(leaf->getStateCount() - 1);
            baseline[k].push_back(bare);
            loads[k].push_back(load);
            ratios[k].push_back(load / bare);
            total += load;
            bareTotal += bare;

            // Where the time goes: the XML layer alone, and the reader without the collector.
            start = Clock::now();
            if (Norvik::loadXmlFile(utf16(data.files[k])).empty())
                throw std::runtime_error("loadXmlFile gave no document");
            layer[k].push_back(secondsSince(start));
            start = Clock::now();
            if (readTable(kind, data.files[k]) != figures.entries[k])
                throw std::runtime_error("reader and collector disagree on the table");
            reader[k].push_back(secondsSince(start));
        }
        totals.push_back(total / bareTotal);
    }
    for (std::size_t k = 0; k < 3; ++k) {
        figures.baseline[k] = median(baseline[k]);
        figures.plugin[k] = median(loads[k]);
        figures.ratio[k] = median(ratios[k]);
        figures.xmlLayer[k] = median(layer[k]);
        figures.reader[k] = median(reader[k]);
    }
    figures.totalRatio = median(totals);
    return figures;
}

// ---------------------------------------------------------------------------------------------
// getState against a bare std::map look-up of the same keys.

struct LookupFigures {
    const char* table;
    const char* kind; // "hits" or "misses"
    std::size_t queries;
    double getState; // seconds per query
    double bareMap;  // seconds per query
};

// One query as the host would give it (parameter texts) and as the bare map is asked (the key).
template <class Key> struct Query {
    std::u16string first;  // SourceId, or EventId for the eec leaf
    std::u16string second; // EventId, or EventData for the eec leaf
    Key key;
};

template <class Key>
void measureLookups(const char* tableName, Norvik::EvidenceCollector& leaf,
                    const std::u16string& firstName, const std::u16string& secondName,
                    const std::map<Key, std::int32_t>& bare, const std::vector<Query<Key>>& hits,
                    const std::vector<Query<Key>>& misses, int reps,
                    std::vector<LookupFigures>& out) {
    for (const auto* queries : {&hits, &misses}) {
        // getState cost = (set parameters + getState) - (set parameters alone); each loop's
        // fastest repetition, alternated with the others.
        double withState = 1e300, parametersOnly = 1e300, bareLookup = 1e300;
        for (int rep = 0; rep < reps; ++rep) {
            long long stateSum = 0;
            Clock::time_point start = Clock::now();
            for (const Query<Key>& q : *queries) {
                setParameter(leaf, firstName, q.first);
                setParameter(leaf, secondName, q.second);
                stateSum += leaf.getState();
            }
            withState = std::min(withState, secondsSince(start));

            start = Clock::now();
            for (const Query<Key>& q : *queries) {
                setParameter(leaf, firstName, q.first);
                setParameter(leaf, secondName, q.second);
            }
            parametersOnly = std::min(parametersOnly, secondsSince(start));

            long long bareSum = 0;
            start = Clock::now();
            for (const Query<Key>& q : *queries) {
                const auto it = bare.find(q.key);
                bareSum += it == bare.end() ? 0 : it->second;
            }
            bareLookup = std::min(bareLookup, secondsSince(start));
            if (stateSum != bareSum)
                throw std::runtime_error(std::string(tableName) +
                                         ": getState and the bare map disagree");
        }
        const double n = static_cast<double>(queries->size());
        out.push_back({tableName, queries == &hits ? "hits" : "misses", queries->size(),
                       std::max(withState - parametersOnly, 0.0) / n, bareLookup / n});
    }
}

std::vector<LookupFigures> measureAllLookups(const Plugin& plugin, const DataSet& data,
                                             std::size_t count, int reps) {
    std::vector<LookupFigures> out;
    Plugin::Owned composite = plugin.create();
    setParameter(*composite, u"ModelNetFile", utf16(data.modelNetFile));
    std::uint64_t state = kSeed;
    auto random = [&state](std::size_t bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>((state >> 33) % bound);
    };

    { // events: (source id, event id)
        const auto& records = data.records[leafIndex(MappingKind::Event)];
        std::map<Norvik::EventKey, std::int32_t> bare;
        for (const MappingRecord& r : records)
            bare.emplace(Norvik::EventKey{utf16(r.text), r.eventId}, r.state);
        std::vector<Query<Norvik::EventKey>> hits, misses;
        while (hits.size() < count || misses.size() < count) {
            const MappingRecord& r = records[random(records.size())];
            const std::int32_t id = misses.size() < count && random(2) == 0 ? r.eventId + 1
                                                                             : r.eventId;
            Norvik::EventKey key{utf16(r.text), id};
            auto& into = bare.count(key) != 0 ? hits : misses;
            if (into.size() < count)
                into.push_back({key.first, utf16(std::to_string(id)), key});
        }
        Norvik::EvidenceCollector& leaf = *composite->getChild(1);
        leaf.providesEvidence();
        measureLookups<Norvik::EventKey>("event", leaf, u"SourceId", u"EventId", bare, hits,
                                         misses, reps, out);
    }
    { // extended error codes: (event id, code), the code handed over inside EventData
        const auto& records = data.records[leafIndex(MappingKind::Eec)];
        std::map<Norvik::EecKey, std::int32_t> bare;
        for (const MappingRecord& r : records)
            bare.emplace(Norvik::EecKey{r.eventId, utf16(r.text)}, r.state);
        std::vector<Query<Norvik::EecKey>> hits, misses;
        while (hits.size() < count || misses.size() < count) {
            const MappingRecord& r = records[random(records.size())];
            const std::string code = misses.size() < count && random(2) == 0 ? r.text + "Z"
                                                                              : r.text;
            Norvik::EecKey key{r.eventId, utf16(code)};
            auto& into = bare.count(key) != 0 ? hits : misses;
            if (into.size() < count)
                into.push_back({utf16(std::to_string(r.eventId)),
                                utf16("Severity=2,EC=" + code + ",Origin=engine"), key});
        }
        Norvik::EvidenceCollector& leaf = *composite->getChild(2);
        leaf.providesEvidence();
        measureLookups<Norvik::EecKey>("eec", leaf, u"EventId", u"EventData", bare, hits, misses,
                                       reps, out);
    }
    { // products: the leaf walks its table ignoring case, so only a few queries
        const auto& records = data.records[leafIndex(MappingKind::Product)];
        std::map<std::u16string, std::int32_t> bare;
        for (const MappingRecord& r : records)
            bare.emplace(utf16(r.text), r.state);
        Norvik::EvidenceCollector& leaf = *composite->getChild(0);
        leaf.providesEvidence();
        const std::size_t few = std::max<std::size_t>(1, std::min<std::size_t>(count, 100));
        std::vector<std::u16string> queries;
        while (queries.size() < few)
            queries.push_back(utf16(records[random(records.size())].text));
        double walk = 1e300, bareLookup = 1e300;
        for (int rep = 0; rep < std::min(reps, 2); ++rep) {
            Clock::time_point start = Clock::now();
            long long sum = 0;
            for (const std::u16string& q : queries) {
                setParameter(leaf, u"ProductClass", q);
                sum += leaf.getState();
            }
            walk = std::min(walk, secondsSince(start));
            start = Clock::now();
            for (const std::u16string& q : queries)
                sum -= bare.find(q)->second;
            bareLookup = std::min(bareLookup, secondsSince(start));
            // Case twins make a few walks answer another entry's state, so the sum is only kept
            // from being optimised away.
            sink = sink + sum;
        }
        out.push_back({"product", "hits", few, walk / static_cast<double>(few),
                       bareLookup / static_cast<double>(few)});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Peak memory, each load in a child process of its own.

long childPeakKib(const std::vector<std::string>& arguments) {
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
    const std::size_t at = output.find("peak_kib=");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos)
        throw std::runtime_error("peak child failed: " + output);
    return std::strtol(output.c_str() + at + 9, nullptr, 10);
}

int runPeakChild(int argc, char** argv) {
    Troubleshooter::XercesSession xerces;
    const std::string mode = argv[2];
    if (mode == "baseline" && argc == 4) {
        // Read as the plug-in reads: the whole file into one buffer, then parse it.
        bareDomParse(readFile(argv[3]));
    } else if (mode == "plugin" && argc == 5) {
        const Plugin plugin(directoryOfExecutable() + "/ProductEventEvidenceCollector.so");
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
            options.lookups = std::stoul(value());
        else if (arg == "--dir")
            options.dir = value();
        else if (arg == "--data")
            options.dataFile = value();
        else if (arg == "--tshost")
            options.tshost = value();
        else if (arg == "--floor-plugin")
            options.floorPlugin = value();
        else if (arg == "--batch-cases")
            options.batchCases = std::stoul(value());
        else if (arg == "--no-memory")
            options.memory = false;
        else
            throw std::runtime_error("unknown option " + arg);
    }
    if (options.sizes.empty())
        throw std::runtime_error("no sizes");
    return options;
}

const char* verdict(double value, double target) {
    return value <= target ? "ok" : "MISSED";
}

int run(const Options& given) {
    Options options = given;
    std::string madeDir;
    if (options.dir.empty()) {
        char pattern[] = "/tmp/peec_bench.XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp");
        options.dir = madeDir = pattern;
    }
    Troubleshooter::XercesSession xerces;
    const Plugin plugin(directoryOfExecutable() + "/ProductEventEvidenceCollector.so");
    std::printf("peec_bench: %ld cores online, %d repetitions, files in %s\n",
                ::sysconf(_SC_NPROCESSORS_ONLN), options.reps, options.dir.c_str());

    std::vector<LoadFigures> loads;
    DataSet largest;
    for (std::size_t size : options.sizes) {
        DataSet data = makeDataSet(options, size);
        loads.push_back(measureLoads(plugin, data, options.reps));
        const LoadFigures& f = loads.back();
        std::printf("\nfirst load, N = %zu (median of %d; seconds)\n", size, options.reps);
        std::printf("  %-8s %10s %10s %10s %10s %10s %8s %8s\n", "file", "MiB", "entries",
                    "bare DOM", "plug-in", "xml layer", "reader", "ratio");
        for (MappingKind kind : kKinds) {
            const std::size_t k = leafIndex(kind);
            std::printf("  %-8s %10.1f %10zu %10.4f %10.4f %10.4f %8.4f %8.3f\n",
                        Bench::mappingName(kind),
                        static_cast<double>(data.bytes[k].size()) / (1 << 20), f.entries[k],
                        f.baseline[k], f.plugin[k], f.xmlLayer[k], f.reader[k], f.ratio[k]);
        }
        std::printf("  all three through the exports / three bare parses: %.3f\n", f.totalRatio);
        if (largest.size < size)
            largest = std::move(data);
    }

    std::printf("\nratios (targets in brackets)\n");
    for (const LoadFigures& f : loads) {
        if (f.size < 100000)
            continue;
        for (MappingKind kind : kKinds) {
            const std::size_t k = leafIndex(kind);
            std::printf("  load/parse %-7s N=%-8zu %6.3f  [<= 1.10] %s\n",
                        Bench::mappingName(kind), f.size, f.ratio[k], verdict(f.ratio[k], 1.10));
        }
    }
    const LoadFigures* at100k = nullptr;
    const LoadFigures* at1m = nullptr;
    for (const LoadFigures& f : loads) {
        if (f.size == 100000)
            at100k = &f;
        if (f.size == 1000000)
            at1m = &f;
    }
    if (at100k != nullptr && at1m != nullptr) {
        for (MappingKind kind : kKinds) {
            const std::size_t k = leafIndex(kind);
            const double growth = at1m->plugin[k] / at100k->plugin[k];
            std::printf("  growth %-7s 1M/100k plug-in %6.2f (bare parse %5.2f)  [<= 11] %s\n",
                        Bench::mappingName(kind), growth,
                        at1m->baseline[k] / at100k->baseline[k], verdict(growth, 11));
        }
    }

    const std::vector<LookupFigures> lookups =
        measureAllLookups(plugin, largest, options.lookups, options.reps);
    std::printf("\ngetState on N = %zu tables (per query)\n", largest.size);
    for (const LookupFigures& l : lookups) {
        const double ratio = l.getState / l.bareMap;
        const bool targeted = std::strcmp(l.table, "product") != 0;
        std::printf("  %-7s %-6s %7zu queries  getState %9.1f ns  std::map %7.1f ns  ratio %7.2f"
                    "  %s\n",
                    l.table, l.kind, l.queries, l.getState * 1e9, l.bareMap * 1e9, ratio,
                    targeted ? (ratio <= 1.5 ? "[<= 1.5] ok" : "[<= 1.5] MISSED")
                             : "(linear walk ignoring case, no target)");
    }

    if (options.memory) {
        std::printf("\npeak resident memory, N = %zu, one load per child process\n",
                    largest.size);
        for (MappingKind kind : kKinds) {
            const std::size_t k = leafIndex(kind);
            const long bare = childPeakKib({"peec_bench", "--peak", "baseline", largest.files[k]});
            const long load = childPeakKib({"peec_bench", "--peak", "plugin", largest.modelNetFile,
                                            std::to_string(k)});
            const double ratio = static_cast<double>(load) / static_cast<double>(bare);
            std::printf("  %-7s bare parse %8.1f MiB  plug-in load %8.1f MiB  ratio %6.3f"
                        "  [<= 1.10] %s\n",
                        Bench::mappingName(kind), bare / 1024.0, load / 1024.0, ratio,
                        verdict(ratio, 1.10));
        }
    }

    if (!options.dataFile.empty()) {
        std::ofstream data(options.dataFile, std::ios::trunc);
        data << "# N\tfile\tbare_dom_s\tplugin_s\n";
        for (const LoadFigures& f : loads) {
            for (MappingKind kind : kKinds) {
                const std::size_t k = leafIndex(kind);
                data << f.size << '\t' << Bench::mappingName(kind) << '\t' << f.baseline[k]
                     << '\t' << f.plugin[k] << '\n';
            }
        }
    }
    if (!madeDir.empty()) {
        for (const LoadFigures& f : loads) {
            for (MappingKind kind : kKinds)
                std::remove((madeDir + "/m" + std::to_string(f.size) + Bench::mappingSuffix(kind))
                                .c_str());
        }
        ::rmdir(madeDir.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 2 && std::strcmp(argv[1], "--peak") == 0 && argc >= 3)
            return runPeakChild(argc, argv);
        if (argc == 4 && std::strcmp(argv[1], "--generate") == 0) {
            Options options;
            options.dir = argv[2];
            const DataSet data = makeDataSet(options, std::stoul(argv[3]));
            std::printf("%s\n", data.modelNetFile.c_str());
            return 0;
        }
        return run(parseOptions(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "peec_bench: %s\n", e.what());
        return 1;
    }
}
