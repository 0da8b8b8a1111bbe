// Messages reach standard error as one line with the program's caption.
#include "platform/message.h"

#include <gtest/gtest.h>

TEST(ReportMessageTest, OneCaptionedLine) {
    testing::internal::CaptureStderr();
    ReportMessage("Unable to save Program Settings!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Lorvane Track & Field: Unable to save Program Settings!\n");
}
