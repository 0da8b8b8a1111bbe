// Pieces of pages that follow from the meet alone, kept once per change of
// the meet (its content count, see CLock): a page that holds such a piece
// copies the kept text instead of writing it again.  Its own mutex guards it,
// so pages in a shared hold of the meet lock fill it side by side.  Only a
// read-only hold uses it, where the meet is as the count says.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "core/lock.h"
#include "web/webbuffer.h"

class CDatabase;

template <class Key>
class CKeptTexts {
public:
    // Appends the text kept for key to the page, or calls write() (which
    // appends it) and keeps what it appended.
    template <class Write>
    void Append(const CDatabase* pMeet, const Key& key, CWebBuffer* pPage, Write write) {
        if (AppendKept(pMeet, key, pPage)) return;
        if (pPage->GetLength() == 0) pPage->Printf("%s", "");
        const int nStart = pPage->GetLength() - 1;  // at the terminator
        write();
        Keep(pMeet, key, pPage->GetData() + nStart, pPage->GetLength() - 1 - nStart);
    }

private:
    bool AppendKept(const CDatabase* pMeet, const Key& key, CWebBuffer* pPage) {
        if (!CLock::InReadOnlyHold()) return false;
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!IsCurrent(pMeet)) return false;
        const auto it = m_mapTexts.find(key);
        if (it == m_mapTexts.end()) return false;
        pPage->Append(it->second.data(), static_cast<int>(it->second.size()));
        return true;
    }
    void Keep(const CDatabase* pMeet, const Key& key, const char* pText, int nLength) {
        if (!CLock::InReadOnlyHold()) return;
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!IsCurrent(pMeet)) {
            m_mapTexts.clear();
            m_pMeet = pMeet;
            m_nStamp = CLock::MeetContentCount();
        }
        m_mapTexts[key].assign(pText, static_cast<size_t>(nLength));
    }
    bool IsCurrent(const CDatabase* pMeet) const {
        return m_pMeet == pMeet && m_nStamp == CLock::MeetContentCount();
    }

    std::mutex m_mutex;
    const CDatabase* m_pMeet = nullptr;
    uint64_t m_nStamp = 0;
    std::map<Key, std::string> m_mapTexts;
};
