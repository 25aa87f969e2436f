#include "mapping/EecMap.h"

#include "mapping/MappingFormat.h"
#include "mapping/MappingReader.h"

#include <utility>

Norvik::Mapping::EecMap Norvik::Mapping::readEecMap(const std::u16string& fileName) {
    return readEecMap(Xml::loadXmlFile(fileName, kReaderLoad));
}

Norvik::Mapping::EecMap Norvik::Mapping::readEecMap(Xml::XmlDocument document) {
    const MappingFormat& format = mappingFormat(MappingKind::Eec);
    return readMappingTable<EecKey>(
        std::move(document), format.entryName,
        [&format](const Xml::XmlNode& element, EecMap::Entry& entry, TextStore& texts) {
            // The order of `format.keys` has to match `EecKey`: the number comes from `keys[0]`,
            // the text from `keys[1]`.
            entry.key.first = numberAttribute(element, format.keys[0].attribute);
            entry.key.second = texts.add(Xml::getAttributeView(element, format.keys[1].attribute));
            entry.value = numberAttribute(element, format.stateAttribute);
        });
}
