#pragma once

#include "xml/XmlDocument.h"

#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace Norvik::Xml {

/// A handle to one node of a document; it shares ownership of the document, so it stays usable
/// after every `XmlDocument` copy is gone. The empty handle has neither document nor node.
class XmlNode {
public:
    /// The empty handle.
    XmlNode() = default;
    /// A handle to `node` of `document`; empty when either is missing.
    XmlNode(XmlDocument document, XERCES_CPP_NAMESPACE::DOMNode* node);

    /// Whether the handle has both a document and a node.
    bool valid() const { return node_ != nullptr && !document_.empty(); }
    /// The node, or null for the empty handle.
    XERCES_CPP_NAMESPACE::DOMNode* node() const { return node_; }
    /// The document the node belongs to; empty for the empty handle.
    const XmlDocument& document() const { return document_; }

private:
    XmlDocument document_;
    XERCES_CPP_NAMESPACE::DOMNode* node_ = nullptr;
};

/// Node handles in document order.
using XmlNodeList = std::vector<XmlNode>;

} // namespace Norvik::Xml
