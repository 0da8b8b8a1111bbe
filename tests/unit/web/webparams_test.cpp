// CWebParams parsing and lookup, and the bracketed lists.
#include "web/webparams.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// "name=value;name=value" of every pair in order.
std::string Pairs(const CWebParams& params) {
    std::string out;
    for (int i = 0; i < params.GetCount(); i++) {
        if (i > 0) out += ";";
        out += std::string(params.GetName(i)) + "=" + params.GetValue(i);
    }
    return out;
}

std::string Parsed(const char* szText) {
    std::string text = szText;
    CWebParams params;
    params.ParseQuery(text.data());
    return Pairs(params);
}

}  // namespace

TEST(WebParams, ParseQuery) {
    struct SCase {
        const char* szText;
        const char* szPairs;
    };
    const SCase aCases[] = {
        {"a=1&b=2&a=3", "a=3;b=2"},
        {"A=1&a=2", "A=2"},
        {"x=a%20b+c", "x=a b c"},
        {"a=1&flag", "a=1"},
        {"flag&a=1", "flag&a=1"},
        {"a=b=c", "a=b=c"},
        {"a=\r\n", "a="},
        {"a=1\r\n", "a=1"},
        {"/SeedEvent.html?eventid=4&roundid=1", "eventid=4;roundid=1"},
        {"x?y?a=1", "y?a=1"},
        {"%3Cb%3E=1", "<b>=1"},
        {"v=100%", "v=100%"},
        {"", ""},
        {"noequals", ""},
    };
    for (const SCase& c : aCases) EXPECT_EQ(Parsed(c.szText), c.szPairs) << c.szText;
}

// What a browser sends for a typed text, in whichever way the page sent it,
// is stored as typed, in Latin-1; what Latin-1 cannot hold is never stored
// as the bytes of another encoding.
TEST(WebParams, ToMeetText) {
    struct SCase {
        const char* szSent;
        const char* szStored;
    };
    const SCase aCases[] = {
        // A script's UTF-8 and a form's page character set give the same.
        {"Jos\xC3\xA9 N\xC3\xBA\xC3\xB1" "ez", "Jos\xE9 N\xFA\xF1" "ez"},
        {"Jos\xE9 N\xFA\xF1" "ez", "Jos\xE9 N\xFA\xF1" "ez"},
        {"Zo\xC3\xAB", "Zo\xEB"},
        {"\xC3\x85ngstr\xC3\xB6m", "\xC5ngstr\xF6m"},
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},
        // Typographic quotes, dashes and the ellipsis, from a script or a
        // form (windows-1252), become their plain look-alikes.
        {"O\xE2\x80\x99" "Brien", "O'Brien"},
        {"O\x92" "Brien", "O'Brien"},
        {"\x93" "Bo\x94 \xE2\x80\x9C\xE2\x80\x9D", "\"Bo\" \"\""},
        {"A\x96" "B\xE2\x80\x94" "C", "A-B-C"},
        {"\x85|\xE2\x80\xA6", "...|..."},
        // Whatever else Latin-1 cannot hold shows as '?'.
        {"\x80 \xE2\x82\xAC \x81 \x9D", "? ? ? ?"},
        {"Ha\xC5\x91s", "Ha?s"},
        {"\xF0\x9F\x8F\x83!", "?!"},
        {"\xC2\x85", "?"},
        // The reference a form sends for a character beyond its character
        // set; one below 256 was typed as it stands.
        {"Ha&#337;s", "Ha?s"},
        {"&#12354;&#8217;", "?'"},
        {"&#233; &#39; &#; &#x151; &#1114112; &#337", "&#233; &#39; &#; &#x151; &#1114112; &#337"},
        // A script's mix: Latin-1 bytes beside UTF-8 beyond them.
        {"Zo\xEB \xE2\x82\xAC", "Zo\xEB ?"},
        // Bytes that are no well-formed UTF-8 are the page's own.
        {"\xC3", "\xC3"},
        {"\xC3(", "\xC3("},
        {"\xC0\xAF", "\xC0\xAF"},
        {"\xE0\x9F\xBF", "\xE0?\xBF"},
        {"\xED\xA0\xBF", "\xED\xA0\xBF"},
        {"\xF4\x90\x80\xA0", "\xF4?" "?\xA0"},
        {"\xE2\x80", "\xE2?"},
        {"plain <b> & 'text' +", "plain <b> & 'text' +"},
        {"", ""},
    };
    for (const SCase& c : aCases) EXPECT_EQ(ToMeetText(c.szSent), c.szStored) << c.szSent;
}

TEST(WebParams, ParseQueryStoresTextAsTyped) {
    EXPECT_EQ(Parsed("last=N%C3%BA%C3%B1ez&first=Jos%E9&team=%C3%85+%26+M"),
              "last=N\xFA\xF1" "ez;first=Jos\xE9;team=\xC5 & M");
    EXPECT_EQ(Parsed("n%C3%A4me=Ha%26%23337%3Bs"), "n\xE4me=Ha?s");
}

// A value that names something outside the meet (a folder, a printer) comes
// back byte for byte as the page wrote it, also after the arguments were
// put back as they came.
TEST(WebParams, ValuesAsSent) {
    CWebParams params;
    std::string text = "meetdir=%2Fdata%2FZ%C3%BC" "rich&lname=Z%C3%BC" "rich&plain=a";
    params.ParseQuery(text.data());
    EXPECT_STREQ(params.Get("meetdir"), "/data/Z\xFC" "rich");
    EXPECT_STREQ(params.GetAsSent("MEETDIR"), "/data/Z\xC3\xBC" "rich");
    EXPECT_STREQ(params.GetAsSent("plain"), "a");
    EXPECT_EQ(params.GetAsSent("missing"), nullptr);

    const CWebParams::SSnapshot snapshot = params.Snapshot();
    params.Set("meetdir", "/other");
    EXPECT_STREQ(params.GetAsSent("meetdir"), "/other");
    params.Restore(snapshot);
    EXPECT_STREQ(params.Get("lname"), "Z\xFC" "rich");
    EXPECT_STREQ(params.GetAsSent("lname"), "Z\xC3\xBC" "rich");
    EXPECT_STREQ(params.GetAsSent("plain"), "a");
}

// A cut argument keeps its first bytes, as the meet stores the text or as
// the request carried it; a missing one, or no arguments at all, is empty.
TEST(WebParams, CutArguments) {
    CWebParams params;
    std::string text = "host=Z%C3%BC" "rich-pc&url=PdfHeatSheet.pdf%3Feventid%3D3&empty=";
    params.ParseQuery(text.data());
    struct {
        const CWebParams* pArgs;
        const char* szName;
        size_t nKeep;
        std::string sMeetText, sAsSent;
    } cases[] = {
        {&params, "host", 100, "Z\xFC" "rich-pc", "Z\xC3\xBC" "rich-pc"},
        {&params, "HOST", 2, "Z\xFC", "Z\xC3"},  // a byte count: a character may be cut in two
        {&params, "url", 16, "PdfHeatSheet.pdf", "PdfHeatSheet.pdf"},
        {&params, "url", 0, "", ""},
        {&params, "empty", 10, "", ""},
        {&params, "missing", 10, "", ""},
        {nullptr, "host", 10, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CutArg(c.pArgs, c.szName, c.nKeep), c.sMeetText) << c.szName << " " << c.nKeep;
        EXPECT_EQ(CutArgAsSent(c.pArgs, c.szName, c.nKeep), c.sAsSent) << c.szName << " " << c.nKeep;
    }
}

// A number of any size reads as int's nearest bound (never wrapped as atoi
// wraps it); a number counted from 1 names the index one less, held to
// int's range.
TEST(WebParams, NumbersAreReadWithinTheirRange) {
    CWebParams params;
    std::string text = "small=-2147483648&big=4294967300&huge=99999999999999999999&lane=4&zero=0&text=x7&sum=12,13";
    params.ParseQuery(text.data());
    const struct {
        const char* szName;
        int nPlain;  // GetIntArg, default 5
        int nIndex;  // GetIndexArg, default 5
    } cases[] = {
        {"small", INT_MIN, INT_MIN},
        {"big", INT_MAX, INT_MAX - 1},
        {"huge", INT_MAX, INT_MAX - 1},
        {"lane", 4, 3},
        {"zero", 0, -1},
        {"text", 0, -1},
        {"sum", 12, 11},
        {"missing", 5, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetIntArg(&params, c.szName, 5), c.nPlain) << c.szName;
        EXPECT_EQ(GetIndexArg(&params, c.szName, 5), c.nIndex) << c.szName;
    }
    EXPECT_EQ(IntOfText("4", -1, 8), 4);
    EXPECT_EQ(IntOfText("-2147483649"), INT_MIN);
    EXPECT_EQ(IntOfText("4294967297,5", 0, 100), 100);
    EXPECT_EQ(IntOfText(nullptr), 0);
}

TEST(WebParams, LookupIsCaseInsensitive) {
    CWebParams params;
    std::string text = "A=1&a=2&Name=O%27Brien";
    params.ParseQuery(text.data());
    ASSERT_NE(params.Get("a"), nullptr);
    EXPECT_STREQ(params.Get("a"), "2");
    EXPECT_STREQ(params.GetName(0), "A");
    EXPECT_STREQ(params.Get("NAME"), "O'Brien");
    EXPECT_EQ(params.Get("missing"), nullptr);
    EXPECT_EQ(params.GetName(2), nullptr);
    EXPECT_EQ(params.GetValue(-1), nullptr);

    params.Set("empty", nullptr);
    ASSERT_NE(params.Get("empty"), nullptr);
    EXPECT_STREQ(params.Get("empty"), "");
    params.Remove("a");
    EXPECT_EQ(Pairs(params), "Name=O'Brien;empty=");
    params.Remove("nothing");
    params.Set("last", "3");
    params.Remove("name");
    EXPECT_EQ(Pairs(params), "empty=;last=3");
    EXPECT_STREQ(params.Get("LAST"), "3");
    params.Set("last", "4");
    EXPECT_EQ(Pairs(params), "empty=;last=4");
    params.RemoveAll();
    EXPECT_EQ(params.Get("last"), nullptr);
    EXPECT_EQ(params.GetCount(), 0);
}

TEST(WebParams, CountListItems) {
    struct SCase {
        const char* szValue;
        int nCount;
    };
    const SCase aCases[] = {{"[]", 0}, {"[5]", 1}, {"[1,2,3]", 3}, {"7", 1}, {"[1,2,]", 3}, {"1,2", 1}};
    for (const SCase& c : aCases) EXPECT_EQ(CountListItems(c.szValue), c.nCount) << c.szValue;
}

TEST(WebParams, SplitListItems) {
    struct SCase {
        const char* szValue;
        int nMax;
        std::vector<std::string> aItems;
    };
    const std::vector<SCase> aCases = {
        {"[1, 2,\t3]", 3, {"1", "2", "3"}},
        {"[ 1 ]", 1, {" 1 "}},
        {"[1,2,3]", 2, {"1", "2"}},
        {"[a ,b,]", 3, {"a ", "b", ""}},
        {"plain", 1, {"plain"}},
    };
    for (const SCase& c : aCases) {
        std::string value = c.szValue;
        std::vector<char*> aItems(c.aItems.size() + 1, nullptr);
        SplitListItems(value.data(), aItems.data(), c.nMax);
        for (size_t i = 0; i < c.aItems.size(); i++) {
            ASSERT_NE(aItems[i], nullptr) << c.szValue << " item " << i;
            EXPECT_EQ(std::string(aItems[i]), c.aItems[i]) << c.szValue << " item " << i;
        }
        EXPECT_EQ(aItems[c.aItems.size()], nullptr) << c.szValue << ": more items than max";
    }
}
