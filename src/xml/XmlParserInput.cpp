#include "xml/XmlParserInput.h"

#include "xml/JapaneseDecoding.h"
#include "xml/SystemDecoding.h"
#include "xml/XmlDeclaration.h"
#include "xml/XmlLoader.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>

namespace Norvik::Xml {
namespace {

// Decoded text goes to the parser as UTF-16 in the machine's order, forced, so that the
// declaration's own encoding is passed over without a word.
constexpr char16_t kDecodedEncoding[] = u"UTF-16LE";

} // namespace

XmlParserInput::XmlParserInput(const char* bytes, std::int32_t length)
    : bytes_(bytes), contentLength_(static_cast<std::size_t>(parsedLength(bytes, length))) {
    if (!decodesJapaneseItself())
        return;
    const std::string_view content(bytes_, contentLength_);
    const JapaneseEncoding japanese = japaneseEncodingNamed(declaredEncoding(content));
    if (japanese == JapaneseEncoding::None)
        return;
    // Bytes that do not decode go to the parser as they are, so that it reports them.
    if (std::optional<std::u16string> text = decodeJapanese(japanese, content)) {
        text_ = std::move(*text);
        decoded_ = true;
    }
}

XmlParserInput::~XmlParserInput() = default;

std::unique_ptr<XERCES_CPP_NAMESPACE::MemBufInputSource>
XmlParserInput::makeSource(XERCES_CPP_NAMESPACE::MemoryManager* memory) const {
    using XERCES_CPP_NAMESPACE::MemBufInputSource;
    if (!decoded_)
        return std::make_unique<MemBufInputSource>(reinterpret_cast<const XMLByte*>(bytes_),
                                                   static_cast<XMLSize_t>(contentLength_),
                                                   "fake-id", false, memory);
    auto source = std::make_unique<MemBufInputSource>(
        reinterpret_cast<const XMLByte*>(text_.data()),
        static_cast<XMLSize_t>(text_.size() * sizeof(char16_t)), "fake-id", false, memory);
    source->setEncoding(kDecodedEncoding);
    return source;
}

bool encodingReadable(std::string_view name) {
    using namespace XERCES_CPP_NAMESPACE;
    if (decodesJapaneseItself() && japaneseEncodingNamed(name) != JapaneseEncoding::None)
        return true;
    const std::string text(name);
    XMLTransService::Codes result = XMLTransService::Ok;
    std::unique_ptr<XMLTranscoder> transcoder(
        XMLPlatformUtils::fgTransService->makeNewTranscoderFor(text.c_str(), result, 16,
                                                               XMLPlatformUtils::fgMemoryManager));
    if (!transcoder || result != XMLTransService::Ok)
        return false;
    // Some converters are made and then refuse every byte (wine's for code page 51932).
    const XMLByte lineEnd[] = {'\r', '\n'};
    XMLCh chars[4];
    unsigned char sizes[4];
    XMLSize_t eaten = 0;
    try {
        transcoder->transcodeFrom(lineEnd, sizeof lineEnd, chars, 4, eaten, sizes);
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace Norvik::Xml
