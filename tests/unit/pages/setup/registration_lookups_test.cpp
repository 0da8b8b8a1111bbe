// The registration lookups: name capitalisation and the date, age and
// division answers over a small meet.
#include "pages/setup/registration_lookups.h"

#include <string>

#include "web/pagefixture.h"

// Two tables of cases do the work. The first hands ProperCaseName a changeable copy of each name
// and compares the text it returns. The second runs page handlers through the fixture's Run with a
// query string and compares the output. That second table leans on the age date and the divisions
// set before it, since its expected answers are ages counted to that date and ids of those
// divisions.
TEST(ProperCaseNameTest, Words) {
    const struct {
        std::string sIn;
        std::string sWant;
    } aCases[] = {
        {"john smith", "John Smith"},
        {"JOHN SMITH", "John Smith"},
        {"mcdonald", "McDonald"},
        {"MCDONALD", "McDonald"},
        {"mcrae", "McRae"},
        {"mcra", "Mcra"},  // under five letters: no third capital
        {"JR", "JR"},
        {"de", "de"},
        {"DeWitt", "DeWitt"},
        {"o'neil", "O'neil"},
        {"O'NEIL", "O'NEIL"},  // the quote is no capital: mixed, left alone
        {"  ann   lee ", "  Ann   Lee "},
        {"3rd street", "3rd Street"},
        {"\xe9mile", "\xe9mile"},
        {"", ""},
    };
    for (const auto& c : aCases) {
        // The case is const and its text is needed for the failure message, so the function works
        // on this copy.
        std::string s = c.sIn;
        EXPECT_EQ(ProperCaseName(s.data()), c.sWant) << c.sIn;
    }
}

class RegistrationLookupsTest : public CPageFixture {};

TEST_F(RegistrationLookupsTest, Answers) {
    // Ages are counted to this day: a birth date of 6/15/2010 gives 16, one day later gives 15,
    // and 7/1/2030 lies ahead of it and gives -5.
    m_db.m_dtAgeDate = CDateTime(2026, 6, 15);
    // Age 11 fits both this range and 11-14, and this one, first by name, is the answer. Age 10
    // fits 09-10 and this one, and 09-10 wins.
    const int nFirst = AddDivision("10-12", 10, 12)->m_nId;
    const int nSecond = AddDivision("11-14", 11, 14)->m_nId;
    // Added later with a lower name: "09-10" sorts first by name.
    const int nYoung = AddDivision("09-10", 9, 10)->m_nId;
    // Longer than the answer can be: 511 characters come back, one capital and 510 small letters.
    const std::string sLong(600, 'a');
    const struct {
        PageHandler pHandler;
        std::string sQuery;
        std::string sWant;
    } aCases[] = {
        {OnGetAutoCap, "text=o%27neil", "O'neil"},
        {OnGetAutoCap, "text=", ""},
        {OnGetAutoCap, "", ""},
        {OnGetAutoCap, "text=" + sLong, "A" + std::string(510, 'a')},
        {OnGetCheckDate, "date=3/5/09", "03/05/2009"},
        {OnGetCheckDate, "Date=3-5-2009", "03/05/2009"},
        {OnGetCheckDate, "date=13/1/2009", ""},
        {OnGetCheckDate, "date=2/30/2009", ""},
        {OnGetCheckDate, "date=abc", ""},
        {OnGetCheckDate, "date=", ""},
        {OnGetValidateBirthday, "birthday=03052009", "03/05/2009"},
        {OnGetValidateBirthday, "", ""},
        {OnGetCalcAge, "date=6/15/2010", "16"},
        {OnGetCalcAge, "date=6/16/2010", "15"},
        {OnGetCalcAge, "date=7/1/2030", "-5"},
        {OnGetCalcAge, "date=x", ""},
        {OnGetCalculateAge, "birthday=1/1/2000", "26"},
        {OnGetCalculateAge, "date=1/1/2000", ""},
        {OnGetCalcDivision, "age=11", std::to_string(nFirst)},
        {OnGetCalcDivision, "AGE=10", std::to_string(nYoung)},
        {OnGetCalcDivision, "age=14", std::to_string(nSecond)},
        {OnGetCalcDivision, "age=99", "0"},
        {OnGetCalcDivision, "age=", "0"},
        {OnGetCalcDivision, "", ""},
    };
    for (const auto& c : aCases) EXPECT_EQ(Run(c.pHandler, c.sQuery.c_str()), c.sWant) << c.sQuery;
}
