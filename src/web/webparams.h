// CWebParams: a request's arguments, name/value pairs found by
// case-insensitive name, and the bracketed lists that page scripts post.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "web/webbuffer.h"

// One argument.  Both texts are always NUL-terminated.
class CWebParam {
public:
    CWebBuffer m_name;
    CWebBuffer m_value;
};

class CWebParams {
public:
    CWebParams() = default;
    CWebParams(const CWebParams&) = delete;
    CWebParams& operator=(const CWebParams&) = delete;
    ~CWebParams();

    // The value of the first argument named szName (any case), or null.
    const char* Get(const char* szName) const;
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
    using SSnapshot = std::vector<std::pair<std::string, std::string>>;
    SSnapshot Snapshot() const;
    void Restore(const SSnapshot& snapshot);
    // Parses form-encoded text (after its first '?', if any) into the list,
    // URL-decoding names and values.  The text is cut up in place.
    void ParseQuery(char* szText);

private:
    int Find(const char* szName) const;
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

// The argument's number (as TextToInt reads it), or nDefault when the
// argument is missing.
int GetIntArg(const CWebParams* pArgs, const char* szName, int nDefault);

// A page's answer text (a redirect target) kept in the request's
// arguments, so that it lives as long as the request.
const char* KeepAnswer(CWebParams* pArgs, const std::string& sAnswer);
