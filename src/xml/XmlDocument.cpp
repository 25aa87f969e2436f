#include "xml/XmlDocument.h"

#include <utility>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/framework/MemoryManager.hpp>

namespace Norvik::Xml {

namespace {

// A document adopted from a parser is released, not deleted: release() frees its node pools too,
// into the memory it was built in, which goes after it.
struct DocumentRelease {
    std::shared_ptr<XERCES_CPP_NAMESPACE::MemoryManager> memory;
    void operator()(XERCES_CPP_NAMESPACE::DOMDocument* document) const { document->release(); }
};

} // namespace

XmlDocument::XmlDocument(XERCES_CPP_NAMESPACE::DOMDocument* adopted,
                         std::shared_ptr<XERCES_CPP_NAMESPACE::MemoryManager> memory) {
    if (adopted != nullptr)
        document_.reset(adopted, DocumentRelease{std::move(memory)});
}

} // namespace Norvik::Xml
