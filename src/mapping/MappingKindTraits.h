#pragma once

// What code that is written once for all three kinds needs of each at compile time: the key the
// table is searched with, the table, and the reader that fills it. `withKindTraits` turns a kind
// known only at run time into its traits; it is the one place that tells the kinds apart.

#include "mapping/EecMap.h"
#include "mapping/EventMap.h"
#include "mapping/MappingFormat.h"
#include "mapping/ProductMap.h"

#include <cstdint>
#include <string>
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
};

template <> struct MappingKindTraits<MappingKind::Event> {
    static constexpr MappingKind kKind = MappingKind::Event;
    using Key = EventKey;
    using Table = EventMap;
    static Table read(const std::u16string& fileName) { return readEventMap(fileName); }
    static Table read(Xml::XmlDocument document) { return readEventMap(std::move(document)); }
    static Key key(std::u16string text, std::int32_t number) { return {std::move(text), number}; }
};

template <> struct MappingKindTraits<MappingKind::Eec> {
    static constexpr MappingKind kKind = MappingKind::Eec;
    using Key = EecKey;
    using Table = EecMap;
    static Table read(const std::u16string& fileName) { return readEecMap(fileName); }
    static Table read(Xml::XmlDocument document) { return readEecMap(std::move(document)); }
    static Key key(std::u16string text, std::int32_t number) { return {number, std::move(text)}; }
};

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
