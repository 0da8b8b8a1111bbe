// The maker-site client's readers and order: the login answer scraped, the
// all-meets list read, and the order of the meets shown.
#include "links/sitemeets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lock.h"
#include "core/recordimage.h"

namespace {

// The record starts zeroed, so a field not copied here cannot bring stray bytes into a comparison.
// Each copy is bounded by the size of its own field.
SSiteMeet Meet(const char* szId, const char* szName, const char* szGroup) {
    SSiteMeet meet = {};
    CopyFixedText(meet.szId, szId, sizeof meet.szId);
    CopyFixedText(meet.szName, szName, sizeof meet.szName);
    CopyFixedText(meet.szGroup, szGroup, sizeof meet.szGroup);
    return meet;
}

// Reduces a comparison result to -1, 0 or 1, so the cases fix only its direction and not its size.
int Sign(int n) { return n < 0 ? -1 : n > 0 ? 1 : 0; }

TEST(SiteMeets, CompareOrdersByNameIdAndGroup) {
    struct SCase {
        SSiteMeet a, b;
        // False orders by name alone, ignoring case: "Same" and "same" tie although their ids are
        // 9 and 10. True brings in the group and, inside one group, the id.
        bool bAllMeets;
        int nSign;
    };
    // In the last row the groups "7" and "7x" differ as text, so the ids 1 and 2 are not
    // consulted. The names tie and both groups read as the number 7, which gives 0.
    const SCase aCases[] = {
        {Meet("1", "alpha", ""), Meet("2", "Beta", ""), false, -1},
        {Meet("9", "Same", ""), Meet("10", "same", ""), false, 0},
        // In one group, by id as a number: "9" before "10".
        {Meet("9", "Zeta", "3"), Meet("10", "Alpha", "3"), true, -1},
        {Meet("10", "Alpha", "x"), Meet("9", "Zeta", "X"), true, 1},
        // Groups differ: the names up to ':' first, then the group's number.
        {Meet("5", "Invitational: Day 2", "1"), Meet("4", "Invitational: Day 1", "2"), true, -1},
        {Meet("5", "invitational: Day 2", "10"), Meet("4", "Invitational", "9"), true, 1},
        {Meet("1", "Relays", "2"), Meet("2", "Open", "1"), true, 1},
        {Meet("1", "Same", "7"), Meet("2", "Same", "7x"), true, 0},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(std::string(c.a.szName) + " / " + c.b.szName);
        EXPECT_EQ(Sign(CompareSiteMeets(&c.a, &c.b, c.bAllMeets)), c.nSign);
        // Swapping the arguments must flip the sign, and a tie must stay a tie; a sort relies on
        // both.
        EXPECT_EQ(Sign(CompareSiteMeets(&c.b, &c.a, c.bAllMeets)), -c.nSign);
    }
}

// Joins each meet as "id:name" in list order, so one comparison checks count, order and content.
// The group is left out.
std::vector<std::string> Ids(const CSiteMeetList& aMeets) {
    std::vector<std::string> aOut;
    for (int i = 0; i < aMeets.GetSize(); ++i)
        aOut.push_back(std::string(aMeets.GetAt(i)->szId) + ":" + aMeets.GetAt(i)->szName);
    return aOut;
}

TEST(SiteMeets, LoginAnswersAreScraped) {
    const std::string sAccount = "<font face=\"helvetica\"><i>Kim's Club & Co</i></font>";
    const std::string sNumber = "<script>loadOpt('pass','77');</script>";
    // The account number 77 is written into each link and must match the one in sNumber, since
    // links with another id are skipped.
    auto link = [](const char* szId, const char* szName) {
        return std::string("</a>&nbsp;<a href=\"tolvo.Director?goto=meet&id=77&meet=") + szId + "\">" + szName +
               "</a>";
    };
    struct SCase {
        const char* szName;
        std::string sPage;
        // 0 means the answer was read, -1 a refused login, -2 a missing account name or number. A
        // refusal wins even when both are present.
        int nResult;
        std::string sUser;
        std::vector<std::string> aMeets;
    };
    const std::vector<SCase> aCases = {
        {"two links", sAccount + sNumber + link("456", "Spring Open") + link("457", "Fall Classic"), 0,
         "Kim's Club & Co", {"456:Spring Open", "457:Fall Classic"}},
        {"marks in other case",
         "<FONT FACE=\"HELVETICA\"><I>Lee</I>LOADOPT('PASS','77')</A>&NBSP;<A HREF=\"TOLVO.DIRECTOR?GOTO=MEET&ID=77&MEET="
         "9\">Nine</a>",
         0, "Lee", {"9:Nine"}},
        {"links of another account are not ours", sAccount + sNumber + link("1", "Ours") +
             "</a>&nbsp;<a href=\"tolvo.Director?goto=meet&id=78&meet=2\">Theirs</a>",
         0, "Kim's Club & Co", {"1:Ours"}},
        {"no links", sAccount + sNumber, 0, "Kim's Club & Co", {}},
        {"refused", "<b>Login incorrect! Please try again.</b>" + sAccount + sNumber, -1, "kim", {}},
        {"refused, other case", "login INCORRECT! please try again.", -1, "kim", {}},
        {"no account number", sAccount + link("456", "Spring Open"), -2, "kim", {}},
        {"no account name", sNumber + link("456", "Spring Open"), -2, "kim", {}},
        {"a long account name is cut to the user text",
         "face=\"helvetica\"><i>" + std::string(600, 'n') + "<" + sNumber, 0, std::string(63, 'n'), {}},
        {"a link cut short ends the list", sAccount + sNumber + link("1", "One") +
             "</a>&nbsp;<a href=\"tolvo.Director?goto=meet&id=77&meet=2",
         0, "Kim's Club & Co", {"1:One"}},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        CLock lock;
        // Preset so that a failed read can be seen to leave the user text alone: the -1 and -2
        // rows expect "kim" back.
        char szUser[kSiteUserSize] = "kim";
        CSiteMeetList aMeets;
        EXPECT_EQ(ReadSiteLoginAnswer(c.sPage.c_str(), szUser, aMeets, &lock), c.nResult);
        EXPECT_EQ(std::string(szUser), c.sUser);
        EXPECT_EQ(Ids(aMeets), c.aMeets);
    }
}

TEST(SiteMeets, TheAllMeetsListEndsAtTheFirstLineWithoutTwoBars) {
    CLock lock;
    CSiteMeetList aMeets;
    // Only the first two bars split a line, so "late" stays in the second name. "12|1" has one bar
    // and ends the reading, so meet 13 is not reached.
    ReadAllMeetsList("10|2|Invitational: Day 1\r\n11|1|Invitational: Day 2|late\n12|1\n13|1|Lost\n", aMeets, &lock);
    // Stops the test here on a wrong count, because the checks below dereference entries 0 and 1.
    ASSERT_EQ(aMeets.GetSize(), 2);
    EXPECT_STREQ(aMeets.GetAt(0)->szName, "Invitational: Day 1");
    EXPECT_STREQ(aMeets.GetAt(0)->szGroup, "2");
    EXPECT_STREQ(aMeets.GetAt(1)->szId, "11");
    EXPECT_STREQ(aMeets.GetAt(1)->szName, "Invitational: Day 2|late");
}

}  // namespace
