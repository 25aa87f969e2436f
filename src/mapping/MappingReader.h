#pragma once

#include "common/StringFunctions.h"
#include "mapping/EntryBlocks.h"
#include "mapping/MappingTable.h"
#include "mapping/TextStore.h"
#include "xml/XmlLoader.h"
#include "xml/XmlTree.h"

#include <string>
#include <utility>

namespace Norvik::Mapping {

/// How the readers load a mapping file: they read elements and their attributes only, so the
/// white space between entries builds no text nodes.
inline constexpr Xml::XmlLoadOptions kReaderLoad{false, nullptr, true};

/// The steps the three readers share: take the root's `answer` children of `document` and turn
/// each, in document order, into an entry with `makeEntry(element, entry, texts)`, which fills
/// in the key and value, copying the key's texts into `texts`.
template <class Key, class MakeEntry>
MappingTable<Key> readMappingTable(Xml::XmlDocument document, const std::u16string& answer,
                                   MakeEntry makeEntry) {
    using Entry = typename MappingTable<Key>::Entry;
    EntryBlocks<Entry> entries;
    TextStore texts;
    {
        // Each element is read as the walk reaches it, while its memory is at hand; a list of
        // the elements first would walk the whole document twice.
        const Xml::XmlNode root = Xml::getRootElement(std::exchange(document, {}));
        std::uint32_t position = 0;
        Xml::forEachChild(root, answer, [&](const Xml::XmlNode& element) {
            Entry& entry = entries.emplace_back(Entry{{}, 0, position++});
            makeEntry(element, entry, texts);
        });
    } // the document goes with the last handle, before the table is sorted
    return MappingTable<Key>::fromFileOrder(entries, std::move(texts));
}

/// The number attribute `name` of `element`, read as the collectors read their parameters.
inline std::int32_t numberAttribute(const Xml::XmlNode& element, const std::u16string& name) {
    return Text::toInteger(Xml::getAttributeView(element, name));
}

} // namespace Norvik::Mapping
