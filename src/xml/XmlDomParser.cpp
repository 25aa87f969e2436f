/*
 * Stands between the Xerces scanner and the library's DOM building: an event is told to the
 * observer, if there is one, and then passed to the base class, which builds the node. White space
 * that may turn out to be layout waits in heldWhiteSpace_, which docCharacters fills and the other
 * events empty. depth_ and entities_ follow the open elements and entities, so that a start tag
 * can be reported with its surroundings; startDocument resets all three.
 */
#include "xml/XmlDomParser.h"

#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/framework/XMLEntityDecl.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/RefVectorOf.hpp>
#include <xercesc/util/XMLChar.hpp>

namespace Norvik::Xml {

XmlParseObserver::~XmlParseObserver() = default;

namespace {

// A view built from a null pointer is undefined behaviour, so null becomes the empty view.
std::u16string_view viewOf(const XMLCh* text) {
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

// The start tag as the scanner hands it to the tree.
class ScannedTag final : public XmlStartTag {
public:
    // Holds references to the scanner's objects and copies nothing, so a tag is usable only during
    // the elementStarted call it is made for.
    ScannedTag(const XERCES_CPP_NAMESPACE::XMLElementDecl& element,
               const XERCES_CPP_NAMESPACE::RefVectorOf<XERCES_CPP_NAMESPACE::XMLAttr>& attributes,
               XMLSize_t count)
        : element_(element), attributes_(attributes), count_(count) {}
    std::u16string_view name() const override { return viewOf(element_.getFullName()); }
    std::size_t attributeCount() const override { return count_; }
    // The index must be below attributeCount(), which is the count the scanner passed and not the
    // vector's size.
    XmlAttributeView attribute(std::size_t index) const override {
        const XERCES_CPP_NAMESPACE::XMLAttr* const attribute = attributes_.elementAt(index);
        return {viewOf(attribute->getQName()), viewOf(attribute->getValue())};
    }

private:
    const XERCES_CPP_NAMESPACE::XMLElementDecl& element_;
    const XERCES_CPP_NAMESPACE::RefVectorOf<XERCES_CPP_NAMESPACE::XMLAttr>& attributes_;
    XMLSize_t count_;
};

} // namespace

XmlDomParser::XmlDomParser(XERCES_CPP_NAMESPACE::MemoryManager* memory, bool keepWhiteSpaceText,
                           XmlParseObserver* observer)
    : XercesDOMParser(nullptr, memory, nullptr), keepWhiteSpaceText_(keepWhiteSpaceText),
      observer_(observer) {}

XmlDomParser::~XmlDomParser() = default;

XmlPlace XmlDomParser::place() const {
    const XERCES_CPP_NAMESPACE::Locator* const locator = getScanner()->getLocator();
    if (locator == nullptr)
        return {};
    return {static_cast<std::uint64_t>(locator->getLineNumber()),
            static_cast<std::uint64_t>(locator->getColumnNumber())};
}

void XmlDomParser::docCharacters(const XMLCh* chars, XMLSize_t length, bool cdataSection) {
    if (observer_ != nullptr)
        observer_->textRead(place());
    if (keepWhiteSpaceText_ || cdataSection) {
        // Space held before a CDATA section is dropped, as the section is a node of its own; with
        // keepWhiteSpaceText_ nothing is ever held.
        dropHeldWhiteSpace();
        XercesDOMParser::docCharacters(chars, length, cdataSection);
        return;
    }
    const XERCES_CPP_NAMESPACE::DOMNode* const current = getCurrentNode();
    const bool continuesText =
        current != nullptr && current->getNodeType() == XERCES_CPP_NAMESPACE::DOMNode::TEXT_NODE;
    // Pieces "\n ", "ab" and " " show the three cases: the first is held, the second puts "\n "
    // and itself into the tree, and the third is appended because the current node is now text.
    // The node's value is "\n ab ".
    if (!continuesText && XERCES_CPP_NAMESPACE::XMLChar1_0::isAllSpaces(chars, length)) {
        // The scanner may hand one text over in pieces: white space that more text of the same
        // node follows is part of it.
        heldWhiteSpace_.append(chars, length);
        return;
    }
    if (!heldWhiteSpace_.empty()) {
        XercesDOMParser::docCharacters(heldWhiteSpace_.data(), heldWhiteSpace_.size(), false);
        // Cleared only after the base call, which reads from this buffer.
        dropHeldWhiteSpace();
    }
    XercesDOMParser::docCharacters(chars, length, false);
}

void XmlDomParser::docComment(const XMLCh* comment) {
    dropHeldWhiteSpace();
    if (observer_ != nullptr)
        observer_->commentRead(viewOf(comment), place());
    XercesDOMParser::docComment(comment);
}

void XmlDomParser::docPI(const XMLCh* target, const XMLCh* data) {
    dropHeldWhiteSpace();
    if (observer_ != nullptr)
        observer_->instructionRead(viewOf(target), place());
    XercesDOMParser::docPI(target, data);
}

void XmlDomParser::startElement(
    const XERCES_CPP_NAMESPACE::XMLElementDecl& elemDecl, unsigned int urlId,
    const XMLCh* elemPrefix,
    const XERCES_CPP_NAMESPACE::RefVectorOf<XERCES_CPP_NAMESPACE::XMLAttr>& attrList,
    XMLSize_t attrCount, bool isEmpty, bool isRoot) {
    dropHeldWhiteSpace();
    // The depth is passed before it is raised: the root is reported at 0, its children at 1.
    if (observer_ != nullptr)
        observer_->elementStarted(ScannedTag(elemDecl, attrList, attrCount), place(), depth_,
                                  entities_.empty() ? std::u16string_view()
                                                    : std::u16string_view(entities_.back()));
    // The library's parser ends an empty element itself, through endElement.
    ++depth_;
    // Must follow the raise, because for an empty element endElement runs inside this call: a root
    // `<a/>` takes depth_ from 0 to 1 and back to 0.
    XercesDOMParser::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty,
                                  isRoot);
}

void XmlDomParser::endElement(const XERCES_CPP_NAMESPACE::XMLElementDecl& elemDecl,
                              unsigned int urlId, bool isRoot, const XMLCh* elemPrefix) {
    dropHeldWhiteSpace();
    // The depth is unsigned, so lowering it at 0 would wrap to a huge value.
    if (depth_ > 0)
        --depth_;
    if (observer_ != nullptr)
        observer_->elementEnded(place());
    XercesDOMParser::endElement(elemDecl, urlId, isRoot, elemPrefix);
}

void XmlDomParser::startEntityReference(const XERCES_CPP_NAMESPACE::XMLEntityDecl& entDecl) {
    dropHeldWhiteSpace();
    if (observer_ != nullptr) {
        // Entities can nest, so names form a stack, each copied to last until its end event.
        entities_.emplace_back(viewOf(entDecl.getName()));
        observer_->entityStarted(entities_.back(), place());
    }
    XercesDOMParser::startEntityReference(entDecl);
}

void XmlDomParser::endEntityReference(const XERCES_CPP_NAMESPACE::XMLEntityDecl& entDecl) {
    dropHeldWhiteSpace();
    if (observer_ != nullptr) {
        observer_->entityEnded(viewOf(entDecl.getName()), place());
        if (!entities_.empty())
            entities_.pop_back();
    }
    XercesDOMParser::endEntityReference(entDecl);
}

void XmlDomParser::startDocument() {
    // A parse that broke off inside an element or entity leaves its state behind, which must not
    // count towards the next document.
    dropHeldWhiteSpace();
    depth_ = 0;
    entities_.clear();
    XercesDOMParser::startDocument();
}

} // namespace Norvik::Xml
