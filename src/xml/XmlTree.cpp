#include "xml/XmlTree.h"

#include "common/Prefetch.h"
#include "common/StringFunctions.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMText.hpp>

#include <cstdint>
#include <string_view>

namespace Norvik::Xml {
namespace {

using XERCES_CPP_NAMESPACE::DOMNode;

constexpr std::u16string_view kTextNodeName = u"#text";

std::u16string_view viewOf(const char16_t* text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

// The parser builds a document's nodes one after the other in the document's own memory, so a
// node's next siblings lie just after it. Walking a large document sibling by sibling waits for
// each node in turn; asking early for the memory ahead lets those waits overlap. A prefetch never
// faults, so a guess that misses costs nothing but the request.
void prefetchFollowingNodes(const DOMNode* node) {
    constexpr std::uintptr_t kLine = 64;
    const auto base = reinterpret_cast<std::uintptr_t>(node);
    for (std::uintptr_t offset = 8 * kLine; offset < 16 * kLine; offset += kLine)
        Memory::prefetch(reinterpret_cast<const void*>(base + offset));
}

bool passesNameTest(std::u16string_view name, std::u16string_view pattern, bool negated) {
    if (negated)
        return name != pattern;
    return pattern.empty() || pattern == u"*" || pattern == name;
}

bool takesTextNode(const DOMNode& node, bool negated) {
    const auto* text = static_cast<const XERCES_CPP_NAMESPACE::DOMText*>(&node);
    const bool ignorable = text->isIgnorableWhitespace();
    const bool blank = Text::trimWhiteSpace(viewOf(node.getNodeValue())).empty();
    if (negated)
        return !ignorable && !blank;
    return !(ignorable && blank);
}

} // namespace
} // namespace Norvik::Xml

Norvik::Xml::XmlNode Norvik::Xml::getRootElement(const XmlDocument& document) {
    if (document.empty())
        return {};
    return XmlNode(document, document.get()->getDocumentElement());
}

Norvik::Xml::XmlNodeList Norvik::Xml::getChildren(const XmlNode& node,
                                                  const std::u16string& pattern) {
    XmlNodeList result;
    forEachChild(node, pattern, [&result](const XmlNode& child) { result.push_back(child); });
    return result;
}

void Norvik::Xml::forEachChild(const XmlNode& node, const std::u16string& pattern,
                               const std::function<void(const XmlNode&)>& visit) {
    if (!node.valid())
        return;
    std::u16string_view wanted = pattern;
    const bool negated = !wanted.empty() && wanted.front() == u'!';
    if (negated)
        wanted.remove_prefix(1);

    for (DOMNode* child = node.node()->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
        prefetchFollowingNodes(child);
        const std::u16string_view name = viewOf(child->getNodeName());
        if (!passesNameTest(name, wanted, negated))
            continue;
        if (name == kTextNodeName && !takesTextNode(*child, negated))
            continue;
        visit(XmlNode(node.document(), child));
    }
}

std::u16string Norvik::Xml::getAttributeValue(const XmlNode& node, const std::u16string& name) {
    return std::u16string(getAttributeView(node, name));
}

std::u16string_view Norvik::Xml::getAttributeView(const XmlNode& node, const std::u16string& name) {
    if (!node.valid() || name.empty() || node.node()->getNodeType() != DOMNode::ELEMENT_NODE)
        return {};
    const auto* element = static_cast<const XERCES_CPP_NAMESPACE::DOMElement*>(node.node());
    const XERCES_CPP_NAMESPACE::DOMAttr* attribute = element->getAttributeNode(name.c_str());
    if (attribute == nullptr)
        return {};
    // A value the parser built is one text node. DOMAttr::getValue reaches it through a
    // dynamic_cast that costs more than all the rest of reading a mapping entry, so the node is
    // taken directly; any other shape of value is left to getValue, which keeps what it builds
    // in the document.
    const DOMNode* first = attribute->getFirstChild();
    if (first == nullptr)
        return {};
    if (first->getNextSibling() == nullptr && first->getNodeType() == DOMNode::TEXT_NODE) {
        // The node knows its length; the parser never puts a zero unit into a value.
        const auto* text = static_cast<const XERCES_CPP_NAMESPACE::DOMText*>(first);
        return std::u16string_view(text->getNodeValue(), text->getLength());
    }
    return viewOf(attribute->getValue());
}
