// CEvent: an event of the meet with its rounds, and EEventType, the bits of
// an event's type word.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/lock.h"
#include "core/recordimage.h"
#include "core/round.h"

class CMeet;

// The type bits of an event (stored in the file: never change).
enum EEventType : int32_t {
    ET_HORIZONTAL = 1,  // horizontal field event
    ET_VERTICAL = 2,    // vertical field event
    ET_RUNNING = 4,
    ET_RELAY = 8,
    ET_COMBINED = 16,
    ET_SECTIONED = 32,  // sectioned race
    ET_ROAD = 64,       // road race
    ET_CROSS_COUNTRY = 128,
};

// Races typed by bib in finish order on the race's entry page, whose
// finish lines are their results: cross country and road races.
constexpr int32_t kFinishLineRace = ET_CROSS_COUNTRY | ET_ROAD;

// The file image of an event (2196 bytes; stored in the file: never change).
#pragma pack(push, 4)
struct SEventImage {
    int32_t m_nId;                  // 0
    int32_t m_nExtKey;              // 4: the event's id in an imported meet
    int32_t m_nExtKeyState;         // 8: 1 = registered in the events key map
    char m_szName[64];              // 12
    char m_szCode[16];              // 76: event code
    int32_t m_nDivisionId;          // 92: 0 = none
    int32_t m_nGender;              // 96: 1 female, 2 male, 3 mixed
    int32_t m_nType;                // 100: EEventType bits
    int32_t m_nLanes;               // 104: 1..20
    int32_t m_nMeasure;             // 108: 1 English, 2 metric
    int32_t m_nLaneType;            // 112: 1 lanes, 2 waterfall
    int32_t m_nRounds;              // 116: number of rounds (1 for a new event)
    int32_t m_nRelayLegs;           // 120
    int32_t m_anPageSettings[2];    // 124
    SHandleSlot m_slotRounds;       // 132: m_aRounds
    int32_t m_nNonScoring;          // 144: no round of a non-combined event scores
    int32_t m_nWind;                // 148: wind flag
    char m_szTfrrsCode[16];         // 152: the event's code for TFRRS
    uint8_t m_bCombinedHost;        // 168: this event's round hosts other events' competitors
    uint8_t m_abZero169[3];         // 169
    int32_t m_nHostedRound;         // 172: index of the hosted round
    int32_t m_nCcScoringPlaces;     // 176: cross country: counted runners a team needs
    int32_t m_nCcDisplacingPlaces;  // 180
    int32_t m_nCcTieBreaker;        // 184
    char m_szShortName[32];         // 188
    uint8_t m_abReserved[1976];     // 220
};
#pragma pack(pop)
static_assert(sizeof(SEventImage) == 2196);
static_assert(offsetof(SEventImage, m_szName) == 12);
static_assert(offsetof(SEventImage, m_szCode) == 76);
static_assert(offsetof(SEventImage, m_nDivisionId) == 92);
static_assert(offsetof(SEventImage, m_nGender) == 96);
static_assert(offsetof(SEventImage, m_nType) == 100);
static_assert(offsetof(SEventImage, m_nLanes) == 104);
static_assert(offsetof(SEventImage, m_nMeasure) == 108);
static_assert(offsetof(SEventImage, m_nLaneType) == 112);
static_assert(offsetof(SEventImage, m_nRounds) == 116);
static_assert(offsetof(SEventImage, m_nRelayLegs) == 120);
static_assert(offsetof(SEventImage, m_slotRounds) == 132);
static_assert(offsetof(SEventImage, m_nNonScoring) == 144);
static_assert(offsetof(SEventImage, m_nWind) == 148);
static_assert(offsetof(SEventImage, m_szTfrrsCode) == 152);
static_assert(offsetof(SEventImage, m_bCombinedHost) == 168);
static_assert(offsetof(SEventImage, m_nHostedRound) == 172);
static_assert(offsetof(SEventImage, m_nCcScoringPlaces) == 176);
static_assert(offsetof(SEventImage, m_nCcDisplacingPlaces) == 180);
static_assert(offsetof(SEventImage, m_nCcTieBreaker) == 184);
static_assert(offsetof(SEventImage, m_szShortName) == 188);

class CEvent : public SEventImage {
public:
    static constexpr int kRecordSize = 2196;
    static constexpr int kDefaultAttempts = 6;

    // Round count 1 (the round itself is made when the rounds array is first
    // reached), empty texts, every other number 0.
    CEvent();
    // A deep copy: every field and every round.
    CEvent(const CEvent& other);
    CEvent& operator=(const CEvent& other);
    ~CEvent() = default;

    static int GetRecordSize(int nVersion = CFileStream::kWriteVersion);

    // The image, then the rounds.  After reading, field rounds without a
    // number of attempts get one (RepairAttempts).  1, or 0 on a short file.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

    // The round at that index, or null when the index is outside
    // 0 .. m_nRounds - 1 (the count, not the array's size).  The round is
    // made when the array does not reach it yet.
    CRound* GetRound(int nIndex, CLock* pLock);

    // The scoring of round nIndex: every round of a combined event gives 1;
    // otherwise the last round of a scoring event gives the meet's scoring
    // type (0 = no team scoring), any other round 0.
    int IsScoringRound(int nIndex, const CMeet& meet) const;

    // The event number: no field holds one, so it is always 0.
    int GetEventNumber() const { return 0; }

    bool IsType(int32_t nBits) const { return (m_nType & nBits) != 0; }

    // Holds every count that sizes a loop to its range (core/counts.h):
    // lanes, round count, relay legs, and in each round the rounds' own
    // counts and the rows' heat and lane indexes (out of range: -1, none).
    void HoldCounts();

    CDataArray<CRound> m_aRounds;

private:
    void RepairAttempts();
};
