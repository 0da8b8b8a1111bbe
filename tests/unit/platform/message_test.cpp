// Messages reach standard error as one line with the program's caption.
#include "platform/message.h"

#include <gtest/gtest.h>

// Captures standard error around calls and compares the whole text, so a missing newline or a
// second line fails too.
TEST(ReportMessageTest, OneCaptionedLine) {
    testing::internal::CaptureStderr();
    ReportMessage("Unable to save Program Settings!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Lorvane Track & Field: Unable to save Program Settings!\n");
}

TEST(ReportMessageTest, QuestionsAreOneLineAndCountAsNo) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(AskYesNo("A new version.\nUpdate?"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Lorvane Track & Field: A new version. Update?\n");
    // The answer set here outlasts the call, so it goes back to false below for tests that run
    // later.
    SetYesNoAnswerForTests(true);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(AskYesNo("Again?"));
    testing::internal::GetCapturedStderr();
    SetYesNoAnswerForTests(false);
}
