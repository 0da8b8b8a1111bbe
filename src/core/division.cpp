// CDivision: defaults, copies and the file form.
#include "core/division.h"

namespace {
// Stored in the file: never change.
constexpr int kDivisionNameSince = 3;
}  // namespace

CDivision::CDivision() { ZeroImage(static_cast<SDivisionImage&>(*this)); }

// The base's own copy takes the image whole, while the name lives outside it and is copied on its
// own.
CDivision::CDivision(const CDivision& other) : SDivisionImage(other), m_noteName(other.m_noteName) {}

CDivision& CDivision::operator=(const CDivision& other) {
    if (this == &other) return *this;
    CopyImage(static_cast<SDivisionImage&>(*this), static_cast<const SDivisionImage&>(other));
    m_noteName = other.m_noteName;
    return *this;
}

int CDivision::GetRecordSize(int /*nVersion*/) { return kRecordSize; }

int CDivision::Serialize(CFileStream* pFile, bool bLoad, CLock* pLock) {
    CLock lock(pLock, -1);
    SDivisionImage& image = *this;
    if (!TransferImage(pFile, bLoad, image)) return 0;
    // The slot bytes read from the file are dropped and the old name emptied, so a division loaded
    // over an earlier one keeps no stale name when the file predates version 3.
    if (bLoad) {
        ClearSlot(m_slotName);
        m_noteName = static_cast<const char*>(nullptr);
    }
    // Without the name's version this is skipped and still counts as success.
    if (HasSince(pFile, kDivisionNameSince) && !m_noteName.Serialize(pFile, bLoad, &lock)) return 0;
    return 1;
}
