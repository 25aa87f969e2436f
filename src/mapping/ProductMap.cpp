#include "mapping/ProductMap.h"

#include "mapping/MappingNames.h"
#include "mapping/MappingReader.h"

Norvik::ProductMap Norvik::readProductMap(const std::u16string& fileName) {
    return readMappingTable<std::u16string>(
        fileName, MappingNames::answer,
        [](const XmlNode& element, ProductMap::Entry& entry, TextStore& texts) {
            entry.key = texts.add(getAttributeText(element, MappingNames::productClass));
            entry.value = numberAttribute(element, MappingNames::state);
        });
}
