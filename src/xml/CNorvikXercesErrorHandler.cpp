/*
 * Turns the problem callbacks of a Xerces parse into two outputs: a call to the observer, which
 * carries the severity, and a text line, which does not. The three severities meet in report,
 * which tells the observer first and then, if lines are wanted, passes the exception to
 * reportParseError. Nothing is kept from one problem to the next.
 */
#include "xml/CNorvikXercesErrorHandler.h"

#include "xml/ParseLineOutput.h"

#include <xercesc/sax/SAXParseException.hpp>

#include <string>

namespace Norvik {

// The observer is held as a plain pointer and not deleted here, so it must outlive the handler.
CNorvikXercesErrorHandler::CNorvikXercesErrorHandler(Xml::XmlParseObserver* observer,
                                                     bool writeLines)
    : observer_(observer), writeLines_(writeLines) {}

CNorvikXercesErrorHandler::~CNorvikXercesErrorHandler() = default;

void CNorvikXercesErrorHandler::warning(const XERCES_CPP_NAMESPACE::SAXParseException& exception) {
    report(Xml::XmlProblemLevel::Warning, exception);
}

void CNorvikXercesErrorHandler::error(const XERCES_CPP_NAMESPACE::SAXParseException& exception) {
    report(Xml::XmlProblemLevel::Error, exception);
}

void CNorvikXercesErrorHandler::fatalError(
    const XERCES_CPP_NAMESPACE::SAXParseException& exception) {
    report(Xml::XmlProblemLevel::Fatal, exception);
}

void CNorvikXercesErrorHandler::resetErrors() {}

void CNorvikXercesErrorHandler::report(
    Xml::XmlProblemLevel level, const XERCES_CPP_NAMESPACE::SAXParseException& exception) const {
    if (observer_ != nullptr) {
        // A null message goes on as an empty view, since a view cannot be built from a null
        // pointer. The view borrows the exception's text.
        const char16_t* const message = exception.getMessage();
        observer_->problemReported(level,
                                   {static_cast<std::uint64_t>(exception.getLineNumber()),
                                    static_cast<std::uint64_t>(exception.getColumnNumber())},
                                   message != nullptr ? std::u16string_view(message)
                                                      : std::u16string_view());
    }
    if (writeLines_)
        reportParseError(exception);
}

void CNorvikXercesErrorHandler::reportParseError(
    const XERCES_CPP_NAMESPACE::SAXParseException& exception) {
    try {
        const auto line = static_cast<long long>(exception.getLineNumber());
        const auto column = static_cast<long long>(exception.getColumnNumber());
        std::u16string text = u" XML Parse error: ";
        for (const char c : "line=" + std::to_string(line) + ",column=" + std::to_string(column))
            text += static_cast<char16_t>(c);
        text += u", error = ";
        if (const char16_t* message = exception.getMessage())
            text += message;
        text += u'\n';
        Xml::writeParseLine(text);
    } catch (...) {
        // A report that cannot be built (no memory) is dropped; the parse must go on.
    }
}

} // namespace Norvik
