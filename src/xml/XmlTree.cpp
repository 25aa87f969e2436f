#include "xml/XmlTree.h"

#include "common/StringFunctions.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMText.hpp>

#include <string_view>

namespace Norvik {
namespace {

using XERCES_CPP_NAMESPACE::DOMNode;

constexpr std::u16string_view kTextNodeName = u"#text";

std::u16string_view viewOf(const char16_t* text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

bool passesNameTest(std::u16string_view name, std::u16string_view pattern, bool negated) {
    if (negated)
        return name != pattern;
    return pattern.empty() || pattern == u"*" || pattern == name;
}

bool takesTextNode(const DOMNode& node, bool negated) {
    const auto* text = static_cast<const XERCES_CPP_NAMESPACE::DOMText*>(&node);
    const bool ignorable = text->isIgnorableWhitespace();
    const bool blank = trimWhiteSpace(viewOf(node.getNodeValue())).empty();
    if (negated)
        return !ignorable && !blank;
    return !(ignorable && blank);
}

} // namespace
} // namespace Norvik

Norvik::XmlNode Norvik::getRootElement(const XmlDocument& document) {
    if (document.empty())
        return {};
    return XmlNode(document, document.get()->getDocumentElement());
}

Norvik::XmlNodeList Norvik::getChildren(const XmlNode& node, const std::u16string& pattern) {
    XmlNodeList result;
    if (!node.valid())
        return result;
    std::u16string_view wanted = pattern;
    const bool negated = !wanted.empty() && wanted.front() == u'!';
    if (negated)
        wanted.remove_prefix(1);

    for (DOMNode* child = node.node()->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
        const std::u16string_view name = viewOf(child->getNodeName());
        if (!passesNameTest(name, wanted, negated))
            continue;
        if (name == kTextNodeName && !takesTextNode(*child, negated))
            continue;
        result.emplace_back(node.document(), child);
    }
    return result;
}

std::u16string Norvik::getAttributeValue(const XmlNode& node, const std::u16string& name) {
    if (!node.valid() || name.empty() || node.node()->getNodeType() != DOMNode::ELEMENT_NODE)
        return {};
    const auto* element = static_cast<const XERCES_CPP_NAMESPACE::DOMElement*>(node.node());
    const XERCES_CPP_NAMESPACE::DOMAttr* attribute = element->getAttributeNode(name.c_str());
    if (attribute == nullptr)
        return {};
    // A value the parser built is one text node. DOMAttr::getValue reaches it through a
    // dynamic_cast that costs more than all the rest of reading a mapping entry, so the node is
    // taken directly; any other shape of value is left to getValue.
    const DOMNode* first = attribute->getFirstChild();
    if (first == nullptr)
        return {};
    if (first->getNextSibling() == nullptr && first->getNodeType() == DOMNode::TEXT_NODE)
        return std::u16string(viewOf(first->getNodeValue()));
    return std::u16string(viewOf(attribute->getValue()));
}
