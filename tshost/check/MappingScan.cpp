#include "MappingScan.h"

#include "CheckText.h"
#include "ScanHandler.h"
#include "xml/ExternalEntityRefuser.h"
#include "xml/XmlLoader.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <climits>
#include <memory>

namespace Tshost::Check {

ScanResult scanMappingFile(MappingKind kind, std::vector<char>& bytes) {
    using namespace XERCES_CPP_NAMESPACE;
    ScanResult result;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return result;
    const auto length = static_cast<std::int32_t>(bytes.size());
    result.emptyFile = bytes.size() == 1;
    Norvik::prepareXmlBytes(bytes.data(), length);
    // The cursor sees the bytes before the terminating zero, the parser all of them, as the
    // plug-in's parser does.
    SourceCursor cursor(bytes.data(), bytes.size() - 1);

    MemoryManager* const memory = XMLPlatformUtils::fgMemoryManager;
    SecurityManager security;
    security.setEntityExpansionLimit(Norvik::kXmlEntityExpansionLimit);
    auto reader = std::make_unique<SAX2XMLReaderImpl>(memory, nullptr);
    // The plug-in's DOM parser: no validation, no namespaces or schemas, no external DTD, no
    // entity resolution beyond the document, the same expansion limit.
    reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(XMLUni::fgXercesDynamic, false);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);
    reader->setFeature(XMLUni::fgXercesSchema, false);
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader->setProperty(XMLUni::fgXercesSecurityManager, &security);

    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()),
                             static_cast<XMLSize_t>(length), "fake-id", false, memory);
    ScanHandler handler(rulesOf(kind), cursor, result);
    // The plug-in's parser meets external entities the same way.
    Norvik::ExternalEntityRefuser refuser(handler);
    reader->setXMLEntityResolver(&refuser);
    reader->setContentHandler(&handler);
    reader->setErrorHandler(&handler);
    reader->setLexicalHandler(&handler);
    try {
        reader->parse(source);
    } catch (const XMLException& exception) {
        result.threw = true;
        result.exceptionText = utf8(viewOf(exception.getMessage()));
    } catch (...) {
        result.threw = true;
    }
    return result;
}

} // namespace Tshost::Check
