/*
 * Makes questions for the product leaf together with the answers expected of them. The records
 * pass through a table ordered by UTF-16 text into a map keyed by folded text; queries are then
 * drawn at random from the same records and answered from that map.
 */
#include "ProductQueries.h"

#include "Random.h"
#include "common/StringFunctions.h"

#include <cctype>

namespace Bench {

std::string foldAscii(std::string text) {
    // The cast matters for UTF-8 bytes above 0x7F: std::tolower is undefined for negative values.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::map<std::string, std::int32_t>
foldedProductAnswers(const std::vector<MappingRecord>& records) {
    std::map<std::u16string, std::int32_t> table;
    for (const MappingRecord& r : records)
        table.emplace(Norvik::Text::toUtf16(r.text), r.state);
    // emplace keeps what is there: with "ABC" at state 1 and "abc" at state 2, capitals sort first
    // and "abc" gets 1.
    std::map<std::string, std::int32_t> answers;
    for (const auto& [key, state] : table)
        answers.emplace(foldAscii(Norvik::Text::toUtf8(key)), state);
    return answers;
}

void drawProductQueries(const std::vector<MappingRecord>& records,
                        const std::map<std::string, std::int32_t>& answers, std::size_t count,
                        std::uint64_t seed, std::vector<ProductQuery>& hits,
                        std::vector<ProductQuery>& misses) {
    Random random(seed);
    // `records` must not be empty. The look-up, not the suffix, decides the list, and draws for a
    // full list are dropped.
    while (hits.size() < count || misses.size() < count) {
        const MappingRecord& r = records[random.below(records.size())];
        std::string text = random.below(2) == 0 ? r.text + " Z" : r.text;
        if (random.below(4) == 0)
            text = foldAscii(text);
        const auto found = answers.find(foldAscii(text));
        auto& into = found != answers.end() ? hits : misses;
        if (into.size() < count)
            into.push_back(
                {Norvik::Text::toUtf16(text), found != answers.end() ? found->second : 0});
    }
}

} // namespace Bench
