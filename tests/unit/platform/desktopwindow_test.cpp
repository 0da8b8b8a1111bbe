// The desktop window opens only with a display; without one (or with one
// that cannot be reached) nothing is shown and the caller prints instead.
#include "platform/desktopwindow.h"

#include <gtest/gtest.h>

#include "tempfolder.h"

TEST(DesktopWindowTest, NoDisplayNoWindow) {
    for (const char* szDisplay : {static_cast<const char*>(nullptr), "", ":97531"}) {
        CScopedEnv env("DISPLAY", szDisplay);
        CDesktopWindow window;
        EXPECT_FALSE(window.Open({"Lorvane Track & Field", 300, 150, 0xFFC8C8, 0x009696}, nullptr));
        EXPECT_FALSE(window.IsOpen());
        EXPECT_EQ(window.GetFd(), -1);
        EXPECT_FALSE(window.HandleEvents());
    }
}
