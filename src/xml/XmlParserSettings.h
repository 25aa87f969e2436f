#pragma once

#include "xml/ExternalEntityRefuser.h"

#include <cstddef>
#include <memory>

#include <xercesc/util/SecurityManager.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class ErrorHandler;
class MemoryManager;
class XercesDOMParser;
XERCES_CPP_NAMESPACE_END

namespace Norvik::Xml {

class XmlParseBudget;

/// Entity expansions allowed in one document before the parser stops with a fatal error (each
/// reference counts once, nested ones included). Mapping files hardly use entities; nested ones
/// ("billion laughs") stop here after a fraction of a second and a few megabytes.
constexpr std::size_t kXmlEntityExpansionLimit = 50000;

/// How every mapping file is parsed: no validation, namespaces, schemas or external DTD;
/// external entities refused and reported to the error handler; entity expansion limited; and,
/// while the settings live, the parse's memory held within a budget in proportion to the input.
/// Create the parser and its input source with `memoryManager()`, then the settings, apply them,
/// and parse while they live.
class XmlParserSettings {
public:
    /// Settings for parsing `inputLength` bytes; problems go to `handler`.
    XmlParserSettings(XERCES_CPP_NAMESPACE::ErrorHandler& handler, std::size_t inputLength);
    ~XmlParserSettings();
    XmlParserSettings(const XmlParserSettings&) = delete;
    XmlParserSettings& operator=(const XmlParserSettings&) = delete;

    void applyTo(XERCES_CPP_NAMESPACE::XercesDOMParser& parser);

    /// The most the parse may hold at once, in bytes.
    std::size_t memoryLimit() const;
    /// Whether the parse asked for more than `memoryLimit` allows, which ended it.
    bool memoryRefused() const;

    /// The process-wide memory manager with the budget of the parse running on this thread
    /// applied. A request beyond the budget fails the way the parser library reports exhausted
    /// memory, which ends the parse.
    static XERCES_CPP_NAMESPACE::MemoryManager* memoryManager();

    /// How many parses this process has set up so far, on any thread: what a test counts to
    /// tell that a file is parsed once.
    static std::size_t parsesSetUp();

private:
    XERCES_CPP_NAMESPACE::ErrorHandler& handler_;
    ExternalEntityRefuser refuser_;
    XERCES_CPP_NAMESPACE::SecurityManager security_;
    std::unique_ptr<XmlParseBudget> budget_;
};

} // namespace Norvik::Xml
