// The meet-export import's applying: adding the records that reading built
// to the meet, in one hold of the lock; and the one-call import.
#include "links/meetimport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "core/database.h"
#include "core/textutil.h"
#include "links/meetimport_index.h"
#include "links/meetimport_records.h"

// One message: at most kMaxExportLine characters.
std::string FormatMessage(const char* szFormat, va_list args) {
    // One byte more than the longest message, for the closing zero; vsnprintf cuts whatever is
    // longer.
    char szMessage[kMaxExportLine + 1];
    vsnprintf(szMessage, sizeof szMessage, szFormat, args);
    return szMessage;
}

bool CMeetExport::MatchesMeet(CDatabase* pMeet, CLock* pLock) const {
    CLock lock(pLock, -1);
    const std::vector<std::string>& asHeader = m_pImpl->asHeader;
    char szSiteId[sizeof pMeet->m_szSiteId];
    char szMeetNumber[sizeof pMeet->m_szMeetNumber];
    // The header's values are first copied into buffers of the meet's own field sizes. A value too
    // long for its field was cut when it was stored, and comparing it with the full header text
    // would make the same export fail on its second import. A missing header field counts as
    // empty, so it does not match a meet that has a value there.
    CopyFixedText(szSiteId, asHeader.size() > 1 ? asHeader[1].c_str() : "", sizeof szSiteId);
    CopyFixedText(szMeetNumber, asHeader.size() > 2 ? asHeader[2].c_str() : "", sizeof szMeetNumber);
    return (!pMeet->m_szSiteId[0] || strcmp(pMeet->m_szSiteId, szSiteId) == 0) &&
           (!pMeet->m_szMeetNumber[0] || strcmp(pMeet->m_szMeetNumber, szMeetNumber) == 0);
}

namespace {

// A record's message with the line it stands on, as it stood.
void RecordError(CMessageList& aMessages, CLock* pLock, const char* pText, const SRecordPlace& place,
                 const std::string& sHeading) {
    // The line is quoted straight from the export text, where no zero ends it, so its length must
    // be given. The heading comes first: when the whole exceeds the longest message, the quoted
    // line loses its end and the reason stays readable.
    ImportError(aMessages, pLock, "%s\n\"%.*s\"", sHeading.c_str(), static_cast<int>(place.nLength),
                pText + place.nAt);
}

// The message of a record whose texts were cut: what each one kept, then
// the line.
void CutError(CMessageList& aMessages, CLock* pLock, const char* pText, const SRecordPlace& place,
              const CCutFields& cuts) {
    // Callers may call this after every record, since without cuts it adds nothing.
    if (!cuts.Lines().empty()) RecordError(aMessages, pLock, pText, place, "Error: Text Too Long" + cuts.Lines());
}

// The message of a record passed over because a record it refers to could
// not be read.
std::string SkippedWith(const char* szWhat, int nKey) {
    // For a team with key 12 this gives "Error: Not Imported: Team 12 Was Unreadable".
    return "Error: Not Imported: " + std::string(szWhat) + " " + std::to_string(nKey) + " Was Unreadable";
}

}  // namespace

std::string ImportSummary(const SImportCounts& counts) {
    // With 1 imported, 3 skipped and 2 known the text is "1 record imported, 3 skipped, 2 already
    // in the meet."
    std::string sSummary = std::to_string(counts.nImported) + (counts.nImported == 1 ? " record" : " records") +
                           " imported, " + std::to_string(counts.nSkipped) + " skipped";
    if (counts.nKnown > 0) sSummary += ", " + std::to_string(counts.nKnown) + " already in the meet";
    return sSummary + ".";
}

// Works through the header, then the records in text order, moving each finished object out of its
// plan into the meet. The tests that can refuse the export come before the first change, so false
// means an untouched meet; after them a bad record costs itself and the loop goes on.
bool CMeetExport::Apply(CMessageList& aMessages, CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    SImpl& self = *m_pImpl;
    // A second call, or one without a header from Read, ends here without a message.
    if (self.bApplied || self.asHeader.empty()) return false;
    if (!MatchesMeet(pMeet, &lock)) {
        ImportError(aMessages, &lock, "Error: Meet information does not match.");
        ImportError(aMessages, &lock, "Error: Unable to continue do to last error.");
        return false;
    }
    // Set before the first change: the plans are emptied as they are applied, so they cannot serve
    // twice.
    self.bApplied = true;

    // The header.
    std::vector<char*> apHeader;
    // These pointers lead into the header's own strings, which must not be changed or resized
    // while apFields is in use.
    for (std::string& s : self.asHeader) apHeader.push_back(s.data());
    char** apFields = apHeader.data();
    const int nFields = static_cast<int>(apHeader.size());
    CCutFields headerCuts;
    // Site id and meet number are filled in only where the meet has none, and MatchesMeet has
    // already compared those it has. The names and dates below are taken from the header on each
    // import.
    if (!pMeet->m_szSiteId[0]) headerCuts.Take(pMeet->m_szSiteId, apFields, nFields, 1, "site id");
    if (!pMeet->m_szMeetNumber[0]) headerCuts.Take(pMeet->m_szMeetNumber, apFields, nFields, 2, "meet number");
    headerCuts.Take(pMeet->m_szName, apFields, nFields, 3, "meet name");
    headerCuts.Take(pMeet->m_szTitle2, apFields, nFields, 4, "location");
    headerCuts.Take(pMeet->m_szCity, apFields, nFields, 5, "city");
    headerCuts.Take(pMeet->m_szState, apFields, nFields, 6, "state");
    pMeet->m_dtFirstDay.Parse(kDateLong, Field(apFields, nFields, 7));
    pMeet->m_dtLastDay.Parse(kDateLong, Field(apFields, nFields, 8));
    const char* szVenue = Field(apFields, nFields, 9);
    // "I" gives 0, "O" gives 1 and any other text 2.
    pMeet->m_nVenueKind = strcmp(szVenue, "I") == 0 ? 0 : strcmp(szVenue, "O") == 0 ? 1 : 2;
    headerCuts.Take(pMeet->m_szMeetCode, apFields, nFields, 10, "field 10");
    pMeet->m_nMeetCodeNumber = IntField(apFields, nFields, 11);
    // A new meet has no age date yet (the loader would make it the first
    // day): without one every birth date would give a nonsense age.
    if (pMeet->m_dtAgeDate.IsEmpty()) pMeet->m_dtAgeDate = pMeet->m_dtFirstDay;
    // The header has no plan, so a place is made up for it; CutError uses just its position and
    // length, to quote the line.
    CutError(aMessages, &lock, self.pText, SRecordPlace{0, 0, self.nHeaderAt, self.nHeaderLength}, headerCuts);

    // Must come before the index is built from the meet and before any athlete is given team id 0.
    EnsureUnattachedTeam(pMeet, &lock);

    // Keys whose lines could not be read: a record that refers to one the
    // meet lacks is passed over with it, so that the mended export brings
    // both in whole.  An athlete passed over so joins them.
    const std::unordered_set<int> setUnreadableEvents = self.UnreadableKeys('E');
    const std::unordered_set<int> setUnreadableTeams = self.UnreadableKeys('T');
    // Unlike the two sets above, this one grows during the loop, so it cannot be const.
    std::unordered_set<int> setUnreadableAthletes = self.UnreadableKeys('A');
    SImportCounts& counts = self.counts;

    // Answers the lookups by name, by athlete and event, and by relay. Whatever is added below
    // must also be noted in it where it has a Note method, or later lines of the same export would
    // not find it and duplicates would slip in.
    CImportIndex index(pMeet, &lock);
    // Text order matters: a record finds what the meet had before and what earlier lines brought.
    // An entry that stands before the line of its new event fails with result 1.
    for (const SRecordPlace& place : self.aOrder) {
        // Stays 0 unless a reference is unknown to the meet: 1 event or 2 athlete of an entry, 5
        // event or 6 team of a relay. The number appears in the message after the switch.
        int nResult = 0;
        std::string sSkipped;  // a record passed over with one that could not be read
        switch (place.cKind) {
            case kUnreadableKind:
                // Reading already worded this message, with the line in it, so it is passed on
                // through "%s" and not used as a format.
                ImportError(aMessages, &lock, "%s", self.aUnreadable[place.nIndex].sMessage.c_str());
                ++counts.nSkipped;
                break;
            case 'V': {
                SDivisionPlan& plan = self.aDivisions[place.nIndex];
                if (pMeet->FindDivisionByKey(plan.pDivision->m_nExtKey, &lock) != nullptr) {
                    ++counts.nKnown;
                    break;
                }
                const CDivision* pDivision = pMeet->AddDivision(std::move(plan.pDivision), &lock);
                // Id 0 marks a division that was not taken; noting it would let events and
                // athletes find it by name.
                if (pDivision->m_nId != 0) {
                    index.NoteDivision(pDivision);
                    ++counts.nImported;
                } else {
                    ++counts.nSkipped;  // an empty name, or one the meet refuses
                }
                break;
            }
            case 'E': {
                SEventPlan& plan = self.aEvents[place.nIndex];
                if (pMeet->FindEventByKey(plan.pEvent->m_nExtKey, &lock) != nullptr) {
                    ++counts.nKnown;
                    break;
                }
                CEvent& event = *plan.pEvent;
                // Events name their division by text, not by key, so the division's line must come
                // earlier or the meet must already have it.
                event.m_nDivisionId = index.DivisionByName(plan.sDivision);
                // A number beyond the ids a meet gives out counts as none:
                // the counter must stay able to give the next one.
                for (int r = 0; r < event.m_nRounds; ++r) {
                    CRound* pRound = event.m_aRounds.GetAt(r);
                    const int nNumber = plan.anRoundNumbers[static_cast<size_t>(r)];
                    // A round numbered 7 keeps 7 and the counter is raised for it, so that later
                    // rounds do not get the same id; a round numbered 0 takes the next free id.
                    if (nNumber > 0 && nNumber <= CDatabase::kMaxExplicitId) {
                        pRound->m_nRoundId = nNumber;
                        pMeet->RaiseRoundCounter(nNumber, &lock);
                    } else {
                        pRound->m_nRoundId = pMeet->NextRoundId(&lock);
                    }
                }
                // Only the event is moved out of the plan; its cuts stay there for the message
                // below.
                pMeet->AddEvent(std::move(plan.pEvent), &lock);
                CutError(aMessages, &lock, self.pText, place, plan.cuts);
                ++counts.nImported;
                break;
            }
            case 'T': {
                STeamPlan& plan = self.aTeams[place.nIndex];
                if (pMeet->FindTeamByKey(plan.pTeam->m_nExtKey, &lock) != nullptr) {
                    ++counts.nKnown;
                    break;
                }
                // Noted so that athletes further down who give a team name instead of a key can
                // find it.
                index.NoteTeam(pMeet->AddTeam(std::move(plan.pTeam), &lock));
                CutError(aMessages, &lock, self.pText, place, plan.cuts);
                ++counts.nImported;
                break;
            }
            case 'A': {
                SAthletePlan& plan = self.aAthletes[place.nIndex];
                CAthlete& athlete = *plan.pAthlete;
                if (CAthlete* pKnown = pMeet->FindAthleteByKey(athlete.m_nExtKey, &lock)) {
                    // The one field refreshed on an athlete the meet already has; all else keeps
                    // the meet's values, edits included.
                    pKnown->m_aNoteSpecial[1] = athlete.m_aNoteSpecial[1];
                    ++counts.nKnown;
                    break;
                }
                const CTeam* pTeam = plan.nTeamKey >= 1 ? pMeet->FindTeamByKey(plan.nTeamKey, &lock) : nullptr;
                // The athlete is passed over only if the team is both absent from the meet and
                // among the unreadable lines. A team whose line was damaged but which an earlier
                // import brought in is found and used.
                if (plan.nTeamKey >= 1 && pTeam == nullptr && setUnreadableTeams.count(plan.nTeamKey) != 0) {
                    sSkipped = SkippedWith("Team", plan.nTeamKey);
                    // Passes the skip on: if team 12 was unreadable and athlete 40 belongs to it,
                    // a later entry of athlete 40 is skipped with "Athlete 40 Was Unreadable"
                    // instead of result 2.
                    setUnreadableAthletes.insert(athlete.m_nExtKey);
                    break;
                }
                athlete.m_nDivisionId = index.DivisionByName(plan.sDivision);
                // Needs the age date, which the header step has set by now if it was empty and the
                // first day was given.
                if (plan.bBorn) athlete.m_nAge = athlete.m_dtBirth.YearsUntil(pMeet->m_dtAgeDate);
                // A key of 1 or more outranks the name. A key that neither the meet nor the
                // unreadable lines know puts the athlete on team 0, the unattached one, without a
                // message.
                if (plan.nTeamKey >= 1)
                    athlete.m_nTeamId = pTeam != nullptr ? pTeam->m_nId : 0;
                else if (!plan.sTeamName.empty())
                    athlete.m_nTeamId = index.TeamByName(plan.sTeamName.c_str());
                else
                    athlete.m_nTeamId = 0;
                pMeet->AddAthlete(std::move(plan.pAthlete), &lock);
                CutError(aMessages, &lock, self.pText, place, plan.cuts);
                ++counts.nImported;
                break;
            }
            case 'D': {
                SEntryPlan& plan = self.aEntries[place.nIndex];
                const CEvent* pEvent = pMeet->FindEventByKey(plan.nEventKey, &lock);
                if (pEvent == nullptr) {
                    // An event lost to a damaged line is told apart from one the export never
                    // gave: the first names the event's key, the second gives result 1.
                    if (setUnreadableEvents.count(plan.nEventKey) != 0)
                        sSkipped = SkippedWith("Event", plan.nEventKey);
                    else
                        nResult = 1;
                    break;
                }
                CAthlete* pAthlete = pMeet->FindAthleteByKey(plan.nAthleteKey, &lock);
                if (pAthlete == nullptr) {
                    if (setUnreadableAthletes.count(plan.nAthleteKey) != 0)
                        sSkipped = SkippedWith("Athlete", plan.nAthleteKey);
                    else
                        nResult = 2;
                    break;
                }
                // Tested on the meet's ids, not the export's keys. Because added entries are
                // noted, this also catches the same entry standing twice in one export.
                if (index.HasEntry(pAthlete->m_nId, pEvent->m_nId)) {
                    ++counts.nKnown;
                    break;
                }
                // The athlete owns the entry from here on, and plan.pEntry is empty; the ids are
                // set through the returned pointer.
                CEntry* pEntry = pAthlete->m_aEntries.Adopt(std::move(plan.pEntry), &lock);
                pEntry->m_nEventId = pEvent->m_nId;
                // The seed is settled only now, because which mark applies depends on the event,
                // which was not known while reading.
                pEntry->m_markSeed = plan.marks.For(*pEvent);
                pEntry->m_nOwnerId = pAthlete->m_nId;
                index.NoteEntry(pAthlete->m_nId, pEvent->m_nId);
                // Counts entries alone, for EntriesAdded; the line below counts records of every
                // kind.
                ++self.nEntriesAdded;
                ++counts.nImported;
                break;
            }
            // Takes every kind not named above, so a new record kind needs its own case or it
            // would be used as an index into the relays.
            default: {
                SRelayPlan& plan = self.aRelays[place.nIndex];
                const CEvent* pEvent = pMeet->FindEventByKey(plan.nEventKey, &lock);
                if (pEvent == nullptr) {
                    if (setUnreadableEvents.count(plan.nEventKey) != 0)
                        sSkipped = SkippedWith("Event", plan.nEventKey);
                    else
                        nResult = 5;
                    break;
                }
                const CTeam* pTeam = pMeet->FindTeamByKey(plan.nTeamKey, &lock);
                if (pTeam == nullptr) {
                    if (setUnreadableTeams.count(plan.nTeamKey) != 0)
                        sSkipped = SkippedWith("Team", plan.nTeamKey);
                    else
                        nResult = 6;
                    break;
                }
                CRelayTeam& relay = *plan.pRelay;
                // Tested with the letter as it was read; a relay without one gets its letter
                // further down, once it is sure to be stored.
                if (index.HasRelay(pEvent->m_nId, pTeam->m_nId, relay.m_cLetter)) {
                    ++counts.nKnown;
                    break;
                }
                // The smallest of three bounds: an event with 4 legs and 6 keys fills 4, one with
                // 12 legs is held to 8, and 3 keys fill 3 whatever the event has.
                const int nLegs =
                    std::min(std::clamp(pEvent->m_nRelayLegs, 0, kMaxImportRelayLegs), plan.nLegKeys);
                for (int i = 0; i < nLegs; ++i) {
                    const CAthlete* pAthlete = pMeet->FindAthleteByKey(plan.anLegKeys[i], &lock);
                    // An unreadable runner holds back the whole relay, so that a mended export can
                    // bring it complete. A runner who is merely unknown leaves the leg at 0 and
                    // the relay is still imported.
                    if (pAthlete == nullptr && setUnreadableAthletes.count(plan.anLegKeys[i]) != 0) {
                        sSkipped = SkippedWith("Athlete", plan.anLegKeys[i]);
                        break;
                    }
                    relay.m_anMembers[i] = pAthlete != nullptr ? pAthlete->m_nId : 0;
                }
                // The break above left only the loop over the legs; this one leaves the switch,
                // before anything has been stored.
                if (!sSkipped.empty()) break;
                relay.m_nEventId = pEvent->m_nId;
                relay.m_nTeamId = pTeam->m_nId;
                if (relay.m_cLetter == 0)
                    relay.m_cLetter = index.NextRelayLetter(pEvent->m_nId, pTeam->m_nId);
                relay.m_entry.m_nEventId = pEvent->m_nId;
                relay.m_entry.m_markSeed = plan.marks.For(*pEvent);
                CRelayTeam* pStored = pMeet->AddRelayTeam(std::move(plan.pRelay), &lock);
                // The owner is the relay team's own id, which is read from the stored team and so
                // has to wait until AddRelayTeam is done.
                pStored->m_entry.m_nOwnerId = pStored->m_nId;
                pStored->m_entry.m_nRelayTeamId = pStored->m_nId;
                index.NoteRelay(pStored);
                ++counts.nImported;
                break;
            }
        }
        // Each case that passes a record over sets one of these two and leaves its count to this
        // place; known and unreadable records were counted in their cases.
        if (nResult != 0) {
            RecordError(aMessages, &lock, self.pText, place, "Error: Error in Record (" + std::to_string(nResult) + ")");
            ++counts.nSkipped;
        } else if (!sSkipped.empty()) {
            RecordError(aMessages, &lock, self.pText, place, sSkipped);
            ++counts.nSkipped;
        }
    }
    // The runners and entries brought in may be those a race's finish
    // lines name.
    pMeet->UpdateRacesDone(&lock);
    // True says that the export was applied, even if each of its records was skipped; the counts
    // tell the difference.
    return true;
}

// ---- The one-call import and the helpers ------------------------------------

char* StripTabsAndQuotes(char* szLine) {
    // The write position never gets ahead of the read position, so one buffer is enough: O'Neil
    // becomes ONeil. The text can only get shorter.
    char* pOut = szLine;
    for (const char* p = szLine; *p; ++p)
        if (*p != '\t' && *p != '"' && *p != '\'') *pOut++ = *p;
    *pOut = 0;
    return szLine;
}

void ImportError(CMessageList& aMessages, CLock* pLock, const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    const std::string sMessage = FormatMessage(szFormat, args);
    va_end(args);
    CLock lock(pLock, -1);
    // The index one past the last message makes the list grow by one element, which then takes the
    // text.
    aMessages.ElementAt(aMessages.GetSize(), &lock)->SetText(sMessage.c_str(), &lock);
}

void EnsureUnattachedTeam(CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    // With team 0 present nothing is touched, so repeated imports keep whatever it has been
    // renamed to.
    if (pMeet->GetTeam(0, &lock) != nullptr) return;
    CTeam team;
    team.m_nId = 0;
    CopyFixedText(team.m_szName, "Unattached", sizeof team.m_szName);
    CopyFixedText(team.m_szShortName, "Unattached", sizeof team.m_szShortName);
    CopyFixedText(team.m_szAbbrev, "UNAT", sizeof team.m_szAbbrev);
    team.m_nNonScoring = 1;
    // AddTeam would give the team a new id: it goes into the array as it
    // is, and the index (which enters teams from id 0) is built again.
    pMeet->m_aTeams.Add(team, &lock);
    pMeet->RebuildIndex(&lock);
}

CMessageList& ImportMeetExport(CMessageList& aMessages, CDatabase* pMeet, const char* pText, size_t nLength,
                               CLock* pLock) {
    CLock lock(pLock, -1);
    // The caller's lock is held here, so the mode is read directly; it decides how Read packs seed
    // times typed as digits only.
    CMeetExport meetExport(pMeet->m_nTimeEntryMode);
    // Read gets no stop function and takes the text as fully transferred, though a last line
    // without its line feed is still refused. On refusal the meet is left as it was.
    if (meetExport.Read(pText, nLength) != EExportRead::kReady) {
        for (const std::string& sMessage : meetExport.ReadMessages())
            ImportError(aMessages, &lock, "%s", sMessage.c_str());
        return aMessages;
    }
    // The result can be passed over, since a header that names another meet is told through the
    // messages.
    meetExport.Apply(aMessages, pMeet, &lock);
    return aMessages;
}
