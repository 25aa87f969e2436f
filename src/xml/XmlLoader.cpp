#include "xml/XmlLoader.h"

#include "common/StringFunctions.h"
#include "xml/CNorvikXercesErrorHandler.h"
#include "xml/ReadOnlyFile.h"
#include "xml/XmlFileBytes.h"
#include "xml/XmlParserSettings.h"

#include <cstring>
#include <new>
#include <string_view>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

namespace Norvik::Xml {

namespace {

constexpr std::string_view kLpEnts = "%lp_ents;";
constexpr std::string_view kNbsp = "&nbsp;";
constexpr std::string_view kNbspReference = "&#160;";
static_assert(kNbsp.size() == kNbspReference.size(), "the edit keeps the buffer's length");

} // namespace
} // namespace Norvik::Xml

void Norvik::Xml::prepareXmlBytes(char* bytes, std::int32_t length) {
    if (bytes == nullptr || length <= 0 || bytes[length - 1] != '\0')
        return;
    // The edits see the buffer as a zero-terminated string, so a zero byte early on (UTF-16 text)
    // leaves the rest alone.
    char* const text = bytes;
    const std::string_view view(text, std::strlen(text));
    if (length > 9) {
        const std::size_t at = view.find(kLpEnts);
        if (at != std::string_view::npos)
            std::memset(text + at, ' ', kLpEnts.size());
    }
    if (length > 6) {
        for (std::size_t at = view.find(kNbsp); at != std::string_view::npos;
             at = view.find(kNbsp, at + kNbsp.size()))
            std::memcpy(text + at, kNbspReference.data(), kNbspReference.size());
    }
}

Norvik::Xml::XmlDocument Norvik::Xml::parseXml(char* bytes, std::int32_t length) {
    prepareXmlBytes(bytes, length);
    return parsePreparedXml(bytes, length);
}

Norvik::Xml::XmlDocument Norvik::Xml::parsePreparedXml(const char* bytes, std::int32_t length) {
    using namespace XERCES_CPP_NAMESPACE;
    if (bytes == nullptr || length <= 0)
        return {};

    MemoryManager* const memory = XmlParserSettings::memoryManager();
    // Declared so that they are destroyed handler first, then the input source, then the parser.
    XercesDOMParser parser(nullptr, memory, nullptr);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes),
                             static_cast<XMLSize_t>(length), "fake-id", false, memory);
    CNorvikXercesErrorHandler handler;

    XmlDocument document;
    try {
        XmlParserSettings settings(handler, static_cast<std::size_t>(length));
        settings.applyTo(parser);
        parser.parse(source);
        document = XmlDocument(parser.adoptDocument());
    } catch (...) {
        return {};
    }
    if (document.empty() || document.get()->getDocumentElement() == nullptr)
        return {};
    return document;
}

Norvik::Xml::XmlDocument Norvik::Xml::readXmlFile(ReadOnlyFile& file) {
    const XmlFileBytes bytes = XmlFileBytes::read(file);
    if (bytes.empty())
        return {};
    return parseXml(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

Norvik::Xml::XmlDocument Norvik::Xml::loadXmlFile(const std::u16string& fileName) {
    try {
        ReadOnlyFile file;
        if (!file.open(fileName))
            return {};
        return readXmlFile(file);
    } catch (...) {
        return {};
    }
}
