// CResult: one competitor's row in a round: the athlete or relay team, the
// attempts and their winds, the result mark, heat and lane, places, points,
// the advance code and the entry as it was seeded.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/entry.h"
#include "core/lock.h"
#include "core/mark.h"
#include "core/notearray.h"
#include "core/recordimage.h"

// The points of a row that does not score for its team (a non-scoring
// team's athlete, one over the team's scorer limit): shown as "X".
constexpr float kNotScoringPoints = -1.0f;

// Finish status bits of a cross-country finish line (m_nFinishStatus;
// the entry page names them the same way), worked out whenever the race is
// scored.
constexpr int kAthleteSeedOk = 1;             // a counted finisher
constexpr int kAthleteSeedNotRegistered = 2;  // no athlete holds the bib
constexpr int kAthleteSeedWrongRace = 4;      // the athlete is not entered in this event
constexpr int kAthleteSeedDuplicate = 8;      // the athlete finished on an earlier line
constexpr int kAthleteSeedBadTime = 16;       // faster than the line before

// The file image of a result row (424 bytes; stored in the file: never
// change).
#pragma pack(push, 4)
struct SResultImage {
    int32_t m_nAthleteId;            // 0: 0 in a relay row
    SHandleSlot m_slotAttempts;      // 4: m_aAttempts
    SHandleSlot m_slotNote;          // 16: m_note
    CMark m_markResult;              // 28: the result mark
    CMark m_markSeed;                // 60: second mark (seeding stores the seed mark)
    int32_t m_nHeat;                 // 92: heat, flight or section number, -1 = none
    int32_t m_nLane;                 // 96: lane or position, -1 = none
    int32_t m_nZero100;              // 100
    int32_t m_nPlace;                // 104: 0 = none
    int32_t m_nHeatPlace;            // 108: place within the heat, 0 = none
    int32_t m_nJudgePlace;           // 112: judge's place, 0 = none
    float m_fPoints;                 // 116: -1.0 = does not score for the team
    uint8_t m_abEntrySlot[176];      // 120: m_entry stands here in the file
    int32_t m_nCopyCleared;          // 296: cleared by every copy
    SHandleSlot m_slotAttemptWinds;  // 300: m_aAttemptWinds (file version 4)
    CMark m_markWind;                // 312: final wind of the row
    int32_t m_nAdvance;              // 344: 0 none, 1 by mark or time ("q"), 2 by place ("Q")
    int32_t m_nRelayTeamId;          // 348: 0 in an athlete row
    int32_t m_nDisqualified;         // 352
    int32_t m_nBib;                  // 356: bib typed on the cross-country entry page
    int32_t m_nTeamSlot;             // 360: cross-country team slot, -1 = none
    int32_t m_nTeamPosition;         // 364: cross-country team position
    uint8_t m_abFlags[4];            // 368
    int32_t m_nFinishStatus;         // 372: cross-country finish status bits
    uint8_t m_abReserved[48];        // 376
};
#pragma pack(pop)
static_assert(sizeof(SResultImage) == 424);
static_assert(offsetof(SResultImage, m_slotAttempts) == 4);
static_assert(offsetof(SResultImage, m_slotNote) == 16);
static_assert(offsetof(SResultImage, m_markResult) == 28);
static_assert(offsetof(SResultImage, m_markSeed) == 60);
static_assert(offsetof(SResultImage, m_nHeat) == 92);
static_assert(offsetof(SResultImage, m_nLane) == 96);
static_assert(offsetof(SResultImage, m_nPlace) == 104);
static_assert(offsetof(SResultImage, m_nHeatPlace) == 108);
static_assert(offsetof(SResultImage, m_nJudgePlace) == 112);
static_assert(offsetof(SResultImage, m_fPoints) == 116);
static_assert(offsetof(SResultImage, m_abEntrySlot) == 120);
static_assert(offsetof(SResultImage, m_nCopyCleared) == 296);
static_assert(offsetof(SResultImage, m_slotAttemptWinds) == 300);
static_assert(offsetof(SResultImage, m_markWind) == 312);
static_assert(offsetof(SResultImage, m_nAdvance) == 344);
static_assert(offsetof(SResultImage, m_nRelayTeamId) == 348);
static_assert(offsetof(SResultImage, m_nDisqualified) == 352);
static_assert(offsetof(SResultImage, m_nBib) == 356);
static_assert(offsetof(SResultImage, m_nTeamSlot) == 360);
static_assert(offsetof(SResultImage, m_nTeamPosition) == 364);
static_assert(offsetof(SResultImage, m_abFlags) == 368);
static_assert(offsetof(SResultImage, m_nFinishStatus) == 372);

class CResult : public SResultImage {
public:
    static constexpr int kRecordSize = 424;
    static constexpr size_t kEntryOffset = offsetof(SResultImage, m_abEntrySlot);

    // Heat and lane -1, every other word 0, marks, lists, note and entry
    // empty.
    CResult();
    // Copies every field except offset 296, which becomes 0; the embedded
    // entry is copied by CEntry assignment, so a new copy has seeding key 0.
    CResult(const CResult& other);
    CResult& operator=(const CResult& other);
    ~CResult() = default;

    static int GetRecordSize(int nVersion = CFileStream::kWriteVersion);

    // The qualifier mark every view and export shows: "Q" for a place
    // qualifier, "q" for a qualifier by mark or time, "" for none.
    const char* GetQualifierText() const { return m_nAdvance == 2 ? "Q" : m_nAdvance == 1 ? "q" : ""; }

    // The image; the attempts; the note; from version 4 the attempt winds;
    // from version 12 the embedded entry.  1, or 0 on a short file.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

    CDataArray<CMark> m_aAttempts;
    CNoteArray m_note;
    CDataArray<CMark> m_aAttemptWinds;
    CEntry m_entry;

private:
    void CopyFrom(const CResult& other);
};
