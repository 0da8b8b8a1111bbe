// CRound: one round of an event with its result rows, mark lists, heats,
// heat winds and name; CHeat: the per-heat (or per-flight) record of a
// round; SRoundStatus: the bits of a round's status word.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/array.h"
#include "core/datetime.h"
#include "core/lock.h"
#include "core/mark.h"
#include "core/notearray.h"
#include "core/recordimage.h"
#include "core/result.h"

// The round status word.  The pairs 2/4, 128/256, 512/1024 and 2048/4096
// are changed and done bits: setting a changed bit clears its done bit, and
// a done bit is set only while its changed bit is set.
struct SRoundStatus {
    static constexpr int32_t kSeeded = 1;            // the round has its own rows
    static constexpr int32_t kHeatSheetChanged = 2;  // heat sheets printed
    static constexpr int32_t kHeatSheetDone = 4;
    static constexpr int32_t kComplete = 8;      // every part of a combined event complete
    static constexpr int32_t kMarkEntered = 16;  // single marks set by the results pages
    static constexpr int32_t kTimingRead = 32;
    static constexpr int32_t kMarkStored = 64;
    static constexpr int32_t kScored = 128;
    static constexpr int32_t kScoredDone = 256;
    static constexpr int32_t kResultsPrinted = 512;  // stamps the round's status time
    static constexpr int32_t kResultsPrintedDone = 1024;
    static constexpr int32_t kChanged2048 = 2048;
    static constexpr int32_t kDone4096 = 4096;
    // A request only, never stored: every done bit and the combined re-check.
    static constexpr int32_t kRequestAllDone = 8192;
};

// The file image of a heat (520 bytes; 516 in files before version 9).
#pragma pack(push, 4)
struct SHeatImage {
    uint32_t m_nStampTimeLow;   // 0: the timing system's result file of this heat:
    uint32_t m_nStampTimeHigh;  // 4:   modification time, low word first,
    uint32_t m_nStampSize;      // 8:   and size
    uint8_t m_abReserved[508];  // 12
};
#pragma pack(pop)
static_assert(sizeof(SHeatImage) == 520);

class CHeat : public SHeatImage {
public:
    static constexpr int kRecordSize = 520;
    static constexpr int kOldRecordSize = 516;  // files before version 9

    CHeat();
    CHeat(const CHeat& other);
    CHeat& operator=(const CHeat& other);
    ~CHeat() = default;

    static int GetRecordSize(int nVersion = CFileStream::kWriteVersion);
    // Files before version 9 hold 516 bytes, which are read and dropped: the
    // heat comes back all zero.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);
};

// The file image of a round (2288 bytes; 240 in files before version 11).
#pragma pack(push, 4)
struct SRoundImage {
    SHandleSlot m_slotResults;    // 0: m_aResults
    SHandleSlot m_slotMarkLists;  // 12: m_aMarkLists
    int32_t m_nStatus;            // 24: SRoundStatus bits
    CDateTime m_dtStart;          // 28: scheduled start
    char m_szPartCode[8];         // 52: event code of a combined event's part
    int32_t m_nHostEventId;       // 60: host event of a combined seeding, else 0
    int32_t m_anZero64[3];        // 64
    int32_t m_nRoundId;           // 76: meet-wide round number, the schedule order
    int32_t m_nRoundSetting;      // 80: the integer after the round number
    int32_t m_nHeatOrder;         // 84: 1 random, 2 fast heat last, 3 fast heat first, 4 serpentine
    int32_t m_nInHeatOrder;       // 88: 1 random, 2 slow to fast, 3 fast to slow
    int32_t m_nMaxFast;           // 92: 1 = the fast heat gets the maximum number
    SHandleSlot m_slotHeats;      // 96: m_aHeats
    int32_t m_nQualify;           // 108: advancement count (heats, or athletes of a field final)
    SHandleSlot m_slotHeatWinds;  // 112: m_aHeatWinds (file version 5)
    char m_szAdvanceNote[64];     // 124: written by scoring
    int32_t m_nQualifyByPlace;    // 188: top k of each heat advance, 0 = by mark or time
    int32_t m_nCompetitors;       // 192
    CDateTime m_dtStatus;         // 196: stamped when status bit 512 is set
    int32_t m_nPartType;          // 220: part-type bits; 1 = a horizontal field part
    SHandleSlot m_slotName;       // 224: m_noteName (file version 9)
    uint8_t m_abPageFlags[4];     // 236: first byte above 0: the part has wind
    int32_t m_nAttempts;          // 240: attempts of a field event, 0 = not yet set
    int32_t m_anPageInts[511];    // 244
};
#pragma pack(pop)
static_assert(sizeof(SRoundImage) == 2288);
static_assert(offsetof(SRoundImage, m_slotMarkLists) == 12);
static_assert(offsetof(SRoundImage, m_nStatus) == 24);
static_assert(offsetof(SRoundImage, m_dtStart) == 28);
static_assert(offsetof(SRoundImage, m_szPartCode) == 52);
static_assert(offsetof(SRoundImage, m_nHostEventId) == 60);
static_assert(offsetof(SRoundImage, m_nRoundId) == 76);
static_assert(offsetof(SRoundImage, m_nRoundSetting) == 80);
static_assert(offsetof(SRoundImage, m_nHeatOrder) == 84);
static_assert(offsetof(SRoundImage, m_nInHeatOrder) == 88);
static_assert(offsetof(SRoundImage, m_nMaxFast) == 92);
static_assert(offsetof(SRoundImage, m_slotHeats) == 96);
static_assert(offsetof(SRoundImage, m_nQualify) == 108);
static_assert(offsetof(SRoundImage, m_slotHeatWinds) == 112);
static_assert(offsetof(SRoundImage, m_szAdvanceNote) == 124);
static_assert(offsetof(SRoundImage, m_nQualifyByPlace) == 188);
static_assert(offsetof(SRoundImage, m_nCompetitors) == 192);
static_assert(offsetof(SRoundImage, m_dtStatus) == 196);
static_assert(offsetof(SRoundImage, m_nPartType) == 220);
static_assert(offsetof(SRoundImage, m_slotName) == 224);
static_assert(offsetof(SRoundImage, m_abPageFlags) == 236);
static_assert(offsetof(SRoundImage, m_nAttempts) == 240);
static_assert(offsetof(SRoundImage, m_anPageInts) == 244);

class CRound : public SRoundImage {
public:
    static constexpr int kRecordSize = 2288;
    static constexpr int kOldRecordSize = 240;  // files before version 11

    // Status 0, no rows, empty lists, dates and name, round id 0, attempts 0.
    CRound();
    // A deep copy: rows, lists, heats, winds, name and all 2288 bytes.
    CRound(const CRound& other);
    CRound& operator=(const CRound& other);
    ~CRound() = default;

    static int GetRecordSize(int nVersion = CFileStream::kWriteVersion);

    // The image (240 bytes before version 11: the rest stays as
    // constructed); the result rows; the mark lists; the heats; from
    // version 5 the heat winds; from version 9 the name.  A round whose id
    // is 0 first takes the next value of the stream's round counter.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

    // Holds the qualifying sizes, the attempts and every row's heat and
    // lane to their ranges (core/counts.h).
    void HoldCounts();

    // Sets the status word to 0 (after the round's rows were removed).
    void ClearStatus() { m_nStatus = 0; }

    // Whether a combined event's part records wind (the first page-flag
    // byte above 0).
    bool IsPartWind() const { return static_cast<int8_t>(m_abPageFlags[0]) > 0; }

    // The attempt columns of the round for the type bits it is shown with
    // (an event's, or a combined part's): the size of the header list; 6
    // when that is empty in a horizontal event; 0 in races and relays.
    int GetSeriesCount(int nType) const;

    // What placing and scoring made of the round, kept between requests
    // (rules/keptscoring.h): the rows in final order, with the content
    // counts they were made or found still to hold at.  The stamps are
    // atomic: a shared hold that finds the kept scoring unchanged stamps it
    // anew while other readers look.  Never saved and never copied: a
    // copy's pointers would name another round's rows.
    struct SPlacing {
        std::atomic<uint64_t> m_nPlacedStamp{0};  // the places hold from this content count on
        std::atomic<uint64_t> m_nScoredStamp{0};  // the whole scoring holds from this content count on
        uint64_t m_nScoredDigest = 0;  // what the scoring read and wrote, as it left it (ScoringDigest)
        // The ids of the athletes, relay teams and teams the scoring read,
        // as it read them: a change to one of them notes this round.
        std::vector<int> m_anReadIds;
        // The content count a change that noted this round ended with: a
        // stamp below it is stale.
        uint64_t m_nChangedAt = 0;
        // In a change's hold: notes that the change altered what the
        // round's scoring reads (the count the change ends with at the
        // least, so every stamp made before its end is below it).
        void NoteChange() { m_nChangedAt = std::max(m_nChangedAt, CLock::MeetContentCount() + 1); }
        std::vector<CResult*> m_apOrder;
        SPlacing() = default;
        SPlacing(const SPlacing&) {}
        SPlacing& operator=(const SPlacing&) {
            Forget();
            return *this;
        }
        void Forget() {
            m_nPlacedStamp = 0;
            m_nScoredStamp = 0;
            m_nScoredDigest = 0;
            m_anReadIds.clear();
            m_apOrder.clear();
        }
    };
    SPlacing m_placing;

    CDataArray<CResult> m_aResults;
    // The round's mark lists; the first is the header list (one mark per
    // attempt column), whose length is the default number of attempts.
    CDataArray<CDataArray<CMark>> m_aMarkLists;
    CDataArray<CHeat> m_aHeats;
    CDataArray<CMark> m_aHeatWinds;
    CNoteArray m_noteName;

private:
    void TakeRoundId(CFileStream* pFile);
};

// Element i of a mark list without growing the list: an empty mark for an
// index outside it (a negative one included) or a null list.
CMark MarkAt(const CDataArray<CMark>* pList, int i);
// Element i (not negative) of a mark list of the meet, the list grown to
// hold it.  The slots made are the meet's (the exports show them): a change
// of its content, which a page that only reads reports, made alone.
CMark& GrownMarkAt(CDataArray<CMark>& aList, int i, CLock* pLock);
