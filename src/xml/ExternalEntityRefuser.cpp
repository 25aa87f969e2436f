/*
 * Answers each external entity the parser asks for with an empty source, after a warning to the
 * handler that names the entity.
 */
#include "xml/ExternalEntityRefuser.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>

#include <string>

namespace Norvik::Xml {

ExternalEntityRefuser::~ExternalEntityRefuser() = default;

XERCES_CPP_NAMESPACE::InputSource*
ExternalEntityRefuser::resolveEntity(XERCES_CPP_NAMESPACE::XMLResourceIdentifier* resource) {
    using namespace XERCES_CPP_NAMESPACE;
    const XMLCh* systemId = resource->getSystemId();
    // Building a string from null would be undefined.
    if (systemId == nullptr)
        systemId = u"";
    const std::u16string message =
        u"external entity '" + std::u16string(systemId) + u"' is not read";
    if (const Locator* where = resource->getLocator())
        handler_.warning(SAXParseException(message.c_str(), *where));
    else
        handler_.warning(
            SAXParseException(message.c_str(), resource->getPublicId(), systemId, 0, 0));
    // Null as the answer would let Xerces open the entity itself. The array is static because the
    // source, told not to adopt it, reads it after this returns.
    static const XMLByte kNoBytes[1] = {0};
    return new MemBufInputSource(kNoBytes, 0, systemId, false);
}

} // namespace Norvik::Xml
