// CWebParams, the bracketed lists and the numbers of arguments.
#include "web/webparams.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/counts.h"
#include "core/textutil.h"

namespace {

// Holds the named arguments of a request, turns their bytes into the Latin-1 text that is stored,
// and reads lists, numbers and bounded texts from them. ParseQuery splits and decodes the pairs,
// passes them through ToMeetText and stores them with SetSent, which also keeps the text as sent
// where conversion changed it. Parameters stay in a list, with an index from lower-cased name to
// position; the two must change together. The argument readers go through Get or GetAsSent, where
// null means that the argument is absent.
const char* TextOf(const CWebBuffer& buffer) { return buffer.GetData() != nullptr ? buffer.GetData() : ""; }

// The index key of a name: ASCII letters in lower case, as strcasecmp
// compares them.
std::string NameKey(const char* szName) {
    std::string s(szName);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The characters that windows-1252 puts at 0x80 to 0x9F (the control
// character of the same code where it has none).
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Appends character c as Latin-1 stores it.
void AppendStored(std::string& out, char32_t c) {
    // Codes 0x80 to 0x9F are left out on purpose: they reach the switch and end as the mark, as
    // does a character such as U+20AC that has no plain substitute.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out += static_cast<char>(c);
        return;
    }
    switch (c) {
        case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032: case 0x02BC:
            out += '\'';
            return;
        case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033:
            out += '"';
            return;
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
            out += '-';
            return;
        case 0x2026:
            out += "...";
            return;
        default:
            out += kUnstorableMark;
    }
}

// The length of the well-formed UTF-8 sequence at the start of text (2 to
// 4), with its character in c; 0 when none starts there.
size_t Utf8Sequence(std::string_view text, char32_t& c) {
    // Reading past the end gives 0, which fails the range checks below, so a sequence cut off at
    // the end of the text is refused without an access beyond it.
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned b0 = byte(0);
    size_t n;
    unsigned nLow = 0x80, nHigh = 0xBF;  // the range of the second byte
    // 0xC0 and 0xC1 are not accepted as lead bytes because they could only start overlong forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) nLow = 0xA0;   // no overlong form
        if (b0 == 0xED) nHigh = 0x9F;  // no surrogate
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) nLow = 0x90;
        if (b0 == 0xF4) nHigh = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (byte(1) < nLow || byte(1) > nHigh) return 0;
    // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    // E2 80 99 goes from 0x2 to 0x80 to 0x2019. Callers must ignore c when the result is 0, as it
    // may be half built.
    c = b0 & (0x7Fu >> n);
    for (size_t i = 1; i < n; i++) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    return n;
}

// The length of a "&#NNNN;" reference at the start of text to a character
// beyond Latin-1 (one a browser's form could not send in the page's
// character set), with the character in c; 0 when there is none.  A
// reference below 256 is text the official typed and stays as it is.
size_t CharacterReference(std::string_view text, char32_t& c) {
    if (text.size() < 4 || text[0] != '&' || text[1] != '#') return 0;
    c = 0;
    size_t i = 2;
    // At most eight digits are taken, so c cannot overflow. "&#8217;" gives c = 0x2019 and length
    // 7.
    for (; i < text.size() && i < 10 && text[i] >= '0' && text[i] <= '9'; i++) c = c * 10 + (text[i] - '0');
    if (i == 2 || i >= text.size() || text[i] != ';' || c <= 0xFF || c > 0x10FFFF) return 0;
    return i + 1;
}

}  // namespace

std::string ToMeetText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char32_t c;
        // UTF-8 is tried first and single bytes are the fallback, decided anew at each position.
        // C3 A9 becomes the one byte E9, while a lone E9 stays E9. Converting stored text again
        // could merge two of its characters, so this belongs on received bytes only.
        size_t n = b < 0x80 ? CharacterReference(bytes.substr(i), c) : Utf8Sequence(bytes.substr(i), c);
        if (n == 0) {
            // One byte of the page's character set.
            n = 1;
            // From 0xA0 up, windows-1252 and Latin-1 agree, so the byte is its own code. A lone
            // 0x92 maps to U+2019 and is stored as an apostrophe.
            c = b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b;
        }
        AppendStored(out, c);
        i += n;
    }
    return out;
}

CWebParams::~CWebParams() { RemoveAll(); }

int CWebParams::Find(const char* szName) const {
    if (szName == nullptr) return -1;
    const auto it = m_index.find(NameKey(szName));
    return it != m_index.end() ? it->second : -1;
}

// Null means no such parameter, and "" a parameter with an empty value. The pointer leads into the
// stored parameter and is good only until that one is set again or removed.
const char* CWebParams::Get(const char* szName) const {
    int i = Find(szName);
    return i < 0 ? nullptr : TextOf(m_aParams[static_cast<size_t>(i)]->m_value);
}

const char* CWebParams::GetAsSent(const char* szName) const {
    int i = Find(szName);
    if (i < 0) return nullptr;
    const CWebParam& param = *m_aParams[static_cast<size_t>(i)];
    return param.m_sent ? param.m_sent->c_str() : TextOf(param.m_value);
}

// Stores the text without conversion. Passing no sent text also drops an earlier one, so GetAsSent
// cannot return a stale value.
void CWebParams::Set(const char* szName, const char* szValue) { SetSent(szName, szValue, std::nullopt); }

void CWebParams::SetSent(const char* szName, const char* szValue, std::optional<std::string> sent) {
    if (szName == nullptr) return;
    if (szValue == nullptr) szValue = "";
    int i = Find(szName);
    CWebParam* pParam;
    // A repeated name overwrites the value but keeps its place and first spelling: "a=1&A=2"
    // leaves one parameter "a" with value "2".
    if (i >= 0) {
        pParam = m_aParams[static_cast<size_t>(i)].get();
    } else {
        // The count is taken before the push, so it is the position the new parameter will have.
        m_index.emplace(NameKey(szName), GetCount());
        m_aParams.push_back(std::make_unique<CWebParam>());
        pParam = m_aParams.back().get();
        pParam->m_name = CWebBuffer(szName);
    }
    // The new buffer is complete before the old one is released, so szValue may point into the
    // value being replaced.
    pParam->m_value = CWebBuffer(szValue);
    pParam->m_sent = std::move(sent);
}

CWebParams::SSnapshot CWebParams::Snapshot() const {
    SSnapshot snapshot;
    snapshot.reserve(m_aParams.size());
    for (const auto& pParam : m_aParams)
        snapshot.push_back({TextOf(pParam->m_name), TextOf(pParam->m_value), pParam->m_sent});
    return snapshot;
}

void CWebParams::Restore(const SSnapshot& snapshot) {
    RemoveAll();
    for (const SSnapshotParam& param : snapshot)
        SetSent(param.sName.c_str(), param.sValue.c_str(), param.sent);
}

void CWebParams::Remove(const char* szName) {
    int i = Find(szName);
    if (i < 0) return;
    m_aParams.erase(m_aParams.begin() + i);
    m_index.erase(NameKey(szName));
    // Every position behind the erased one drops by one, or the index would lead to the wrong
    // parameter: removing position 1 turns 2 into 1.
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

// Cuts the text up in place, so the caller must pass a writable buffer and not expect it whole
// afterwards.
void CWebParams::ParseQuery(char* szText) {
    if (szText == nullptr || *szText == '\0') return;
    size_t n = strlen(szText);
    while (n > 0 && (szText[n - 1] == '\r' || szText[n - 1] == '\n')) szText[--n] = '\0';
    char* p = strchr(szText, '?');
    // Text with no '?' is parsed from its start, so bare pairs work as well as a full address.
    p = p != nullptr ? p + 1 : szText;
    // Percent-decoding never lengthens a text.
    std::vector<char> name(n + 1);
    std::vector<char> value(n + 1);
    while (*p != '\0') {
        char* pEquals = strchr(p, '=');
        // A last piece without '=' is ignored.
        if (pEquals == nullptr) break;
        *pEquals = '\0';
        char* pValue = pEquals + 1;
        // The pair is cut at its separators before decoding, so an encoded '&' or '=' stays part
        // of the name or value.
        char* pAmp = strchr(pValue, '&');
        char* pNext = pAmp != nullptr ? pAmp + 1 : pValue + strlen(pValue);
        if (pAmp != nullptr) *pAmp = '\0';
        UrlDecode(p, name.data());
        UrlDecode(pValue, value.data());
        std::string sSent = value.data();
        const std::string sValue = ToMeetText(sSent);
        SetSent(ToMeetText(name.data()).c_str(), sValue.c_str(),
                sValue != sSent ? std::optional<std::string>(std::move(sSent)) : std::nullopt);
        p = pNext;
    }
}

// Text without brackets counts as one item, so "7" gives 1, as does an empty text. "[1,2,3]" gives
// 3 and "[]" gives 0.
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

// The items point into szValue, which is cut up and must outlive them. Entries of aItems beyond
// the items found are not written, so the caller has to preset them.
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
        // Blanks are skipped only after a comma. Stepping back afterwards lets the loop examine
        // the item's first character, which matters for empty items: in "[1,,2]" that character is
        // the next comma.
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
    // The text is copied with its terminator because splitting writes into it, while the stored
    // parameter must stay whole.
    m_text.assign(szValue, szValue + strlen(szValue) + 1);
    // Counting has to come first, since splitting overwrites the commas and the closing bracket.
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
    // The default is only for an absent argument; one that is present but empty goes through
    // TextToInt.
    return szValue ? TextToInt(szValue) : nDefault;
}

int GetIndexArg(const CWebParams* pArgs, const char* szName, int nDefault) {
    const char* szValue = pArgs ? pArgs->Get(szName) : nullptr;
    // The default does not pass through IndexFromOne, so callers give it in the already converted
    // form.
    return szValue ? counts::IndexFromOne(TextToInt(szValue)) : nDefault;
}

int IntOfText(const char* szText, int nLow, int nHigh) {
    // nLow must not exceed nHigh, as std::clamp requires.
    return std::clamp(TextToInt(szText != nullptr ? szText : ""), nLow, nHigh);
}

namespace {

std::string CutText(const char* szValue, size_t nKeep) {
    // strnlen reads no further than nKeep bytes. An absent argument gives an empty string, so
    // callers cannot tell it from an empty one.
    return szValue ? std::string(szValue, strnlen(szValue, nKeep)) : std::string();
}

}  // namespace

std::string CutArg(const CWebParams* pArgs, const char* szName, size_t nKeep) {
    return CutText(pArgs ? pArgs->Get(szName) : nullptr, nKeep);
}

std::string CutArgAsSent(const CWebParams* pArgs, const char* szName, size_t nKeep) {
    return CutText(pArgs ? pArgs->GetAsSent(szName) : nullptr, nKeep);
}

void TakeFieldText(const char* szValue, const char* szLabel, char* pField, size_t nWidth, size_t nKeep,
                   CCutTexts& cuts) {
    if (nWidth == 0) return;
    // The limit is the smaller of nKeep and the room before the terminator: width 10 with nKeep 20
    // allows 9.
    const size_t nKept = FittingLength(szValue, std::min(nKeep, nWidth - 1));
    std::memmove(pField, szValue, nKept);
    // Clearing the whole rest terminates the field and leaves nothing of a longer earlier text
    // behind.
    std::memset(pField + nKept, 0, nWidth - nKept);
    // A character left over at nKept means the text was cut, so the label, the full text and the
    // kept part are recorded.
    if (szValue[nKept] != 0) cuts.push_back({szLabel, szValue, std::string(pField, nKept)});
}

bool TakeTextArg(const CWebParams* pArgs, const char* szName, const char* szLabel, char* pField, size_t nWidth,
                 size_t nKeep, CCutTexts& cuts) {
    const char* szValue = pArgs != nullptr ? pArgs->Get(szName) : nullptr;
    // An absent argument leaves the field as it was, whereas an empty one goes on and clears it.
    if (szValue == nullptr) return false;
    TakeFieldText(szValue, szLabel, pField, nWidth, nKeep, cuts);
    return true;
}

// Stores the answer as a parameter so that the returned pointer outlives sAnswer. It holds until
// the next call with the same pArgs, which must not be null, or until the parameters are removed.
const char* KeepAnswer(CWebParams* pArgs, const std::string& sAnswer) {
    pArgs->Set("\x01answer", sAnswer.c_str());
    return pArgs->Get("\x01answer");
}
