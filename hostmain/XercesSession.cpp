/*
 * Pairs each successful Xerces Initialize with one Terminate.
 */
#include "norvik/host/XercesSession.h"

#include <xercesc/util/PlatformUtils.hpp>

namespace Norvik::Host {

XercesSession::XercesSession() {
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
}

XercesSession::~XercesSession() {
    // Xerces counts Initialize calls, so only the last matching Terminate shuts it down.
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Terminate();
}

} // namespace Norvik::Host
