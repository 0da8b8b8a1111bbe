// The timing system's files kept as blocks.
#include "links/lynx_blocks.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/lock.h"

namespace {

// Keeps the timing system's files in memory as blocks per round and lines per athlete, and makes
// again only what a change touches. Changes are gathered first, then planned into a sorted queue
// of jobs, and the queue is worked off into the kept blocks, from which a file's text is joined on
// request. The queue and its position outlast a call, so making can pause and resume, and a new
// plan takes over the jobs still waiting. A one-off build of whole files runs the same path on a
// fresh object.
template <class T>
void SortUnique(std::vector<T>& a) {
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
}

// The running-events file and the schedule are kept as one: a round's
// block holds its lines in both.
constexpr unsigned kRunningFiles = kLynxRunningEvents | kLynxSchedule;

// The running file answers with two bits, so asking for either the events or the schedule plans
// both.
unsigned FileBits(ELynxEventFile eFile) {
    return eFile == ELynxEventFile::kField ? kLynxFieldEvents : kRunningFiles;
}

}  // namespace

SLynxEventFiles BuildLynxEventFiles(CDatabase* pMeet, CLock* pLock, unsigned nFiles) {
    CLock lock(pLock, -1);
    CLynxBlocks blocks;
    blocks.TakeIn(SLynxChange::Whole(nFiles));
    blocks.Plan(pMeet, &lock);
    // The empty function never says to stop, so this call works the whole queue off before the
    // texts are read.
    blocks.Make(pMeet, {}, &lock);
    SLynxEventFiles out;
    out.nFiles = nFiles & kLynxAllFiles;
    // Asking for the schedule alone still makes the running-events lines, but only the text asked
    // for is handed out.
    if (out.nFiles & kLynxRunningEvents) out.sRunningEvt = blocks.Text(kLynxRunningEvents);
    if (out.nFiles & kLynxSchedule) out.sSchedule = blocks.Text(kLynxSchedule);
    if (out.nFiles & kLynxFieldEvents) out.sFieldEvt = blocks.Text(kLynxFieldEvents);
    if (out.nFiles & kLynxPeople) out.sPeople = blocks.Text(kLynxPeople);
    return out;
}

// The event id fills the upper 32 bits and the round index the lower: event 5, round 2 gives
// 21474836482. Going through uint32_t keeps a negative index from spreading its sign over the
// event id. Sorted keys group the rounds of an event.
CLynxBlocks::RoundKey CLynxBlocks::KeyOf(const SEventRound& round) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(round.m_nEventId)) << 32) |
           static_cast<uint32_t>(round.m_nRound);
}

SEventRound CLynxBlocks::RoundOf(RoundKey key) {
    return SEventRound{static_cast<int>(static_cast<uint32_t>(key >> 32)),
                       static_cast<int>(static_cast<uint32_t>(key))};
}

// The pointer leads into aRounds and is good only until SetRounds replaces that vector.
CLynxBlocks::SRoundBlock* CLynxBlocks::SEventFile::Find(RoundKey key) {
    auto it = mapAt.find(key);
    return it == mapAt.end() ? nullptr : &aRounds[it->second];
}

// Expects each key once in aKeys, because a kept block is moved out and can be given away only one
// time. Swapping two rounds returns true, yet both blocks keep their lines.
bool CLynxBlocks::SEventFile::SetRounds(const std::vector<RoundKey>& aKeys, bool bAnew) {
    bool bChanged = bAnew || aKeys.size() != aRounds.size();
    std::vector<SRoundBlock> aNew(aKeys.size());
    for (size_t i = 0; i < aKeys.size(); ++i) {
        // The old keys stay readable although blocks may already have been moved out, since moving
        // an integer leaves it as it was.
        if (!bChanged && aRounds[i].key != aKeys[i]) bChanged = true;
        SRoundBlock* pKept = bAnew ? nullptr : Find(aKeys[i]);
        if (pKept) aNew[i] = std::move(*pKept);
        // A round new to the file gets its key here and keeps bMade false, by which Plan knows to
        // queue it.
        aNew[i].key = aKeys[i];
    }
    aRounds = std::move(aNew);
    mapAt.clear();
    for (size_t i = 0; i < aRounds.size(); ++i) mapAt[aRounds[i].key] = i;
    // The blocks start empty after a fresh listing, so MakeBlock enters every name again.
    if (bAnew) mapBlocksOf.clear();
    return bChanged;
}

std::string CLynxBlocks::SEventFile::Text(bool bSchedule) const {
    size_t nSize = 0;
    for (const SRoundBlock& block : aRounds)
        nSize += (bSchedule ? block.lines.sSchedule : block.lines.sLines).size();
    std::string s;
    s.reserve(nSize);
    for (const SRoundBlock& block : aRounds) s += bSchedule ? block.lines.sSchedule : block.lines.sLines;
    return s;
}

std::string CLynxBlocks::Text(unsigned nFile) const {
    switch (nFile) {
        case kLynxRunningEvents:
            return m_running.Text(false);
        case kLynxSchedule:
            return m_running.Text(true);
        case kLynxFieldEvents:
            return m_field.Text(false);
        default:
            break;
    }
    // Any value other than the three event-file bits ends here and gives the people file, its
    // lines in order of athlete id.
    size_t nSize = 0;
    for (const auto& line : m_people) nSize += line.second.size();
    std::string s;
    s.reserve(nSize);
    for (const auto& line : m_people) s += line.second;
    return s;
}

void CLynxBlocks::TakeIn(const SLynxChange& change) { m_toPlan.Add(change); }

// A round a change names, with every round whose block shows its rows or
// its heats: the round that hosts it, or those it hosts (a combined
// seeding), and both rounds of a sectioned race (its seeded sections and
// its open ones).
void CLynxBlocks::AddRoundAndKin(CDatabase* pMeet, int nEventId, int nRound, std::vector<RoundKey>& aKeys,
                                 CLock* pLock) {
    // Added before the event is looked up, so that Plan can still notice a round whose event is
    // gone from the meet. Repeats are harmless, as Plan sorts and thins the list.
    aKeys.push_back(KeyOf({nEventId, nRound}));
    CEvent* pEvent = pMeet->GetEvent(nEventId, pLock);
    if (!pEvent) return;
    std::vector<int> aRounds{nRound};
    if (pEvent->IsType(ET_SECTIONED)) aRounds = {0, 1};
    for (int r : aRounds) {
        CRound* pRound = pEvent->GetRound(r, pLock);
        if (!pRound) continue;
        aKeys.push_back(KeyOf({nEventId, r}));
        // Host and guests are paired by the same round index.
        if (pRound->m_nHostEventId != 0) aKeys.push_back(KeyOf({pRound->m_nHostEventId, r}));
        if (!pEvent->m_bCombinedHost) continue;
        CDataArray<CEvent*> aGuests;
        pMeet->GetCombinedEvents(aGuests, nEventId, r, pLock);
        for (int i = 0; i < aGuests.GetSize(); ++i) aKeys.push_back(KeyOf({(*aGuests.GetAt(i))->m_nId, r}));
    }
}

void CLynxBlocks::Plan(CDatabase* pMeet, CLock* pLock) {
    CLock lock(pLock, -1);
    if (m_pMeet != pMeet) {
        // The changes taken in are set aside while everything kept from the other meet is dropped.
        // With no file counted as built any more, each file asked for is then built whole.
        SLynxChange toPlan = std::move(m_toPlan);
        *this = CLynxBlocks();
        m_pMeet = pMeet;
        m_toPlan = std::move(toPlan);
    }
    const SLynxChange& change = m_toPlan;
    const unsigned nFiles = change.nFiles & kLynxAllFiles;
    // A group of files is built whole when a change says so or when any of its bits was never
    // built; files not asked for are left alone.
    auto whole = [&](unsigned nBits) {
        return (nFiles & nBits) && ((change.nWhole & nBits) || (m_nBuilt & nBits) != nBits);
    };

    std::vector<RoundKey> aRounds;
    for (const auto& [nEventId, nRound] : change.aRounds)
        AddRoundAndKin(pMeet, nEventId, nRound, aRounds, &lock);
    for (int nEventId : change.aEvents)
        if (CEvent* pEvent = pMeet->GetEvent(nEventId, &lock))
            for (int r = 0; r < pEvent->m_nRounds; ++r) AddRoundAndKin(pMeet, nEventId, r, aRounds, &lock);
    SortUnique(aRounds);

    std::vector<int> aEntrants = change.aEntrants;
    if (!change.aTeams.empty()) {
        std::vector<int> aTeams = change.aTeams;
        SortUnique(aTeams);
        // The binary search needs the team ids sorted, which is done just above.
        auto named = [&](int nTeamId) { return std::binary_search(aTeams.begin(), aTeams.end(), nTeamId); };
        int nCursor = -1;
        for (CAthlete* p = pMeet->GetFirstAthlete(&nCursor, &lock); p;
             p = pMeet->GetNextAthlete(&nCursor, &lock))
            if (named(p->m_nTeamId)) aEntrants.push_back(p->m_nId);
        // A relay team whose team is gone is shown as the unattached team.
        nCursor = -1;
        for (CRelayTeam* p = pMeet->GetFirstRelayTeam(&nCursor, &lock); p;
             p = pMeet->GetNextRelayTeam(&nCursor, &lock))
            if (named(p->m_nTeamId) || (named(0) && !pMeet->GetTeam(p->m_nTeamId, &lock)))
                aEntrants.push_back(p->m_nId);
    }
    // Athletes and relay teams share this one list of ids, as they do in the map from ids to
    // blocks.
    SortUnique(aEntrants);

    // What is to be done for one event file, settled in full while the meet is read and carried
    // out afterwards.
    struct SFilePlan {
        explicit SFilePlan(ELynxEventFile e) : eFile(e) {}
        ELynxEventFile eFile;
        bool bAsked = false;
        bool bWhole = false;
        bool bList = false;
        std::vector<RoundKey> aList;
    };
    SFilePlan aPlans[] = {SFilePlan(ELynxEventFile::kRunning), SFilePlan(ELynxEventFile::kField)};
    for (SFilePlan& plan : aPlans) {
        const unsigned nBits = FileBits(plan.eFile);
        plan.bAsked = (nFiles & nBits) != 0;
        if (!plan.bAsked) continue;
        plan.bWhole = whole(nBits);
        plan.bList = plan.bWhole || change.bRoundList;
        SEventFile& file = File(plan.eFile);
        // Looks for a named round that belongs in the file but has no block, or has a block but no
        // longer belongs. One mismatch is enough to take the list again, so the loop stops there.
        for (size_t i = 0; i < aRounds.size() && !plan.bList; ++i)
            plan.bList = InLynxEventFile(pMeet, plan.eFile, RoundOf(aRounds[i]), &lock) !=
                         (file.Find(aRounds[i]) != nullptr);
        if (plan.bList)
            for (const SEventRound& round : ListLynxRounds(pMeet, plan.eFile, &lock))
                plan.aList.push_back(KeyOf(round));
    }
    const bool bPeopleWhole = whole(kLynxPeople);
    std::vector<int> aAthletes;
    // The ids are collected now so that the meet need not be read once the kept lines start to
    // change.
    if (bPeopleWhole) {
        int nCursor = -1;
        for (CAthlete* p = pMeet->GetFirstAthlete(&nCursor, &lock); p;
             p = pMeet->GetNextAthlete(&nCursor, &lock))
            aAthletes.push_back(p->m_nId);
    }

    // From here on only the kept blocks change.
    std::vector<Job> aJobs(m_aQueue.begin() + static_cast<std::ptrdiff_t>(m_nNext), m_aQueue.end());
    for (SFilePlan& plan : aPlans) {
        if (!plan.bAsked) continue;
        const unsigned nBits = FileBits(plan.eFile);
        const int nKind = plan.eFile == ELynxEventFile::kField ? kFieldJob : kRunningJob;
        SEventFile& file = File(plan.eFile);
        std::vector<RoundKey> aMake;
        // The file counts as built while its blocks are still queued, so its text is complete only
        // after Make has worked them off.
        if (plan.bWhole) m_nBuilt |= nBits;
        if (plan.bList) {
            // The rounds must be settled before the lookups below, which then skip rounds that
            // left the file and find those that joined it.
            if (file.SetRounds(plan.aList, plan.bWhole)) m_nChanged |= nBits;
            for (const SRoundBlock& block : file.aRounds)
                if (!block.bMade) aMake.push_back(block.key);
        }
        for (RoundKey key : aRounds)
            if (file.Find(key)) aMake.push_back(key);
        for (int nId : aEntrants) {
            // After a fresh listing this map is empty, which loses nothing because every block was
            // queued above.
            auto it = file.mapBlocksOf.find(nId);
            if (it == file.mapBlocksOf.end()) continue;
            for (RoundKey key : it->second)
                if (file.Find(key)) aMake.push_back(key);
        }
        for (RoundKey key : aMake) aJobs.emplace_back(nKind, key);
    }
    if (nFiles & kLynxPeople) {
        if (bPeopleWhole) {
            m_nBuilt |= kLynxPeople;
            m_nChanged |= kLynxPeople;
            m_people.clear();
            // The full list of athletes replaces the named entrants, and MakePerson fills the
            // emptied list again one line at a time.
            aEntrants = std::move(aAthletes);
        }
        for (int nId : aEntrants) aJobs.emplace_back(kPersonJob, static_cast<uint32_t>(nId));
    }
    // Jobs left over from an earlier plan are in the list too, so one that is named again is kept
    // once. Order is by kind, then by key or id.
    SortUnique(aJobs);
    m_aQueue = std::move(aJobs);
    m_nNext = 0;
    m_nNamed |= nFiles;
    // Cleared last, so a plan broken off earlier still has its changes. The name "change" refers
    // to this same object and reads as empty from here on.
    m_toPlan = SLynxChange();
}

void CLynxBlocks::Make(CDatabase* pMeet, const std::function<bool()>& fnEnough, CLock* pLock) {
    // Starts empty, is handed to each block made in this call and ends with it, so nothing in it
    // is carried into a later hold of the lock.
    std::optional<CLynxRelaySiblings> siblings;
    while (m_nNext < m_aQueue.size()) {
        const auto [nKind, nKey] = m_aQueue[m_nNext];
        if (nKind == kPersonJob)
            MakePerson(pMeet, static_cast<int>(static_cast<uint32_t>(nKey)), pLock);
        else
            MakeBlock(pMeet, nKind == kFieldJob ? ELynxEventFile::kField : ELynxEventFile::kRunning, nKey,
                      siblings, pLock);
        // Counted only once made: a hold run again makes it again.
        ++m_nNext;
        // Asked only while jobs remain: with three jobs, after the first and the second. Each call
        // on a non-empty queue therefore makes at least one.
        if (m_nNext < m_aQueue.size() && fnEnough && fnEnough()) return;
    }
    m_aQueue.clear();
    m_nNext = 0;
}

// Makes the round's block from the meet in place of the kept one, and notes
// the files whose text changed.
void CLynxBlocks::MakeBlock(CDatabase* pMeet, ELynxEventFile eFile, RoundKey key,
                            std::optional<CLynxRelaySiblings>& siblings, CLock* pLock) {
    SEventFile& file = File(eFile);
    SRoundBlock* pKept = file.Find(key);
    if (!pKept) return;  // no longer one of the file's rounds
    SLynxRoundLines lines = MakeLynxRoundLines(pMeet, eFile, RoundOf(key), siblings, pLock);
    // A block that comes out with the same text does not mark its file as changed.
    if (lines.sLines != pKept->lines.sLines)
        m_nChanged |= eFile == ELynxEventFile::kField ? kLynxFieldEvents : kLynxRunningEvents;
    if (lines.sSchedule != pKept->lines.sSchedule) m_nChanged |= kLynxSchedule;
    // An entrant who left the round and came back is listed under it once.
    for (int nId : lines.aNamed)
        if (!std::binary_search(pKept->lines.aNamed.begin(), pKept->lines.aNamed.end(), nId)) {
            // Reached only for ids the kept block did not name, so a repeated make with the same
            // entrants leaves the map alone.
            std::vector<RoundKey>& aBlocks = file.mapBlocksOf[nId];
            if (std::find(aBlocks.begin(), aBlocks.end(), key) == aBlocks.end()) aBlocks.push_back(key);
        }
    // The old lines are replaced only now, since the comparisons above need them.
    pKept->lines = std::move(lines);
    pKept->bMade = true;
}

// The line of one athlete made again: a new athlete's line goes in at its
// place, a missing athlete's line goes (an id of no athlete, a relay
// team's, changes nothing).
void CLynxBlocks::MakePerson(CDatabase* pMeet, int nId, CLock* pLock) {
    // One search serves both purposes: it finds the athlete's line, or the place where a new one
    // keeps the list sorted by id.
    auto it = std::lower_bound(m_people.begin(), m_people.end(), nId,
                               [](const std::pair<int, std::string>& line, int n) { return line.first < n; });
    const bool bListed = it != m_people.end() && it->first == nId;
    const CAthlete* p = pMeet->GetAthlete(nId, pLock);
    if (!p) {
        if (!bListed) return;
        // An empty line adds nothing to the file, so its removal is no change; the same holds for
        // adding one below.
        if (!it->second.empty()) m_nChanged |= kLynxPeople;
        m_people.erase(it);
        return;
    }
    std::string sLine = MakeLynxPersonLine(pMeet, p, pLock);
    if (!bListed) {
        if (!sLine.empty()) m_nChanged |= kLynxPeople;
        m_people.emplace(it, nId, std::move(sLine));
    } else if (it->second != sLine) {
        m_nChanged |= kLynxPeople;
        it->second = std::move(sLine);
    }
}
