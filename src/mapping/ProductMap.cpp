#include "mapping/ProductMap.h"

#include "mapping/MappingFormat.h"
#include "mapping/MappingReader.h"

#include <utility>

Norvik::Mapping::ProductMap Norvik::Mapping::readProductMap(const std::u16string& fileName) {
    return readProductMap(Xml::loadXmlFile(fileName, kReaderLoad));
}

Norvik::Mapping::ProductMap Norvik::Mapping::readProductMap(Xml::XmlDocument document) {
    const MappingFormat& format = mappingFormat(MappingKind::Product);
    return readMappingTable<std::u16string>(
        std::move(document), format.entryName,
        [&format](const Xml::XmlNode& element, ProductMap::Entry& entry, TextStore& texts) {
            // The key must view the store's text, not the attribute's, because the document is
            // released before the table is sorted.
            entry.key = texts.add(Xml::getAttributeView(element, format.keys[0].attribute));
            entry.value = numberAttribute(element, format.stateAttribute);
        });
}
