#include "mapping/EecMap.h"

#include "mapping/MappingNames.h"
#include "mapping/MappingReader.h"

Norvik::EecMap Norvik::readEecMap(const std::u16string& fileName) {
    return readMappingTable<EecKey>(
        fileName, MappingNames::answer,
        [](const XmlNode& element, EecMap::Entry& entry, TextStore& texts) {
            entry.key.first = numberAttribute(element, MappingNames::eventId);
            entry.key.second = texts.add(getAttributeText(element, MappingNames::eec));
            entry.value = numberAttribute(element, MappingNames::state);
        });
}
