/*
 * Measures what one getState call costs on each mapping table, beside a std::map holding the same
 * answers and a binary search over plain integers. measureAllLookups draws hits and misses from
 * the generated records, with the map supplying the expected state, and hands each list to
 * timeLookups, which times the loops and throws on a wrong answer. The resulting LookupFigures go
 * to printLookups and lookupRatios. reportSearchBuild stands apart: it times the building of the
 * search structures from freshly read tables.
 */
#include "LookupBench.h"

#include "HostCalls.h"
#include "ProductQueries.h"
#include "Random.h"
#include "Timing.h"
#include "common/StringFunctions.h"
#include "mapping/EecMap.h"
#include "mapping/EventMap.h"
#include "norvik/collector/EvidenceCollector.h"
#include "norvik/plugin/HostParameters.h"
#include "support/PluginLibrary.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string_view>

using Norvik::Mapping::MappingKind;

namespace Bench {
namespace {

// One query as the host gives it (parameter texts) and as the bare map is asked (its key), with
// the state the answer must be.
template <class Key> struct Query {
    std::u16string first;
    // Stays empty for products, which are asked with a single parameter.
    std::u16string second;
    Key key;
    // 0 for a miss, otherwise the state stored in the map.
    std::int32_t expected;
};

// getState's cost is (set the parameters + getState) - (set the parameters alone), each loop's
// fastest repetition; the loops alternate. Every answer is checked against the expected state.
template <class Key, class Map>
LookupFigures timeLookups(const std::string& table, const std::string& kind,
                          Norvik::EvidenceCollector& leaf, std::u16string_view firstName,
                          std::u16string_view secondName, const Map& bare,
                          const std::vector<Query<Key>>& queries, int reps) {
    // Larger than any real time, so the first repetition replaces all four values.
    double withState = 1e300;
    double parametersOnly = 1e300;
    double bareLookup = 1e300;
    double probeFloor = 1e300;
    // The even numbers below twice the table's size; a hit asks one of them, a miss an odd one.
    std::vector<std::int32_t> numbers(bare.size());
    // Sorted by construction, as lower_bound requires. The doubled index must fit 32 bits, which
    // limits the table to 2^30 entries.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<std::int32_t>(2 * i);
    std::vector<std::int32_t> asked;
    Random random(kSeed ^ queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i)
        asked.push_back(
            static_cast<std::int32_t>(2 * random.below(numbers.size()) + (kind == "hits" ? 0 : 1)));
    for (int rep = 0; rep < reps; ++rep) {
        std::size_t wrong = 0;
        Clock::time_point start = Clock::now();
        // The comparison is part of the timed loop and is not subtracted later. Its sum in `wrong`
        // also means that each answer is used.
        for (const Query<Key>& q : queries) {
            setParameter(leaf, firstName, q.first);
            if (!secondName.empty())
                setParameter(leaf, secondName, q.second);
            wrong += leaf.getState() != q.expected;
        }
        withState = std::min(withState, secondsSince(start));

        start = Clock::now();
        // Must set exactly the same parameters as the loop above: whatever differs between the two
        // loops is booked as getState's cost.
        for (const Query<Key>& q : queries) {
            setParameter(leaf, firstName, q.first);
            if (!secondName.empty())
                setParameter(leaf, secondName, q.second);
        }
        parametersOnly = std::min(parametersOnly, secondsSince(start));

        start = Clock::now();
        for (const Query<Key>& q : queries) {
            const auto it = bare.find(q.key);
            // A key missing from the map counts as state 0, the answer expected of the leaf for a
            // miss. Wrong answers of map and leaf add up in the same counter.
            wrong += (it == bare.end() ? 0 : it->second) != q.expected;
        }
        bareLookup = std::min(bareLookup, secondsSince(start));

        start = Clock::now();
        std::size_t found = 0;
        for (const std::int32_t number : asked) {
            const auto it = std::lower_bound(numbers.begin(), numbers.end(), number);
            found += it != numbers.end() && *it == number;
        }
        probeFloor = std::min(probeFloor, secondsSince(start));
        // Hits must all be found and misses never, so one count checks the whole loop. Reading it
        // also keeps the searches from being dropped as unused work.
        if (found != (kind == "hits" ? asked.size() : 0))
            throw std::runtime_error(table + " " + kind + ": the probe floor answered wrongly");
        if (wrong != 0)
            throw std::runtime_error(table + " " + kind + ": " + std::to_string(wrong) +
                                     " wrong answers");
    }
    const double n = static_cast<double>(queries.size());
    // The two fastest times may come from different repetitions, so noise can push their
    // difference below zero; it is then cut to 0. For 100,000 queries, 0.030 s with getState and
    // 0.010 s without give 200 ns per query. The division needs at least one query.
    return {table,          kind,
            queries.size(), std::max(withState - parametersOnly, 0.0) / n,
            bareLookup / n, probeFloor / n};
}

} // namespace

std::vector<LookupFigures> measureAllLookups(const Tshost::Support::PluginLibrary& plugin,
                                             const DataSet& data, std::size_t count, int reps) {
    std::vector<LookupFigures> out;
    // One composite serves all three blocks, so each leaf loads its file once and keeps it for
    // both of its lists.
    const Tshost::Support::Collector composite = plugin.create();
    setParameter(*composite, Norvik::Parameters::kModelNetFile.utf16(),
                 Norvik::Text::toUtf16(data.modelNetFile));
    // Events and codes draw from this one generator in turn, so swapping the blocks or adding a
    // draw changes the queries that follow. Products start from kSeed on their own.
    Random random(kSeed);

    { // events: (source id, event id)
        const auto& records = data.records[leafIndex(MappingKind::Event)];
        std::map<Norvik::Mapping::EventKey, std::int32_t> bare;
        // emplace leaves an existing key alone, so of several records with the same key the first
        // one sets the expected state, and the leaf is held to that.
        for (const MappingRecord& r : records)
            bare.emplace(Norvik::Mapping::EventKey{Norvik::Text::toUtf16(r.text), r.eventId},
                         r.state);
        std::vector<Query<Norvik::Mapping::EventKey>> hits, misses;
        // Runs until both lists are full, dropping draws for a list that already is. It therefore
        // ends only if the table has records and can yield hits as well as misses.
        while (hits.size() < count || misses.size() < count) {
            const MappingRecord& r = records[random.below(records.size())];
            // About half the draws ask for the next id, but the map decides which list a key
            // joins: if the same source also has id + 1, the query is a hit.
            const std::int32_t id = random.below(2) == 0 ? r.eventId + 1 : r.eventId;
            Norvik::Mapping::EventKey key{Norvik::Text::toUtf16(r.text), id};
            const auto found = bare.find(key);
            auto& into = found != bare.end() ? hits : misses;
            if (into.size() < count)
                into.push_back({key.first, Norvik::Text::toUtf16(std::to_string(id)), key,
                                found != bare.end() ? found->second : 0});
        }
        Norvik::EvidenceCollector& leaf = *composite->getChild(1);
        // Makes the leaf load its table now; otherwise the first timed query would carry the load.
        leaf.providesEvidence();
        // The address tells the two lists apart and picks the label, which timeLookups also uses
        // to choose even or odd numbers.
        for (const auto* queries : {&hits, &misses})
            out.push_back(timeLookups("event", queries == &hits ? "hits" : "misses", leaf,
                                      Norvik::Parameters::kSourceId.utf16(),
                                      Norvik::Parameters::kEventId.utf16(), bare, *queries, reps));
    }
    { // extended error codes: (event id, code), the code handed over inside EventData
        const auto& records = data.records[leafIndex(MappingKind::Eec)];
        std::map<Norvik::Mapping::EecKey, std::int32_t> bare;
        for (const MappingRecord& r : records)
            bare.emplace(Norvik::Mapping::EecKey{r.eventId, Norvik::Text::toUtf16(r.text)},
                         r.state);
        std::vector<Query<Norvik::Mapping::EecKey>> hits, misses;
        while (hits.size() < count || misses.size() < count) {
            const MappingRecord& r = records[random.below(records.size())];
            // An appended letter makes a near miss that shares the whole stored code as its
            // prefix. As with events, the map has the last word on hit or miss.
            const std::string code = random.below(2) == 0 ? r.text + "Z" : r.text;
            Norvik::Mapping::EecKey key{r.eventId, Norvik::Text::toUtf16(code)};
            const auto found = bare.find(key);
            auto& into = found != bare.end() ? hits : misses;
            // The leaf gets the code between two other fields and has to pick it out, while the
            // map is asked with the code alone.
            if (into.size() < count)
                into.push_back({Norvik::Text::toUtf16(std::to_string(r.eventId)),
                                Norvik::Text::toUtf16("Severity=2,EC=" + code + ",Origin=engine"),
                                key, found != bare.end() ? found->second : 0});
        }
        Norvik::EvidenceCollector& leaf = *composite->getChild(2);
        leaf.providesEvidence();
        for (const auto* queries : {&hits, &misses})
            out.push_back(timeLookups("eec", queries == &hits ? "hits" : "misses", leaf,
                                      Norvik::Parameters::kEventId.utf16(),
                                      Norvik::Parameters::kEventData.utf16(), bare, *queries,
                                      reps));
    }
    { // products: the leaf matches ignoring case, the first match in table order winning; the
      // bare map is keyed by the folded class, so that it answers the same question
        const auto& records = data.records[leafIndex(MappingKind::Product)];
        const std::map<std::string, std::int32_t> bare = foldedProductAnswers(records);
        Norvik::EvidenceCollector& leaf = *composite->getChild(0);
        leaf.providesEvidence();

        // A leaf that walks its whole table for every question gets a few questions only.
        const Clock::time_point start = Clock::now();
        // The text is meant to match nothing, so a leaf that walks its table has to go through all
        // of it. The load is already done above and stays out of this time.
        setParameter(leaf, Norvik::Parameters::kProductClass.utf16(), u"no such product class");
        leaf.getState();
        // More than 20 microseconds for this one question counts as slow. With a `count` of
        // 100,000 a slow leaf then gets 100 hits and 100 misses in one repetition, a fast one the
        // full count in all repetitions.
        const bool slow = secondsSince(start) > 20e-6;
        const std::size_t wanted = slow ? std::min<std::size_t>(count, 100) : count;
        std::vector<ProductQuery> drawnHits, drawnMisses;
        drawProductQueries(records, bare, wanted, kSeed, drawnHits, drawnMisses);
        std::vector<Query<std::string>> hits, misses;
        // The leaf gets the spelling as drawn; the map's key is folded, because find compares
        // exactly and would miss another spelling.
        for (const ProductQuery& q : drawnHits)
            hits.push_back(
                {q.productClass, {}, foldAscii(Norvik::Text::toUtf8(q.productClass)), q.expected});
        for (const ProductQuery& q : drawnMisses)
            misses.push_back(
                {q.productClass, {}, foldAscii(Norvik::Text::toUtf8(q.productClass)), q.expected});
        // The empty second name tells timeLookups to set one parameter only.
        for (const auto* queries : {&hits, &misses})
            out.push_back(timeLookups("product", queries == &hits ? "hits" : "misses", leaf,
                                      Norvik::Parameters::kProductClass.utf16(), u"", bare,
                                      *queries, slow ? 1 : reps));
    }
    return out;
}

namespace {

// `Search` names its own table type, and `read` must return something that converts to it.
template <class Search, class Read>
void reportOneSearchBuild(const char* name, const std::string& file, double firstLoad, int reps,
                          Read read) {
    std::vector<double> times;
    std::size_t entries = 0;
    for (int rep = 0; rep < std::min(reps, 3); ++rep) {
        // Read anew each time, because the search takes the table over by move. Reading stays
        // outside the clock, and the size is noted before the move, after which the table's
        // content can't be relied on.
        typename Search::Table table = read(Norvik::Text::toUtf16(file));
        entries = table.size();
        const Clock::time_point start = Clock::now();
        const Search search(std::move(table));
        // Taken while `search` is still alive, so its destruction at the end of the pass is not
        // timed.
        times.push_back(secondsSince(start));
    }
    const double low = minimum(times);
    const double high = *std::max_element(times.begin(), times.end());
    // `firstLoad` is in seconds like the times: a median build of 0.005 s in a load of 0.25 s
    // prints as 2%.
    std::printf("  %-5s %8zu entries  %6.1f ms [%.1f .. %.1f]  %.2f%% of its first load\n", name,
                entries, median(times) * 1e3, low * 1e3, high * 1e3,
                100 * median(times) / firstLoad);
}

} // namespace

void reportSearchBuild(const DataSet& data, const double (&firstLoads)[3], int reps) {
    std::printf("\nthe searches' arrays, built at load (median [min .. max] of %d):\n",
                std::min(reps, 3));
    // Each lambda gives its reader the one-argument form that reportOneSearchBuild calls.
    // `firstLoads` is indexed by leafIndex, so it must come in the same order as the files.
    reportOneSearchBuild<Norvik::Mapping::EventSearch>(
        "event", data.files[leafIndex(MappingKind::Event)],
        firstLoads[leafIndex(MappingKind::Event)], reps,
        [](const std::u16string& file) { return Norvik::Mapping::readEventMap(file); });
    reportOneSearchBuild<Norvik::Mapping::EecSearch>(
        "eec", data.files[leafIndex(MappingKind::Eec)], firstLoads[leafIndex(MappingKind::Eec)],
        reps, [](const std::u16string& file) { return Norvik::Mapping::readEecMap(file); });
}

void printLookups(const std::vector<LookupFigures>& lookups, std::size_t size, int reps) {
    std::printf("\ngetState on the N = %zu tables (per query; fastest of %d)\n", size, reps);
    for (const LookupFigures& l : lookups) {
        std::printf("  %-7s %-6s %7zu queries  getState %10.1f ns  std::map %8.1f ns  ratio %7.2f  "
                    "int32 search %6.1f ns  ratio %5.2f\n",
                    l.table.c_str(), l.kind.c_str(), l.queries, l.getState * 1e9, l.bareMap * 1e9,
                    l.getState / l.bareMap, l.probeFloor * 1e9, l.getState / l.probeFloor);
    }
}

std::vector<Ratio> lookupRatios(const std::vector<LookupFigures>& lookups) {
    std::vector<Ratio> ratios;
    for (const LookupFigures& l : lookups) {
        // Products are printed but give no ratio here: their leaf matches regardless of case, and
        // a slow one was measured on fewer queries.
        if (l.table == "product")
            continue;
        // Both ratios of a list carry the same label, so only the Figure value tells them apart.
        // 300 ns for getState against 200 ns for the map give 1.5.
        ratios.push_back({Figure::Lookup, formatText("%-5s %-6s", l.table.c_str(), l.kind.c_str()),
                          l.getState / l.bareMap});
        ratios.push_back({Figure::ProbeFloor,
                          formatText("%-5s %-6s", l.table.c_str(), l.kind.c_str()),
                          l.getState / l.probeFloor});
    }
    return ratios;
}

} // namespace Bench
