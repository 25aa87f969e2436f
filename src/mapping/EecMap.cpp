#include "mapping/EecMap.h"

#include "mapping/MappingNames.h"
#include "mapping/MappingReader.h"

Norvik::EecMap Norvik::readEecMap(const std::u16string& fileName) {
    return readMappingTable<EecKey>(
        fileName, MappingNames::answer, [](const XmlNode& element, EecMap::Entry& entry) {
            entry.key.first = numberAttribute(element, MappingNames::eventId);
            entry.key.second = getAttributeValue(element, MappingNames::eec);
            entry.value = numberAttribute(element, MappingNames::state);
        });
}
