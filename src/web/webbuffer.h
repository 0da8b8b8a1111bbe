// CWebBuffer: the growable character buffer that pages, answer headers and
// received requests are written into.  Its length counts the terminating NUL
// once any text has been written with Printf.
#pragma once

#include <cstdarg>

class CWebBuffer {
public:
    CWebBuffer() = default;
    CWebBuffer(const char* szText);
    CWebBuffer(const CWebBuffer& other);
    CWebBuffer& operator=(const CWebBuffer& other);
    ~CWebBuffer();

    int GetLength() const { return m_nLength; }
    int GetCapacity() const { return m_nCapacity; }
    char* GetData() { return m_pData; }
    const char* GetData() const { return m_pData; }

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
    int m_nLength = 0;
    int m_nCapacity = 0;
    char* m_pData = nullptr;
};
