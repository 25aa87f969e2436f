// main() of every test program: the XML parser library is initialised for the whole run, as the
// host does before it loads a plug-in. Started with "--child NAME ...", the program runs that
// child body (ChildBody.h) instead of its tests.

#include "ChildBody.h"
#include "norvik/host/XercesSession.h"

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], TestSupport::ChildBody::option()) == 0) {
        Norvik::Host::XercesSession xerces;
        return TestSupport::ChildBody::run(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    Norvik::Host::XercesSession xerces;
    return RUN_ALL_TESTS();
}
