// The X11 calls built without xcb, as a build that turns ORVALINDE_WITH_XCB
// off or finds no xcb makes them: they compile and link without the library
// and never reach an X server.

#include "WindowCompositing.h"

#include <gtest/gtest.h>

#ifdef ORVALINDE_HAVE_XCB
#error "this test builds WindowCompositing.cpp without xcb"
#endif

TEST(WindowCompositingWithoutXcb, NoStartUpIdIsSet)
{
    EXPECT_FALSE(windowcompositing::setStartupId(WId(1), QByteArrayLiteral("launcher-1")));
}
