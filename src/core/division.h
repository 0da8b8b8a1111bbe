// CDivision: a division of the meet: its name, its age range and its
// external key.
#pragma once

#include <cstdint>

#include "core/lock.h"
#include "core/notearray.h"
#include "core/recordimage.h"

// The file image of a division (128 bytes; stored in the file: never
// change).
#pragma pack(push, 4)
struct SDivisionImage {
    int32_t m_nId;             // 0
    SHandleSlot m_slotName;    // 4: m_noteName (file version 3)
    int32_t m_nMinAge;         // 16
    int32_t m_nMaxAge;         // 20
    int32_t m_nExtKey;         // 24
    int32_t m_nExtKeyState;    // 28: 1 = registered in the divisions key map
    uint8_t m_abReserved[96];  // 32
};
#pragma pack(pop)
static_assert(sizeof(SDivisionImage) == 128);
static_assert(offsetof(SDivisionImage, m_nMinAge) == 16);
static_assert(offsetof(SDivisionImage, m_nExtKeyState) == 28);

class CDivision : public SDivisionImage {
public:
    static constexpr int kRecordSize = 128;

    CDivision();
    // Copies id, name, ages, key, key state and the reserved words.
    CDivision(const CDivision& other);
    CDivision& operator=(const CDivision& other);
    ~CDivision() = default;

    static int GetRecordSize(int nVersion = CFileStream::kWriteVersion);
    // The image, then from version 3 the name.  1, or 0 on a short file.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

    CNoteArray m_noteName;
};
