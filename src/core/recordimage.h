// What every record image shares: the zeroed 12-byte slot that stands in an
// image where a nested array or note lives, and the raw copies, zeroing and
// transfers of whole images.
//
// A record keeps its file image as a packed struct (its base class) and its
// nested arrays and notes as members beside it.  Reading or writing the
// image is one copy, so every byte of it round-trips, reserved bytes and
// bytes after a text's terminator included.  The slots hold nothing in
// memory and are written as zero; the contents they stand for follow the
// image in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/filestream.h"

#pragma pack(push, 4)
struct SHandleSlot {
    uint32_t m_anWords[3];
};
#pragma pack(pop)
static_assert(sizeof(SHandleSlot) == 12);

// The images hold CMark and CDateTime members with constructors of their
// own, so they are copied and cleared as raw bytes through void pointers.
template <class TImage>
inline void ZeroImage(TImage& image) {
    std::memset(static_cast<void*>(&image), 0, sizeof(TImage));
}

template <class TImage>
inline void CopyImage(TImage& target, const TImage& source) {
    if (&target != &source)
        std::memcpy(static_cast<void*>(&target), static_cast<const void*>(&source), sizeof(TImage));
}

inline void ClearSlot(SHandleSlot& slot) { std::memset(&slot, 0, sizeof(slot)); }

// Reads or writes the first nBytes of an image (a file of an older version
// may carry a shorter image); false on a short transfer.
template <class TImage>
inline bool TransferImage(CFileStream* pFile, bool bLoad, TImage& image, size_t nBytes = sizeof(TImage)) {
    if (pFile == nullptr || nBytes > sizeof(TImage)) return false;
    void* pData = static_cast<void*>(&image);
    return bLoad ? pFile->Read(pData, nBytes) : pFile->Write(pData, nBytes);
}

// Copies a text into a fixed character array of nWidth bytes: at most
// nWidth - 1 characters, the rest of the array zero, always terminated.
inline void CopyFixedText(char* pTarget, const char* pSource, size_t nWidth) {
    if (nWidth == 0) return;
    const size_t nLength = pSource != nullptr ? strnlen(pSource, nWidth - 1) : 0;
    if (nLength > 0) std::memmove(pTarget, pSource, nLength);
    std::memset(pTarget + nLength, 0, nWidth - nLength);
}

// A text field read from a damaged file may lack its terminator; its last
// byte then becomes one, so no later use runs past the field.  Every text
// of a sound file is left exactly as read.
template <size_t N>
inline void TerminateText(char (&szText)[N]) {
    if (std::memchr(szText, 0, N) == nullptr) szText[N - 1] = 0;
}

template <size_t N, class... TRest>
inline void TerminateTexts(char (&szText)[N], TRest&... rest) {
    TerminateText(szText);
    if constexpr (sizeof...(rest) > 0) TerminateTexts(rest...);
}

// True when the file being read or written carries a part that file
// version nSince introduced.
inline bool HasSince(const CFileStream* pFile, int nSince) { return pFile->GetVersion() >= nSince; }
