#pragma once

// The three tables a mapping file must give, built a second way: from the same document with
// std::map, whose emplace keeps the first entry of each key. The fuzz target and the replay of
// its findings check the readers against these.

#include "common/StringFunctions.h"
#include "mapping/EecMap.h"
#include "mapping/EventMap.h"
#include "xml/XmlLoader.h"
#include "xml/XmlParseFailure.h"
#include "xml/XmlTree.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Fuzz {

struct ReferenceTables {
    bool parserGaveUp = false; ///< no document, and the leaves log why
    std::map<std::u16string, std::int32_t> products;
    std::map<Norvik::Mapping::EventKey, std::int32_t> events;
    std::map<Norvik::Mapping::EecKey, std::int32_t> eecs;
};

/// What `read` gives for `fileName`, the empty table when the parser gives up on the file.
template <class Table>
Table readOrEmpty(Table (*read)(const std::u16string&), const std::u16string& fileName) {
    try {
        return read(fileName);
    } catch (const Norvik::Xml::XmlParseFailure&) {
        return Table();
    }
}

inline ReferenceTables referenceTables(const char* data, std::size_t size) {
    ReferenceTables tables;
    std::vector<char> bytes(data, data + size);
    bytes.push_back('\0');
    Norvik::Xml::XmlDocument document;
    try {
        document = Norvik::Xml::parseXml(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    } catch (const Norvik::Xml::XmlParseFailure&) {
        tables.parserGaveUp = true;
    }
    for (const Norvik::Xml::XmlNode& answer :
         Norvik::Xml::getChildren(Norvik::Xml::getRootElement(document), u"answer")) {
        const std::int32_t state =
            Norvik::Text::toInteger(Norvik::Xml::getAttributeValue(answer, u"state"));
        const std::int32_t eventId =
            Norvik::Text::toInteger(Norvik::Xml::getAttributeValue(answer, u"event_id"));
        tables.products.emplace(Norvik::Xml::getAttributeValue(answer, u"product_class"), state);
        tables.events.emplace(
            Norvik::Mapping::EventKey{Norvik::Xml::getAttributeValue(answer, u"source_id"),
                                      eventId},
            state);
        tables.eecs.emplace(
            Norvik::Mapping::EecKey{eventId, Norvik::Xml::getAttributeValue(answer, u"eec")},
            state);
    }
    return tables;
}

} // namespace Fuzz
