// CAthlete: defaults, copies, the file form and the entry list.
#include "core/athlete.h"

// Keeps an athlete as a fixed-size image plus separately owned lists, the entries and the notes,
// and copies or streams the two parts together. The image goes through the file as one block; each
// list then writes or reads itself behind it. The entry methods work on the entry list by linear
// search in list order, and entries added here carry the athlete's current m_nId as their owner,
// so the id must be set before entries are added.
CAthlete::CAthlete() { ZeroImage(static_cast<SAthleteImage&>(*this)); }

CAthlete::CAthlete(const CAthlete& other)
    : m_aEntries(other.m_aEntries),
      m_note(other.m_note),
      m_note660(other.m_note660) {
    CopyImage(static_cast<SAthleteImage&>(*this), static_cast<const SAthleteImage&>(other));
    for (int i = 0; i < kSpecialFields; ++i) m_aNoteSpecial[i] = other.m_aNoteSpecial[i];
}

CAthlete& CAthlete::operator=(const CAthlete& other) {
    if (this == &other) return *this;
    CopyImage(static_cast<SAthleteImage&>(*this), static_cast<const SAthleteImage&>(other));
    m_aEntries = other.m_aEntries;
    m_note = other.m_note;
    for (int i = 0; i < kSpecialFields; ++i) m_aNoteSpecial[i] = other.m_aNoteSpecial[i];
    m_note660 = other.m_note660;
    return *this;
}

// The size is the same for every file version; an array of athletes writes it as its tag and
// refuses a load whose tag differs.
int CAthlete::GetRecordSize(int /*nVersion*/) { return kRecordSize; }

// The order in the file is not the order of the offsets: the entries, the
// special fields, the note at 660, then the note at 176.
int CAthlete::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    SAthleteImage& image = *this;
    if (!TransferImage(pFile, bLoad, image)) return 0;
    // The block just read has overwritten the slots and texts: the live lists are the members, not
    // the slots, and a text that fills its field may arrive without an end mark.
    if (bLoad) {
        ClearSlot(m_slotEntries);
        TerminateTexts(m_szFirstName, m_szSecondName, m_szLastName, m_szYear, m_szBib, m_szText208,
                       m_szText240, m_szCity, m_szState, m_szText312, m_szText328, m_szEmail, m_szText424,
                       m_aszTexts472[0], m_aszTexts472[1], m_aszTexts472[2], m_aszTexts472[3], m_szText672);
        ClearSlot(m_slotNote);
        for (SHandleSlot& slot : m_aSlotSpecial) ClearSlot(slot);
        ClearSlot(m_slotNote660);
    }
    // A failure from here on returns 0 with the image and any earlier lists already replaced, so a
    // failed load leaves a mixed athlete.
    if (!m_aEntries.Serialize(pFile, bLoad, &lock)) return 0;
    for (CNoteArray& note : m_aNoteSpecial)
        if (!note.Serialize(pFile, bLoad, &lock)) return 0;
    if (!m_note660.Serialize(pFile, bLoad, &lock)) return 0;
    if (!m_note.Serialize(pFile, bLoad, &lock)) return 0;
    return 1;
}

// Scratched entries are found too, and 0 is matched literally here, unlike in HasEntry, where it
// stands for any event.
CEntry* CAthlete::FindEntry(int nEventId, CLock* pLock) {
    CLock lock(pLock, -1);
    for (int i = 0; i < m_aEntries.GetSize(); ++i) {
        CEntry* pEntry = m_aEntries.GetAt(i);
        if (pEntry->m_nEventId == nEventId) return pEntry;
    }
    return nullptr;
}

bool CAthlete::HasEntry(int nEventId, CLock* pLock, bool bIncludeScratched) {
    CLock lock(pLock, -1);
    for (int i = 0; i < m_aEntries.GetSize(); ++i) {
        const CEntry* pEntry = m_aEntries.GetAt(i);
        if (nEventId != 0 && pEntry->m_nEventId != nEventId) continue;
        if (pEntry->m_nScratched != 0 && !bIncludeScratched) continue;
        return true;
    }
    return false;
}

CEntry* CAthlete::AddEntry(int nEventId, const CMark& markSeed, CLock* pLock) {
    CLock lock(pLock, -1);
    // Asking for the index equal to the size grows the list by one default element, so the fields
    // not set below keep their defaults.
    CEntry* pEntry = m_aEntries.ElementAt(m_aEntries.GetSize(), &lock);
    pEntry->m_nEventId = nEventId;
    pEntry->m_markSeed = markSeed;
    pEntry->m_nOwnerId = m_nId;
    return pEntry;
}

CEntry* CAthlete::AddEntry(const CEntry& entry, CLock* pLock) {
    CLock lock(pLock, -1);
    CEntry* pEntry = m_aEntries.Add(entry, &lock);
    pEntry->m_nOwnerId = m_nId;
    return pEntry;
}

void CAthlete::RemoveEntry(int nEventId, CLock* pLock) {
    CLock lock(pLock, -1);
    for (int i = 0; i < m_aEntries.GetSize(); ++i) {
        if (m_aEntries.GetAt(i)->m_nEventId == nEventId) {
            // Returns at once because removal shifts the later indexes; a second entry for the
            // same event stays, and pointers to the removed entry become invalid.
            m_aEntries.RemoveAt(i, &lock);
            return;
        }
    }
}
