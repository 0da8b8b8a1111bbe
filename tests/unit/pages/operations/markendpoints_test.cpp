// The best-mark and mark-conversion endpoints of the classic entry page:
// field card signs, the best of a series, and what is shown as unreadable.
#include "pages/operations/markendpoints.h"

#include <gtest/gtest.h>

#include <string>

#include "web/pagefixture.h"

namespace {

class MarkEndpointsTest : public CPageFixture {
protected:
    std::string Post(PageHandler pHandler, const std::string& sQuery) { return Run(pHandler, sQuery.c_str()); }
};

// A jump or throw: the best distance of the series, whatever signs stand
// among the trials; a series of signs alone gives a status.
TEST_F(MarkEndpointsTest, BestOfAJumpOrThrow) {
    struct SCase {
        const char* szTrials;
        const char* szBest;
    } cases[] = {
        {"[6.00m,Xm,6.05m,]", "6.05m"},
        {"[Xm,6.00m,-m,]", "6.00m"},
        {"[NDm,17-08.50e,Xm,]", "17-08.50e"},
        {"[6.00m,zzm,5.00m,]", "6.00m"},  // an unreadable text is never the best
        // A height series or a time among the trials (an older page kept
        // them) ranks above no distance.
        {"[6.00m,xh,1:02.00t,]", "6.00m"},
        {"[Xm,Xm,Fm,]", "FOULi"},
        {"[Xm,-m,i,]", "FOULi"},
        {"[-m,Pm,-m,]", "NMi"},  // passed every trial: no mark
        {"[i,i,i,]", "DNSi"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Post(OnPostFinalMarkCalc, std::string("fields=3&athletes=1&field0=") + c.szTrials), c.szBest)
            << c.szTrials;
}

// A vertical jump: the highest bar cleared; an athlete who took a turn at
// any bar and cleared none has no height, passes alone included.
TEST_F(MarkEndpointsTest, BestOfAVerticalJump) {
    struct SCase {
        const char* szTrials;
        const char* szBest;
    } cases[] = {
        {"[oh,xoh,xxxh,]", "1.55m"},
        {"[-h,ph,xoh,]", "1.60m"},
        {"[ph,ph,ph,]", "NHi"},
        {"[-h,-h,-h,]", "NHi"},
        {"[ph,xxxh,i,]", "NHi"},
        {"[i,i,i,]", "DNSi"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Post(OnPostFinalMarkCalc,
                       std::string("fields=3&athletes=1&header=[1.50m,1.55m,1.60m,]&field0=") + c.szTrials),
                  c.szBest)
            << c.szTrials;
}

// What a box shows of a typed text: a sign in a distance box as its status
// word; a text the results submit would refuse, or a mark that has no text
// in the box's kind, as "(Invalid)", never "Invalid Request.".
TEST_F(MarkEndpointsTest, ConversionShowsSignsAndRefusals) {
    struct SCase {
        const char* szMark;
        const char* szKind;
        const char* szShown;
    } cases[] = {
        {"Xm", "metric", "FOUL"},        {"xe", "english", "FOUL"},         {"-m", "english", "PASS"},
        {"Pm", "metric", "PASS"},        {"NDm", "metric", "NM"},           {"6.05m", "english", "19-10.00"},
        {"-h", "height", "p"},           {"xxoh", "height", "xxo"},         {"i", "metric", ""},
        {"xh", "metric", "(Invalid)"},   {"1:02.00t", "metric", "(Invalid)"}, {"zzm", "metric", "(Invalid)"},
        {"abc", "metric", "(Invalid)"},  {"windyw", "w", "(Invalid)"},      {"w", "w", ""},
        {"%2B1.2w", "w", "+1.2"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.szMark) + " as " + c.szKind);
        EXPECT_EQ(Post(OnPostMarkConvert, std::string("mark=") + c.szMark + "&type=" + c.szKind), c.szShown);
        EXPECT_EQ(Post(OnPostMarkConvert, std::string("count=1&mark=[") + c.szMark + ",]&type=[" + c.szKind + ",]"),
                  std::string(c.szShown) + "\n");
    }
}

}  // namespace
