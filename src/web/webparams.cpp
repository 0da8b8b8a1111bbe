// CWebParams, the bracketed lists and the numbers of arguments.
#include "web/webparams.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/textutil.h"

namespace {

const char* TextOf(const CWebBuffer& buffer) { return buffer.GetData() != nullptr ? buffer.GetData() : ""; }

// The index key of a name: ASCII letters in lower case, as strcasecmp
// compares them.
std::string NameKey(const char* szName) {
    std::string s(szName);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

CWebParams::~CWebParams() { RemoveAll(); }

int CWebParams::Find(const char* szName) const {
    if (szName == nullptr) return -1;
    const auto it = m_index.find(NameKey(szName));
    return it != m_index.end() ? it->second : -1;
}

const char* CWebParams::Get(const char* szName) const {
    int i = Find(szName);
    return i < 0 ? nullptr : TextOf(m_aParams[static_cast<size_t>(i)]->m_value);
}

void CWebParams::Set(const char* szName, const char* szValue) {
    if (szName == nullptr) return;
    if (szValue == nullptr) szValue = "";
    int i = Find(szName);
    if (i >= 0) {
        m_aParams[static_cast<size_t>(i)]->m_value = CWebBuffer(szValue);
        return;
    }
    CWebParam param;
    param.m_name = CWebBuffer(szName);
    param.m_value = CWebBuffer(szValue);
    m_index.emplace(NameKey(szName), GetCount());
    m_aParams.push_back(std::make_unique<CWebParam>(std::move(param)));
}

CWebParams::SSnapshot CWebParams::Snapshot() const {
    SSnapshot snapshot;
    snapshot.reserve(m_aParams.size());
    for (const auto& pParam : m_aParams) snapshot.emplace_back(TextOf(pParam->m_name), TextOf(pParam->m_value));
    return snapshot;
}

void CWebParams::Restore(const SSnapshot& snapshot) {
    RemoveAll();
    for (const auto& [sName, sValue] : snapshot) Set(sName.c_str(), sValue.c_str());
}

void CWebParams::Remove(const char* szName) {
    int i = Find(szName);
    if (i < 0) return;
    m_aParams.erase(m_aParams.begin() + i);
    m_index.erase(NameKey(szName));
    for (auto& entry : m_index)
        if (entry.second > i) --entry.second;
}

void CWebParams::RemoveAll() {
    m_index.clear();
    m_aParams.clear();
}

const char* CWebParams::GetName(int i) const {
    if (i < 0 || i >= GetCount()) return nullptr;
    return TextOf(m_aParams[static_cast<size_t>(i)]->m_name);
}

const char* CWebParams::GetValue(int i) const {
    if (i < 0 || i >= GetCount()) return nullptr;
    return TextOf(m_aParams[static_cast<size_t>(i)]->m_value);
}

void CWebParams::ParseQuery(char* szText) {
    if (szText == nullptr || *szText == '\0') return;
    size_t n = strlen(szText);
    while (n > 0 && (szText[n - 1] == '\r' || szText[n - 1] == '\n')) szText[--n] = '\0';
    char* p = strchr(szText, '?');
    p = p != nullptr ? p + 1 : szText;
    // Decoding never lengthens a text.
    std::vector<char> name(n + 1);
    std::vector<char> value(n + 1);
    while (*p != '\0') {
        char* pEquals = strchr(p, '=');
        if (pEquals == nullptr) break;
        *pEquals = '\0';
        char* pValue = pEquals + 1;
        char* pAmp = strchr(pValue, '&');
        char* pNext = pAmp != nullptr ? pAmp + 1 : pValue + strlen(pValue);
        if (pAmp != nullptr) *pAmp = '\0';
        UrlDecode(p, name.data());
        UrlDecode(pValue, value.data());
        Set(name.data(), value.data());
        p = pNext;
    }
}

int CountListItems(const char* szValue) {
    if (szValue == nullptr) return 0;
    if (strcmp(szValue, "[]") == 0) return 0;
    const char* pOpen = strchr(szValue, '[');
    const char* pClose = strchr(szValue, ']');
    if (pOpen == nullptr || pClose == nullptr) return 1;
    int n = 1;
    for (const char* p = pOpen + 1; p < pClose; p++)
        if (*p == ',') n++;
    return n;
}

void SplitListItems(char* szValue, char** aItems, int nMax) {
    if (szValue == nullptr || aItems == nullptr || nMax <= 0) return;
    char* pOpen = strchr(szValue, '[');
    char* pClose = strchr(szValue, ']');
    if (pOpen == nullptr || pClose == nullptr) {
        aItems[0] = szValue;
        return;
    }
    *pClose = '\0';
    int n = 0;
    aItems[n++] = pOpen + 1;
    for (char* p = pOpen + 1; *p != '\0'; p++) {
        if (*p != ',') continue;
        *p = '\0';  // ends the item before it, also the last one stored
        if (n >= nMax) break;
        p++;
        while (*p == ' ' || *p == '\t') p++;
        aItems[n++] = p;
        p--;  // the loop steps onto the item again
    }
}

CListArg::CListArg(const CWebParams* pArgs, const char* szName) {
    const char* szValue = pArgs != nullptr ? pArgs->Get(szName) : nullptr;
    if (szValue == nullptr) return;
    m_bPresent = true;
    m_text.assign(szValue, szValue + strlen(szValue) + 1);
    const int n = CountListItems(m_text.data());
    m_apItems.assign(static_cast<size_t>(n), nullptr);
    if (n > 0) SplitListItems(m_text.data(), m_apItems.data(), n);
}

const char* CListArg::Item(int i) const {
    const char* p = i >= 0 && i < GetCount() ? m_apItems[static_cast<size_t>(i)] : nullptr;
    return p != nullptr ? p : "";
}

int GetIntArg(const CWebParams* pArgs, const char* szName, int nDefault) {
    const char* szValue = pArgs ? pArgs->Get(szName) : nullptr;
    return szValue ? TextToInt(szValue) : nDefault;
}

const char* KeepAnswer(CWebParams* pArgs, const std::string& sAnswer) {
    pArgs->Set("\x01answer", sAnswer.c_str());
    return pArgs->Get("\x01answer");
}
