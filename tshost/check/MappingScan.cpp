#include "MappingScan.h"

#include "CheckText.h"
#include "ScanHandler.h"
#include "common/StringFunctions.h"
#include "xml/XmlFileBytes.h"
#include "xml/XmlLoader.h"
#include "xml/XmlParserSettings.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/util/XMLException.hpp>

#include <climits>
#include <memory>

using Norvik::Mapping::MappingKind;

namespace Tshost::Check {

ScanResult scanPreparedBytes(MappingKind kind, const Norvik::Xml::XmlFileBytes& bytes) {
    using namespace XERCES_CPP_NAMESPACE;
    ScanResult result;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return result;
    const auto length = static_cast<std::int32_t>(bytes.size());
    result.emptyFile = bytes.size() == 1;
    // The cursor sees the bytes before the terminating zero, the parser all of them, as the
    // plug-in's parser does.
    SourceCursor cursor(bytes.data(), bytes.size() - 1);

    MemoryManager* const memory = Norvik::Xml::XmlParserSettings::memoryManager();
    auto reader = std::make_unique<SAX2XMLReaderImpl>(memory, nullptr);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()),
                             static_cast<XMLSize_t>(length), "fake-id", false, memory);
    ScanHandler handler(rulesOf(kind), cursor, result);
    // The plug-in's parser settings, so that the scan meets what the plug-in's parser meets.
    Norvik::Xml::XmlParserSettings settings(handler, bytes.size());
    settings.applyTo(*reader);
    reader->setContentHandler(&handler);
    reader->setLexicalHandler(&handler);
    try {
        reader->parse(source);
    } catch (const XMLException& exception) {
        result.threw = true;
        result.exceptionText = Norvik::Text::toUtf8(viewOf(exception.getMessage()));
    } catch (...) {
        result.threw = true;
    }
    if (result.fatal) {
        const auto bad = findInvalidUtf8(std::string_view(bytes.data(), bytes.size() - 1));
        if (bad && !(bad->position < result.fatalPosition))
            result.invalidUtf8 = bad;
    }
    return result;
}

} // namespace Tshost::Check
