// The meet's names for the records an import adds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/database.h"
#include "core/textutil.h"

// The lookups that applying makes besides those by key, each an index made
// from the meet at its first use and kept up as records are added, so that
// no record costs a walk over the meet.  Each gives what the meet's own
// lookup would (FindDivisionByName, FindTeamByName, CAthlete::HasEntry,
// FindRelayTeam for every round, GetNextRelayLetter).
class CImportIndex {
public:
    CImportIndex(CDatabase* pMeet, CLock* pLock) : m_pMeet(pMeet), m_pLock(pLock) {}

    // The division of that name, made when the meet has none; 0 for an
    // empty name or one the meet refuses.
    int DivisionByName(const std::string& sName) {
        if (sName.empty()) return 0;
        FillDivisions();
        const auto it = m_mapDivisions.find(sName);
        if (it != m_mapDivisions.end()) return it->second;
        if (const char* szNumber = GradeNumberFor(sName.c_str())) {
            const auto number = m_mapDivisions.find(szNumber);
            if (number != m_mapDivisions.end()) return number->second;
        }
        if (m_setRefusedDivisions.count(sName) != 0) return 0;
        const CDivision* pDivision = m_pMeet->AddDivisionByName(sName.c_str(), m_pLock);
        if (pDivision->m_nId == 0) {
            m_setRefusedDivisions.insert(sName);
            return 0;
        }
        NoteDivision(pDivision);
        return pDivision->m_nId;
    }
    void NoteDivision(const CDivision* pDivision) {
        // A later division never comes before an earlier one of its name.
        if (m_bDivisions) m_mapDivisions.emplace(pDivision->m_noteName.GetText(m_pLock), pDivision->m_nId);
    }

    // The team of that name (without regard to case), made when the meet
    // has none.  The name is cut to what a team's name holds first, so that
    // a longer name finds the team it made before.
    int TeamByName(const char* szName) {
        char szCut[sizeof(CTeam::m_szName)];
        CutFixedText(szCut, szName);
        FillTeams();
        const auto it = m_mapTeams.find(Folded(szCut));
        if (it != m_mapTeams.end()) return it->second;
        const CTeam* pTeam = m_pMeet->AddTeamByName(szCut, m_pLock);
        NoteTeam(pTeam);
        return pTeam->m_nId;
    }
    void NoteTeam(const CTeam* pTeam) {
        if (m_bTeams) m_mapTeams.emplace(Folded(pTeam->m_szName), pTeam->m_nId);
    }

    bool HasEntry(int nAthleteId, int nEventId) {
        FillEntries();
        return m_setEntries.count(Pair(nAthleteId, nEventId)) != 0;
    }
    void NoteEntry(int nAthleteId, int nEventId) {
        if (m_bEntries) m_setEntries.insert(Pair(nAthleteId, nEventId));
    }

    // A relay team of the team with that letter that runs every round of
    // the event.
    bool HasRelay(int nEventId, int nTeamId, char cLetter) {
        FillRelays();
        return m_setRelays.count(RelayKey(nEventId, nTeamId, cLetter)) != 0;
    }
    // The letter after the highest of the team's relay teams in the event.
    char NextRelayLetter(int nEventId, int nTeamId) {
        FillRelays();
        const auto it = m_mapHighestLetters.find(Pair(nEventId, nTeamId));
        const signed char cHighest = it != m_mapHighestLetters.end() ? it->second : 'A' - 1;
        return static_cast<char>(cHighest + 1);
    }
    void NoteRelay(const CRelayTeam* pRelay) {
        if (!m_bRelays) return;
        if (pRelay->m_nRound == -1)
            m_setRelays.insert(RelayKey(pRelay->m_nEventId, pRelay->m_nTeamId, pRelay->m_cLetter));
        const auto [it, bNew] = m_mapHighestLetters.emplace(Pair(pRelay->m_nEventId, pRelay->m_nTeamId),
                                                            static_cast<signed char>(pRelay->m_cLetter));
        if (!bNew) it->second = std::max(it->second, static_cast<signed char>(pRelay->m_cLetter));
    }

private:
    static uint64_t Pair(int a, int b) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
    }
    // Ids stay below 2^24 (CDatabase::kMaxExplicitId): the team and the
    // letter share the low word.
    static uint64_t RelayKey(int nEventId, int nTeamId, char cLetter) {
        return Pair(nEventId, (nTeamId << 8) | static_cast<unsigned char>(cLetter));
    }
    // strcasecmp's equality in the C locale.
    static std::string Folded(const char* szText) {
        std::string s(szText);
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }

    void FillDivisions() {
        if (m_bDivisions) return;
        m_bDivisions = true;
        int nCursor = -1;
        for (CDivision* p = m_pMeet->GetFirstDivision(&nCursor, m_pLock); p;
             p = m_pMeet->GetNextDivision(&nCursor, m_pLock))
            NoteDivision(p);
    }
    void FillTeams() {
        if (m_bTeams) return;
        m_bTeams = true;
        int nCursor = -1;
        for (CTeam* p = m_pMeet->GetFirstTeam(&nCursor, m_pLock); p;
             p = m_pMeet->GetNextTeam(&nCursor, m_pLock))
            NoteTeam(p);
    }
    void FillEntries() {
        if (m_bEntries) return;
        m_bEntries = true;
        int nCursor = -1;
        for (CAthlete* p = m_pMeet->GetFirstAthlete(&nCursor, m_pLock); p;
             p = m_pMeet->GetNextAthlete(&nCursor, m_pLock))
            for (int i = 0; i < p->m_aEntries.GetSize(); ++i)
                NoteEntry(p->m_nId, p->m_aEntries.GetAt(i)->m_nEventId);
    }
    void FillRelays() {
        if (m_bRelays) return;
        m_bRelays = true;
        int nCursor = -1;
        for (CRelayTeam* p = m_pMeet->GetFirstRelayTeam(&nCursor, m_pLock); p;
             p = m_pMeet->GetNextRelayTeam(&nCursor, m_pLock))
            NoteRelay(p);
    }

    CDatabase* m_pMeet;
    CLock* m_pLock;
    bool m_bDivisions = false;
    bool m_bTeams = false;
    bool m_bEntries = false;
    bool m_bRelays = false;
    std::unordered_map<std::string, int> m_mapDivisions;  // exact name: the first division by id
    std::unordered_set<std::string> m_setRefusedDivisions;
    std::unordered_map<std::string, int> m_mapTeams;                // folded name: the first team by id
    std::unordered_set<uint64_t> m_setEntries;                      // (athlete, event)
    std::unordered_set<uint64_t> m_setRelays;                       // (event, team, letter) of every round
    std::unordered_map<uint64_t, signed char> m_mapHighestLetters;  // (event, team)
};
