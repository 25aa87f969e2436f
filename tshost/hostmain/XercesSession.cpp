#include "hostmain/XercesSession.h"

#include <xercesc/util/PlatformUtils.hpp>

namespace Troubleshooter {

XercesSession::XercesSession() {
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize();
}

XercesSession::~XercesSession() {
    XERCES_CPP_NAMESPACE::XMLPlatformUtils::Terminate();
}

} // namespace Troubleshooter
