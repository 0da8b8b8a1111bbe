// The notice of a failed save in a page: right after the page's body tag,
// escaped, and only while the last save failed; text without a body (what
// page scripts load into their pages) is left alone.
#include "web/savestatus.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kNotice =
    "\n<div class=\"saveProblem\" style=\"background-color: #FFE0E0; color: #C00000; font-weight: bold; "
    "padding: 4px;\">Unable to save the meet! &lt;A&amp;M&gt; is full.</div>";

std::string Shown(const std::string& sPage) {
    std::string sShown = "untouched";
    return ShowSaveProblem(sPage.data(), static_cast<int>(sPage.size()), sShown) ? sShown : "(none)";
}

class SaveStatusTest : public ::testing::Test {
protected:
    ~SaveStatusTest() override { SetMeetSaveProblem(""); }
};

}  // namespace

TEST_F(SaveStatusTest, NoticeFollowsTheFirstBodyTag) {
    SetMeetSaveProblem("Unable to save the meet! <A&M> is full.");
    const std::string sNotice = kNotice;
    const struct {
        const char* szPage;
        std::string sShown;
    } aCases[] = {
        {"<html><head></head><body>\nx</body></html>", "<html><head></head><body>" + sNotice + "\nx</body></html>"},
        {"<BODY onload=\"Go('>')\">x", "<BODY onload=\"Go('>')\">" + sNotice + "x"},
        {"<body\ttopmargin=\"0\">a<body>b", "<body\ttopmargin=\"0\">" + sNotice + "a<body>b"},
        {"<html><bodyguard>x</bodyguard><body>y", "<html><bodyguard>x</bodyguard><body>" + sNotice + "y"},
        // A script or a comment in the head that writes a body of its own.
        {"<head><script>w('<html><body style=\"m\">')</script><!-- <body> --></head><body>z",
         "<head><script>w('<html><body style=\"m\">')</script><!-- <body> --></head><body>" + sNotice + "z"},
        {"<head><STYLE>p{content:'<body>'}</STYLE></head><Body>z",
         "<head><STYLE>p{content:'<body>'}</STYLE></head><Body>" + sNotice + "z"},
        {"Al Ames", "(none)"},
        {"<table><tr><td>1</td></tr></table>", "(none)"},
        {"<script>document.write('<body>')</script>", "(none)"},
        {"<body onload=\"x()", "(none)"},
        {"<body", "(none)"},
        {"", "(none)"},
    };
    for (const auto& c : aCases) EXPECT_EQ(Shown(c.szPage), c.sShown) << c.szPage;
}

TEST_F(SaveStatusTest, NothingWhileTheLastSaveWorked) {
    EXPECT_EQ(Shown("<html><body>x</body></html>"), "(none)");
    SetMeetSaveProblem("Unable to save the meet!");
    EXPECT_NE(Shown("<html><body>x</body></html>"), "(none)");
    SetMeetSaveProblem("");
    EXPECT_EQ(Shown("<html><body>x</body></html>"), "(none)");
}
