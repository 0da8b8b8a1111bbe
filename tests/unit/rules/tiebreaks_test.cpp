// The field events' tie-break keys against the plain tie-breaks, case by
// case and on drawn rounds.
#include "rules/tiebreaks.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "core/counts.h"
#include "fixtures/tiedflight.h"
#include "rules/placing.h"
#include "rules/scorefixture.h"

namespace {

// Adds an event of one round and fills the round's first mark list with one header for each
// column. With nColumns 0 the loop adds nothing, and BuildRound then removes the lists themselves.
CEvent* AddFieldEvent(CDatabase* pDb, int nType, int nColumns, CLock* pLock) {
    CEvent event;
    event.m_nType = nType;
    event.m_nRounds = 1;
    event.m_nGender = 2;
    std::snprintf(event.m_szCode, sizeof event.m_szCode, "%s", nType == ET_VERTICAL ? "HJ" : "LJ");
    CEvent* pEvent = pDb->AddEvent(event, pLock);
    CDataArray<CMark>* pHeaders = pEvent->GetRound(0, pLock)->m_aMarkLists.ElementAt(0, pLock);
    for (int i = 0; i < nColumns; ++i) pHeaders->Add(Mark(150 + i, 2), pLock);
    return pEvent;
}

// One row of a round in a case.
struct SRowCase {
    int m_nHeat;
    CMark m_mark;
    // One slot for each height or trial. The number of slots is free of the header count: cases
    // use both shorter and longer series.
    std::vector<CMark> m_aAttempts;
    int m_nJudgePlace = 0;
    bool m_bDisqualified = false;
};

// A round: the event type, its header count (0: no header list) and rows.
struct SRoundCase {
    std::string m_sName;
    int m_nType;
    int m_nColumns;
    std::vector<SRowCase> m_aRows;
    // Without a value the case only checks that keyed and plain placing agree, not which places
    // they give.
    std::optional<std::vector<int>> m_oPlaces;  // expected, in row order
};

// Rows are stored in the order of the case, so a row's index in the round is its index in m_aRows.
// The expected places and PlacingImage both rely on that. Calling it again with the same case
// builds an equal round in another database.
CEvent* BuildRound(CDatabase* pDb, const SRoundCase& rc, CLock* pLock) {
    CEvent* pEvent = AddFieldEvent(pDb, rc.m_nType, rc.m_nColumns, pLock);
    if (rc.m_nColumns == 0) pEvent->GetRound(0, pLock)->m_aMarkLists.RemoveAll(pLock);
    CRound* pRound = pEvent->GetRound(0, pLock);
    int nAthlete = 10;
    for (const SRowCase& rowCase : rc.m_aRows) {
        CResult row;
        // Ids count up from 10, so no two rows share an athlete and none has the id 0.
        row.m_nAthleteId = nAthlete++;
        row.m_nHeat = rowCase.m_nHeat;
        row.m_markResult = rowCase.m_mark;
        row.m_nJudgePlace = rowCase.m_nJudgePlace;
        row.m_nDisqualified = rowCase.m_bDisqualified ? 1 : 0;
        CResult* pRow = pRound->m_aResults.Add(row, pLock);
        for (const CMark& mark : rowCase.m_aAttempts) pRow->m_aAttempts.Add(mark, pLock);
    }
    return pEvent;
}

// Everything placing leaves: the order (as row indexes), each row's place,
// heat place, advance code and number of attempt slots.
std::string PlacingImage(CRound* pRound, const CDataArray<CResult*>& aOrder) {
    std::string s;
    for (int i = 0; i < aOrder.GetSize(); ++i) {
        // Rows are named by index because the two databases hold different row objects, whose
        // addresses could not be compared as text. An entry that is not a row of this round would
        // show as -1.
        int nIndex = -1;
        for (int k = 0; k < pRound->m_aResults.GetSize(); ++k)
            if (pRound->m_aResults.GetAt(k) == *aOrder.GetAt(i)) nIndex = k;
        const CResult* pRow = *aOrder.GetAt(i);
        s += "row " + std::to_string(nIndex) + " place " + std::to_string(pRow->m_nPlace) + " heat place " +
             std::to_string(pRow->m_nHeatPlace) + " advance " + std::to_string(pRow->m_nAdvance) + " slots " +
             std::to_string(pRow->m_aAttempts.GetSize()) + "\n";
    }
    return s;
}

// Every answer of the comparator for every pair of rows and every stage of
// placing, with and without the keys.
void ExpectSameAnswersForEveryPair(CEvent* pEvent, CLock* pLock) {
    CRound* pRound = pEvent->GetRound(0, pLock);
    const int nRows = pRound->m_aResults.GetSize();
    for (bool bJudgePass : {false, true})
        for (bool bByHeat : {false, true}) {
            // The keys are built anew for each of the four stages, so nothing kept from one stage
            // can answer for another. Within a stage the same keys serve all pairs, including both
            // directions of a pair and a row against itself.
            CTieBreakKeys keys(pRound);
            // The keys are left out here, so this context has none and the comparator must read
            // the attempts.
            SCompareResultsCtx plain{pEvent, pRound, bJudgePass, bByHeat};
            SCompareResultsCtx keyed{pEvent, pRound, bJudgePass, bByHeat, &keys};
            for (int i = 0; i < nRows; ++i)
                for (int k = 0; k < nRows; ++k) {
                    CResult* pA = pRound->m_aResults.GetAt(i);
                    CResult* pB = pRound->m_aResults.GetAt(k);
                    // The answers must be equal as numbers, not just in sign. A failure leaves
                    // only this helper, so the caller goes on with its other checks.
                    ASSERT_EQ(CompareResults(&pA, &pB, &keyed, pLock), CompareResults(&pA, &pB, &plain, pLock))
                        << "rows " << i << " and " << k << (bJudgePass ? ", judge pass" : "")
                        << (bByHeat ? ", by heat" : "");
                }
        }
}

// Places the round twice, once with the keys and once reading every
// tie-break afresh, each on its own copy: the two leave the same, and the
// comparator answers the same for every pair before and after placing.
void ExpectKeyedPlacingAsPlain(const SRoundCase& rc) {
    SCOPED_TRACE(rc.m_sName);
    CLock lock(nullptr, -1);
    CDatabase keyedDb;
    CDatabase plainDb;
    CEvent* pKeyed = BuildRound(&keyedDb, rc, &lock);
    CEvent* pPlain = BuildRound(&plainDb, rc, &lock);
    {
        // The comparison before placing gets a third copy of the round, so that whatever it might
        // leave behind cannot reach the two rounds that are placed next.
        CDatabase freshDb;
        ExpectSameAnswersForEveryPair(BuildRound(&freshDb, rc, &lock), &lock);
    }
    // The image is read only after ComputePlaces has returned, since a function's arguments are
    // all evaluated before its body runs. The places it shows are therefore the new ones.
    const std::string sKeyed =
        PlacingImage(pKeyed->GetRound(0, &lock), ComputePlaces(&keyedDb, pKeyed->m_nId, 0, &lock, ETieBreaks::kKeyed));
    const std::string sPlain = PlacingImage(
        pPlain->GetRound(0, &lock), ComputePlaces(&plainDb, pPlain->m_nId, 0, &lock, ETieBreaks::kReadEveryTime));
    EXPECT_EQ(sKeyed, sPlain);
    // Checking the keyed round is enough: the images have been compared above, so a plain round
    // with other places has already failed.
    if (rc.m_oPlaces) {
        std::vector<int> aPlaces;
        CRound* pRound = pKeyed->GetRound(0, &lock);
        for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) aPlaces.push_back(pRound->m_aResults.GetAt(i)->m_nPlace);
        EXPECT_EQ(aPlaces, *rc.m_oPlaces);
    }
    // The rows now hold places, and the two comparators must still agree on them.
    ExpectSameAnswersForEveryPair(pKeyed, &lock);
}

// Each string holds the letters of one height, in header order, so {"o", "xo"} gives two slots.
std::vector<CMark> Series(std::initializer_list<const char*> aLetters) {
    std::vector<CMark> a;
    for (const char* sz : aLetters) a.push_back(Heights(sz));
    return a;
}

// Hand-made rounds of the cases the tie-breaks know, with their places.
TEST(TieBreakKeys, KeyedPlacingMatchesThePlainTieBreaksOnEveryCase) {
    // These marks carry a status in place of a length. Rows whose result is one of the first three
    // get place 0, as does a row with the disqualified flag, even with the best height.
    const CMark nh = Mark(kMarkNoHeight, kMarkMetric);
    const CMark dns = Mark(kMarkDidNotStart, kMarkMetric);
    const CMark dq = Mark(kMarkDisqualified, kMarkMetric);
    const CMark foul = Mark(kMarkFoul, kMarkMetric);
    const CMark pass = Mark(kMarkPass, kMarkMetric);
    // Distances are compared by the best trial, then the next best, whatever order they stand in:
    // 700 and 680 beat 700 and 650. Trials past the header count are ignored, so with three
    // headers a 680 in the sixth slot does not help and 700, 650 wins over 700, 600. In the last
    // case the row with 700 leads; 1024 quarter inches are 650.24 cm, which puts 699.77 and 650.24
    // ahead of the two rows with 699.77 and 650.
    const std::vector<SRoundCase> aCases = {
        {"ties at the clearing height",
         ET_VERTICAL,
         4,
         {{0, Cm(180), Series({"o", "o", "xo", "xxx"})},
          {0, Cm(180), Series({"o", "o", "xxo", "xxx"})},
          {0, Cm(180), Series({"o", "o", "xo", "xxx"})},
          {0, Cm(180), Series({"xo", "o", "xo", "xxx"})}},
         std::vector<int>{1, 4, 1, 3}},
        {"passes and retirements",
         ET_VERTICAL,
         4,
         {{0, Cm(180), Series({"p", "o", "xo"})},
          {0, Cm(180), Series({"o", "p", "xo", "xxx"})},
          {0, Cm(180), Series({"o", "xo", "o"})},
          {0, Cm(180), Series({"o", "o", "xxo", "x"})}},
         std::vector<int>{2, 2, 1, 4}},
        {"no height, did not start, disqualified and empty rows",
         ET_VERTICAL,
         4,
         {{0, Cm(175), Series({"o", "o", "xxx"})},
          {0, nh, Series({"xxx"})},
          {0, dns, {}},
          {0, Cm(180), Series({"o", "o", "o"}), 0, true},
          {0, dq, Series({"o"})},
          {0, CMark(), {}},
          {0, nh, Series({"xxx"})}},
         std::vector<int>{1, 0, 0, 0, 0, 0, 0}},
        {"judge's places over an exact tie",
         ET_VERTICAL,
         4,
         {{0, Cm(180), Series({"o", "o", "o", "xxx"}), 2},
          {0, Cm(180), Series({"o", "o", "o", "xxx"}), 1},
          {0, Cm(175), Series({"o", "o", "xxx"})}},
         std::vector<int>{2, 1, 3}},
        {"flights with ties in each",
         ET_VERTICAL,
         4,
         {{1, Cm(180), Series({"o", "o", "xo"})},
          {2, Cm(180), Series({"o", "o", "xo"})},
          {1, Cm(180), Series({"o", "xo", "xo"})},
          {2, Cm(180), Series({"o", "o", "xo", "xxx"})},
          {1, Cm(175), Series({"o", "o", "xxx"})},
          {2, Cm(180), Series({"xxo", "o", "o"})}},
         std::vector<int>{2, 2, 5, 2, 6, 1}},
        {"rows with fewer slots than heights and slots beyond them",
         ET_VERTICAL,
         6,
         {{0, Cm(180), Series({"o"})},
          {0, Cm(180), Series({"o", "", "", "", "", "", "xo", "xo"})},
          {0, Cm(180), {}},
          {0, Cm(180), Series({"", "o", "", "", "", ""})}},
         std::nullopt},
        {"attempts that are not height attempts",
         ET_VERTICAL,
         3,
         {{0, Cm(180), {Mark(444, kMarkHeight), Heights("xo"), Cm(180)}},
          {0, Cm(180), {Mark(1212, kMarkHeight), Heights("xo"), Mark(-3, kMarkHeight)}},
          {0, Cm(180), {CMark(), Heights("xo"), Mark(21, kMarkHeight)}}},
         std::nullopt},
        {"no header list: no count-back",
         ET_VERTICAL,
         0,
         {{0, Cm(180), Series({"o", "xxo"})}, {0, Cm(180), Series({"o", "o"})}},
         std::vector<int>{1, 1}},
        {"metric and imperial marks that are equal",
         ET_VERTICAL,
         3,
         {{0, Cm(180), Series({"o", "xo", "xxx"})},
          {0, Mark(283, kMarkEnglish), Series({"o", "o", "xxx"})},
          {0, Mark(284, kMarkEnglish), Series({"o", "xo", "xxx"})}},
         std::nullopt},
        {"best mark then the next best",
         ET_HORIZONTAL,
         0,
         {{0, Cm(700), {Cm(700), Cm(650)}},
          {0, Cm(700), {Cm(600), Cm(700), foul, CMark(), CMark(), Cm(680)}},
          {0, Cm(700), {Cm(650), Cm(700)}}},
         std::vector<int>{2, 1, 2}},
        {"fouls, passes and no mark",
         ET_HORIZONTAL,
         6,
         {{0, Cm(650), {foul, Cm(650), pass, foul}},
          {0, Cm(650), {Cm(650), foul, foul}},
          {0, Cm(650), {pass, Cm(650), CMark(), foul, CMark(), foul}},
          {0, Mark(kMarkNoMark, kMarkMetric), {foul, foul, foul}},
          {0, Cm(650), {Cm(650), Cm(640)}, 0, true}},
         std::nullopt},
        {"the header count limits the columns",
         ET_HORIZONTAL,
         3,
         {{0, Cm(700), {Cm(700), Cm(650), CMark()}},
          {0, Cm(700), {Cm(600), Cm(700), CMark(), CMark(), CMark(), Cm(680)}}},
         std::vector<int>{1, 2}},
        {"metric and imperial attempts",
         ET_HORIZONTAL,
         4,
         {{0, Cm(700), {Cm(700), Mark(2480, kMarkEnglish)}},
          {0, Cm(700), {Mark(2756, kMarkEnglish), Cm(630)}},
          {0, Cm(700), {Cm(700), Cm(630), Mark(2480, kMarkEnglish)}}},
         std::nullopt},
        // 1102 quarter inches are 699.77 cm, 1000 are 635 cm: the
        // imperial trials rank between the metric ones by length.
        {"imperial attempts between metric ones",
         ET_HORIZONTAL,
         3,
         {{0, Cm(700), {Mark(1102, kMarkEnglish), Cm(650)}},
          {0, Cm(700), {Cm(700), Mark(1000, kMarkEnglish)}},
          {0, Cm(700), {Cm(650), Mark(1102, kMarkEnglish), foul}},
          {0, Cm(700), {Mark(1024, kMarkEnglish), Mark(1102, kMarkEnglish)}}},
         std::vector<int>{3, 1, 3, 2}},
    };
    for (const SRoundCase& rc : aCases) ExpectKeyedPlacingAsPlain(rc);
}

// Many rounds drawn from small pools of marks and series, so that most rows
// tie on the mark and many on the whole series; the draw is fixed.
TEST(TieBreakKeys, KeyedPlacingMatchesThePlainTieBreaksOnDrawnRounds) {
    std::mt19937 random(43);
    // The generator's numbers are laid down by the C++ standard, while those of the library's
    // distributions are not. Taking the remainder keeps the drawn rounds the same on every
    // platform. The result runs from 0 to n - 1.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Entries that stand more than once are drawn more often: "o" has three of the twelve. The
    // pool sizes here and below must match the numbers given to pick.
    const char* const aszLetters[] = {"", "o", "xo", "xxo", "xxx", "x", "xx", "p", "xp", "xxp", "o", "o"};
    const std::vector<CMark> aHeightResults = {Cm(175), Cm(180), Cm(180), Cm(180), Mark(283, kMarkEnglish),
                                              Mark(kMarkNoHeight, kMarkMetric), Mark(kMarkDidNotStart, kMarkMetric),
                                              CMark()};
    // 946 quarter inches are 600.71 cm: between the metric trials.
    const std::vector<CMark> aDistances = {Cm(600), Cm(601), Cm(601), Cm(602), Mark(946, kMarkEnglish),
                                           Mark(kMarkFoul, kMarkMetric), Mark(kMarkPass, kMarkMetric), CMark()};
    // 0 stands for a round without a header list, as in the hand-made cases.
    const int anColumns[] = {0, 1, 3, 4, 8, 12};
    for (int nCase = 0; nCase < 300; ++nCase) {
        // Values in braces are evaluated from left to right, so the two draws come in a fixed
        // order. As arguments in parentheses they could change places between compilers and give
        // other rounds.
        SRoundCase rc{"drawn round " + std::to_string(nCase), pick(2) ? ET_VERTICAL : ET_HORIZONTAL,
                        anColumns[pick(6)], {}, std::nullopt};
        const bool bVertical = rc.m_nType == ET_VERTICAL;
        const int nRows = 1 + pick(30);
        for (int i = 0; i < nRows; ++i) {
            SRowCase row{pick(3), bVertical ? aHeightResults[static_cast<size_t>(pick(8))] : Cm(602), {}};
            // Three in four distance rows keep 602 cm and tie on it. The result is drawn apart
            // from the attempts and need not be the best of them, which does not matter here, as
            // both ways of placing read the same row.
            if (!bVertical && pick(4) == 0) row.m_mark = aDistances[static_cast<size_t>(pick(8))];
            // Gives 0 to m_nColumns + 2 slots, so some rows have fewer than the headers and some
            // up to two more.
            const int nSlots = pick(rc.m_nColumns + 3);
            for (int c = 0; c < nSlots; ++c)
                row.m_aAttempts.push_back(bVertical ? Heights(aszLetters[pick(12)])
                                                    : aDistances[static_cast<size_t>(pick(8))]);
            if (pick(10) == 0) row.m_bDisqualified = true;
            // A judge's place may be up to two past the number of rows, and several rows may draw
            // the same one.
            if (pick(20) == 0) row.m_nJudgePlace = 1 + pick(nRows + 2);
            rc.m_aRows.push_back(row);
        }
        ExpectKeyedPlacingAsPlain(rc);
        // Failed checks in the helper do not end this loop. Stopping after the first bad round
        // keeps the output to that round, which its trace names.
        if (::testing::Test::HasFailure()) break;
    }
}

// The tied flight (tests/fixtures/tiedflight.h; bench/ times it) places
// every row first.
TEST(TieBreakKeys, AFlightOfManyTiedRowsOverManyHeightsIsPlacedTogether) {
    for (int nType : {ET_VERTICAL, ET_HORIZONTAL}) {
        SCOPED_TRACE(nType == ET_VERTICAL ? "high jump" : "long jump");
        CDatabase db;
        CLock lock(nullptr, -1);
        CEvent* pEvent = AddTiedFlight(&db, nType, &lock);
        // Called without a tie-break mode, so this placing runs with the default one.
        CDataArray<CResult*> aOrder = ComputePlaces(&db, pEvent->m_nId, 0, &lock);
        // The number of rows is checked first: an order with rows left out, or an empty one, would
        // otherwise pass the loop below.
        ASSERT_EQ(aOrder.GetSize(), kTiedFlightRows);
        for (int i = 0; i < aOrder.GetSize(); ++i) EXPECT_EQ((*aOrder.GetAt(i))->m_nPlace, 1);
    }
}

}  // namespace
