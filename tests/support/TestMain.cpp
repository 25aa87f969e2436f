// main() of every test program: the XML parser library is initialised for the whole run, as the
// host does before it loads a plug-in.

#include "norvik/host/XercesSession.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Norvik::Host::XercesSession xerces;
    return RUN_ALL_TESTS();
}
