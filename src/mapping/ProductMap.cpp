#include "mapping/ProductMap.h"

#include "mapping/MappingFormat.h"
#include "mapping/MappingReader.h"

Norvik::Mapping::ProductMap Norvik::Mapping::readProductMap(const std::u16string& fileName) {
    const MappingFormat& format = mappingFormat(MappingKind::Product);
    return readMappingTable<std::u16string>(
        fileName, format.entryName,
        [&format](const Xml::XmlNode& element, ProductMap::Entry& entry, TextStore& texts) {
            entry.key = texts.add(Xml::getAttributeView(element, format.keys[0].attribute));
            entry.value = numberAttribute(element, format.stateAttribute);
        });
}
