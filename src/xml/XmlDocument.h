#pragma once

#include <boost/shared_ptr.hpp>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
XERCES_CPP_NAMESPACE_END

namespace Norvik::Xml {

/// A parsed document under shared ownership; copies share the one document, and the last owner
/// (a copy or an `XmlNode` into it) releases it.
class XmlDocument {
public:
    /// The empty document.
    XmlDocument() = default;
    /// Takes over a document adopted from a parser; null gives the empty document.
    explicit XmlDocument(XERCES_CPP_NAMESPACE::DOMDocument* adopted);

    /// Whether there is no document.
    bool empty() const { return !document_; }
    /// The document, or null when empty; owned by this value and its copies.
    XERCES_CPP_NAMESPACE::DOMDocument* get() const { return document_.get(); }

private:
    boost::shared_ptr<XERCES_CPP_NAMESPACE::DOMDocument> document_;
};

} // namespace Norvik::Xml
