/*
 * Ties the Xerces library's start-up and shut-down to the lifetime of one object.
 */
#include "host/XercesSession.h"

#include <xercesc/util/PlatformUtils.hpp>

namespace Tshost {

XercesSession::XercesSession() {
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
}

XercesSession::~XercesSession() {
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Terminate();
}

} // namespace Tshost
