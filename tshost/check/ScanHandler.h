#pragma once

#include "EntryRules.h"
#include "MappingRules.h"
#include "MappingScan.h"
#include "SourceCursor.h"

#include <xercesc/sax2/DefaultHandler.hpp>

#include <string>
#include <vector>

namespace Tshost::Check {

/// The checker's SAX2 handler over one mapping file: follows the parser's events and positions
/// through the document's bytes, so that each node is placed where it starts in the source
/// (an attribute where its name stands, a node that an entity brought in at the reference),
/// records the parser's messages and where parsing stopped, and hands each node that the
/// plug-in's reader looks at to EntryRules.
class ScanHandler final : public XERCES_CPP_NAMESPACE::DefaultHandler {
public:
    ScanHandler(const MappingRules& rules, SourceCursor& cursor, ScanResult& result);

    void setDocumentLocator(const XERCES_CPP_NAMESPACE::Locator* locator) override;
    void startElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qname,
                      const XERCES_CPP_NAMESPACE::Attributes& attributes) override;
    void endElement(const XMLCh* uri, const XMLCh* localName, const XMLCh* qname) override;
    void characters(const XMLCh* chars, XMLSize_t length) override;
    void ignorableWhitespace(const XMLCh* chars, XMLSize_t length) override;
    void comment(const XMLCh* chars, XMLSize_t length) override;
    void startCDATA() override;
    void endCDATA() override;
    void startDTD(const XMLCh* name, const XMLCh* publicId, const XMLCh* systemId) override;
    void endDTD() override;
    // The plug-in's tree holds processing instructions and entity references as nodes named by
    // their target or entity; one named answer is taken as an entry without attributes.
    void processingInstruction(const XMLCh* target, const XMLCh* data) override;
    void startEntity(const XMLCh* name) override;
    void endEntity(const XMLCh* name) override;

    void warning(const XERCES_CPP_NAMESPACE::SAXParseException& exception) override;
    void error(const XERCES_CPP_NAMESPACE::SAXParseException& exception) override;
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& exception) override;
    void resetErrors() override;

private:
    bool atRootLevel() const { return open_.size() == 1 && entities_.empty(); }
    SourcePosition locatorPosition() const;
    SourcePosition follow();
    SourcePosition attributePosition(std::u16string_view name, const SourcePosition& tag) const;
    void readAttributes(const XERCES_CPP_NAMESPACE::Attributes& attributes,
                        const SourcePosition& tag);
    void record(ParserLevel level, const XERCES_CPP_NAMESPACE::SAXParseException& exception);
    void countAnswerTagsAfter(const SourcePosition& position);

    EntryRules entries_;
    SourceCursor& cursor_;
    ScanResult& result_;
    const std::u16string& answerName_;
    const XERCES_CPP_NAMESPACE::Locator* locator_ = nullptr;
    SourcePosition last_;
    SourceMark tagStart_;
    bool tagFromSource_ = false;
    std::vector<std::u16string> open_; ///< names of the open elements, the root first
    struct OpenEntity {
        std::u16string name;
        SourcePosition position; ///< of the reference
    };
    std::vector<OpenEntity> entities_;         ///< entities being expanded, innermost last
    std::vector<ScannedAttribute> attributes_; ///< the start tag's, kept to spare allocations
};

} // namespace Tshost::Check
