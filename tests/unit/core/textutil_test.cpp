// Tests of the shared text utilities.
#include "core/textutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The edge cases of the converters as one table: what goes in, what comes out.
struct SConvertCase {
    const char* szName;
    std::string (*pConvert)(const char*);
    const char* szInput;
    const char* szExpected;
};

// Decoding never lengthens the text, since %41 shrinks from three bytes to one, so the input
// length plus the terminator is enough.
std::string Decode(const char* s) {
    std::vector<char> buf(std::strlen(s) + 1);
    return UrlDecode(s, buf.data());
}
std::string Encode(const char* s) {
    std::vector<char> buf(std::strlen(s) * 3 + 1);
    return UrlEncode(s, buf.data());
}
// A byte can grow to six, as 0xE9 does in &#233;, which sets the buffer size.
std::string Html(const char* s) {
    std::vector<char> buf(std::strlen(s) * 6 + 1);
    return HtmlEncodeNonAlpha(s, buf.data());
}
std::string SafeKeep(const char* s) {
    std::vector<char> buf(std::strlen(s) + 1);
    return MakeSafeFileName(s, buf.data(), true);
}
// With false a blank becomes an underscore too: in "A/B: Final" the colon and the blank give two
// in a row.
std::string SafeNoBlanks(const char* s) {
    std::vector<char> buf(std::strlen(s) + 1);
    return MakeSafeFileName(s, buf.data(), false);
}
// A fraction of a cent is rounded up, not to the nearest cent: 12.341 must give $12.35.
std::string Money(const char* s) {
    char buf[64];
    return FormatMoney(std::stof(s), buf);
}
// Trimming works on writable text, so the literal is copied first; the result is turned into a
// string before that copy goes away.
std::string Trim(const char* s) {
    std::string copy = s;
    return TrimWhitespace(copy.data());
}
std::string Lower(const char* s) {
    std::vector<char> buf(std::strlen(s) + 1);
    return CopyLowerCase(s, buf.data());
}
std::string FileName(const char* s) { return GetFileNamePart(s); }
// The text ends at the first carriage return or line feed, whichever comes first, so "ab\rcd\n"
// keeps only "ab".
std::string CrLf(const char* s) {
    std::string copy = s;
    return StripCrLf(copy.data());
}

TEST(TextUtil, ConvertersTable) {
    // An escape without two digits is kept as it stands, so "abc%4" decodes to itself. The URL
    // encoder writes lower-case hex and escapes even the hyphen; the HTML one escapes digits but
    // leaves blanks alone.
    const SConvertCase cases[] = {
        {"decode plus and slash", Decode, "a+b%2Fc", "a b/c"},
        {"decode upper letter", Decode, "%41", "A"},
        {"decode lower hex", Decode, "%e9x", "\xe9x"},
        {"decode trailing percent", Decode, "abc%", "abc%"},
        {"decode percent and one digit", Decode, "abc%4", "abc%4"},
        {"decode percent alone", Decode, "%", "%"},
        {"encode slash and blank", Encode, "a/b c", "a%2fb+c"},
        {"encode high byte", Encode, "\xe9", "%e9"},
        {"encode punctuation", Encode, "O'Brien&A-M", "O%27Brien%26A%2dM"},
        {"html digits and marks", Html, "A&M 5", "A&#38;M &#53;"},
        {"html quote and high byte", Html, "O'\xe9", "O&#39;&#233;"},
        {"safe name keeps blanks", SafeKeep, "Boys 4x100 (Final)", "Boys 4x100 _Final_"},
        {"safe name without blanks", SafeNoBlanks, "A/B: Final", "A_B__Final"},
        {"safe name high byte", SafeKeep, "Caf\xe9", "Caf_"},
        {"money rounds a fraction of a cent up", Money, "4.999999", "$5.00"},
        {"money 12.341", Money, "12.341", "$12.35"},
        {"money half dollar", Money, "12.5", "$12.50"},
        {"money zero", Money, "0", "$0.00"},
        {"money negative", Money, "-5", "-$5.00"},
        {"trim both ends", Trim, " \t a b \r\n", "a b"},
        {"trim only blanks", Trim, "   \t", ""},
        {"trim empty", Trim, "", ""},
        {"lower case", Lower, "Boys 100 M", "boys 100 m"},
        {"file name after mixed separators", FileName, "C:\\meets\\a/b.txt", "b.txt"},
        {"file name without folder", FileName, "b.txt", "b.txt"},
        {"strip line feed then carriage return", CrLf, "ab\r\ncd", "ab"},
        {"strip carriage return alone", CrLf, "ab\rcd\n", "ab"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.pConvert(c.szInput), c.szExpected) << c.szName;
}

TEST(TextUtil, HexHelpers) {
    EXPECT_EQ(HexPairToByte('2', 'f'), 0x2F);
    // The result must be unsigned or wider than a char: a signed char would give -1 here, not 255.
    EXPECT_EQ(HexPairToByte('F', 'F'), 0xFF);
    EXPECT_EQ(HexPairToByte('0', 'a'), 0x0A);
    char buf[3];
    EXPECT_STREQ(ByteToHex(0xE9, buf), "e9");
    EXPECT_STREQ(ByteToHex(0x05, buf), "05");
    EXPECT_EQ(ToUpperAscii('a'), 'A');
    EXPECT_EQ(ToUpperAscii('Z'), 'Z');
    EXPECT_EQ(ToUpperAscii('{'), '{');
}

// The sized encoders stop before a sequence that does not fit and always
// terminate; a guard byte after the stated size stays untouched.
TEST(TextUtil, SizedEncodersNeverOverrun) {
    struct SCase {
        bool bHtml;
        const char* szInput;
        // nSize includes the terminator. "ab%2f" is five bytes and needs 6; at 4 the whole escape
        // is dropped, leaving "ab".
        size_t nSize;
        const char* szExpected;
    } cases[] = {
        {false, "ab/c", 4, "ab"},  // "%2f" would need 3 more and the terminator
        {false, "ab/c", 6, "ab%2f"}, {false, "ab/c", 7, "ab%2fc"},   {false, "abc", 1, ""},
        {true, "a5b", 5, "a"},  // "&#53;" is five bytes
        {true, "a5b", 7, "a&#53;"},  {true, "a\xffz", 8, "a&#255;"}, {true, "a\xffz", 9, "a&#255;z"},
    };
    for (const auto& c : cases) {
        // One byte more than the stated size is allocated and filled with '#', so a write one past
        // the end shows up as a changed guard.
        std::vector<char> buf(c.nSize + 1, '#');
        if (c.bHtml)
            HtmlEncodeNonAlpha(c.szInput, buf.data(), c.nSize);
        else
            UrlEncode(c.szInput, buf.data(), c.nSize);
        EXPECT_STREQ(buf.data(), c.szExpected) << c.szInput << " in " << c.nSize;
        EXPECT_EQ(buf[c.nSize], '#') << c.szInput << " in " << c.nSize;
    }
}

TEST(TextUtil, StrStrNoCase) {
    const char* szHeader = "Host: x\r\nContent-Length: 12\r\n";
    // "Host: x" and its line break take nine bytes, and the pointer returned leads into the
    // searched text.
    EXPECT_EQ(StrStrNoCase(szHeader, "CONTENT-LENGTH"), szHeader + 9);
    EXPECT_EQ(StrStrNoCase(szHeader, "content-lengthx"), nullptr);
    // Unlike strstr, an empty search text finds nothing.
    EXPECT_EQ(StrStrNoCase(szHeader, ""), nullptr);
    EXPECT_EQ(StrStrNoCase("ab", "abc"), nullptr);
    // The first 'a' matches but the next character is not a 'b', so the search has to start again
    // one character on. Comparing with a string compares the text, not the pointers.
    EXPECT_EQ(StrStrNoCase("aab", "AB"), std::string("ab"));
}

std::vector<std::string> Split(const char* szLine, char cDelim, int nMax) {
    std::string line = szLine;
    // At least one slot is kept so that a limit of zero or less still gets a valid array.
    std::vector<char*> fields(nMax > 0 ? nMax : 1);
    const int n = SplitFields(fields.data(), nMax, line.data(), cDelim);
    // The fields point into line, so they are copied to strings before it is destroyed.
    return std::vector<std::string>(fields.begin(), fields.begin() + n);
}

TEST(TextUtil, SplitFields) {
    using V = std::vector<std::string>;
    struct SCase {
        const char* szLine;
        char cDelim;
        int nMax;
        V expected;
    } cases[] = {
        {"a,\"b,c\",d", ',', 10, V{"a", "b,c", "d"}},
        {"a,\"x\"\"y\"\"z\",d", ',', 10, V{"a", "x\"y\"z", "d"}},
        {"a,  b  ,c  ", ',', 10, V{"a", "b  ", "c"}},  // the line's end loses its blanks
        {" a ,b", ',', 10, V{" a ", "b"}},             // field 0 is left as it is
        {"a,'b',c", ',', 10, V{"a", "b'", "c"}},       // an apostrophe is only dropped
        {"a|b|c|d", '|', 2, V{"a", "b|c|d"}},          // the last field keeps the rest
        {"abc", ',', 10, V{"abc"}},
        {"a,,b", ',', 10, V{"a", "", "b"}},
        {"a,\"open,b", ',', 10, V{"a", "open", "b"}},  // no closing quote
    };
    for (const auto& c : cases) EXPECT_EQ(Split(c.szLine, c.cDelim, c.nMax), c.expected) << c.szLine;

    char* apFields[2];
    EXPECT_EQ(SplitFields(apFields, 2, nullptr, ','), 0);
    std::string line = "x;y";
    EXPECT_EQ(SplitFields(line.data(), ';', 4, apFields), 2);  // the other argument order
    EXPECT_STREQ(apFields[1], "y");
}

TEST(TextUtil, WeightedChecksumSumsExactlyTheGivenLength) {
    EXPECT_EQ(WeightedChecksum("A", 1), 108);     // 'A' = 65
    EXPECT_EQ(WeightedChecksum("", 1), 2);        // the terminator weighs table[0]
    // 0xC1 without its top bit is 0x41, the letter A, hence the same 108.
    EXPECT_EQ(WeightedChecksum("\xc1", 1), 108);  // only the low seven bits count

    // A 128-byte title: 127 bytes are summed, bytes after the terminator too.
    char title[128];
    std::memset(title, 0, sizeof title);
    std::strcpy(title, "AB");
    // Two of the 127 bytes are letters; the other 125 are zero and weigh 2 each, 250 in all.
    const int nEmptyTail = 125 * 2;
    EXPECT_EQ(WeightedChecksum(title, 127), 108 + 119 + nEmptyTail);
    // One zero byte becomes an A, so its 2 goes and 108 comes, although it lies well past the
    // terminator.
    title[100] = 'A';
    EXPECT_EQ(WeightedChecksum(title, 127), 108 + 119 + nEmptyTail - 2 + 108);
    title[127] = 'A';  // beyond the length: not counted
    EXPECT_EQ(WeightedChecksum(title, 127), 108 + 119 + nEmptyTail - 2 + 108);
}

TEST(TextUtil, JoinNames) {
    // The shared start and end are written once and cut at whole words: "Girls 4x100" and "Girls
    // 4x400" share "Girls ", not "Girls 4x". With "Boys 100 Hurdles" and "Boys 100" that keeps the
    // second name from becoming empty.
    struct SCase {
        std::vector<const char*> names;
        const char* szExpected;
    } cases[] = {
        {{"Boys 100 Meter Dash", "Boys 200 Meter Dash", "Boys 400 Meter Dash"},
         "Boys 100, 200 and 400 Meter Dash"},
        {{"Girls Long Jump", "Boys Long Jump"}, "Girls and Boys Long Jump"},
        {{"Girls 4x100", "Girls 4x400"}, "Girls 4x100 and 4x400"},
        {{"Mile Run"}, "Mile Run"},
        {{"Shot Put", "Shot Put"}, "Shot Put"},  // not "Shot Put and "
        {{"Boys 100 Hurdles", "Boys 100"}, "Boys 100 Hurdles and 100"},
    };
    for (const auto& c : cases) {
        char szOut[256], szPrefix[64], szSuffix[64];
        JoinNames(c.names.data(), static_cast<int>(c.names.size()), szOut, sizeof szOut, szPrefix, szSuffix);
        EXPECT_STREQ(szOut, c.szExpected);
    }

    // Prefix and suffix meet inside a name: nothing negative is copied.
    const char* overlap[] = {"A B C", "A C", "A X C"};
    char szOut[16], szPrefix[16], szSuffix[16];
    // "A C" has three characters, but "A " and " C" take four because both claim the blank. Its
    // middle must come out empty rather than -1 long, which leaves the two blanks after the comma
    // in the title.
    JoinNames(overlap, 3, szOut, sizeof szOut, szPrefix, szSuffix);
    EXPECT_STREQ(szPrefix, "A ");
    EXPECT_STREQ(szSuffix, " C");
    EXPECT_STREQ(szOut, "A B,  and X C");

    // The list form of the combined seeding.
    char szBoys100[] = "Boys 100 Meter Dash", szBoys200[] = "Boys 200 Meter Dash";
    CDataArray<char*> aNames;
    aNames.Add(szBoys100, nullptr);
    aNames.Add(szBoys200, nullptr);
    char szTitle[64];
    EXPECT_STREQ(JoinNames(aNames, szTitle, sizeof szTitle, szPrefix, szSuffix, nullptr),
                 "Boys 100 and 200 Meter Dash");

    // The title is cut to the buffer.
    const char* names[] = {"Boys 100 Meter Dash", "Boys 200 Meter Dash"};
    char szShort[8];
    JoinNames(names, 2, szShort, sizeof szShort, szPrefix, szSuffix);
    EXPECT_STREQ(szShort, "Boys 10");
}

TEST(TextUtil, StripPrefixSuffixAndDigits) {
    char buf[32];
    EXPECT_STREQ(StripPrefixSuffix("Boys 100 Meter Dash", "Boys ", " Meter Dash", buf), "100");
    // The prefix and suffix are ten characters together and the name has nine, so they overlap on
    // the blank; the result is empty.
    EXPECT_STREQ(StripPrefixSuffix("Boys Dash", "Boys ", " Dash", buf), "");
    EXPECT_STREQ(StripPrefixSuffix("abc", "", "", buf), "abc");
    // Empty text passes because it holds no character that is not a digit; a caller that needs a
    // number must test for that itself.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_FALSE(IsAllDigits(" 1"));
}

TEST(TextUtil, VersionAndClock) {
    char buf[32];
    ASSERT_NE(GetFileVersion(buf), nullptr);
    EXPECT_STRNE(buf, "");
    EXPECT_NE(std::strchr(buf, '.'), nullptr);

    const int64_t a = GetTimeTenths();
    const int64_t b = GetTimeTenths();
    EXPECT_GE(a, 0);
    // Both readings may fall in the same tenth, so equal values are allowed.
    EXPECT_GE(b, a);
    // A day has 24 * 3600 * 10 = 864000 tenths; the extra ten allow one second.
    EXPECT_LT(a, 864000 + 10);  // within the first day after the base
}

}  // namespace

TEST(TextUtil, CleanTextMapsListedCharactersAndDropsLineBreaks) {
    struct SCase {
        const char* szText;
        const char* szFrom;
        const char* szTo;
        std::string sWant;
    } cases[] = {
        {"O'Brien, \"A&M\"\r\n", ",\"", " '", "O'Brien  'A&M'"},
        {"\xc5ngstr\xf6m\tx|y", "\t|", "  ", "\xc5ngstr\xf6m x y"},
        {"a,b", ",,", "12", "a1b"},  // the first listed wins
        {"", ",", " ", ""},
        {nullptr, ",", " ", ""},
        {"plain", "", "", "plain"},
    };
    // The character at one position in szFrom becomes the one at that position in szTo; line
    // breaks vanish without being listed, and null text gives an empty string.
    for (const SCase& c : cases) EXPECT_EQ(CleanText(c.szText, c.szFrom, c.szTo), c.sWant) << c.sWant;
    EXPECT_EQ(CleanText("say \"hi\"", '"', '\''), "say 'hi'");
}

// A text cut to a fixed field: what the field keeps, whether it says so,
// and that a UTF-8 character never loses part of its bytes.
TEST(TextUtil, CutFixedTextKeepsWholeCharacters) {
    struct SCutCase {
        const char* szName;
        std::string sText;
        size_t nWidth;
        std::string sKept;
        bool bCut;
    };
    // Thirty bytes leave room for one more in a 32-byte field, the last byte being the terminator,
    // so a two-byte character after them is dropped whole. After 29 bytes it ends exactly at byte
    // 31 and stays.
    const std::string s30(30, 'x');
    // A lead byte without enough following bytes counts as a character of its own: after 30 bytes
    // E2 80 keeps E2, and E9 A9 z keeps E9, since E9 would need two followers.
    const std::vector<SCutCase> aCases = {
        {"fits", "Lopez", 32, "Lopez", false},
        {"fills the field exactly", std::string(31, 'a'), 32, std::string(31, 'a'), false},
        {"one byte too many", std::string(32, 'a'), 32, std::string(31, 'a'), true},
        {"53 characters", std::string(53, 'b'), 32, std::string(31, 'b'), true},
        {"empty", "", 32, "", false},
        {"a two-byte character across the cut", s30 + "\xC3\xA9z", 32, s30, true},
        {"a two-byte character ending at the cut", s30.substr(1) + "\xC3\xA9z", 32, s30.substr(1) + "\xC3\xA9", true},
        {"a three-byte character across the cut", s30.substr(1) + "\xE2\x80\x93z", 32, s30.substr(1), true},
        {"a four-byte character across the cut", s30.substr(2) + "\xF0\x9F\x8F\x83", 32, s30.substr(2), true},
        {"a sequence cut short in the text itself", s30 + "\xE2\x80", 32, s30 + "\xE2", true},
        {"Latin-1 letters are bytes of their own", std::string(31, '\xE9') + "\xE9", 32, std::string(31, '\xE9'),
         true},
        {"a Latin-1 letter before a symbol", s30 + "\xE9\xA9z", 32, s30 + "\xE9", true},
        {"stray following bytes", std::string(31, '\xA9') + "\xA9", 32, std::string(31, '\xA9'), true},
        {"a field of one byte", "a", 1, "", true},
    };
    for (const SCutCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        char szField[64];
        // The filler shows both that the unused part of the field is zeroed and that the byte
        // after it is left alone.
        std::memset(szField, 'Q', sizeof szField);
        EXPECT_EQ(CutFixedText(szField, c.sText.c_str(), c.nWidth), c.bCut);
        EXPECT_EQ(std::string(szField), c.sKept);
        // The rest of the field is zero: the image round-trips.
        for (size_t i = c.sKept.size(); i < c.nWidth; ++i) EXPECT_EQ(szField[i], 0) << i;
        EXPECT_EQ(szField[c.nWidth], 'Q');
        // FittingLength takes the room without the terminator, and it must agree with what
        // CutFixedText keeps.
        EXPECT_EQ(FittingLength(c.sText.c_str(), c.nWidth - 1), c.sKept.size());
    }
}
