// CAuxRecord and CAuxRecordItem: defaults, copies and file forms.
#include "core/auxrecord.h"

// Carries a two-level record through load, copy and save: a record image followed by an array of
// items, each an item image followed by its text. Loading runs top down, and the first part that
// fails ends it with 0. Copies duplicate the image and the owned list or text, so two records
// share no items.
CAuxRecordItem::CAuxRecordItem() { ZeroImage(static_cast<SAuxRecordItemImage&>(*this)); }

CAuxRecordItem::CAuxRecordItem(const CAuxRecordItem& other) : m_noteText(other.m_noteText) {
    CopyImage(static_cast<SAuxRecordItemImage&>(*this), static_cast<const SAuxRecordItemImage&>(other));
}

CAuxRecordItem& CAuxRecordItem::operator=(const CAuxRecordItem& other) {
    if (this == &other) return *this;
    CopyImage(static_cast<SAuxRecordItemImage&>(*this), static_cast<const SAuxRecordItemImage&>(other));
    m_noteText = other.m_noteText;
    return *this;
}

// As the array's tag this is also the least size per item on load: a count of 10 needs at least
// 1680 bytes left in the file.
int CAuxRecordItem::GetRecordSize(int /*nVersion*/) { return kRecordSize; }

int CAuxRecordItem::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    SAuxRecordItemImage& image = *this;
    if (!TransferImage(pFile, bLoad, image)) return 0;
    if (bLoad) ClearSlot(m_slotText);
    return m_noteText.Serialize(pFile, bLoad, &lock);
}

CAuxRecord::CAuxRecord() { ZeroImage(static_cast<SAuxRecordImage&>(*this)); }

CAuxRecord::CAuxRecord(const CAuxRecord& other) : SAuxRecordImage(other), m_aItems(other.m_aItems) {}

CAuxRecord& CAuxRecord::operator=(const CAuxRecord& other) {
    if (this == &other) return *this;
    CopyImage(static_cast<SAuxRecordImage&>(*this), static_cast<const SAuxRecordImage&>(other));
    m_aItems = other.m_aItems;
    return *this;
}

int CAuxRecord::GetRecordSize(int /*nVersion*/) { return kRecordSize; }

int CAuxRecord::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    SAuxRecordImage& image = *this;
    if (!TransferImage(pFile, bLoad, image)) return 0;
    if (bLoad) {
        ClearSlot(m_slotItems);
        TerminateTexts(m_szTitle);
    }
    // With two items the file holds the 560-byte image, the tag 168, the count 2, then each item's
    // image and text.
    return m_aItems.Serialize(pFile, bLoad, &lock);
}
