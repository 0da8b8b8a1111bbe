// CWebParams: a request's arguments, name/value pairs found by
// case-insensitive name, and the bracketed lists that page scripts post.
#pragma once

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "web/webbuffer.h"

// One argument.  The texts are always NUL-terminated.
class CWebParam {
public:
    CWebBuffer m_name;
    CWebBuffer m_value;
    // The value's bytes as the request carried them, kept only where they
    // differ from m_value (see CWebParams::GetAsSent).
    std::optional<std::string> m_sent;
};

class CWebParams {
public:
    CWebParams() = default;
    CWebParams(const CWebParams&) = delete;
    CWebParams& operator=(const CWebParams&) = delete;
    ~CWebParams();

    // The value of the first argument named szName (any case), or null:
    // as the meet stores a text (see ToMeetText).
    const char* Get(const char* szName) const;
    // The same value's bytes as the request carried them (percent-decoded
    // only), or null: for a value that names something outside the meet
    // (a folder, a printer, a login at another site), which this program
    // wrote into the page itself and must get back byte for byte.
    const char* GetAsSent(const char* szName) const;
    // Replaces the value of the argument of that name (its name stays as
    // first written) or appends a new argument.
    void Set(const char* szName, const char* szValue);
    void Remove(const char* szName);
    void RemoveAll();
    int GetCount() const { return static_cast<int>(m_aParams.size()); }
    const char* GetName(int i) const;
    const char* GetValue(int i) const;
    // The arguments as they stand, and putting them back as they stood: a
    // page written again from the start sees the request as it came, even
    // when the first writing changed or cut up its arguments.
    struct SSnapshotParam {
        std::string sName, sValue;
        std::optional<std::string> sent;  // where it differs from sValue
    };
    using SSnapshot = std::vector<SSnapshotParam>;
    SSnapshot Snapshot() const;
    void Restore(const SSnapshot& snapshot);
    // Parses form-encoded text (after its first '?', if any) into the list,
    // URL-decoding names and values and reading them as ToMeetText
    // does.  The text is cut up in place.
    void ParseQuery(char* szText);

private:
    int Find(const char* szName) const;
    // Sets the value, and the bytes as sent where they differ from it.
    void SetSent(const char* szName, const char* szValue, std::optional<std::string> sent);
    // The request's own list, no meet data: it takes no meet lock, so
    // reading or freeing a request's arguments never waits for a change
    // nor holds pages back.  Each argument stays where it is while others
    // come and go, so a value read stays valid.
    std::vector<std::unique_ptr<CWebParam>> m_aParams;
    // Each argument's index by its name in lower case, so neither a lookup
    // nor the parse of a request with many thousands of arguments walks
    // the whole list for every name.
    std::unordered_map<std::string, int> m_index;
};

// A text in the meet's own character set, Latin-1 (ISO-8859-1), which every
// text answer names: a request text, percent-decoded, or a name the system
// gives in UTF-8 (a folder, a printer) to be shown.  Browsers send what is typed
// in two ways: a form that the browser posts itself comes in the page's
// character set (taken by browsers as windows-1252; a character that it
// cannot hold comes as a "&#NNNN;" reference), while whatever a page script
// sends (encodeURIComponent, XMLHttpRequest, jQuery) is UTF-8 whatever the
// page says, and some scripts mix the two.  So every well-formed UTF-8
// sequence reads as UTF-8 and every other byte as a byte of the page's
// character set.  (A Latin-1 text that would read as UTF-8 holds a capital A
// with circumflex or tilde right before a symbol from 0x80 to 0xBF, as in
// "Ã©": no name does.)  A character that Latin-1 cannot hold becomes its
// plain look-alike (typographic quotes and dashes, the ellipsis) or
// kUnstorableMark, which shows the official that it was not kept.
inline constexpr char kUnstorableMark = '?';
std::string ToMeetText(std::string_view bytes);

// Number of items of a bracketed list "[a,b,c]"; 0 for "[]", 1 for a plain value.
int CountListItems(const char* szValue);
// Splits a bracketed list in place into at most nMax item pointers.
void SplitListItems(char* szValue, char** aItems, int nMax);

// One bracketed-list argument, split from a private copy of its value, so
// the request's arguments stay as they came.  An absent argument is an
// empty list that says so.
class CListArg {
public:
    CListArg(const CWebParams* pArgs, const char* szName);
    CListArg(const CListArg&) = delete;
    CListArg& operator=(const CListArg&) = delete;

    bool IsPresent() const { return m_bPresent; }
    int GetCount() const { return static_cast<int>(m_apItems.size()); }
    // Item i (0 <= i < GetCount()); never null.
    const char* Item(int i) const;

private:
    bool m_bPresent = false;
    std::vector<char> m_text;
    std::vector<char*> m_apItems;
};

// Every number a request carries is read here (or, for an item of a list,
// with IntOfText), never with atoi: a number of any size reads as int's
// nearest bound, and a page that computes with it reads it with the range
// (or the reader) that keeps the computation in bounds.
//
// The argument's number (as TextToInt reads it), or nDefault when the
// argument is missing.
int GetIntArg(const CWebParams* pArgs, const char* szName, int nDefault);
// The index that the argument's number, counted from 1, names (its number
// less one, see counts::IndexFromOne), or nDefault when it is missing.
int GetIndexArg(const CWebParams* pArgs, const char* szName, int nDefault);
// A number in a request text that is not a whole argument (an item of a
// bracketed list, a part of a value): as TextToInt reads it, held to nLow .. nHigh.
int IntOfText(const char* szText, int nLow = INT_MIN, int nHigh = INT_MAX);

// The request argument cut to its first nKeep bytes, empty when missing:
// CutArg as the meet stores a text (Get), CutArgAsSent in the bytes the
// request carried (GetAsSent; for values that name another computer and
// what it holds: a login, a meet, an address).
std::string CutArg(const CWebParams* pArgs, const char* szName, size_t nKeep);
std::string CutArgAsSent(const CWebParams* pArgs, const char* szName, size_t nKeep);

// A posted text that its field could not hold whole: the form's label for
// it, the text as the meet would store it, and what the field kept.
struct SCutText {
    std::string sLabel;
    std::string sPosted;
    std::string sKept;
};
using CCutTexts = std::vector<SCutText>;

// When szName was posted, stores its value (as Get gives it) into the fixed
// field of nWidth bytes, keeping at most nKeep bytes (CutFixedText), and
// notes under szLabel in cuts what the field could not hold.  False when
// the argument was not posted (the field is left as it was).
bool TakeTextArg(const CWebParams* pArgs, const char* szName, const char* szLabel, char* pField, size_t nWidth,
                 size_t nKeep, CCutTexts& cuts);
template <size_t N>
bool TakeTextArg(const CWebParams* pArgs, const char* szName, const char* szLabel, char (&szField)[N],
                 CCutTexts& cuts) {
    return TakeTextArg(pArgs, szName, szLabel, szField, N, N - 1, cuts);
}
// Stores szValue as TakeTextArg stores a posted one.
void TakeFieldText(const char* szValue, const char* szLabel, char* pField, size_t nWidth, size_t nKeep,
                   CCutTexts& cuts);

// A page's answer text (a redirect target) kept in the request's
// arguments, so that it lives as long as the request.
const char* KeepAnswer(CWebParams* pArgs, const std::string& sAnswer);
