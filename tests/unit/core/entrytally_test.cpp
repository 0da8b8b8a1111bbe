// The entry tally: kept through athlete edits it equals one made afresh,
// and the meet keeps it from hold to hold only while the changes between
// said what they altered.
#include "core/entrytally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/database.h"

namespace {

// Two teams and the unattached, a dash, a jump, a combined event, a relay
// of four legs with two teams (one scratched, one for a single round), and
// twenty athletes with a few entries each, some with bibs.
class EntryTallyTest : public ::testing::Test {
protected:
    void SetUp() override {
        CLock lock(nullptr, -1);
        for (const char* szName : {"Red", "Blue"}) {
            CTeam team;
            CopyFixedText(team.m_szName, szName, sizeof team.m_szName);
            m_anTeams.push_back(m_db.AddTeam(team, &lock)->m_nId);
        }
        m_anTeams.push_back(0);
        for (int nType : {ET_RUNNING, ET_HORIZONTAL, ET_COMBINED, ET_RELAY}) {
            CEvent event;
            event.m_nType = nType;
            event.m_nRounds = nType == ET_COMBINED ? 2 : 1;
            event.m_nRelayLegs = nType == ET_RELAY ? 4 : 0;
            m_apEvents.push_back(m_db.AddEvent(event, &lock));
        }
        m_anEvents = {m_apEvents[0]->m_nId, m_apEvents[1]->m_nId, m_apEvents[2]->m_nId, m_apEvents[3]->m_nId,
                      kGoneEvent};
        for (int i = 0; i < 20; ++i) {
            CAthlete athlete;
            athlete.m_nTeamId = m_anTeams[static_cast<size_t>(i % 3)];
            if (i % 4 == 0)
                CopyFixedText(athlete.m_szBib, std::to_string(100 + i).c_str(), sizeof athlete.m_szBib);
            CAthlete* p = m_db.AddAthlete(athlete, &lock);
            for (int e = 0; e < i % 3; ++e)
                p->AddEntry(m_anEvents[static_cast<size_t>((i + e) % 3)], CMark(), &lock);
            m_apAthletes.push_back(p);
        }
        for (int i = 0; i < 3; ++i) {
            CRelayTeam team;
            team.m_nEventId = m_apEvents[3]->m_nId;
            team.m_nTeamId = m_anTeams[static_cast<size_t>(i % 2)];
            team.m_nRound = i == 2 ? 0 : -1;
            for (int leg = 0; leg < 5; ++leg)
                team.m_anMembers[leg] = m_apAthletes[static_cast<size_t>(i * 5 + leg)]->m_nId;
            CRelayTeam* p = m_db.AddRelayTeam(team, &lock);
            p->m_entry.m_nScratched = i == 1 ? 1 : 0;
        }
    }

    // One edit of an athlete, as the athlete editor or seeding may make it.
    void Edit(std::mt19937& rng, CAthlete* p, CLock* pLock) {
        auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
        switch (rng() % 5) {
            case 0:
                p->m_nTeamId = m_anTeams[pick(m_anTeams.size())];
                break;
            case 1:
                CopyFixedText(p->m_szBib, p->m_szBib[0] ? "" : "7", sizeof p->m_szBib);
                break;
            case 2:  // an entry, maybe a second one into the same event
                p->AddEntry(m_anEvents[pick(m_anEvents.size())], CMark(), pLock);
                break;
            case 3:
                if (p->m_aEntries.GetSize() > 0) p->RemoveEntry(p->m_aEntries.GetAt(0)->m_nEventId, pLock);
                break;
            default:
                if (p->m_aEntries.GetSize() > 0) {
                    CEntry* pEntry = p->m_aEntries.GetAt(static_cast<int>(pick(p->m_aEntries.GetSize())));
                    pEntry->m_nScratched = !pEntry->m_nScratched;
                }
        }
    }

    // What the tally answers for every team and event of the meet.
    std::string Figures(const CEntryTally& tally) const {
        std::string s;
        for (int nTeam : m_anTeams) s += "team " + std::to_string(tally.TeamAthletes(nTeam)) + "\n";
        for (int nEvent : m_anEvents) {
            s += "event " + std::to_string(tally.EventEntries(nEvent)) + " " +
                 std::to_string(tally.EventRelays(nEvent)) + ":";
            if (const std::vector<int>* p = tally.Entrants(nEvent))
                for (int nId : *p) s += " " + std::to_string(nId);
            s += "\n";
        }
        return s + "bibs " + std::to_string(tally.Considered()) + " " + std::to_string(tally.Missing()) +
               "\n";
    }

    static constexpr int kGoneEvent = 999999;  // entries into an event that no longer exists
    CDatabase m_db;
    std::vector<int> m_anTeams;
    std::vector<CEvent*> m_apEvents;
    std::vector<int> m_anEvents;
    std::vector<CAthlete*> m_apAthletes;
};

// A seeded walk of edits of every kind, each taken into the tally as the
// changes that keep it take it in: after each, the tally is the one made
// afresh from the meet, and the events' entrants rise by id (the order the
// meet walks its athletes in).
TEST_F(EntryTallyTest, KeptThroughAthleteEditsItEqualsOneMadeAfresh) {
    CLock lock(nullptr, -1);
    CEntryTally kept;
    kept.Make(&m_db, &lock);
    std::mt19937 rng(68);
    for (int nStep = 0; nStep < 400; ++nStep) {
        CAthlete* p = m_apAthletes[rng() % m_apAthletes.size()];
        const CEntryTally::SAthlete before = CEntryTally::Of(*p);
        Edit(rng, p, &lock);
        kept.Replace(before, CEntryTally::Of(*p));
        CEntryTally fresh;
        fresh.Make(&m_db, &lock);
        ASSERT_EQ(Figures(kept), Figures(fresh)) << "step " << nStep;
    }
    for (int nEvent : m_anEvents) {
        if (const std::vector<int>* p = kept.Entrants(nEvent)) {
            EXPECT_TRUE(std::is_sorted(p->begin(), p->end()));
        }
    }
}

// The bib warning's figures: an athlete with a bib, one without but
// entered, and one without either who runs a leg (the fifth member of a
// four-leg relay runs none; a scratched relay team counts nobody).
TEST_F(EntryTallyTest, WhoLacksABib) {
    CLock lock(nullptr, -1);
    CEntryTally tally;
    tally.Make(&m_db, &lock);
    int nConsidered = 0;
    int nMissing = 0;
    for (size_t i = 0; i < m_apAthletes.size(); ++i) {
        const CAthlete& a = *m_apAthletes[i];
        const bool bEntered = a.m_aEntries.GetSize() > 0;
        const int nLegs = i < 4 ? 1 : 0;  // the first relay team's first four members
        if (a.m_szBib[0]) {
            ++nConsidered;
        } else if (bEntered) {
            ++nConsidered, ++nMissing;
        } else {
            nConsidered += nLegs, nMissing += nLegs;
        }
    }
    EXPECT_EQ(tally.Considered(), nConsidered);
    EXPECT_EQ(tally.Missing(), nMissing);
    EXPECT_EQ(tally.EventRelays(m_apEvents[3]->m_nId), 1);
}

// The meet's tally lasts from hold to hold while every change between
// declared its changes noted, each reporting the athletes it altered (a
// move not reported stays unseen: the athletes are not walked again).  A
// change that has not declared has the tally made afresh in its own hold,
// and the first hold after it does too.
TEST_F(EntryTallyTest, TheMeetKeepsItWhileChangesSayWhatTheyAltered) {
    CAthlete* pMoved = m_apAthletes[1];  // Blue
    const int nRed = m_anTeams[0];
    const int nBlue = m_anTeams[1];
    auto red = [&] {
        CLock lock(nullptr, -1);
        lock.DeclareReadOnly();
        return m_db.GetEntryTally(&lock).TeamAthletes(nRed);
    };
    const int nRedBefore = red();
    {
        CLock change(nullptr, -1);
        change.DeclareChangesNoted();
        const CEntryTally::SAthlete before = CEntryTally::Of(*pMoved);
        pMoved->m_nTeamId = nRed;
        m_db.NoteAthleteTally(before, *pMoved);
        EXPECT_EQ(m_db.GetEntryTally(&change).TeamAthletes(nRed), nRedBefore + 1);
    }
    EXPECT_EQ(red(), nRedBefore + 1);
    {
        CLock change(nullptr, -1);
        change.DeclareChangesNoted();
        pMoved->m_nTeamId = nBlue;  // not reported
    }
    EXPECT_EQ(red(), nRedBefore + 1);
    {
        CLock change(nullptr, -1);
        EXPECT_EQ(m_db.GetEntryTally(&change).TeamAthletes(nRed), nRedBefore);
    }
    EXPECT_EQ(red(), nRedBefore);
}

}  // namespace
