// CWebBuffer: the growable character buffer that pages, answer headers and
// received requests are written into.  Its length counts the terminating NUL
// once any text has been written with Printf.
//
// A finished page can be handed over to a kept answer (Keep), and a buffer
// can show a kept answer's bytes instead of its own (Show): reading it then
// reads the shared bytes, and the first change copies them into a block of
// its own.
#pragma once

#include <cstdarg>

#include "web/keptanswer.h"

class CWebBuffer {
public:
    CWebBuffer() = default;
    CWebBuffer(const char* szText);
    CWebBuffer(const CWebBuffer& other);
    CWebBuffer& operator=(const CWebBuffer& other);
    ~CWebBuffer();

    int GetLength() const { return m_nLength; }
    // The block's size: 0 once the block went to a kept answer.
    int GetCapacity() const { return m_nCapacity; }
    // The text to change: a buffer showing a kept answer takes a copy first.
    char* GetData() {
        if (m_pKept) Own();
        return m_pData;
    }
    const char* GetData() const { return m_pKept && !m_bKeptIsCopy ? m_pKept->GetData() : m_pData; }

    // Hands the block over to a new kept answer of the buffer's bytes,
    // which the buffer shows from then on; returns it.  A buffer that shows
    // one already hands back that one.  A block of a megabyte or more is
    // handed over only when a block of that size waits to be used again
    // (web/pageblocks.h) for the buffer's next page; else the kept answer
    // gets a copy, and the buffer goes on showing its own bytes, which are
    // in memory already: a fresh block of megabytes costs the writer and
    // the socket a fault for every 4 KB, more than the copy.
    KeptAnswerPtr Keep();
    // Shows the kept answer's bytes, without copying them.
    void Show(KeptAnswerPtr pKept);
    // The kept answer the buffer shows, or null.
    const CKeptAnswer* GetKept() const { return m_pKept.get(); }

    // Length 0; with bFree the block is released too, else kept for reuse.
    void Clear(bool bFree);
    // Character i, growing the block and the length to hold it.  A negative
    // index is a programming error and stops the program.
    char& GetAt(int i);
    void RemoveAt(int i);
    // Grows the capacity to a power of two greater than n.
    void Reserve(int n);
    // Stores c at index length; does not step back over a terminator.
    void AppendChar(char c);
    // Appends n bytes of text over the terminator, as Printf("%s") would.
    void Append(const char* pText, int n);
    // Appends printf-formatted text over the terminator; returns the number
    // of characters appended.
    int Printf(const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
    int VPrintf(const char* szFormat, va_list args) __attribute__((format(printf, 2, 0)));
    // Replaces every occurrence of szFind (non-empty, not inside szReplace).
    void Replace(const char* szFind, const char* szReplace);

private:
    // Copies the bytes of the kept answer shown into a block of its own.
    void Own();
    // Grows the own block as Reserve does.
    void Grow(int n);

    int m_nLength = 0;
    int m_nCapacity = 0;
    char* m_pData = nullptr;
    KeptAnswerPtr m_pKept;  // when set, the bytes shown (but see below)
    bool m_bKeptIsCopy = false;  // m_pKept is a copy of m_pData's bytes, shown from m_pData
};
