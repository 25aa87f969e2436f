#include "mapping/EventMap.h"

#include "mapping/MappingNames.h"
#include "mapping/MappingReader.h"

Norvik::EventMap Norvik::readEventMap(const std::u16string& fileName) {
    return readMappingTable<EventKey>(
        fileName, MappingNames::answer,
        [](const XmlNode& element, EventMap::Entry& entry, TextStore& texts) {
            entry.key.first = texts.add(getAttributeText(element, MappingNames::sourceId));
            entry.key.second = numberAttribute(element, MappingNames::eventId);
            entry.value = numberAttribute(element, MappingNames::state);
        });
}
