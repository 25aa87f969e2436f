#include "xml/XmlDocument.h"

#include <xercesc/dom/DOMDocument.hpp>

namespace Norvik::Xml {

namespace {

// A document adopted from a parser is released, not deleted: release() frees its node pools too.
void releaseDocument(XERCES_CPP_NAMESPACE::DOMDocument* document) {
    document->release();
}

} // namespace

XmlDocument::XmlDocument(XERCES_CPP_NAMESPACE::DOMDocument* adopted) {
    if (adopted != nullptr)
        document_.reset(adopted, &releaseDocument);
}

} // namespace Norvik::Xml
