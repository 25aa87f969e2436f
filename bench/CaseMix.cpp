/*
 * Draws benchmark cases from a model's own records and renders them as CSV. For each case
 * makeCases picks a product, an event and a code, then shapes the class and the event data by the
 * mix; for the service desk, unknownClass and otherCase bend the class. casesCsv joins the fields,
 * quoting free text through csvField. All draws of one list share one seeded generator, so adding,
 * removing or moving a draw shifts the cases that follow.
 */
#include "CaseMix.h"

#include "ProductQueries.h"
#include "Random.h"

#include <cctype>
#include <set>

using Norvik::Mapping::MappingKind;

namespace Bench {
namespace {

// Quotes only where a comma, quote or line break demands it, and doubles inner quotes: a"b,c
// becomes "a""b,c".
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

// `text` in another case: all small, all capitals, or every other letter changed.
std::string otherCase(const std::string& text, Random& random) {
    // Way 2 changes letters at even positions only, counted from 0: "Pump 7a" becomes "puMp 7A".
    const std::size_t how = random.below(3);
    std::string out = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The cctype functions are undefined for negative values, which a plain char from UTF-8
        // text may hold.
        const auto c = static_cast<unsigned char>(out[i]);
        if (how == 0 || (how == 2 && std::isupper(c) && i % 2 == 0))
            out[i] = static_cast<char>(std::tolower(c));
        else if (how == 1 || (how == 2 && std::islower(c) && i % 2 == 0))
            out[i] = static_cast<char>(std::toupper(c));
    }
    return out;
}

// A class in no entry, as a service desk meets one: a known class's family, tier and model code
// with another variant after it, or its model number changed.
std::string unknownClass(const std::string& known, const std::set<std::string>& folded,
                         Random& random) {
    static const char* const kVariants[] = {"x", "n", "-EU", " II", "dne", " (refurbished)"};
    // Draws again until the folded text is not in the set. A try can fail because no digit
    // changed, because a digit was replaced by itself, or because the result is another known
    // class. `folded` must hold names passed through foldAscii, or a known class in other letters
    // would pass as unknown.
    for (;;) {
        std::string text = known;
        if (random.below(2) == 0) {
            text += kVariants[random.below(6)];
        } else {
            for (char& c : text) {
                if (std::isdigit(static_cast<unsigned char>(c)) && random.below(3) == 0)
                    c = static_cast<char>('0' + random.below(10));
            }
        }
        if (folded.count(foldAscii(text)) == 0)
            return text;
    }
}

} // namespace

const char* caseMixName(CaseMix mix) {
    return mix == CaseMix::Catalogue ? "catalogue" : "service desk";
}

std::vector<Case> makeCases(const DataSet& model, std::size_t count, CaseMix mix) {
    const auto& products = model.records[leafIndex(MappingKind::Product)];
    const auto& events = model.records[leafIndex(MappingKind::Event)];
    const auto& eecs = model.records[leafIndex(MappingKind::Eec)];
    // The count is part of the seed, so lists of different lengths differ from the start, while
    // both mixes of one length begin from the same seed.
    Random random(kSeed ^ count);
    std::set<std::string> folded;
    // Only unknownClass looks into the set, so the catalogue mix does not build it.
    if (mix == CaseMix::ServiceDesk) {
        for (const MappingRecord& r : products)
            folded.insert(foldAscii(r.text));
    }
    std::vector<Case> cases;
    cases.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const MappingRecord& product = products[random.below(products.size())];
        const MappingRecord& event = events[random.below(events.size())];
        const MappingRecord& eec = eecs[random.below(eecs.size())];
        // The event data carries the code of `eec` in either case. The first choice therefore
        // gives an id and a code from one record, the second an id and a source from one record.
        const std::int32_t eventId = random.below(2) == 0 ? eec.eventId : event.eventId;
        Case c;
        c.sourceId = event.text;
        c.eventId = std::to_string(eventId);
        if (mix == CaseMix::Catalogue) {
            c.productClass = random.below(10) == 0 ? product.text + " Z" : product.text;
            c.eventData = "Severity=2,EC=" + eec.text + ",Origin=engine";
        } else {
            const std::size_t sixth = random.below(6);
            if (sixth < 3)
                c.productClass = unknownClass(product.text, folded, random);
            else if (sixth < 5)
                c.productClass = otherCase(product.text, random);
            else
                c.productClass = product.text;
            // The offsets keep each number at two digits without padding: days 10 to 27, hours 10
            // to 21, minutes 40 to 49.
            c.eventData = "Severity=" + std::to_string(1 + random.below(4)) + ",Time=2026-03-" +
                          std::to_string(10 + random.below(18)) + "T" +
                          std::to_string(10 + random.below(12)) + ":4" +
                          std::to_string(random.below(10)) +
                          ":07Z,Counter=" + std::to_string(random.below(100000)) +
                          ",EC=" + eec.text + ",Origin=engine,Detail=retry " +
                          std::to_string(random.below(5)) + " of 5,Operator=desk";
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

std::string casesCsv(const std::vector<Case>& cases) {
    std::string out = "ProductClass,SourceId,EventId,EventData\n";
    out.reserve(cases.size() * 128);
    for (const Case& c : cases) {
        out += csvField(c.productClass);
        out += ',';
        out += csvField(c.sourceId);
        out += ',';
        // Decimal text from std::to_string, which has nothing to quote.
        out += c.eventId;
        out += ',';
        out += csvField(c.eventData);
        out += '\n';
    }
    return out;
}

} // namespace Bench
