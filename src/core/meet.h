// CMeet: the meet-wide settings at the head of the meet database: the
// meet's identity and dates, the lane-order table, the two place-point
// tables, the team-scoring switches and scorer limits, the team fees and
// the timing-system folders.  A meet counts as open while its name is not
// empty.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/datetime.h"
#include "core/lock.h"
#include "core/notearray.h"
#include "core/recordimage.h"

// The team-fee settings inside the meet image (28 bytes at offset 3588).
#pragma pack(push, 4)
struct CTeamCostSettings {
    float m_fBaseFee;         // 0
    float m_fAthleteFee;      // 4
    float m_fEntryFee;        // 8: individual participation fee
    float m_fRelayFee;        // 12: per relay team
    float m_fMinimumFee;      // 16
    float m_fMaximumFee;      // 20
    int32_t m_nNoScratchFee;  // 24: 1 = do not charge for scratched entries
};
#pragma pack(pop)
static_assert(sizeof(CTeamCostSettings) == 28);

// The file image of the meet settings (7016 bytes; stored in the file:
// never change).
#pragma pack(push, 4)
struct SMeetImage {
    char m_szName[128];                   // 0: empty = no meet open
    char m_szTitle2[128];                 // 128: second title (the location)
    char m_szSiteId[16];                  // 256: the site's meet identifier
    char m_szMeetNumber[16];              // 272: selects fixed lane orders and preset points
    char m_szCity[32];                    // 288
    char m_szState[8];                    // 320
    CDateTime m_dtFirstDay;               // 328
    CDateTime m_dtLastDay;                // 352
    SHandleSlot m_slotTexts;              // 376: m_aTexts
    SHandleSlot m_aSlotSpecialLabels[5];  // 388: m_aNoteSpecialLabels
    char m_szFolder[256];                 // 448: the folder that holds the meet file
    int32_t m_aanLaneOrder[20][20];       // 704: row n-1: the lane of each seed position
    int32_t m_nTimeEntryMode;             // 2304: the mode of every mark parse
    SHandleSlot m_slotPrinter;            // 2308: m_notePrinter (default printer)
    float m_afPlacePoints[150];           // 2320: individuals; entry i = place i+1
    int32_t m_nScoringType;               // 2920: 0 none, 1 by gender, 2 one table, 3, 4 by division
    int32_t m_nDivisionType;              // 2924: 0 by event, 1 by athlete, 2 age
    int32_t m_nGenderWording;             // 2928: 1 "Girl"/"Boy", else "Women"/"Men"
    CDateTime m_dtAgeDate;                // 2932: the day ages are counted on
    int32_t m_nVenueKind;                 // 2956: 0 indoor, 1 outdoor, 2 other
    float m_afRelayPlacePoints[150];      // 2960
    int32_t m_nUseRelayPoints;            // 3560: pay relays from the relay table
    int32_t m_nScoringRelaysPerTeam;      // 3564: 0 = no limit
    int32_t m_nMeetCodeNumber;            // 3568
    char m_szMeetCode[16];                // 3572
    CTeamCostSettings m_teamCost;         // 3588
    int32_t m_anZero3616[3];              // 3616
    int32_t m_nScoringIndiPerTeam;        // 3628: 0 = no limit
    char m_szRunningFolder[512];          // 3632: timing folder of running events
    char m_szFieldFolder[512];            // 4144: timing folder of field events
    uint8_t m_abReserved[2360];           // 4656
};
#pragma pack(pop)
static_assert(sizeof(SMeetImage) == 7016);
static_assert(offsetof(SMeetImage, m_szTitle2) == 128);
static_assert(offsetof(SMeetImage, m_szSiteId) == 256);
static_assert(offsetof(SMeetImage, m_szMeetNumber) == 272);
static_assert(offsetof(SMeetImage, m_szCity) == 288);
static_assert(offsetof(SMeetImage, m_szState) == 320);
static_assert(offsetof(SMeetImage, m_dtFirstDay) == 328);
static_assert(offsetof(SMeetImage, m_dtLastDay) == 352);
static_assert(offsetof(SMeetImage, m_slotTexts) == 376);
static_assert(offsetof(SMeetImage, m_aSlotSpecialLabels) == 388);
static_assert(offsetof(SMeetImage, m_szFolder) == 448);
static_assert(offsetof(SMeetImage, m_aanLaneOrder) == 704);
static_assert(offsetof(SMeetImage, m_nTimeEntryMode) == 2304);
static_assert(offsetof(SMeetImage, m_slotPrinter) == 2308);
static_assert(offsetof(SMeetImage, m_afPlacePoints) == 2320);
static_assert(offsetof(SMeetImage, m_nScoringType) == 2920);
static_assert(offsetof(SMeetImage, m_nDivisionType) == 2924);
static_assert(offsetof(SMeetImage, m_nGenderWording) == 2928);
static_assert(offsetof(SMeetImage, m_dtAgeDate) == 2932);
static_assert(offsetof(SMeetImage, m_nVenueKind) == 2956);
static_assert(offsetof(SMeetImage, m_afRelayPlacePoints) == 2960);
static_assert(offsetof(SMeetImage, m_nUseRelayPoints) == 3560);
static_assert(offsetof(SMeetImage, m_nScoringRelaysPerTeam) == 3564);
static_assert(offsetof(SMeetImage, m_nMeetCodeNumber) == 3568);
static_assert(offsetof(SMeetImage, m_szMeetCode) == 3572);
static_assert(offsetof(SMeetImage, m_teamCost) == 3588);
static_assert(offsetof(SMeetImage, m_teamCost) + offsetof(CTeamCostSettings, m_nNoScratchFee) == 3612);
static_assert(offsetof(SMeetImage, m_nScoringIndiPerTeam) == 3628);
static_assert(offsetof(SMeetImage, m_szRunningFolder) == 3632);
static_assert(offsetof(SMeetImage, m_szFieldFolder) == 4144);
static_assert(offsetof(SMeetImage, m_abReserved) == 4656);

class CMeet : public SMeetImage {
public:
    static constexpr int kRecordSize = 7016;
    static constexpr int kMaxLanes = 20;
    static constexpr int kPointPlaces = 150;
    static constexpr int kSpecialLabels = 5;
    static constexpr int kDefaultTimeEntryMode = 2;

    // The defaults: empty texts and dates, the default lane orders, points
    // 10, 8, 6, 5, 4, 3, 2, 1 in both tables, time-entry mode 2, scoring
    // type 1, gender wording 1, every other word 0.
    CMeet();
    // A copy of every field, list and note.
    CMeet(const CMeet& other);
    ~CMeet() = default;

    // The time-entry mode, read without the meet lock: a plain number that
    // another page may be storing at the same moment.
    int TimeEntryModeUnlocked() const;

    // Copies the settings: the texts (each cut to its width and
    // terminated), the lane orders, the time-entry mode, both point tables,
    // the scoring type, division type, gender wording, the relay-points
    // switch, the scorer limits, the meet code, the team fees.  The dates,
    // the age date, the venue kind, the text list and the notes stay.
    CMeet& operator=(const CMeet& other);

    // Every field, list and note back to the defaults (closing a meet).
    void Reset(CLock* pLock = nullptr);

    static int GetRecordSize(int nVersion = CFileStream::kWriteVersion);

    // The image; the text list; the five special-field labels; the default
    // printer.  Reading repairs what older files lack (RepairAfterRead).
    // 1, or 0 on a short file.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

    // Repairs of settings read from a file of version nVersion: before
    // version 2 the scoring type becomes 1; an empty age date takes the
    // first day of the meet.
    void RepairAfterRead(int nVersion);

    bool IsOpen() const { return m_szName[0] != 0; }

    // The points of place index nPlace (0 = first place), 0.0 outside
    // 0 .. 149.
    float GetPlacePoints(int nPlace) const;
    float GetRelayPlacePoints(int nPlace) const;
    // The number of scored places: the index of the first 0.0 entry of the
    // individual table, or 150 when no entry is 0.0.
    int CountPlacePoints() const;
    // The bound of relay scored places; counts the individual table too.
    int CountRelayPlacePoints() const;

    // The default lane-order row of an n-lane race: the middle lane
    // (n-1)/2 first, then alternating outward; the rest of the row 0.
    static void DefaultLaneOrder(int nLanes, int32_t anRow[kMaxLanes]);
    // The lane (from 0) the lane-order table gives seed position nPosition
    // (0 .. kMaxLanes - 1) of an nLanes-lane race (1 .. kMaxLanes).  A
    // stored lane outside the table's lanes (only a damaged file holds one)
    // reads as the position itself.  The entry is read as one plain number,
    // so also without the meet lock.
    int LaneOrderAt(int nLanes, int nPosition) const;

    CDataArray<CNoteArray> m_aTexts;                  // offset 376
    CNoteArray m_aNoteSpecialLabels[kSpecialLabels];  // offset 388
    CNoteArray m_notePrinter;                         // offset 2308

private:
    void SetDefaultImage();
};
