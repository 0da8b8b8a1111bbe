// CNoteArray: a text of any length inside a record (meet notes, seed notes,
// athlete notes, division names, the bib-range text...), stored with its
// terminating zero; an empty note stores nothing.  A CDataArray<CNoteArray>
// is a message list: one readable line per note, in the order added.
//
// File form (little-endian): u32 version 1, u32 count of characters with the
// terminator, then the characters.  In an array of notes the tag is 12.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/array.h"
#include "core/lock.h"
#include "platform/filestream.h"

class CNoteArray {
public:
    // File form version (stored in the file: never change).
    static constexpr int kFileVersion = 1;

    CNoteArray() = default;
    CNoteArray(const char* szText);
    CNoteArray(const CNoteArray& other);
    ~CNoteArray() = default;

    // Both assignments take the meet lock themselves (recursive, so this is
    // safe inside a page that already holds it).  A null or empty text
    // leaves the note empty.
    CNoteArray& operator=(const char* szText);
    CNoteArray& operator=(const CNoteArray& other);
    // The same as assigning the text, under the caller's lock (for a note of
    // a record being built: see COwnDataLock).
    void SetText(const char* szText, CLock* pLock);

    // Characters stored, the terminator included; 0 for an empty note.
    int GetSize() const { return static_cast<int>(m_aChars.size()); }
    bool IsEmpty() const { return m_aChars.empty(); }

    // Copies the text into pBuffer, which must hold GetSize() + 1 bytes, and
    // always terminates it.  With a null buffer allocates GetSize() + 1 bytes
    // with new[]; the caller frees them with delete[].  Returns the buffer.
    char* GetString(CLock* pLock, char* pBuffer = nullptr) const;
    // Copies at most nBufferSize - 1 characters and always terminates
    // (nothing is written when nBufferSize is 0).  Returns the buffer.
    char* GetString(CLock* pLock, char* pBuffer, size_t nBufferSize) const;
    // The text up to its first zero.
    std::string GetText(CLock* pLock) const;

    // Equal counts and equal characters.
    bool operator==(const CNoteArray& other) const;
    bool operator!=(const CNoteArray& other) const { return !(*this == other); }
    // Character by character as signed bytes; an empty note sorts last.
    bool operator<(const CNoteArray& other) const;

    static int GetRecordSize() { return 12; }
    static int GetLeastFileSize() { return 8; }

    // Saves or loads the file form.  Loaded bytes are kept exactly as read.
    // A load fails on a version other than 1, a negative count or a count
    // beyond the bytes left.  Returns 1 on success, 0 on failure.
    int Serialize(CFileStream* pFile, bool bLoad, CLock* pLock);

private:
    std::vector<char> m_aChars;
};

// Imports, site transfers and the update check collect readable lines here.
using CMessageList = CDataArray<CNoteArray>;
