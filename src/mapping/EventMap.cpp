#include "mapping/EventMap.h"

#include "mapping/MappingFormat.h"
#include "mapping/MappingReader.h"

#include <utility>

Norvik::Mapping::EventMap Norvik::Mapping::readEventMap(const std::u16string& fileName) {
    return readEventMap(Xml::loadXmlFile(fileName, kReaderLoad));
}

Norvik::Mapping::EventMap Norvik::Mapping::readEventMap(Xml::XmlDocument document) {
    const MappingFormat& format = mappingFormat(MappingKind::Event);
    return readMappingTable<EventKey>(
        std::move(document), format.entryName,
        [&format](const Xml::XmlNode& element, EventMap::Entry& entry, TextStore& texts) {
            // Here the text key comes first and the number second, the reverse of the
            // extended-error-code table, so `format.keys` has to list them in that order.
            entry.key.first = texts.add(Xml::getAttributeView(element, format.keys[0].attribute));
            entry.key.second = numberAttribute(element, format.keys[1].attribute);
            entry.value = numberAttribute(element, format.stateAttribute);
        });
}
