// CAuxRecord and CAuxRecordItem: a record kind of dated texts that the meet
// file carries.  Nothing in the program makes, shows or changes one; they
// are kept only to be written back unchanged.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/datetime.h"
#include "core/lock.h"
#include "core/notearray.h"
#include "core/recordimage.h"

// The file image of an item (168 bytes; stored in the file: never change).
#pragma pack(push, 4)
struct SAuxRecordItemImage {
    SHandleSlot m_slotText;     // 0: m_noteText
    int32_t m_nValue;           // 12
    CDateTime m_dt;             // 16
    uint8_t m_abReserved[128];  // 40
};
#pragma pack(pop)
static_assert(sizeof(SAuxRecordItemImage) == 168);
static_assert(offsetof(SAuxRecordItemImage, m_dt) == 16);

class CAuxRecordItem : public SAuxRecordItemImage {
public:
    static constexpr int kRecordSize = 168;

    CAuxRecordItem();
    CAuxRecordItem(const CAuxRecordItem& other);
    CAuxRecordItem& operator=(const CAuxRecordItem& other);
    ~CAuxRecordItem() = default;

    static int GetRecordSize(int nVersion = CFileStream::kWriteVersion);
    // The image, then the text.  1, or 0 on a short file.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

    CNoteArray m_noteText;
};

// The file image of an auxiliary record (560 bytes; stored in the file:
// never change).
#pragma pack(push, 4)
struct SAuxRecordImage {
    SHandleSlot m_slotItems;    // 0: m_aItems
    int32_t m_nId;              // 12
    char m_szTitle[32];         // 16
    uint8_t m_abReserved[512];  // 48
};
#pragma pack(pop)
static_assert(sizeof(SAuxRecordImage) == 560);
static_assert(offsetof(SAuxRecordImage, m_nId) == 12);
static_assert(offsetof(SAuxRecordImage, m_szTitle) == 16);

class CAuxRecord : public SAuxRecordImage {
public:
    static constexpr int kRecordSize = 560;

    CAuxRecord();
    CAuxRecord(const CAuxRecord& other);
    CAuxRecord& operator=(const CAuxRecord& other);
    ~CAuxRecord() = default;

    static int GetRecordSize(int nVersion = CFileStream::kWriteVersion);
    // The image, then the items.  1, or 0 on a short file.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

    CDataArray<CAuxRecordItem> m_aItems;
};
