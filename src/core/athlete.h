// CAthlete: an athlete of the meet with names, gender, grade, division,
// birth date, team, bib and the list of entries into events.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/datetime.h"
#include "core/entry.h"
#include "core/lock.h"
#include "core/mark.h"
#include "core/notearray.h"
#include "core/recordimage.h"

// The file image of an athlete (2720 bytes; stored in the file: never
// change).  The texts without a name of their own are set by the
// registration pages and the meet import; the core keeps them as they are.
#pragma pack(push, 4)
struct SAthleteImage {
    int32_t m_nId;                  // 0
    int32_t m_nExtKey;              // 4
    int32_t m_nExtKeyState;         // 8: 1 = registered in the athletes key map
    int32_t m_nGender;              // 12: 1 female, 2 male
    char m_szFirstName[32];         // 16
    char m_szSecondName[32];        // 48: the name between first and last name
    char m_szLastName[32];          // 80
    char m_szYear[16];              // 112: grade or class year ("Fr", "So" ...)
    int32_t m_nDivisionId;          // 128: 0 = none
    CDateTime m_dtBirth;            // 132
    int32_t m_nAge;                 // 156: on the meet's age date
    SHandleSlot m_slotEntries;      // 160: m_aEntries
    int32_t m_nTeamId;              // 172: 0 = unattached
    SHandleSlot m_slotNote;         // 176: m_note
    char m_szBib[16];               // 188: empty = none
    int32_t m_nRegSetting204;       // 204
    char m_szText208[32];           // 208
    char m_szText240[32];           // 240
    char m_szCity[32];              // 272
    char m_szState[8];              // 304
    char m_szText312[16];           // 312
    char m_szText328[32];           // 328
    char m_szEmail[64];             // 360
    char m_szText424[32];           // 424
    int32_t m_anRegSettings456[4];  // 456
    char m_aszTexts472[4][32];      // 472, 504, 536, 568
    SHandleSlot m_aSlotSpecial[5];  // 600: m_aNoteSpecial
    SHandleSlot m_slotNote660;      // 660: m_note660
    char m_szText672[32];           // 672
    int32_t m_nRegSetting704;       // 704
    int32_t m_nRegSetting708;       // 708
    uint8_t m_abReserved[2008];     // 712
};
#pragma pack(pop)
static_assert(sizeof(SAthleteImage) == 2720);
static_assert(offsetof(SAthleteImage, m_nGender) == 12);
static_assert(offsetof(SAthleteImage, m_szFirstName) == 16);
static_assert(offsetof(SAthleteImage, m_szSecondName) == 48);
static_assert(offsetof(SAthleteImage, m_szLastName) == 80);
static_assert(offsetof(SAthleteImage, m_szYear) == 112);
static_assert(offsetof(SAthleteImage, m_nDivisionId) == 128);
static_assert(offsetof(SAthleteImage, m_dtBirth) == 132);
static_assert(offsetof(SAthleteImage, m_nAge) == 156);
static_assert(offsetof(SAthleteImage, m_slotEntries) == 160);
static_assert(offsetof(SAthleteImage, m_nTeamId) == 172);
static_assert(offsetof(SAthleteImage, m_slotNote) == 176);
static_assert(offsetof(SAthleteImage, m_szBib) == 188);
static_assert(offsetof(SAthleteImage, m_szText208) == 208);
static_assert(offsetof(SAthleteImage, m_szText240) == 240);
static_assert(offsetof(SAthleteImage, m_szCity) == 272);
static_assert(offsetof(SAthleteImage, m_szState) == 304);
static_assert(offsetof(SAthleteImage, m_szText312) == 312);
static_assert(offsetof(SAthleteImage, m_szText328) == 328);
static_assert(offsetof(SAthleteImage, m_szEmail) == 360);
static_assert(offsetof(SAthleteImage, m_szText424) == 424);
static_assert(offsetof(SAthleteImage, m_anRegSettings456) == 456);
static_assert(offsetof(SAthleteImage, m_aszTexts472) == 472);
static_assert(offsetof(SAthleteImage, m_aSlotSpecial) == 600);
static_assert(offsetof(SAthleteImage, m_slotNote660) == 660);
static_assert(offsetof(SAthleteImage, m_szText672) == 672);
static_assert(offsetof(SAthleteImage, m_nRegSetting704) == 704);
static_assert(offsetof(SAthleteImage, m_nRegSetting708) == 708);

class CAthlete : public SAthleteImage {
public:
    static constexpr int kRecordSize = 2720;
    static constexpr int kSpecialFields = 5;

    // Every word 0, texts, lists and notes empty.
    CAthlete();
    // Copies every field, the entries and the notes.
    CAthlete(const CAthlete& other);
    CAthlete& operator=(const CAthlete& other);
    ~CAthlete() = default;

    static int GetRecordSize(int nVersion = CFileStream::kWriteVersion);

    // The image; the entries; the five special-field notes; the note at
    // offset 660; the note at offset 176.  1, or 0 on a short file.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

    // The athlete's entry for that event (the first in list order), or null.
    CEntry* FindEntry(int nEventId, CLock* pLock);
    // True when the athlete has an entry for that event (0: for any event);
    // scratched entries count only when bIncludeScratched is set.
    bool HasEntry(int nEventId, CLock* pLock, bool bIncludeScratched);
    // Appends a new entry for that event with that seed mark, owned by this
    // athlete; returns it.
    CEntry* AddEntry(int nEventId, const CMark& markSeed, CLock* pLock);
    // Appends a copy of the entry, its owner set to this athlete; returns it.
    CEntry* AddEntry(const CEntry& entry, CLock* pLock);
    // Removes the first entry for that event; nothing when there is none.
    void RemoveEntry(int nEventId, CLock* pLock);

    CDataArray<CEntry> m_aEntries;
    CNoteArray m_note;                          // offset 176
    CNoteArray m_aNoteSpecial[kSpecialFields];  // offset 600: special fields 1 to 5
    CNoteArray m_note660;                       // offset 660
};
