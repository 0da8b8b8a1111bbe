// CAnswer: an answer's bytes and their sending; see answer.h.
#include "web/answer.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "web/webbuffer.h"

namespace {

// Bytes of a buffer's text: its length less every trailing NUL.
long TextBytes(const CWebBuffer& buffer) {
    // A length of 5 over "ab" and three NULs gives 2; a NUL with text after it is kept.
    long n = buffer.GetLength();
    while (n > 0 && buffer.GetData()[n - 1] == '\0') n--;
    return n;
}

}  // namespace

CAnswer::~CAnswer() { CloseFile(); }

CAnswer::CAnswer(CAnswer&& other) noexcept { *this = std::move(other); }

CAnswer& CAnswer::operator=(CAnswer&& other) noexcept {
    // A self-move would otherwise close the answer's own file and empty its members.
    if (this == &other) return *this;
    CloseFile();
    m_sHead = std::move(other.m_sHead);
    // The body pointer stays good across the move: it points into the page buffer or into what
    // m_pHolder keeps, not into this object.
    m_pBody = std::exchange(other.m_pBody, nullptr);
    m_nBody = std::exchange(other.m_nBody, 0);
    m_pHolder = std::move(other.m_pHolder);
    m_nHeld = std::exchange(other.m_nHeld, 0);
    m_pPage = std::exchange(other.m_pPage, nullptr);
    m_fd = std::exchange(other.m_fd, -1);
    m_nFile = std::exchange(other.m_nFile, 0);
    m_nSent = std::exchange(other.m_nSent, 0);
    // A moved-from string may still hold text; IsEmpty reads the head, so the source must end up
    // with none.
    other.m_sHead.clear();
    return *this;
}

void CAnswer::CloseFile() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_nFile = 0;
}

// Goes back to a head without a body and nothing sent, so that a setter fills in just its own kind
// of body. A file of the earlier answer is closed here.
void CAnswer::SetHead(const CWebBuffer& head) {
    CloseFile();
    m_sHead.assign(head.GetData(), static_cast<size_t>(TextBytes(head)));
    m_pBody = nullptr;
    m_nBody = 0;
    m_pHolder.reset();
    m_nHeld = 0;
    m_pPage = nullptr;
    m_nSent = 0;
}

void CAnswer::SetPage(const CWebBuffer& head, CWebBuffer* pPage) {
    SetHead(head);
    m_nBody = TextBytes(*pPage);
    if (pPage->GetKept() != nullptr) {
        KeptAnswerPtr pKept = pPage->Keep();
        m_pBody = pKept->GetData();
        m_nHeld = static_cast<size_t>(pKept->GetLength());
        m_pHolder = std::move(pKept);
    } else {
        m_pBody = static_cast<const CWebBuffer*>(pPage)->GetData();
        m_pPage = pPage;
    }
}

void CAnswer::SetShared(const CWebBuffer& head, std::shared_ptr<const void> pKept, size_t nKeptBytes,
                        const char* pBody, long nBody) {
    SetHead(head);
    m_pHolder = std::move(pKept);
    m_nHeld = nKeptBytes;
    m_pBody = pBody;
    m_nBody = nBody;
}

void CAnswer::SetText(const CWebBuffer& head, std::string sBody) {
    SetHead(head);
    if (sBody.empty()) return;
    // The text is moved into its shared home before its address is taken: a short string can keep
    // its characters inside the object, so an address from sBody would not last.
    auto pText = std::make_shared<const std::string>(std::move(sBody));
    m_pBody = pText->data();
    m_nBody = static_cast<long>(pText->size());
    m_nHeld = pText->size();
    m_pHolder = std::move(pText);
}

void CAnswer::SetFile(const CWebBuffer& head, int fd, long nBytes) {
    SetHead(head);
    m_fd = fd;
    m_nFile = nBytes;
}

CAnswer::ESent CAnswer::SendWhatFits(Socket s) {
    const long nHead = static_cast<long>(m_sHead.size());
    const long nBytes = nHead + m_nBody;
    while (m_nSent < nBytes) {
        // With a head of 100 bytes, a body of 50 and 120 sent, nInHead is 0 and nInBody is 30, so
        // sending goes on at m_pBody + 20. With 40 sent, the last 60 of the head and the whole
        // body are offered together.
        const long nInHead = std::max(0L, nHead - m_nSent);
        const long nInBody = std::min(m_nBody, nBytes - m_nSent);
        // The head waits for the first bytes of a file to share its packet.
        const long n = ::SendWhatFits(s, m_sHead.data() + nHead - nInHead, nInHead,
                                      m_pBody + m_nBody - nInBody, nInBody, m_nFile > 0);
        if (n < 0) return ESent::kFailed;
        if (n == 0) return ESent::kPart;
        m_nSent += n;
    }
    while (m_nSent < nBytes + m_nFile) {
        // m_nSent runs on over the file: head and body of 150, a file of 1000 and 400 sent leave
        // 750.
        const long n = SendFileWhatFits(s, m_fd, nBytes + m_nFile - m_nSent);
        if (n < 0) return ESent::kFailed;
        if (n == 0) return ESent::kPart;
        m_nSent += n;
    }
    return ESent::kWhole;
}

void CAnswer::TakeOverBytes() {
    // Nothing to do for a file, a shared body or a text of its own, nor on a second call.
    if (m_pPage == nullptr) return;
    // Keep may move the text (or copy it).
    KeptAnswerPtr pKept = m_pPage->Keep();
    m_pPage = nullptr;
    m_pBody = pKept->GetData();
    m_nHeld = static_cast<size_t>(pKept->GetLength());
    m_pHolder = std::move(pKept);
}
