/*
 * Draws the meet program in three columns: a title for each round, then its heats if it is seeded
 * or its entries in seeding order if it isn't. PrintFullMeetProgram and PrintMeetProgram open the
 * page through StartProgram, draw their rounds with PrintProgramRound and close the page, and the
 * job functions wrap them as print jobs. Within a round, SProgramRound carries the meet, event,
 * document, legs font and lock to the helpers. Text flows down the columns, and the room constants
 * decide when a block moves to the next one.
 */
#include "reports/meet_program.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/database.h"
#include "core/mark.h"
#include "core/round.h"
#include "core/shownmarks.h"
#include "core/vocabulary.h"
#include "reports/doc_base.h"
#include "reports/print_doc.h"

namespace {

constexpr int kColumns = 3;
// A title moves to the next column unless this many lines are left, so it doesn't stand at the
// foot of a column without its rows.
constexpr int kTitleRoom = 10;
constexpr int kHeatRoom = 5;
// Enough for the team's line and its legs: six legs take two lines of three, which makes 3 lines
// in all.
constexpr int kRelayRoom = 3;
// With the 50 before it this gives 2450, the same total as the cells of a heat row, so headings
// are centred over the rows.
constexpr int kTitleWidth = 2400;
constexpr int kLegsFontHeight = 90;
constexpr int kMaxLegs = 32;
// A round whose rows name absurd heat numbers still ends its headings.
constexpr int kMaxHeats = 1000;

// Lives for the drawing of one round. It owns nothing, so the event, document and lock must
// outlast it, and its fields are filled by position in PrintProgramRound.
struct SProgramRound {
    CDatabase* pMeet;
    const CEvent* pEvent;
    int nRound;
    CDocBase& doc;
    HDocFont hLegs;
    CLock* pLock;
};

// The next line, or the next column when fewer than nRoom lines are left.
void NewLineOrColumn(CDocBase& doc, int nRoom) {
    if (!doc.HasRoom(nRoom))
        doc.NextColumn();
    else
        doc.NewLine();
}

// An unknown team falls back to the team with id 0. That lookup may find nothing either, which is
// why the two name helpers below accept null.
const CTeam* TeamOrUnattached(CDatabase* pMeet, int nTeamId, CLock* pLock) {
    const CTeam* pTeam = pMeet->GetTeam(nTeamId, pLock);
    return pTeam != nullptr ? pTeam : pMeet->GetTeam(0, pLock);
}

const char* TeamAbbrev(const CTeam* pTeam) { return pTeam != nullptr ? pTeam->m_szAbbrev : "UNAT"; }
const char* TeamName(const CTeam* pTeam) { return pTeam != nullptr ? pTeam->m_szName : "Unattached"; }

// The relay's members, a few legs a line in the legs font.
void PrintLegs(const SProgramRound& r, const CRelayTeam& relay) {
    const int nLegs = std::clamp(static_cast<int>(r.pEvent->m_nRelayLegs), 0, kMaxLegs);
    // Six legs are split evenly as 3 and 3 instead of 4 and 2; other counts put up to 4 on a line.
    const int nPerLine = nLegs == 6 ? 3 : 4;
    std::string sText;
    for (int i = 0; i < nLegs; i++) {
        const CAthlete* pMember =
            relay.m_anMembers[i] != 0 ? r.pMeet->GetAthlete(relay.m_anMembers[i], r.pLock) : nullptr;
        if (pMember != nullptr) {
            sText += std::string(pMember->m_szFirstName) + " " + pMember->m_szLastName;
            if (pMember->m_szYear[0] != '\0') sText += std::string(" (") + pMember->m_szYear + ")";
            if (i < nLegs - 1) sText += ", ";
        }
        // Lines break by leg position and not by names found, so an empty leg still uses up its
        // place. If all legs of a line are empty, the line isn't drawn.
        if (((i + 1) % nPerLine == 0 || i == nLegs - 1) && !sText.empty()) {
            r.doc.NewLine();
            r.doc.SelectFont(r.hLegs);
            // An empty text with a width serves as an indent, here and in the rows below.
            r.doc.DrawText(250, kAlignLeft, "%s", "");
            r.doc.DrawText(2150, kAlignLeft, "  %s", sText.c_str());
            sText.clear();
        }
    }
}

void PrintRoundTitle(CDatabase* pMeet, const CEvent& event, int nRound, CDocBase& doc, CLock* pLock) {
    if (!doc.HasRoom(kTitleRoom)) doc.NextColumn();
    doc.SelectBodyBoldFont();
    doc.DrawText(50, kAlignLeft, "%s", "");
    doc.DrawText(kTitleWidth, kAlignCentre, "%s %s", GetGenderName(*pMeet, event.m_nGender, 1, true), event.m_szName);
    doc.NewLine();
    doc.SelectSmallFont();
    doc.DrawText(50, kAlignLeft, "%s", "");
    if (event.m_nType & ET_COMBINED) {
        CEvent* pEvent = pMeet->GetEvent(event.m_nId, pLock);
        // Relies on PrintProgramRound having checked that both event and round exist, so neither
        // is tested again here.
        const std::string sName = pEvent->GetRound(nRound, pLock)->m_noteName.GetText(pLock);
        doc.DrawText(kTitleWidth, kAlignCentre, "%s", sName.c_str());
    } else {
        doc.DrawText(kTitleWidth, kAlignCentre, "%s", GetRoundKindName(nRound, event.m_nRounds, event.m_nType));
    }
    doc.NewLine();
}

void PrintEntryList(const SProgramRound& r) {
    CDataArray<CEntry*> aEntries = r.pMeet->GetEventEntries(r.pEvent->m_nId, r.nRound, r.pLock);
    // The comparator needs the event to judge seed marks, and Sort takes that context as a
    // non-const pointer, hence the cast.
    aEntries.Sort(CompareEntryForSeeding, const_cast<CEvent*>(r.pEvent), r.pLock);
    CDocBase& doc = r.doc;
    const bool bRelay = r.pEvent->IsType(ET_RELAY);
    for (int i = 0; i < aEntries.GetSize(); i++) {
        const CEntry& entry = **aEntries.GetAt(i);
        if (bRelay) {
            const CRelayTeam* pRelay = r.pMeet->GetRelayTeam(entry.m_nRelayTeamId, r.pLock);
            // Tested before a new line is begun, so a missing relay leaves no blank line. Athletes
            // are treated the same way below.
            if (pRelay == nullptr) continue;
            NewLineOrColumn(doc, kRelayRoom);
            doc.SelectSmallFont();
            doc.DrawText(150, kAlignLeft, "%s", "");
            // Applies to the next text: its last two characters, the space and the relay letter,
            // survive when a long team name has to be cut.
            doc.KeepEndOfNextText(2);
            doc.DrawText(1700, kAlignLeft, "%s %c", TeamName(TeamOrUnattached(r.pMeet, pRelay->m_nTeamId, r.pLock)),
                         pRelay->m_cLetter);
            doc.DrawText(500, kAlignRight, "%s", EventMarkText(*r.pEvent, entry.m_markSeed).c_str());
            PrintLegs(r, *pRelay);
            continue;
        }
        const CAthlete* pAthlete = r.pMeet->GetAthlete(entry.m_nOwnerId, r.pLock);
        if (pAthlete == nullptr) continue;
        doc.NewLine();
        doc.SelectSmallFont();
        if (pAthlete->m_szBib[0] == '\0') {
            doc.DrawText(150, kAlignLeft, "%s", "");
            doc.DrawText(1100, kAlignLeft, "%s %s", pAthlete->m_szFirstName, pAthlete->m_szLastName);
        } else {
            doc.DrawText(50, kAlignLeft, "%s", "");
            doc.DrawText(250, kAlignRight, "%s.", pAthlete->m_szBib);
            doc.DrawText(50, kAlignLeft, "%s", "");
            doc.DrawText(950, kAlignLeft, "%s %s", pAthlete->m_szFirstName, pAthlete->m_szLastName);
        }
        doc.DrawText(50, kAlignLeft, "%s", "");
        doc.DrawText(200, kAlignLeft, "%s", pAthlete->m_szYear);
        doc.DrawText(350, kAlignLeft, "%s", TeamAbbrev(TeamOrUnattached(r.pMeet, pAthlete->m_nTeamId, r.pLock)));
        doc.DrawText(400, kAlignRight, "%s", EventMarkText(*r.pEvent, entry.m_markSeed).c_str());
    }
    doc.NewLine();
    doc.NewLine();
}

// Walks the sorted rows once, with i running on from heat to heat. Rows in stored heats 0, 0 and 2
// give three headings, the second with nothing under it. The walk depends on the sort, because i
// never goes back.
void PrintHeats(const SProgramRound& r) {
    CDataArray<CResult*> aRows = r.pMeet->GetRoundResults(r.pEvent->m_nId, r.nRound, -1, r.pLock);
    aRows.Sort(CompareResultByHeatLane, r.pMeet, r.pLock);
    const int nHeats = r.pMeet->GetNextHeatNumber(r.pEvent->m_nId, r.nRound, r.pLock);
    const bool bField = (r.pEvent->m_nType & (ET_HORIZONTAL | ET_VERTICAL)) != 0;
    // The last round of a race is printed in sections and earlier rounds in heats, so a race with
    // one round has sections.
    const char* szUnit = bField ? "Flight" : (r.nRound == r.pEvent->m_nRounds - 1 ? "Section" : "Heat");
    CDocBase& doc = r.doc;
    int i = 0;
    for (int h = 0; i < aRows.GetSize() && h < kMaxHeats; h++) {
        NewLineOrColumn(doc, kHeatRoom);
        doc.SelectSmallBoldFont();
        doc.DrawText(50, kAlignLeft, "%s", "");
        doc.DrawText(kTitleWidth, kAlignCentre, "%s %d of %d", szUnit, h + 1, nHeats);
        // Every following row of this heat or before (rows without a heat).
        for (; i < aRows.GetSize() && ((*aRows.GetAt(i))->m_nHeat <= h || h == kMaxHeats - 1); i++) {
            const CResult& row = **aRows.GetAt(i);
            // The athlete is tried first and the relay team only if there is none. A row with
            // neither prints nothing but is still passed over.
            if (const CAthlete* pAthlete = r.pMeet->GetAthlete(row.m_nAthleteId, r.pLock)) {
                doc.NewLine();
                doc.SelectSmallBoldFont();
                doc.DrawText(50, kAlignLeft, "%s", "");
                doc.DrawText(250, kAlignRight, "%d) ", row.m_nLane + 1);
                doc.SelectSmallFont();
                doc.DrawText(1050, kAlignLeft, "%s %s", pAthlete->m_szFirstName, pAthlete->m_szLastName);
                doc.DrawText(200, kAlignLeft, "%s", pAthlete->m_szYear);
                doc.DrawText(50, kAlignLeft, "%s", "");
                doc.DrawText(350, kAlignLeft, "%s",
                             TeamAbbrev(TeamOrUnattached(r.pMeet, pAthlete->m_nTeamId, r.pLock)));
                doc.DrawText(500, kAlignRight, "%s", EventMarkText(*r.pEvent, row.m_markSeed).c_str());
            } else if (const CRelayTeam* pRelay = r.pMeet->GetRelayTeam(row.m_nRelayTeamId, r.pLock)) {
                NewLineOrColumn(doc, kRelayRoom);
                doc.SelectSmallBoldFont();
                doc.DrawText(50, kAlignLeft, "%s", "");
                doc.DrawText(250, kAlignRight, "%d) ", row.m_nLane + 1);
                doc.SelectSmallFont();
                doc.KeepEndOfNextText(2);
                doc.DrawText(1650, kAlignLeft, "%s %c",
                             TeamName(TeamOrUnattached(r.pMeet, pRelay->m_nTeamId, r.pLock)), pRelay->m_cLetter);
                doc.DrawText(500, kAlignRight, "%s", EventMarkText(*r.pEvent, row.m_markSeed).c_str());
                PrintLegs(r, *pRelay);
            }
        }
        doc.NewLine();
    }
    doc.NewLine();
}

// The header and heading are drawn before the columns are set, so they use the full page width.
// The caller must end the page opened here.
void StartProgram(CDatabase* pMeet, CDocBase& doc) {
    doc.StartPage(true);
    doc.SetScale(1.0);
    doc.PrintMeetHeader(*pMeet);
    doc.PrintHeadingLine("%s", "Meet Program");
    doc.SelectBodyFont();
    doc.NewLine();
    doc.NewLine();
    doc.SetColumns(kColumns);
}

}  // namespace

// Draws into a page that is already open and starts none itself. An unknown event or a round
// outside 0 to m_nRounds - 1 draws nothing, so callers may pass a list that has gone stale.
void PrintProgramRound(CDatabase* pMeet, int nEventId, int nRound, CDocBase& doc, CLock* pLock) {
    CLock lock(pLock, -1);
    CEvent* pEvent = pMeet->GetEvent(nEventId, &lock);
    if (pEvent == nullptr || nRound < 0 || nRound >= pEvent->m_nRounds) return;
    const CRound* pRound = pEvent->GetRound(nRound, &lock);
    if (pRound == nullptr) return;
    PrintRoundTitle(pMeet, *pEvent, nRound, doc, &lock);
    const SProgramRound r{pMeet, pEvent, nRound, doc,
                          doc.CreateFont("Times New Roman", kLegsFontHeight, kFontNormal, &lock), &lock};
    // Heats and lanes are printed once the seeded bit is set; until then the round's entries are
    // listed.
    if (pRound->m_nStatus & SRoundStatus::kSeeded)
        PrintHeats(r);
    else
        PrintEntryList(r);
}

void PrintFullMeetProgram(CDatabase* pMeet, CDocBase& doc, CLock* pLock) {
    CLock lock(pLock, -1);
    StartProgram(pMeet, doc);
    // Two passes put the running events and relays before the field events.
    for (int nMask : {ET_RUNNING | ET_RELAY, ET_HORIZONTAL | ET_VERTICAL}) {
        CDataArray<SEventRound> aRounds = pMeet->GetEventRoundList(nMask, &lock);
        for (int i = 0; i < aRounds.GetSize(); i++) {
            const SEventRound& item = *aRounds.GetAt(i);
            CEvent* pEvent = pMeet->GetEvent(item.m_nEventId, &lock);
            const CRound* pRound = pEvent != nullptr ? pEvent->GetRound(item.m_nRound, &lock) : nullptr;
            // Unseeded rounds are left out here, so the full program shows no entry lists; those
            // appear through PrintMeetProgram.
            if (pRound != nullptr && (pRound->m_nStatus & SRoundStatus::kSeeded))
                PrintProgramRound(pMeet, item.m_nEventId, item.m_nRound, doc, &lock);
        }
    }
    doc.EndPage();
}

void PrintMeetProgram(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CDocBase& doc, CLock* pLock) {
    CLock lock(pLock, -1);
    StartProgram(pMeet, doc);
    // Keeps the caller's order, and rounds not yet seeded are included as entry lists.
    for (const SEventRound& item : aRounds) PrintProgramRound(pMeet, item.m_nEventId, item.m_nRound, doc, &lock);
    doc.EndPage();
}

SPrintJob PrintFullMeetProgramJob(CDatabase* pMeet, CLock* pLock) {
    return DrawPrintJob("Full Meet Program", [&](CDocBase& doc) { PrintFullMeetProgram(pMeet, doc, pLock); });
}

SPrintJob PrintMeetProgramJob(CDatabase* pMeet, const std::vector<SEventRound>& aRounds, CLock* pLock) {
    return DrawPrintJob("Meet Program", [&](CDocBase& doc) { PrintMeetProgram(pMeet, aRounds, doc, pLock); });
}
