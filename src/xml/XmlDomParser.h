#pragma once

// The XML layer's own DOM parser: Xerces' parser, with the choice of leaving out text that is
// only white space, and an observer told where elements, comments and problems stand.

#include "xml/XmlParseObserver.h"

#include <string>
#include <vector>

#include <xercesc/parsers/XercesDOMParser.hpp>

namespace Norvik::Xml {

/// A `XercesDOMParser` for one load. With `keepWhiteSpaceText` false, text that is only white
/// space (the line breaks and indents between entries) builds no node: it is held back until the
/// next event and dropped unless more text of the same node follows, so every other text node
/// keeps its whole value.
class XmlDomParser final : public XERCES_CPP_NAMESPACE::XercesDOMParser {
public:
    XmlDomParser(XERCES_CPP_NAMESPACE::MemoryManager* memory, bool keepWhiteSpaceText,
                 XmlParseObserver* observer);
    ~XmlDomParser() override;
    XmlDomParser(const XmlDomParser&) = delete;
    XmlDomParser& operator=(const XmlDomParser&) = delete;

    /// Where the scanner stands now.
    XmlPlace place() const;

    void docCharacters(const XMLCh* chars, XMLSize_t length, bool cdataSection) override;
    void docComment(const XMLCh* comment) override;
    void docPI(const XMLCh* target, const XMLCh* data) override;
    void
    startElement(const XERCES_CPP_NAMESPACE::XMLElementDecl& elemDecl, unsigned int urlId,
                 const XMLCh* elemPrefix,
                 const XERCES_CPP_NAMESPACE::RefVectorOf<XERCES_CPP_NAMESPACE::XMLAttr>& attrList,
                 XMLSize_t attrCount, bool isEmpty, bool isRoot) override;
    void endElement(const XERCES_CPP_NAMESPACE::XMLElementDecl& elemDecl, unsigned int urlId,
                    bool isRoot, const XMLCh* elemPrefix) override;
    void startEntityReference(const XERCES_CPP_NAMESPACE::XMLEntityDecl& entDecl) override;
    void endEntityReference(const XERCES_CPP_NAMESPACE::XMLEntityDecl& entDecl) override;
    void startDocument() override;

private:
    void dropHeldWhiteSpace() { heldWhiteSpace_.clear(); }

    bool keepWhiteSpaceText_;
    XmlParseObserver* observer_;
    std::u16string heldWhiteSpace_;
    std::size_t depth_ = 0;
    /// The entities being expanded, innermost last; kept only for an observer.
    std::vector<std::u16string> entities_;
};

} // namespace Norvik::Xml
