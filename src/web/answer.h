// CAnswer: one answer ready to go out, its head and its body, and how much
// of it has gone.  The body is bytes (of the page buffer, of a kept answer,
// or of the answer's own) or an open file.  The worker that made it sends
// what the socket takes at once; when the reader is slower, the answer is
// handed to the connection loop (web/connectionloop.h) with what holds its
// bytes, and finished there.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/socket.h"

class CWebBuffer;

class CAnswer {
public:
    CAnswer() = default;
    ~CAnswer();
    CAnswer(CAnswer&& other) noexcept;
    CAnswer& operator=(CAnswer&& other) noexcept;
    CAnswer(const CAnswer&) = delete;
    CAnswer& operator=(const CAnswer&) = delete;

    // Each of these sets the whole answer: the head (its text, copied) and
    // the body.
    //
    // The body is the page buffer's text.  A buffer that shows a kept
    // answer shares its bytes; else they stay in the buffer, which must not
    // change until the answer has gone or TakeOverBytes has run.
    void SetPage(const CWebBuffer& head, CWebBuffer* pPage);
    // The nBody bytes of a kept answer's gzip form (pKept holds them).
    void SetShared(const CWebBuffer& head, std::shared_ptr<const void> pKept, size_t nKeptBytes,
                   const char* pBody, long nBody);
    // A text of its own (a head alone when it is empty).
    void SetText(const CWebBuffer& head, std::string sBody);
    // nBytes of the open file fd from its offset; the answer closes it.
    void SetFile(const CWebBuffer& head, int fd, long nBytes);

    bool IsEmpty() const { return m_sHead.empty(); }

    enum class ESent { kWhole, kPart, kFailed };
    // Sends what the socket takes now, without waiting (the socket must
    // not block).
    ESent SendWhatFits(Socket s);
    // Bytes gone so far, of the head and the body.
    long SentBytes() const { return m_nSent; }

    // Before the answer outlives its request: a body still in the page
    // buffer is handed over to the answer (CWebBuffer::Keep).  May throw
    // std::bad_alloc.
    void TakeOverBytes();
    // What holds the body's bytes (shared by the answers that send the
    // same kept answer; null for a file or a head alone), and how many
    // bytes it holds.
    const void* Holder() const { return m_pHolder.get(); }
    size_t HeldBytes() const { return m_nHeld; }

private:
    void SetHead(const CWebBuffer& head);
    void CloseFile();

    std::string m_sHead;
    const char* m_pBody = nullptr;
    long m_nBody = 0;
    std::shared_ptr<const void> m_pHolder;
    size_t m_nHeld = 0;
    CWebBuffer* m_pPage = nullptr;  // the body is this buffer's own text
    int m_fd = -1;
    long m_nFile = 0;
    long m_nSent = 0;
};
