// The classic results entry submit on a small meet in memory: what is
// stored, what counts as a change, the count problems and the refusals.
#include "pages/operations/enterresults.h"

#include <gtest/gtest.h>

#include <string>

#include "core/markformat.h"
#include "core/roundentryindex.h"
#include "web/pagefixture.h"

namespace {

class EnterResultsTest : public CPageFixture {
protected:
    EnterResultsTest() {
        m_pJump = AddEvent("Girls Long Jump", "LJ", 1, ET_HORIZONTAL);
        m_pAnn = AddAthlete("Ann", "O'Brien");
        m_pBea = AddAthlete("Bea", "A&M");
        AddRow(m_pJump, 0, m_pAnn->m_nId, CMark(), 0, 0);
        AddRow(m_pJump, 0, m_pBea->m_nId, CMark(), 0, 1);
    }

    std::string Post(const std::string& sQuery) { return Run(OnPostEnterresults, sQuery.c_str()); }
    // The long jump's round with the two girls' ids, then the rest.
    std::string PostJump(const std::string& sRest) {
        return Post("eventid=" + std::to_string(m_pJump->m_nId) + "&roundid=0&ids=[" +
                    std::to_string(m_pAnn->m_nId) + "," + std::to_string(m_pBea->m_nId) + ",]&" + sRest);
    }
    CRound* Round(CEvent* pEvent) { return pEvent->GetRound(0, &m_lock); }
    CResult* Row(CEvent* pEvent, int i) { return Round(pEvent)->m_aResults.GetAt(i); }
    static std::string Marks(const CDataArray<CMark>& aMarks) {
        std::string s;
        for (int i = 0; i < aMarks.GetSize(); ++i) {
            const CMark* p = aMarks.GetAt(i);
            s += std::to_string(p->m_nValue) + "/" + std::to_string(p->m_nType) + " ";
        }
        return s;
    }

    CEvent* m_pJump;
    CAthlete* m_pAnn;
    CAthlete* m_pBea;
};

const char* const kWholeRound =
    "fields=3&header=[,,,]&field0=[5.21m,FOUL,]&field1=[5.40m,5.10m,]&field2=[i,5.30m,]"
    "&wind0=[1.2w,i,]&wind1=[i,-0.5w,]&wind2=[i,i,]&final=[5.40m,5.30m,]&finalwind=[2.1w,i,]&dq=[f,t,]";

TEST_F(EnterResultsTest, WholeRoundIsStoredAndTheRoundRaised) {
    EXPECT_EQ(PostJump(kWholeRound), "OK");
    EXPECT_EQ(Marks(Row(m_pJump, 0)->m_aAttempts), "521/2 540/2 0/0 ");
    EXPECT_EQ(Marks(Row(m_pJump, 1)->m_aAttempts), "-2/0 510/2 530/2 ");
    EXPECT_EQ(Marks(Row(m_pJump, 0)->m_aAttemptWinds), "1012/5 0/5 0/5 ");
    EXPECT_EQ(Marks(Row(m_pJump, 1)->m_aAttemptWinds), "0/5 5/5 0/5 ");
    EXPECT_EQ(Row(m_pJump, 0)->m_markResult.m_nValue, 540);
    EXPECT_EQ(Row(m_pJump, 0)->m_markResult.m_nType, kMarkMetric);
    EXPECT_EQ(Row(m_pJump, 0)->m_markResult.m_nSource, kMarkSourceTyped);
    EXPECT_EQ(Row(m_pJump, 0)->m_markWind.m_nValue, 1021);
    EXPECT_EQ(Row(m_pJump, 0)->m_nDisqualified, 0);
    EXPECT_EQ(Row(m_pJump, 1)->m_nDisqualified, 1);
    EXPECT_EQ(Marks(*Round(m_pJump)->m_aMarkLists.GetAt(0)), "0/0 0/0 0/0 ");
    EXPECT_TRUE(Round(m_pJump)->m_nStatus & SRoundStatus::kTimingRead);
    EXPECT_EQ(m_app.m_nModified, 1);
    EXPECT_EQ(m_app.m_nRefreshes, 1);
    EXPECT_EQ(m_app.m_nRefreshEvent, m_pJump->m_nId);
    EXPECT_EQ(m_app.m_nRefreshRound, 0);

    // The same post again changes nothing: the round is re-checked, not
    // raised again.
    Round(m_pJump)->m_nStatus = 0;
    EXPECT_EQ(PostJump(kWholeRound), "OK");
    EXPECT_FALSE(Round(m_pJump)->m_nStatus & SRoundStatus::kTimingRead);
    EXPECT_EQ(m_app.m_nModified, 2);
}

TEST_F(EnterResultsTest, CountProblemsAreReportedAndWhatCameBeforeStays) {
    struct SCase {
        const char* szPost;
        const char* szAnswer;
        const char* szAnnAttempts;  // Ann's attempts after
        int nAnnFinal;              // Ann's result after: the best of her series when no final reached her
        int nBeaDq;
    };
    const SCase aCases[] = {
        {"fields=3&field0=[5.21m,FOUL,]&field1=[5.40m,]&field2=[5.00m,5.00m,]&final=[5.40m,5.30m,]&dq=[f,]",
         "field1 count mismatchDQ vs. Ids count mismatch.", "521/2 ", 540, 0},
        {"fields=2&field0=[5.21m,FOUL,]&wind0=[i,]&field1=[5.40m,5.10m,]&dq=[f,t,]", "wind0 count mismatch",
         "521/2 ", 521, 1},
        {"fields=1&field0=[5.21m,FOUL,]&final=[5.40m,]&finalwind=[i,]&dq=[t,t,]",
         "Final vs. Ids count mismatch.FinalWind vs. Ids count mismatch.", "521/2 ", 521, 1},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szPost);
        Row(m_pJump, 0)->m_aAttempts.RemoveAll(&m_lock);
        Row(m_pJump, 0)->m_markResult = CMark();
        Row(m_pJump, 1)->m_nDisqualified = 0;
        Round(m_pJump)->m_nStatus = 0;
        const int nModified = m_app.m_nModified;
        EXPECT_EQ(PostJump(c.szPost), c.szAnswer);
        EXPECT_EQ(Marks(Row(m_pJump, 0)->m_aAttempts), c.szAnnAttempts);
        EXPECT_EQ(Row(m_pJump, 0)->m_markResult.m_nValue, c.nAnnFinal);
        EXPECT_EQ(Row(m_pJump, 1)->m_nDisqualified, c.nBeaDq);
        EXPECT_EQ(Round(m_pJump)->m_nStatus, 0);
        EXPECT_EQ(m_app.m_nModified, nModified + 1);
    }
    EXPECT_EQ(m_app.m_nRefreshes, 3);
}

// A row whose series the post changes takes the best of it, unless the post
// gives it a final of its own (the page's Calc Best, or a mark typed over
// the series); the finals posted for the others are what the page showed.
TEST_F(EnterResultsTest, TheResultFollowsAChangedSeries) {
    struct SCase {
        const char* szWhat;
        const char* szPost;  // after Ann's 5.21 and 5.40 saved with 5.40
        int nAnnFinal;
        int nSource;
    };
    const SCase aCases[] = {
        {"a better trial, the final as it was", "fields=3&field0=[5.21m,i,]&field1=[5.40m,i,]&field2=[5.60m,i,]"
         "&final=[5.40m,i,]", 560, kMarkSourceTyped},
        {"the best taken away", "fields=2&field0=[5.21m,i,]&field1=[FOUL,i,]&final=[5.40m,i,]", 521,
         kMarkSourceTyped},
        {"a column cut off", "fields=1&field0=[5.21m,i,]&final=[5.40m,i,]", 521, kMarkSourceTyped},
        {"a final typed over the series", "fields=3&field0=[5.21m,i,]&field1=[5.40m,i,]&field2=[5.60m,i,]"
         "&final=[5.50m,i,]", 550, kMarkSourceTyped},
        {"no final posted", "fields=2&field0=[5.21m,i,]&field1=[5.45m,i,]", 545, kMarkSourceTyped},
        {"the series as it was", "fields=2&field0=[5.21m,i,]&field1=[5.40m,i,]&final=[5.40m,i,]", 540,
         kMarkSourceTyped},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        ASSERT_EQ(PostJump("fields=2&field0=[5.21m,i,]&field1=[5.40m,i,]&final=[5.40m,i,]"), "OK");
        ASSERT_EQ(Row(m_pJump, 0)->m_markResult.m_nValue, 540);
        EXPECT_EQ(PostJump(c.szPost), "OK");
        EXPECT_EQ(Row(m_pJump, 0)->m_markResult.m_nValue, c.nAnnFinal);
        EXPECT_EQ(Row(m_pJump, 0)->m_markResult.m_nSource, c.nSource);
        EXPECT_EQ(Row(m_pJump, 1)->m_markResult.m_nValue, 0);
    }

    // A high jump's bars are every series' heights: new bars move the
    // best of each jumper whose final the post leaves as it was.
    CEvent* pHigh = AddEvent("Girls High Jump", "HJ", 1, ET_VERTICAL);
    AddRow(pHigh, 0, m_pAnn->m_nId, CMark(), 0, 0);
    const std::string sIds = "eventid=" + std::to_string(pHigh->m_nId) + "&roundid=0&ids=[" +
                             std::to_string(m_pAnn->m_nId) + ",]&fields=3&field0=[oh,]&field1=[xoh,]&field2=[xxxh,]";
    EXPECT_EQ(Post(sIds + "&header=[1.50m,1.55m,1.60m,]&final=[1.55m,]"), "OK");
    EXPECT_EQ(Row(pHigh, 0)->m_markResult.m_nValue, 155);
    EXPECT_EQ(Post(sIds + "&header=[1.50m,1.54m,1.60m,]&final=[1.55m,]"), "OK");
    EXPECT_EQ(Row(pHigh, 0)->m_markResult.m_nValue, 154);
}

TEST_F(EnterResultsTest, RefusalsStoreNothing) {
    const std::string sEvent = "eventid=" + std::to_string(m_pJump->m_nId);
    struct SCase {
        std::string sPost;
        const char* szAnswer;
    };
    const SCase aCases[] = {
        {"eventid=9999&roundid=0&fields=1&ids=[1,]&field0=[5.00m,]", "Event / Round ID not found."},
        {sEvent + "&fields=1", "Event / Round ID not found."},  // no round given
        {sEvent + "&roundid=1&fields=1", "Event / Round ID not found."},
        {sEvent + "&roundid=-1&fields=1", "Event / Round ID not found."},
        {sEvent + "&roundid=0&fields=-1&header=[5.00m,]", "Invalid Fields Count."},
        {sEvent + "&roundid=0&fields=256&header=[5.00m,]", "Invalid Fields Count."},
        {sEvent + "&roundid=0&fields=2147483647", "Invalid Fields Count."},
    };
    Round(m_pJump)->m_aMarkLists.ElementAt(0, &m_lock)->Add(CMark(500, kMarkMetric), &m_lock);
    for (const SCase& c : aCases) EXPECT_EQ(Post(c.sPost), c.szAnswer) << c.sPost;
    EXPECT_EQ(Marks(*Round(m_pJump)->m_aMarkLists.GetAt(0)), "500/2 ");
    EXPECT_EQ(m_app.m_nModified, 0);
    EXPECT_EQ(Round(m_pJump)->m_nStatus, 0);
}

TEST_F(EnterResultsTest, HeaderListFollowsTheColumnCount) {
    CDataArray<CMark>* pHeader = Round(m_pJump)->m_aMarkLists.ElementAt(0, &m_lock);
    for (int i = 0; i < 5; ++i) pHeader->Add(CMark(), &m_lock);
    // Three columns over five headings: two go, and that is a change.
    EXPECT_EQ(PostJump("fields=3&header=[,,,]"), "OK");
    EXPECT_EQ(pHeader->GetSize(), 3);
    EXPECT_TRUE(Round(m_pJump)->m_nStatus & SRoundStatus::kTimingRead);

    // Zero columns: the headings go without counting as a change, and the
    // rows' attempts are trimmed with the finals (which is one).
    Round(m_pJump)->m_nStatus = 0;
    Row(m_pJump, 0)->m_aAttempts.Add(CMark(500, kMarkMetric), &m_lock);
    EXPECT_EQ(PostJump("fields=0&header=[]"), "OK");
    EXPECT_EQ(pHeader->GetSize(), 0);
    EXPECT_EQ(Row(m_pJump, 0)->m_aAttempts.GetSize(), 1);
    EXPECT_FALSE(Round(m_pJump)->m_nStatus & SRoundStatus::kTimingRead);
    EXPECT_EQ(PostJump("fields=0&final=[i,i,]"), "OK");
    EXPECT_EQ(Row(m_pJump, 0)->m_aAttempts.GetSize(), 0);
    EXPECT_TRUE(Round(m_pJump)->m_nStatus & SRoundStatus::kTimingRead);
}

TEST_F(EnterResultsTest, EmptyFinalErasesOnlyATypedResult) {
    Row(m_pJump, 0)->m_markResult = CMark(540, kMarkMetric);
    Row(m_pJump, 0)->m_markResult.m_nSource = kMarkSourceTiming;
    Row(m_pJump, 1)->m_markResult = CMark(530, kMarkMetric);
    Row(m_pJump, 1)->m_markResult.m_nSource = kMarkSourceTyped;
    EXPECT_EQ(PostJump("fields=0&final=[i,i,]"), "OK");
    EXPECT_EQ(Row(m_pJump, 0)->m_markResult.m_nValue, 540);
    EXPECT_EQ(Row(m_pJump, 0)->m_markResult.m_nSource, kMarkSourceTiming);
    EXPECT_EQ(Row(m_pJump, 1)->m_markResult.m_nValue, 0);
    // A typed status replaces a timing result and is marked typed.
    EXPECT_EQ(PostJump("fields=0&final=[DNS,i,]"), "OK");
    EXPECT_EQ(Row(m_pJump, 0)->m_markResult.m_nValue, kMarkDidNotStart);
    EXPECT_EQ(Row(m_pJump, 0)->m_markResult.m_nSource, kMarkSourceTyped);
}

// A correction typed in the other unit is stored, even where it measures the
// same as the stored mark; the same mark posted back is no change.
TEST_F(EnterResultsTest, CorrectionsInTheOtherUnitAreStored) {
    const int n25_0550 = FeetInchesToQuarterInches(25, 5, 2);  // 7.7597 m, shown as 7.75
    const int n4_02 = FeetInchesToQuarterInches(4, 2, 0);      // exactly 1.27 m
    struct SCase {
        const char* szWhat;
        CMark stored;
        const char* szBack;  // the stored mark as the page posts it back
        const char* szPosted;
        int nValue, nType;
        bool bChanged;
    } cases[] = {
        {"7.76 m over 25-05.50", CMark(n25_0550, kMarkEnglish), "25-05.50e", "7.76m", 776, kMarkMetric, true},
        {"7.75 m over 25-05.50", CMark(n25_0550, kMarkEnglish), "25-05.50e", "7.75m", 775, kMarkMetric, true},
        {"25-05.50 over 7.76 m", CMark(776, kMarkMetric), "7.76m", "25-05.50e", n25_0550, kMarkEnglish, true},
        {"1.27 m over 4-02, the same measure", CMark(n4_02, kMarkEnglish), "4-02.00e", "1.27m", 127, kMarkMetric,
         true},
        {"25-05.50 posted back", CMark(n25_0550, kMarkEnglish), "25-05.50e", "25-05.50e", n25_0550, kMarkEnglish,
         false},
        {"7.76 m posted back", CMark(776, kMarkMetric), "7.76m", "7.76m", 776, kMarkMetric, false},
    };
    for (const SCase& c : cases) {
        for (int i = 0; i < 2; ++i) {
            Row(m_pJump, i)->m_markResult = c.stored;
            Row(m_pJump, i)->m_markResult.m_nSource = kMarkSourceTyped;
            Row(m_pJump, i)->m_aAttempts.RemoveAll(&m_lock);
            *Row(m_pJump, i)->m_aAttempts.ElementAt(0, &m_lock) = c.stored;
        }
        Round(m_pJump)->m_aMarkLists.RemoveAll(&m_lock);
        *Round(m_pJump)->m_aMarkLists.ElementAt(0, &m_lock)->ElementAt(0, &m_lock) = c.stored;
        Round(m_pJump)->m_nStatus = 0;
        // Ann's final and attempt, and the column heading, carry the mark;
        // Bea's are posted back as they stand.
        const std::string sMark = c.szPosted;
        const std::string sBack = c.szBack;
        EXPECT_EQ(PostJump("fields=1&header=[" + sMark + ",]&field0=[" + sMark + "," + sBack + ",]&final=[" +
                           sMark + "," + sBack + ",]"),
                  "OK")
            << c.szWhat;
        const CMark* apStored[] = {&Row(m_pJump, 0)->m_markResult, Row(m_pJump, 0)->m_aAttempts.GetAt(0),
                                   Round(m_pJump)->m_aMarkLists.GetAt(0)->GetAt(0)};
        for (const CMark* p : apStored) {
            EXPECT_EQ(p->m_nValue, c.nValue) << c.szWhat;
            EXPECT_EQ(p->m_nType, c.nType) << c.szWhat;
        }
        EXPECT_EQ(Row(m_pJump, 1)->m_markResult.m_nValue, c.stored.m_nValue) << c.szWhat;
        EXPECT_EQ((Round(m_pJump)->m_nStatus & SRoundStatus::kTimingRead) != 0, c.bChanged) << c.szWhat;
    }
}

TEST_F(EnterResultsTest, OnlyAWholeNumberNamesACompetitor) {
    // A relay row has athlete id 0: neither "0" nor a non-number may reach it.
    CResult* pRelayRow = AddRow(m_pJump, 0, 0, CMark(), 0, 2, 77);
    const std::string sAnn = std::to_string(m_pAnn->m_nId);
    for (const std::string& sId : {std::string("0"), std::string("abc"), sAnn + "x", std::string("-") + sAnn,
                                   std::string(" ") + sAnn}) {
        SCOPED_TRACE(sId);
        EXPECT_EQ(Post("eventid=" + std::to_string(m_pJump->m_nId) + "&roundid=0&fields=0&ids=[" + sId +
                       ",]&final=[6.00m,]&dq=[t,]"),
                  "Not stored, not in this round: competitor " + sId + " (row 1).");
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Row(m_pJump, i)->m_markResult.m_nValue, 0) << i;
            EXPECT_EQ(Row(m_pJump, i)->m_nDisqualified, 0) << i;
        }
    }
    EXPECT_EQ(pRelayRow->m_nRelayTeamId, 77);
}

// A field card's signs in a jump: "X" is stored as a foul and "-" as a
// pass, in the status values the meet file has always held for them.
TEST_F(EnterResultsTest, FieldCardSignsAreFoulsAndPasses) {
    EXPECT_EQ(PostJump("fields=3&field0=[6.00m,5.00m,]&field1=[Xm,-m,]&field2=[6.05m,xe,]"
                       "&final=[6.05m,5.00m,]"),
              "OK");
    EXPECT_EQ(Marks(Row(m_pJump, 0)->m_aAttempts), "600/2 -2/0 605/2 ");
    EXPECT_EQ(Marks(Row(m_pJump, 1)->m_aAttempts), "500/2 -7/0 -2/0 ");
}

// A mark that cannot stand where it is posted is named by the row and the
// trial, and the post stores nothing: neither the marks before it nor those
// after.
TEST_F(EnterResultsTest, UnreadableMarksAreNamedAndNothingIsStored) {
    struct SCase {
        const char* szPost;
        const char* szAnswer;
    } cases[] = {
        {"fields=2&field0=[6.00m,5.00m,]&field1=[6.10m,zzm,]",
         "Unreadable mark \"zz\" in attempt 2 of Bea A&M (row 2)."},
        // A height series or a time is no trial or result of a jump.
        {"fields=1&field0=[xh,5.00m,]", "Unreadable mark \"x\" in attempt 1 of Ann O'Brien (row 1)."},
        {"fields=1&field0=[6.00m,5.00m,]&final=[6.00m,1:02.00t,]",
         "Unreadable mark \"1:02.00\" in the final mark of Bea A&M (row 2)."},
        {"fields=1&field0=[6.00m,5.00m,]&wind0=[1.2w,windyw,]",
         "Unreadable mark \"windy\" in the wind of attempt 1 of Bea A&M (row 2)."},
        {"fields=1&field0=[6.00m,5.00m,]&finalwind=[gustw,i,]",
         "Unreadable mark \"gust\" in the wind of Ann O'Brien (row 1)."},
        {"fields=1&header=[abc,]&field0=[6.00m,5.00m,]", "Unreadable mark \"abc\" in the heading of column 1."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szPost);
        std::string sResult;
        EXPECT_EQ(Run(OnPostEnterresults,
                      ("eventid=" + std::to_string(m_pJump->m_nId) + "&roundid=0&ids=[" +
                       std::to_string(m_pAnn->m_nId) + "," + std::to_string(m_pBea->m_nId) + ",]&" + c.szPost)
                          .c_str(),
                      &sResult),
                  c.szAnswer);
        EXPECT_EQ(sResult, kPlainTextAnswer);  // names go out as they are, never as markup
        EXPECT_EQ(Row(m_pJump, 0)->m_aAttempts.GetSize(), 0);
        EXPECT_EQ(Row(m_pJump, 1)->m_aAttempts.GetSize(), 0);
        EXPECT_EQ(Row(m_pJump, 0)->m_markResult.m_nValue, 0);
    }
    EXPECT_EQ(m_app.m_nModified, 0);
}

// A mark the round would read as none is refused by name like an
// unreadable one: a distance as a high jumper's attempt or as a runner's
// time, a time as a high jump's result.
TEST_F(EnterResultsTest, MarksOfAnotherKindAreRefusedByName) {
    CEvent* pHigh = AddEvent("Girls High Jump", "HJ", 1, ET_VERTICAL);
    CEvent* pDash = AddEvent("Girls 100 Meters", "100", 1, ET_RUNNING);
    for (CEvent* pEvent : {pHigh, pDash}) AddRow(pEvent, 0, m_pAnn->m_nId, CMark(), 0, 0);
    struct SCase {
        CEvent* pEvent;
        const char* szPost;
        const char* szAnswer;
    } cases[] = {
        {pHigh, "fields=2&header=[1.50m,1.55m,]&field0=[o,]&field1=[1.55m,]&final=[1.50m,]",
         "Unreadable mark \"1.55\" in attempt 2 of Ann O'Brien (row 1)."},
        {pHigh, "fields=1&header=[1.50m,]&field0=[o,]&final=[12.00t,]",
         "Unreadable mark \"12.00\" in the final mark of Ann O'Brien (row 1)."},
        {pDash, "fields=0&final=[6.05m,]",
         "Unreadable mark \"6.05\" in the final mark of Ann O'Brien (row 1)."},
        {pHigh, "fields=2&header=[1.50m,1.55m,]&field0=[o,]&field1=[xp,]&final=[1.50m,]", "OK"},
        {pDash, "fields=0&final=[12.31t,]", "OK"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szPost);
        EXPECT_EQ(Post("eventid=" + std::to_string(c.pEvent->m_nId) + "&roundid=0&ids=[" +
                       std::to_string(m_pAnn->m_nId) + ",]&" + c.szPost),
                  c.szAnswer);
    }
    EXPECT_EQ(Marks(Row(pHigh, 0)->m_aAttempts), "200/4 130/4 ");
    EXPECT_EQ(Row(pDash, 0)->m_markResult.m_nValue, 123100);
}

// A competitor the round does not hold (the round was seeded again, a relay
// copy folded, the page left open) is named in the answer; the rows the
// round holds are stored and raise the round as they would alone.
TEST_F(EnterResultsTest, RowsTheRoundDoesNotHoldAreNamed) {
    CAthlete* pCid = AddAthlete("Cid", "Moe");  // in the meet, not in the round
    const std::string sIds = std::to_string(m_pAnn->m_nId) + ",9999," + std::to_string(m_pBea->m_nId) + "," +
                             std::to_string(pCid->m_nId) + ",,";
    EXPECT_EQ(Post("eventid=" + std::to_string(m_pJump->m_nId) + "&roundid=0&fields=0&ids=[" + sIds +
                   "]&final=[6.00m,5.00m,4.00m,3.00m,,]&dq=[f,f,f,f,f,]"),
              "Not stored, not in this round: competitor 9999 (row 2), Cid Moe (row 4).");
    EXPECT_EQ(Row(m_pJump, 0)->m_markResult.m_nValue, 600);
    EXPECT_EQ(Row(m_pJump, 1)->m_markResult.m_nValue, 400);
    EXPECT_TRUE(Round(m_pJump)->m_nStatus & SRoundStatus::kTimingRead);
    EXPECT_EQ(m_app.m_nModified, 1);

    // A long list names ten and counts the rest.
    std::string sMany, sFinals;
    for (int i = 0; i < 13; ++i) {
        sMany += std::to_string(5000 + i) + ",";
        sFinals += "5.00m,";
    }
    EXPECT_EQ(Post("eventid=" + std::to_string(m_pJump->m_nId) + "&roundid=0&fields=0&ids=[" + sMany +
                   "]&final=[" + sFinals + "]"),
              "Not stored, not in this round: competitor 5000 (row 1), competitor 5001 (row 2), competitor 5002 "
              "(row 3), competitor 5003 (row 4), competitor 5004 (row 5), competitor 5005 (row 6), competitor 5006 "
              "(row 7), competitor 5007 (row 8), competitor 5008 (row 9), competitor 5009 (row 10) and 3 more.");
}

TEST_F(EnterResultsTest, OnlyLowerCaseTDisqualifies) {
    EXPECT_EQ(PostJump("fields=0&dq=[T,true,]"), "OK");
    EXPECT_EQ(Row(m_pJump, 0)->m_nDisqualified, 0);
    EXPECT_EQ(Row(m_pJump, 1)->m_nDisqualified, 1);
}

TEST_F(EnterResultsTest, RaceWindsGoToTheHeatsAndTheHostedRounds) {
    CEvent* pGirls = AddEvent("Girls 100", "100", 1, ET_RUNNING);
    CEvent* pBoys = AddEvent("Boys 100", "100", 2, ET_RUNNING);
    CAthlete* pCal = AddAthlete("Cal", "Doe", 2);
    AddRow(pGirls, 0, m_pAnn->m_nId, CMark(), 0, 0);
    AddRow(pGirls, 0, m_pBea->m_nId, CMark(), 0, 1);
    AddRow(pBoys, 0, pCal->m_nId, CMark(), 1, 0);
    CEvent* pHost = Combine({pGirls, pBoys});
    ASSERT_NE(pHost, nullptr);
    EXPECT_EQ(Post("eventid=" + std::to_string(pHost->m_nId) + "&roundid=0&fields=0&ids=[" +
                   std::to_string(m_pAnn->m_nId) + "," + std::to_string(m_pBea->m_nId) + "," +
                   std::to_string(pCal->m_nId) + ",]&finalwind=[1.5w,,-0.3w,]&header=[]"),
              "OK");
    EXPECT_EQ(Marks(Round(pHost)->m_aHeatWinds), "1015/5 3/5 ");
    EXPECT_EQ(Marks(Round(pGirls)->m_aHeatWinds), "1015/5 3/5 ");
    EXPECT_EQ(Marks(Round(pBoys)->m_aHeatWinds), "1015/5 3/5 ");
    EXPECT_TRUE(Round(pHost)->m_nStatus & SRoundStatus::kTimingRead);
}

TEST_F(EnterResultsTest, HostCopiesItsHeadingsToTheHostedRounds) {
    CEvent* pGirls = AddEvent("Girls Shot Put", "SP", 1, ET_HORIZONTAL);
    CEvent* pBoys = AddEvent("Boys Shot Put", "SP", 2, ET_HORIZONTAL);
    CEvent* pHost = Combine({pGirls, pBoys});
    ASSERT_NE(pHost, nullptr);
    EXPECT_EQ(Post("eventid=" + std::to_string(pHost->m_nId) + "&roundid=0&fields=2&header=[10.00m,11.00m,]"),
              "OK");
    EXPECT_EQ(Marks(*Round(pGirls)->m_aMarkLists.GetAt(0)), "1000/2 1100/2 ");
    EXPECT_EQ(Marks(*Round(pBoys)->m_aMarkLists.GetAt(0)), "1000/2 1100/2 ");
}

}  // namespace

// The posted ids are found through one index of the round: each id finds
// the row a lookup of the round finds, a relay team's id and an athlete's
// alike, the first row of an id when two share it, none for 0 or less.
TEST_F(EnterResultsTest, TheIndexFindsTheRowsALookupFinds) {
    CAthlete* pCy = AddAthlete("Cy", "Ng");
    CResult* pRelayRow = AddRow(m_pJump, 0, 0, CMark(), 0, 2, pCy->m_nId);
    AddRow(m_pJump, 0, pCy->m_nId, CMark(), 0, 3);
    AddRow(m_pJump, 0, m_pAnn->m_nId, CMark(), 1, 0);
    const CRoundEntryIndex index(&m_db, m_pJump->m_nId, 0, &m_lock);
    for (int nId : {m_pAnn->m_nId, m_pBea->m_nId, pCy->m_nId, 0, -1, 99999}) {
        SCOPED_TRACE(nId);
        EXPECT_EQ(index.Find(nId), m_db.FindRoundEntry(m_pJump->m_nId, 0, nId, &m_lock));
    }
    EXPECT_EQ(index.Find(pCy->m_nId), pRelayRow);
    EXPECT_EQ(index.Find(m_pAnn->m_nId), Row(m_pJump, 0));
}
