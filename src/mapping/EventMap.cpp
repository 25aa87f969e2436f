#include "mapping/EventMap.h"

#include "mapping/MappingFormat.h"
#include "mapping/MappingReader.h"

Norvik::Mapping::EventMap Norvik::Mapping::readEventMap(const std::u16string& fileName) {
    const MappingFormat& format = mappingFormat(MappingKind::Event);
    return readMappingTable<EventKey>(
        fileName, format.entryName,
        [&format](const Xml::XmlNode& element, EventMap::Entry& entry, TextStore& texts) {
            entry.key.first = texts.add(Xml::getAttributeView(element, format.keys[0].attribute));
            entry.key.second = numberAttribute(element, format.keys[1].attribute);
            entry.value = numberAttribute(element, format.stateAttribute);
        });
}
