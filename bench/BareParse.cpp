/*
 * Builds a Xerces DOM tree from bytes in memory and frees it again at once, so that a clock around
 * the call sees the parse and little else.
 */
#include "BareParse.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <stdexcept>

namespace Bench {

void bareDomParse(const char* bytes, std::size_t length) {
    using namespace XERCES_CPP_NAMESPACE;
    // XMLPlatformUtils::Initialize must have run before this, since it sets the manager.
    MemoryManager* const memory = XMLPlatformUtils::fgMemoryManager;
    XercesDOMParser parser(nullptr, memory, nullptr);
    parser.setIncludeIgnorableWhitespace(false);
    parser.setCreateCommentNodes(false);
    parser.setLoadExternalDTD(false);
    // The `false` leaves the buffer with the caller, so `bytes` must stay valid until the parse
    // returns.
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes), length, "fake-id", false,
                             memory);
    parser.parse(source);
    DOMDocument* document = parser.adoptDocument();
    if (document == nullptr || document->getDocumentElement() == nullptr)
        throw std::runtime_error("the bare parse gave no document");
    document->release();
}

void bareDomParse(const std::string& bytes) {
    bareDomParse(bytes.data(), bytes.size());
}

} // namespace Bench
