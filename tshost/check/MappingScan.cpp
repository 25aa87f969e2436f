/*
 * Runs one SAX2 parse over prepared mapping bytes and gathers what it meets in a ScanResult. The
 * SourceCursor and the ScanHandler work on the same bytes as the parser: during parse() the
 * handler moves the cursor along and fills the result. After a fatal error the bytes are searched
 * once more for invalid UTF-8.
 */
#include "MappingScan.h"

#include "CheckText.h"
#include "ScanHandler.h"
#include "common/StringFunctions.h"
#include "xml/XmlDeclaration.h"
#include "xml/XmlFileBytes.h"
#include "xml/XmlLoader.h"
#include "xml/XmlParserInput.h"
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
    // The size includes the terminating zero, so an empty file still has one byte. With no bytes,
    // or more than a 32-bit length holds, the default result goes back unparsed.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return result;
    const auto length = static_cast<std::int32_t>(bytes.size());
    result.emptyFile = bytes.size() == 1;
    result.encoding =
        Norvik::Xml::declaredEncoding(std::string_view(bytes.data(), bytes.size() - 1));
    // The cursor and the parser see the bytes before the terminating zero, as the plug-in's
    // parser does.
    const Norvik::Xml::XmlParserInput input(bytes.data(), length);
    const std::size_t content = input.contentLength();
    SourceCursor cursor(bytes.data(), content);

    MemoryManager* const memory = Norvik::Xml::XmlParserSettings::memoryManager();
    auto reader = std::make_unique<SAX2XMLReaderImpl>(memory, nullptr);
    const std::unique_ptr<MemBufInputSource> source = input.makeSource(memory);
    ScanHandler handler(rulesOf(kind), cursor, result);
    // The plug-in's parser settings, so that the scan meets what the plug-in's parser meets.
    Norvik::Xml::XmlParserSettings settings(handler, content);
    settings.applyTo(*reader);
    reader->setContentHandler(&handler);
    reader->setLexicalHandler(&handler);
    try {
        reader->parse(*source);
    } catch (const XMLException& exception) {
        result.threw = true;
        result.exceptionText = Norvik::Text::toUtf8(viewOf(exception.getMessage()));
    } catch (...) {
        // There is no known type to take a text from, so exceptionText stays empty.
        result.threw = true;
    }
    if (result.fatal) {
        const auto bad = findInvalidUtf8(std::string_view(bytes.data(), content));
        // The parser decodes ahead in blocks, so only a bad byte at or after the reported position
        // is taken for the cause.
        if (bad && !(bad->position < result.fatalPosition))
            result.invalidUtf8 = bad;
    }
    return result;
}

} // namespace Tshost::Check
