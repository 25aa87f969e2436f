#pragma once

// Parse problems go to standard output, one line each (" XML Parse error: line=L,column=C,
// error = MESSAGE"); how a host keeps them apart from its own output is in the README.

#include "xml/XmlParseObserver.h"

#include <xercesc/sax/ErrorHandler.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class SAXParseException;
XERCES_CPP_NAMESPACE_END

namespace Norvik {

/// Writes each warning, error and fatal error of one parse as a line on standard output, and
/// tells an observer of it when there is one; it never stops the parse and remembers nothing.
class CNorvikXercesErrorHandler : public XERCES_CPP_NAMESPACE::ErrorHandler {
public:
    /// `observer` may be null; without `writeLines` only the observer hears of problems.
    explicit CNorvikXercesErrorHandler(Xml::XmlParseObserver* observer = nullptr,
                                       bool writeLines = true);
    ~CNorvikXercesErrorHandler() override;
    void warning(const XERCES_CPP_NAMESPACE::SAXParseException& exception) override;
    void error(const XERCES_CPP_NAMESPACE::SAXParseException& exception) override;
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& exception) override;
    void resetErrors() override;

private:
    void report(Xml::XmlProblemLevel level,
                const XERCES_CPP_NAMESPACE::SAXParseException& exception) const;
    static void reportParseError(const XERCES_CPP_NAMESPACE::SAXParseException& exception);

    Xml::XmlParseObserver* observer_;
    bool writeLines_;
};

} // namespace Norvik
