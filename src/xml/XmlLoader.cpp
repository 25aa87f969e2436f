#include "xml/XmlLoader.h"

#include "common/StringFunctions.h"
#include "xml/CNorvikXercesErrorHandler.h"
#include "xml/ReadOnlyFile.h"
#include "xml/XmlDomParser.h"
#include "xml/XmlFileBytes.h"
#include "xml/XmlParseFailure.h"
#include "xml/XmlParserInput.h"
#include "xml/XmlParserSettings.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

namespace Norvik::Xml {

namespace {

constexpr std::string_view kLpEnts = "%lp_ents;";
constexpr std::string_view kNbsp = "&nbsp;";
constexpr std::string_view kNbspReference = "&#160;";
static_assert(kNbsp.size() == kNbspReference.size(), "the edit keeps the buffer's length");

std::u16string messageOf(const XMLCh* message) {
    return message != nullptr ? std::u16string(message) : std::u16string();
}

// One parser, its input source and its settings, for `input`, and the parse.
XmlDocument parseInput(const XmlParserInput& input, const XmlLoadOptions& options) {
    using namespace XERCES_CPP_NAMESPACE;
    MemoryManager* const memory = XmlParserSettings::memoryManager();
    // Declared so that they are destroyed handler first, then the input source, then the parser.
    XmlDomParser parser(memory, options.keepWhiteSpaceText, options.observer);
    const std::unique_ptr<MemBufInputSource> source = input.makeSource(memory);
    CNorvikXercesErrorHandler handler(options.observer, options.writeParseLines);

    XmlParserSettings settings(handler, input.contentLength());
    settings.applyTo(parser);
    XmlDocument document;
    // The parser tells the error handler nothing of these, and they cost the whole document, so
    // they leave as the reason for the leaf to log.
    try {
        parser.parse(*source);
        document = XmlDocument(parser.adoptDocument());
    } catch (const OutOfMemoryException&) {
        if (settings.memoryRefused())
            throw XmlParseFailure::memoryLimit(settings.memoryLimit());
        throw std::bad_alloc();
    } catch (const XMLException& exception) {
        throw XmlParseFailure(messageOf(exception.getMessage()));
    } catch (const DOMException& exception) {
        throw XmlParseFailure(messageOf(exception.getMessage()));
    }
    if (document.empty() || document.get()->getDocumentElement() == nullptr)
        return {};
    return document;
}

} // namespace
} // namespace Norvik::Xml

std::int32_t Norvik::Xml::parsedLength(const char* bytes, std::int32_t length) {
    if (bytes == nullptr || length <= 0)
        return 0;
    return bytes[length - 1] == '\0' ? length - 1 : length;
}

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

Norvik::Xml::XmlDocument Norvik::Xml::parseXml(char* bytes, std::int32_t length,
                                               const XmlLoadOptions& options) {
    prepareXmlBytes(bytes, length);
    return parsePreparedXml(bytes, length, options);
}

Norvik::Xml::XmlDocument Norvik::Xml::parsePreparedXml(const char* bytes, std::int32_t length,
                                                       const XmlLoadOptions& options) {
    if (bytes == nullptr || length <= 0)
        return {};
    // A last zero byte ends the text for the edits only: the parser must not read it as content,
    // or a file that breaks off reports that byte instead of its own end.
    const XmlParserInput input(bytes, length);
    // The parser library reports exhausted memory in its own type, also while the parser and its
    // input are set up.
    try {
        return parseInput(input, options);
    } catch (const XERCES_CPP_NAMESPACE::OutOfMemoryException&) {
        throw std::bad_alloc();
    }
}

Norvik::Xml::XmlDocument Norvik::Xml::readXmlFile(ReadOnlyFile& file,
                                                  const XmlLoadOptions& options) {
    const XmlFileBytes bytes = XmlFileBytes::read(file);
    if (bytes.empty())
        return {};
    return parseXml(bytes.data(), static_cast<std::int32_t>(bytes.size()), options);
}

Norvik::Xml::XmlDocument Norvik::Xml::loadXmlFile(const std::u16string& fileName,
                                                  const XmlLoadOptions& options) {
    ReadOnlyFile file;
    if (!file.open(fileName))
        return {};
    try {
        return readXmlFile(file, options);
    } catch (const std::system_error& error) {
        throw XmlParseFailure::readFailure(error.code().value());
    }
}
