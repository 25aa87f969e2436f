#pragma once

#include "Log.h"

namespace Troubleshooter {

/// Access to the host's single instance of `T`; defined (and instantiated for `Log`) by the host.
template <class T> class TROUBLESHOOTER_API Singleton {
public:
    /// The one instance; valid while the host's main library is loaded.
    static T& getSingleton();
};

} // namespace Troubleshooter
