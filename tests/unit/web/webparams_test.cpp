// CWebParams parsing and lookup, and the bracketed lists.
#include "web/webparams.h"

#include <gtest/gtest.h>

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
