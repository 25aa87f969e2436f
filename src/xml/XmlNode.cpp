/*
 * Builds a node handle that is either complete or empty, never half set.
 */
#include "xml/XmlNode.h"

#include <utility>

namespace Norvik::Xml {

XmlNode::XmlNode(XmlDocument document, XERCES_CPP_NAMESPACE::DOMNode* node) {
    if (node == nullptr || document.empty())
        return;
    document_ = std::move(document);
    node_ = node;
}

} // namespace Norvik::Xml
