#pragma once

#include <xercesc/util/XMLEntityResolver.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class ErrorHandler;
XERCES_CPP_NAMESPACE_END

namespace Norvik::Xml {

/// Answers every external entity (a DTD subset, a parameter or general entity naming a file or
/// URL) with empty content and reports it to `handler` as a warning, "external entity 'X' is not
/// read", at the reference. A mapping file thus cannot make the host open other files, devices or
/// URLs, and refusing an entity costs none of the rest of the file.
class ExternalEntityRefuser final : public XERCES_CPP_NAMESPACE::XMLEntityResolver {
public:
    explicit ExternalEntityRefuser(XERCES_CPP_NAMESPACE::ErrorHandler& handler)
        : handler_(handler) {}
    ~ExternalEntityRefuser() override;

    XERCES_CPP_NAMESPACE::InputSource*
    resolveEntity(XERCES_CPP_NAMESPACE::XMLResourceIdentifier* resource) override;

private:
    XERCES_CPP_NAMESPACE::ErrorHandler& handler_;
};

} // namespace Norvik::Xml
