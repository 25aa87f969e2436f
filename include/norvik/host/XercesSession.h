#pragma once

#include "Log.h"

namespace Norvik::Host {

/// Initialises the XML parser library for the process while it lives, as a host must before a
/// plug-in reads its first mapping file. Create it before loading a plug-in and destroy it after
/// unloading. Throws what the library's initialisation throws.
class TROUBLESHOOTER_API XercesSession {
public:
    XercesSession();
    ~XercesSession();
    XercesSession(const XercesSession&) = delete;
    XercesSession& operator=(const XercesSession&) = delete;
};

} // namespace Norvik::Host
