#pragma once

// What code that is written once for all three kinds needs of each at compile time: the key the
// table is searched with, the table, the reader that fills it, the table as its leaf asks it and
// the answer rule it asks with, and whether that rule ignores the case of ASCII letters. The names
// of a kind (its file, attributes, parameters, question) are its MappingFormat. `withKindTraits`
// turns a kind known only at run time into its traits; it is the one place that tells the kinds
// apart.

#include "common/StringFunctions.h"
#include "mapping/AnswerRules.h"
#include "mapping/AnswerVisitor.h"
#include "mapping/EecMap.h"
#include "mapping/EventMap.h"
#include "mapping/MappingFormat.h"
#include "mapping/ProductMap.h"
#include "mapping/ProductWalk.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Norvik::Mapping {

template <MappingKind Kind> struct MappingKindTraits;

template <> struct MappingKindTraits<MappingKind::Product> {
    static constexpr MappingKind kKind = MappingKind::Product;
    using Key = std::u16string;
    using Table = ProductMap;
    static Table read(const std::u16string& fileName) { return readProductMap(fileName); }
    static Table read(Xml::XmlDocument document) { return readProductMap(std::move(document)); }
    /// The key whose text field is `text`; products have no number field.
    static Key key(std::u16string text, std::int32_t /*number*/) { return text; }
    /// The table as the leaf asks it.
    using Search = ProductWalk;
    /// The walk in table order with its case fold.
    static FoundAnswer answer(const Search& search, const Table::Stored& key) {
        return walkedAnswer(search, key);
    }
    /// The same walk, telling `visitor` what it passes and where it stops.
    static FoundAnswer answer(const Search& search, const Table::Stored& key,
                              AnswerVisitor<Table::Entry>& visitor) {
        return walkedAnswer(search, key, visitor);
    }
    /// The walk stops at a class equal to the one asked but for the case of ASCII letters.
    static constexpr bool kIgnoresAsciiCase = true;
};

namespace KindTraitsDetail {

/// What the event and code kinds share: the table asked as a run search, with the exact rule.
template <class RunSearchType> struct ExactRule {
    /// The table as the leaf asks it.
    using Search = RunSearchType;
    /// The exact search.
    static FoundAnswer answer(const Search& search, const typename Search::Stored& key) {
        return exactAnswer(search, key);
    }
    /// The same search, telling `visitor` the entry it finds.
    static FoundAnswer answer(const Search& search, const typename Search::Stored& key,
                              AnswerVisitor<typename Search::Entry>& visitor) {
        return exactAnswer(search, key, visitor);
    }
    /// Texts are compared code unit by code unit.
    static constexpr bool kIgnoresAsciiCase = false;
};

} // namespace KindTraitsDetail

template <>
struct MappingKindTraits<MappingKind::Event> : KindTraitsDetail::ExactRule<EventSearch> {
    static constexpr MappingKind kKind = MappingKind::Event;
    using Key = EventKey;
    using Table = EventMap;
    static Table read(const std::u16string& fileName) { return readEventMap(fileName); }
    static Table read(Xml::XmlDocument document) { return readEventMap(std::move(document)); }
    static Key key(std::u16string text, std::int32_t number) { return {std::move(text), number}; }
};

template <> struct MappingKindTraits<MappingKind::Eec> : KindTraitsDetail::ExactRule<EecSearch> {
    static constexpr MappingKind kKind = MappingKind::Eec;
    using Key = EecKey;
    using Table = EecMap;
    static Table read(const std::u16string& fileName) { return readEecMap(fileName); }
    static Table read(Xml::XmlDocument document) { return readEecMap(std::move(document)); }
    static Key key(std::u16string text, std::int32_t number) { return {number, std::move(text)}; }
};

namespace KindTraitsDetail {

template <class Part> Part keyPart(std::u16string_view value) {
    if constexpr (std::is_same_v<Part, std::int32_t>)
        return Text::toInteger(value);
    else
        return value;
}

template <class Stored> struct KeyParts { static constexpr std::size_t kCount = 1; };
template <class First, class Second> struct KeyParts<std::pair<First, Second>> {
    static constexpr std::size_t kCount = 2;
};

} // namespace KindTraitsDetail

/// The number of fields of the key of `Traits`' kind; its MappingFormat lists as many.
template <class Traits>
constexpr std::size_t kKeyFieldCount =
    KindTraitsDetail::KeyParts<typename Traits::Table::Stored>::kCount;

/// Whether field `at` of the key of `Traits`' kind is a number (otherwise a text).
template <class Traits> constexpr bool keyFieldIsNumber(std::size_t at) {
    using Stored = typename Traits::Table::Stored;
    if constexpr (kKeyFieldCount<Traits> == 1)
        return std::is_same_v<Stored, std::int32_t>;
    else
        return at == 0 ? std::is_same_v<typename Stored::first_type, std::int32_t>
                       : std::is_same_v<typename Stored::second_type, std::int32_t>;
}

/// The key a leaf asks the table of `Traits`' kind with, from the values it holds for the key's
/// fields in their order: a number field read as `Text::toInteger` reads it, a text field as it
/// stands. The key's texts are views of `values`.
template <class Traits>
typename Traits::Table::Stored keyProbe(const std::u16string (&values)[kKeyFieldCount<Traits>]) {
    using Stored = typename Traits::Table::Stored;
    using KindTraitsDetail::keyPart;
    if constexpr (kKeyFieldCount<Traits> == 1)
        return keyPart<Stored>(values[0]);
    else
        return {keyPart<typename Stored::first_type>(values[0]),
                keyPart<typename Stored::second_type>(values[1])};
}

/// Calls `visit` with the traits of `kind` (an object of type MappingKindTraits<kind>) and
/// answers what it answers, which must be the same type for every kind.
template <class Visit> decltype(auto) withKindTraits(MappingKind kind, Visit&& visit) {
    if (kind == MappingKind::Product)
        return std::forward<Visit>(visit)(MappingKindTraits<MappingKind::Product>{});
    if (kind == MappingKind::Event)
        return std::forward<Visit>(visit)(MappingKindTraits<MappingKind::Event>{});
    return std::forward<Visit>(visit)(MappingKindTraits<MappingKind::Eec>{});
}

} // namespace Norvik::Mapping
