// The timing system's files kept as blocks: each event file as one block
// per round (its lines, and in the running-events file its schedule lines)
// with the athletes and relay teams each block names, the people file as
// one line per athlete.  A change names what it altered (web/lynxchange.h)
// and only those blocks and lines are made again from the meet.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "links/lynx_lines.h"
#include "web/lynxchange.h"

class CDatabase;
class CLock;

// The contents of the files in nFiles (ELynxFiles); the others stay empty.
struct SLynxEventFiles {
    unsigned nFiles = kLynxAllFiles;
    std::string sRunningEvt;
    std::string sSchedule;
    std::string sFieldEvt;
    std::string sPeople;
};
// The files a whole build of the meet as it stands gives, in the caller's
// hold of the meet lock (or one of its own).
SLynxEventFiles BuildLynxEventFiles(CDatabase* pMeet, CLock* pLock, unsigned nFiles = kLynxAllFiles);

// The files as the builds left them.  Changes are taken in (TakeIn), then
// planned (Plan: which blocks and lines they make again) and made (Make)
// under holds of the meet lock.  The blocks show one state of the meet once
// every change that altered what they show since they were made has been
// taken in, planned and made.
class CLynxBlocks {
public:
    // What a change names, for the next Plan.
    void TakeIn(const SLynxChange& change);
    // Works out what the changes taken in make again and queues it.  A file
    // asked for whole, or never built, has its rounds (or its athletes)
    // listed anew and every block queued; otherwise the rounds the changes
    // name (with the rounds that host them or that they host), the blocks
    // that name the athletes and relay teams they name or those of the
    // teams they name, and, when a file's list of rounds is taken again, the
    // rounds new to it.  The list is taken again when a change says so or a
    // round it names came into the file or left it.  It reads the meet
    // before it touches the kept blocks, so a hold that must run again with
    // the meet alone may plan again.
    void Plan(CDatabase* pMeet, CLock* pLock);
    // Makes the queued blocks and lines from the meet, one by one, until
    // none is left or fnEnough (asked after each) says to stop.  Making only
    // reads the meet, so a block whose hold is run again is made again.
    void Make(CDatabase* pMeet, const std::function<bool()>& fnEnough, CLock* pLock);
    // True when nothing taken in is left to plan or make.
    bool AllMade() const { return m_toPlan.IsEmpty() && m_aQueue.empty(); }

    // The files built whole at least once (ELynxFiles): the ones that can be
    // written.
    unsigned Built() const { return m_nBuilt; }
    // The files whose text changed since Written, and those a change named
    // since then (which may have been changed on disk).
    unsigned Changed() const { return m_nChanged; }
    unsigned Named() const { return m_nNamed; }
    // The file (one ELynxFiles bit) as the blocks show it.
    std::string Text(unsigned nFile) const;
    // The file is on disk as Text gives it.
    void Written(unsigned nFile) { m_nChanged &= ~nFile; }
    // Every file named so far was looked at on disk.
    void Looked() { m_nNamed = 0; }

private:
    // A round as the blocks know it: its event id and its index.
    using RoundKey = uint64_t;

    // A round's block, empty until it is made (and when the round is not
    // one of the file's).
    struct SRoundBlock {
        RoundKey key = 0;
        bool bMade = false;
        SLynxRoundLines lines;
    };
    // An event file as its rounds' blocks in the file's order, with the
    // blocks that name each athlete or relay team.  (An id may stay listed
    // with a block that no longer names it; that block is then made again
    // for nothing.)
    struct SEventFile {
        std::vector<SRoundBlock> aRounds;
        std::unordered_map<RoundKey, size_t> mapAt;
        std::unordered_map<int, std::vector<RoundKey>> mapBlocksOf;

        SRoundBlock* Find(RoundKey key);
        // The file's rounds become aKeys, in that order: each keeps its block
        // (unless bAnew).  True when the rounds or their order changed.
        bool SetRounds(const std::vector<RoundKey>& aKeys, bool bAnew);
        std::string Text(bool bSchedule) const;
    };
    // The people file's lines athlete by athlete, by id (an athlete without
    // a bib number has an empty line).
    using PeopleLines = std::vector<std::pair<int, std::string>>;
    // A block or a person line to make: kRunning and kField blocks by their
    // round's key, kPeople lines by the athlete's id; in that order.
    enum EJobKind { kRunningJob, kFieldJob, kPersonJob };
    using Job = std::pair<int, uint64_t>;

    static RoundKey KeyOf(const SEventRound& round);
    static SEventRound RoundOf(RoundKey key);
    SEventFile& File(ELynxEventFile eFile) { return eFile == ELynxEventFile::kField ? m_field : m_running; }
    // The blocks of the round a change names and of every round whose block
    // shows its rows or its heats.
    static void AddRoundAndKin(CDatabase* pMeet, int nEventId, int nRound, std::vector<RoundKey>& aKeys,
                               CLock* pLock);
    void MakeBlock(CDatabase* pMeet, ELynxEventFile eFile, RoundKey key,
                   std::optional<CLynxRelaySiblings>& siblings, CLock* pLock);
    void MakePerson(CDatabase* pMeet, int nId, CLock* pLock);

    const CDatabase* m_pMeet = nullptr;
    unsigned m_nBuilt = 0;
    unsigned m_nChanged = 0;
    unsigned m_nNamed = 0;
    SLynxChange m_toPlan;
    std::vector<Job> m_aQueue;  // sorted, each once
    size_t m_nNext = 0;         // the next job of the queue to make
    SEventFile m_running, m_field;
    PeopleLines m_people;
};
