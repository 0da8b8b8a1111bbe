// CResult: defaults, copies and the file form of a result row.
#include "core/result.h"

namespace {
// Stored in the file: never change.
constexpr int kAttemptWindsSince = 4;
}  // namespace

// Zeroing wipes the whole image, so the -1 values for no heat and no lane must be set after it.
CResult::CResult() {
    ZeroImage(static_cast<SResultImage&>(*this));
    m_nHeat = -1;
    m_nLane = -1;
}

CResult::CResult(const CResult& other)
    : m_aAttempts(other.m_aAttempts), m_note(other.m_note), m_aAttemptWinds(other.m_aAttemptWinds) {
    CopyFrom(other);
}

CResult& CResult::operator=(const CResult& other) {
    if (this == &other) return *this;
    m_aAttempts = other.m_aAttempts;
    m_note = other.m_note;
    m_aAttemptWinds = other.m_aAttemptWinds;
    CopyFrom(other);
    return *this;
}

// The image and the entry; the lists and the note are copied by the caller.
void CResult::CopyFrom(const CResult& other) {
    CopyImage(static_cast<SResultImage&>(*this), static_cast<const SResultImage&>(other));
    // Must follow the image copy, which would bring in the source's value. Self-assignment returns
    // before this and keeps the value.
    m_nCopyCleared = 0;
    m_entry = other.m_entry;
}

int CResult::GetRecordSize(int /*nVersion*/) { return kRecordSize; }

int CResult::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    if (pFile == nullptr) return 0;
    SResultImage& image = *this;
    if (bLoad) {
        if (!TransferImage(pFile, true, image)) return 0;
        // The slot bytes from the file mean nothing in memory; the real lists and note are read
        // further down.
        ClearSlot(m_slotAttempts);
        ClearSlot(m_slotNote);
        ClearSlot(m_slotAttemptWinds);
        CEmbeddedEntry::TakeFromSlot(m_abEntrySlot, m_entry, pFile->GetVersion());
        // A file before version 4 has no attempt winds to read, so without this a reused row would
        // keep its old ones.
        m_aAttemptWinds.RemoveAll(&lock);
    } else if (!CEmbeddedEntry::WriteImage(pFile, image, kEntryOffset, m_entry)) {
        return 0;
    }
    // These parts follow the image in this fixed order for both loading and saving. A failed load
    // returns at once, leaving the row partly replaced.
    if (!m_aAttempts.Serialize(pFile, bLoad, &lock)) return 0;
    if (!m_note.Serialize(pFile, bLoad, &lock)) return 0;
    if (HasSince(pFile, kAttemptWindsSince) && !m_aAttemptWinds.Serialize(pFile, bLoad, &lock)) return 0;
    if (CEmbeddedEntry::IsStoredApart(pFile->GetVersion()) && !m_entry.Serialize(pFile, bLoad, &lock))
        return 0;
    return 1;
}
