#pragma once

// Parse problems are written to standard output, one line each:
//
//     " XML Parse error: line=L,column=C, error = MESSAGE\n"
//
// What a host must know about standard output:
// - The line never changes the orientation of the C `stdout` stream. When `stdout` is already
//   wide-oriented (the host writes through std::wcout or fputws), the line goes through
//   std::wcout; when it is byte-oriented (printf, std::cout), the line is encoded in the C
//   locale's multibyte encoding and written with narrow stdio calls; when nothing has been
//   written yet, the encoded line goes straight to file descriptor 1 and the host's first own
//   output still decides the orientation. Either way the host's later output is not lost.
// - Characters the C locale cannot encode come out as '?', and the stream's error state is
//   cleared after the line, so one line cannot fail later output. Under a UTF-8 locale
//   (setlocale(LC_CTYPE, "C.UTF-8") or the user's UTF-8 locale) non-ASCII text is UTF-8.
// - The line is not flushed: on an oriented `stdout` it waits in the stream's buffer. A host
//   that wants the lines apart from its own output (to put them into a report, say) redirects
//   file descriptor 1 around the collector calls that read mapping files (the first
//   providesEvidence or getStateCount of each leaf) and calls fflush(stdout) before it restores
//   the descriptor.
// - Keep std::ios::sync_with_stdio(true) (the default): with it off, std::cout and std::wcout
//   buffer apart from `stdout` and the lines may come out of order with the host's own output.

#include <xercesc/sax/ErrorHandler.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class SAXParseException;
XERCES_CPP_NAMESPACE_END

namespace Norvik {

/// Writes each warning, error and fatal error of one parse as a line on standard output; it
/// never stops the parse and remembers nothing.
class CNorvikXercesErrorHandler : public XERCES_CPP_NAMESPACE::ErrorHandler {
public:
    ~CNorvikXercesErrorHandler() override;
    void warning(const XERCES_CPP_NAMESPACE::SAXParseException& exception) override;
    void error(const XERCES_CPP_NAMESPACE::SAXParseException& exception) override;
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& exception) override;
    void resetErrors() override;

private:
    static void reportParseError(const XERCES_CPP_NAMESPACE::SAXParseException& exception);
};

} // namespace Norvik
