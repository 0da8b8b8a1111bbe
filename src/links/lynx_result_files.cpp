// Result files of the timing system.
#include "links/lynx_result_files.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/bestmark.h"
#include "core/counts.h"
#include "core/database.h"
#include "core/lock.h"
#include "core/mark.h"
#include "core/shownmarks.h"
#include "core/textutil.h"
#include "links/lynx_event_files.h"

namespace {

// A longer line is cut to this many bytes; ReadLines then adds the terminating zero, so a line's
// buffer is 8192 bytes at most.
constexpr int kMaxLine = 8191;
constexpr int kMaxFields = 256;
// A heat's file holds a header and a line for each competitor: lines
// beyond this many are no heat's and are not read.
constexpr size_t kMaxLines = 4 * (counts::kMaxPositions + 1);

// One line of a result file, split into its fields.
struct SLine {
    // Owns the bytes the pointers in apFields lead into. Moving an SLine hands the same buffer on,
    // so the pointers stay good when the vector of lines grows; a copy would have a buffer of its
    // own while its pointers still led into the original's.
    std::vector<char> aText;
    char* apFields[kMaxFields] = {};
    int nFields = 0;
    // A field the line does not have reads as "", so callers may ask for any index and test the
    // first character without checking the count.
    const char* F(int i) const { return i >= 0 && i < nFields && apFields[i] ? apFields[i] : ""; }
};

std::vector<SLine> ReadLines(int fd) {
    std::string sAll;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof(buf));
        if (n <= 0) break;
        sAll.append(buf, static_cast<size_t>(n));
        // Tested after the append, so the text may pass 64 MiB by up to one buffer; what has been
        // gathered is still split into lines.
        if (sAll.size() > (64u << 20)) break;  // no timing file is that big
    }
    std::vector<SLine> aLines;
    size_t nPos = 0;
    while (nPos < sAll.size() && aLines.size() < kMaxLines) {
        size_t nEnd = sAll.find('\n', nPos);
        // A last line without LF counts too; nPos then lands past the end and the loop stops.
        if (nEnd == std::string::npos) nEnd = sAll.size();
        std::string s = sAll.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        // Cutting at the CR makes CR LF and plain LF files read alike.
        size_t nCr = s.find('\r');
        if (nCr != std::string::npos) s.resize(nCr);
        if (s.size() > kMaxLine) s.resize(kMaxLine);
        aLines.emplace_back();
        SLine& line = aLines.back();
        line.aText.assign(s.begin(), s.end());
        // The zero goes in before the split: adding it afterwards could move the buffer and leave
        // the field pointers behind.
        line.aText.push_back('\0');
        line.nFields = SplitFields(line.apFields, kMaxFields, line.aText.data(), ',');
    }
    return aLines;
}

// The header's fields 0 and 1 name the event's id and the round counted from 1: for event 12,
// round index 0, it must begin "12,1".
bool HeaderFor(const SLine& h, const CEvent* pEvent, int nRound) {
    return TextToInt(h.F(0)) == pEvent->m_nId && TextToInt(h.F(1)) == nRound + 1;
}

// The lane index a line names in field 2 (counted from 1).
int LaneOf(const SLine& l) { return counts::IndexFromOne(TextToInt(l.F(2))); }

// A row set by an official with a value is left alone.
bool TypedByOfficial(const CMark& m) {
    // A mark with an official's source but the value 0 counts as not filled in, so the timing
    // system may still set it.
    return m.m_nSource != kMarkSourceNone && m.m_nSource != kMarkSourceTiming && m.m_nValue != 0;
}

CMark ParseMark(const CMeet& meet, const char* szText, int nType) {
    CMark m;
    m.Parse(szText, nType, meet);
    return m;
}

// The source is set after the assignment, which would otherwise replace it; it is what lets a
// later read overwrite this mark.
void SetMark(CMark& target, const CMark& value) {
    target = value;
    target.m_nSource = kMarkSourceTiming;
}

// Returns false, before anything is changed, when a header of five or more fields names another
// event or round and Eagle Eye is off. A shorter header is not compared and gives no wind, but the
// lines after it are still read. An empty file is accepted and changes nothing.
bool ReadRunning(CDatabase* pMeet, const std::vector<SLine>& aLines, CEvent* pEvent, CRound* pRound, int nRound,
                 int nHeat, bool bEagleEye, bool& bChanged, CLock* pLock) {
    if (aLines.empty()) return true;
    const SLine& h = aLines[0];
    if (h.nFields >= 5) {
        // With Eagle Eye on, neither the header nor the names below are compared: heat and lane
        // alone decide which row a line fills.
        if (!bEagleEye && !HeaderFor(h, pEvent, nRound)) return false;
        const bool bWind = RoundHasWind(*pEvent, *pRound);
        if (bWind && h.F(4)[0] && nHeat >= 0) {
            CMark wind = ParseMark(*pMeet, h.F(4), kMarkWind);
            CMark* pHeatWind = pRound->m_aHeatWinds.ElementAt(nHeat, pLock);
            // A wind text that does not parse to a valid mark leaves the stored wind as it is.
            if (wind.IsValid() && !pHeatWind->IsSameAs(wind)) {
                *pHeatWind = wind;
                bChanged = true;
                // Events hosted by this one run in the same heat, so each event whose same round
                // names it as host gets the same wind.
                if (pEvent->m_bCombinedHost) {
                    int nCursor = -1;
                    for (CEvent* p = pMeet->GetFirstEvent(0, &nCursor, pLock); p;
                         p = pMeet->GetNextEvent(0, &nCursor, pLock)) {
                        if (p == pEvent) continue;
                        CRound* pGuest = p->GetRound(nRound, pLock);
                        if (pGuest && pGuest->m_nHostEventId == pEvent->m_nId)
                            *pGuest->m_aHeatWinds.ElementAt(nHeat, pLock) = wind;
                    }
                }
            }
        }
    }
    for (size_t i = 1; i < aLines.size(); ++i) {
        const SLine& l = aLines[i];
        if (l.nFields < 7) continue;
        // The row is found by heat and lane; the names below only confirm it. A line for a lane
        // without a row is passed over, and the rest of the file is still read.
        CResult* pRow = pMeet->FindRoundEntryAtHeatLane(pEvent->m_nId, nRound, nHeat, LaneOf(l), pLock);
        if (!pRow) continue;
        if (pEvent->IsType(ET_RELAY)) {
            CRelayTeam* pRelay = pMeet->GetRelayTeam(pRow->m_nRelayTeamId, pLock);
            if (!pRelay) continue;
            if (!bEagleEye) {
                CTeam* pTeam = pMeet->GetTeam(pRelay->m_nTeamId, pLock);
                const std::string sTeam = pTeam ? pTeam->m_szName : "";
                const std::string sLettered = sTeam + " " + (pRelay->m_cLetter ? pRelay->m_cLetter : ' ');
                // Either form of the name will do, in any case: for team "Central" with letter A,
                // both "central a" and "Central" match.
                if (strcasecmp(l.F(3), sLettered.c_str()) != 0 && strcasecmp(l.F(3), sTeam.c_str()) != 0) continue;
            }
        } else if (!bEagleEye) {
            CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
            if (!pAthlete || strcasecmp(pAthlete->m_szLastName, l.F(3)) != 0 ||
                strcasecmp(pAthlete->m_szFirstName, l.F(4)) != 0)
                continue;
        }
        if (TypedByOfficial(pRow->m_markResult)) continue;
        const char* szTime = l.F(6);
        // Without a time, a place field that does not begin with a digit is read in its stead:
        // "DNF" in field 0 is parsed as the result, while a place of "3" leaves the empty text to
        // be parsed.
        if (!szTime[0] && l.F(0)[0] && !(l.F(0)[0] >= '0' && l.F(0)[0] <= '9')) szTime = l.F(0);
        CMark time = ParseMark(*pMeet, szTime, kMarkTime);
        if (!time.IsSameAs(pRow->m_markResult)) {
            SetMark(pRow->m_markResult, time);
            bChanged = true;
        }
    }
    return true;
}

// The row of a field line whose athlete matches the names in fields 4 and 5.
CResult* FieldRow(CDatabase* pMeet, const SLine& l, const CEvent* pEvent, int nRound, int nHeat, CLock* pLock) {
    // Field lines carry the names one field further on than running lines, which have them in 3
    // and 4. The names must match here whatever the Eagle Eye switch says.
    CResult* pRow = pMeet->FindRoundEntryAtHeatLane(pEvent->m_nId, nRound, nHeat, LaneOf(l), pLock);
    if (!pRow) return nullptr;
    CAthlete* pAthlete = pMeet->GetAthlete(pRow->m_nAthleteId, pLock);
    if (!pAthlete || strcasecmp(pAthlete->m_szLastName, l.F(4)) != 0 ||
        strcasecmp(pAthlete->m_szFirstName, l.F(5)) != 0)
        return nullptr;
    return pRow;
}

// Exactly eight fields: on a longer line field 7 is read as the first attempt, even when it says
// DNS.
bool IsDnsLine(const SLine& l) { return l.nFields == 8 && strcasecmp(l.F(7), "DNS") == 0; }

// From field 7 on, a line holds pairs of a mark and its wind, one pair for each trial. The pairs
// go into the row's attempt slots, and the result is then worked out from the slots, not taken
// from the file.
void ReadHorizontal(CDatabase* pMeet, const std::vector<SLine>& aLines, CEvent* pEvent, int nRound,
                    int nHeat, int nUnit, bool& bChanged, CLock* pLock) {
    // The second round's file starts at its own first trial, which is slot 3 after the three of
    // the first round. So with nRound 1, slot 4 is read from fields 7 + 2 * (4 - 3) = 9 and 10.
    const int nFirstSlot = nRound == 1 ? 3 : 0;
    for (size_t i = 1; i < aLines.size(); ++i) {
        const SLine& l = aLines[i];
        if (l.nFields < 7) continue;
        CResult* pRow = FieldRow(pMeet, l, pEvent, nRound, nHeat, pLock);
        if (!pRow || TypedByOfficial(pRow->m_markResult)) continue;
        if (IsDnsLine(l)) {
            if (pRow->m_markResult.m_nValue != kMarkDidNotStart) {
                SetMark(pRow->m_markResult, CMark(kMarkDidNotStart, nUnit));
                bChanged = true;
            }
            continue;
        }
        int nLastSlot = -1;
        for (int a = nFirstSlot;; ++a) {
            const int nField = 7 + 2 * (a - nFirstSlot);
            // A trial needs both its fields: a line of 10 fields gives the pair 7 and 8, then
            // stops, since field 10 does not exist.
            if (nField + 1 >= l.nFields) break;
            // Read as the same throw typed on a page: to the centimetre (or
            // quarter inch) below, never to an even centimetre.
            CMark attempt = ParseMark(*pMeet, l.F(nField), nUnit);
            CMark* pAttempt = pRow->m_aAttempts.ElementAt(a, pLock);
            if (!pAttempt->IsSameAs(attempt)) {
                *pAttempt = attempt;
                bChanged = true;
            }
            CMark wind = ParseMark(*pMeet, l.F(nField + 1), kMarkWind);
            CMark* pWind = pRow->m_aAttemptWinds.ElementAt(a, pLock);
            if (!pWind->IsSameAs(wind)) {
                *pWind = wind;
                bChanged = true;
            }
            nLastSlot = a;
        }
        // A line without a full pair leaves result and wind as they were.
        if (nLastSlot >= 0) {
            // The best over every trial so far (a second round's too, after
            // the first round's three), as Calc Best gives it, and the wind
            // of the trial that gave it.
            std::vector<CMark> aTrials;
            for (int a = 0; a <= nLastSlot; ++a) aTrials.push_back(MarkAt(&pRow->m_aAttempts, a));
            const SBestTrial best = BestTrial(aTrials);
            // A negative trial index means that no trial gave the best, and the row then gets an
            // empty wind.
            const CMark wind = best.m_nTrial >= 0 ? MarkAt(&pRow->m_aAttemptWinds, best.m_nTrial) : CMark();
            if (!pRow->m_markResult.IsSameAs(best.m_mark)) {
                pRow->m_markResult = best.m_mark;
                bChanged = true;
            }
            if (!pRow->m_markWind.IsSameAs(wind)) {
                pRow->m_markWind = wind;
                bChanged = true;
            }
        }
        // Set last, because assigning the best mark above replaces the source as well.
        pRow->m_markResult.m_nSource = kMarkSourceTiming;
    }
}

// Mark list 0 of the round holds the bar heights, shared by all its rows: attempt a of a row
// belongs to bar a. The bars are therefore brought up to date before any athlete's line is read.
void ReadVertical(CDatabase* pMeet, const std::vector<SLine>& aLines, CEvent* pEvent, CRound* pRound, int nRound,
                  int nHeat, int nUnit, bool& bChanged, CLock* pLock) {
    CDataArray<CMark>* pBars = pRound->m_aMarkLists.ElementAt(0, pLock);
    const SLine& h = aLines[0];
    // The heights stand between "SH" in field 5 and "EH". With heights in fields 6 to 8 and "EH"
    // in 9, nBars ends as 3. A header without "SH" leaves the stored bars alone.
    if (h.nFields >= 6 && strcasecmp(h.F(5), "SH") == 0) {
        int nBars = 0;
        for (int f = 6; f < h.nFields && strcasecmp(h.F(f), "EH") != 0; ++f, ++nBars) {
            CMark bar = ParseMark(*pMeet, h.F(f), nUnit);
            CMark* pBar = pBars->ElementAt(nBars, pLock);
            if (!pBar->IsSameAs(bar)) {
                *pBar = bar;
                bChanged = true;
            }
        }
        // Drops bars left from a longer list, from the end, so the indexes of the others do not
        // shift.
        while (pBars->GetSize() > nBars) {
            pBars->RemoveAt(pBars->GetSize() - 1, pLock);
            bChanged = true;
        }
    }
    // The events combined with this one in the round jump over the same bars, so each gets a copy
    // of the lists, also when this read did not alter them.
    if (pEvent->m_bCombinedHost) {
        CDataArray<CEvent*> aCombined;
        pMeet->GetCombinedEvents(aCombined, pEvent->m_nId, nRound, pLock);
        for (int e = 0; e < aCombined.GetSize(); ++e) {
            CEvent* pOther = *aCombined.GetAt(e);
            CRound* pOtherRound = pOther != pEvent ? pOther->GetRound(nRound, pLock) : nullptr;
            if (pOtherRound) pOtherRound->m_aMarkLists = pRound->m_aMarkLists;
        }
    }
    for (size_t i = 1; i < aLines.size(); ++i) {
        const SLine& l = aLines[i];
        if (l.nFields < 7) continue;
        CResult* pRow = FieldRow(pMeet, l, pEvent, nRound, nHeat, pLock);
        // Stricter than TypedByOfficial: a source other than none or timing keeps the row even
        // when its value is 0.
        if (!pRow || (pRow->m_markResult.m_nSource != kMarkSourceNone &&
                      pRow->m_markResult.m_nSource != kMarkSourceTiming))
            continue;
        if (IsDnsLine(l)) {
            if (pRow->m_markResult.m_nValue != kMarkDidNotStart) {
                pRow->m_markResult = CMark(kMarkDidNotStart, nUnit);
                bChanged = true;
            }
            pRow->m_markResult.m_nSource = kMarkSourceTiming;
            continue;
        }
        std::vector<std::string> aAttempts;
        std::vector<CMark> aBars;
        // Each field from 7 on is one bar's attempts: 10 fields give a = 0 to 2, and 7 fields give
        // none.
        for (int a = 0; a <= l.nFields - 8; ++a) {
            const char* szText = l.F(7 + a);
            CMark attempt = ParseMark(*pMeet, szText, kMarkHeight);
            CMark* pAttempt = pRow->m_aAttempts.ElementAt(a, pLock);
            if (!pAttempt->IsSameAs(attempt)) {
                *pAttempt = attempt;
                bChanged = true;
            }
            // Text and bar are added together, so the two lists BestHeight gets have equal length
            // and matching indexes.
            aAttempts.emplace_back(szText);
            aBars.push_back(MarkAt(pBars, a));
        }
        // As Calc Best gives it: a jumper who passed every bar has no
        // height, NH.
        const CMark best = BestHeight(aAttempts, aBars, nUnit);
        if (!pRow->m_markResult.IsSameAs(best)) {
            pRow->m_markResult = best;
            bChanged = true;
        }
        pRow->m_markResult.m_nSource = kMarkSourceTiming;
    }
}

}  // namespace

// Event 12, round index 0, heat index 0 gives "/012-1-01" after the folder, with ".lif" for
// running and relay and ".lff" for field. The name is empty without an event, for a combined event
// without that round, and for other kinds; RunPass ends its heat loop on an empty name.
std::string GetLynxResultFileName(CDatabase* pMeet, CEvent* pEvent, int nRound, int nHeat, CLock* pLock) {
    CLock lock(pLock, -1);
    if (!pEvent) return {};
    int nKind = pEvent->m_nType;
    // A combined event has no single kind: the part held in this round decides folder and
    // extension.
    if (pEvent->IsType(ET_COMBINED)) {
        CRound* pRound = pEvent->GetRound(nRound, &lock);
        if (!pRound) return {};
        nKind = pRound->m_nPartType;
    }
    char szName[64];
    snprintf(szName, sizeof(szName), "/%3.3d-%d-%2.2d", pEvent->m_nId, nRound + 1, nHeat + 1);
    if (nKind & (ET_HORIZONTAL | ET_VERTICAL)) return GetLynxFieldEventsDir(pMeet) + szName + ".lff";
    if (nKind & (ET_RUNNING | ET_RELAY)) return GetLynxRunningEventsDir(pMeet) + szName + ".lif";
    return {};
}

// The return value steers RunPass. A file that could not be opened gets no stamp and is tried
// again on the next pass; a rejected one is stamped, so it is not read again until its time or
// size changes; a finished one is stamped and also reported to the application.
int ReadLynxResultFile(CDatabase* pMeet, const std::string& sPath, CEvent* pEvent, int nRound, int nHeat,
                       bool bEagleEye, CLock* pLock) {
    CLock lock(pLock, -1);
    CRound* pRound = pEvent ? pEvent->GetRound(nRound, &lock) : nullptr;
    if (!pRound) return kLynxReadRejected;
    int fd = open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kLynxReadNotOpened;
    std::vector<SLine> aLines = ReadLines(fd);
    close(fd);
    const int nKind = pEvent->IsType(ET_COMBINED) ? pRound->m_nPartType : pEvent->m_nType;
    bool bChanged = false;
    if (nKind & (ET_RUNNING | ET_RELAY)) {
        if (!ReadRunning(pMeet, aLines, pEvent, pRound, nRound, nHeat, bEagleEye, bChanged, &lock)) return kLynxReadRejected;
    } else if (nKind & (ET_HORIZONTAL | ET_VERTICAL)) {
        // A field file must name its event and round, and its unit: a header
        // of fewer than five fields is refused.
        if (aLines.empty() || aLines[0].nFields < 5 || !HeaderFor(aLines[0], pEvent, nRound)) return kLynxReadRejected;
        // The header's field 4 gives the unit by its first letter: M or m is metric, and anything
        // else, an empty field included, is English.
        const char c = aLines[0].F(4)[0];
        const int nUnit = (c == 'M' || c == 'm') ? kMarkMetric : kMarkEnglish;
        if (nKind & ET_HORIZONTAL)
            ReadHorizontal(pMeet, aLines, pEvent, nRound, nHeat, nUnit, bChanged, &lock);
        else
            ReadVertical(pMeet, aLines, pEvent, pRound, nRound, nHeat, nUnit, bChanged, &lock);
    } else {
        return kLynxReadRejected;
    }
    // Done after each accepted file, changed or not, while the round's status is set only when the
    // read altered something.
    pMeet->UpdateCombinedRoundDone(pEvent->m_nId, nRound, &lock);
    if (bChanged) pMeet->SetRoundStatus(pEvent->m_nId, nRound, SRoundStatus::kTimingRead, &lock);
    return kLynxReadDone;
}

// Settled means last written at least half a second ago, or unchanged in time and size since an
// earlier look. A file written at 10.0 s and seen at 10.3 s waits; a pass at 11.3 s takes it. The
// second test also lets through a file whose time lies ahead of this machine's clock, for which
// the age is negative.
bool LynxFileSettled(const SLynxFileStamp& now, bool bSeenBefore, const SLynxFileStamp& previous, int64_t nNowNs) {
    if (nNowNs - now.nMtimeNs >= 500000000) return true;
    return bSeenBefore && previous == now;
}
