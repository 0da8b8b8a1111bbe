// The JSON-string and script-string escapers: what each byte becomes.
#include "web/escape.h"

#include <gtest/gtest.h>

#include "web/webbuffer.h"

TEST(EscapeTest, JsonEscape) {
    const struct {
        // A std::string, because one input has a NUL in its middle and a char pointer would end
        // there.
        std::string sIn;
        const char* szOut;
    } aCases[] = {
        {"O'Brien", "O'Brien"},
        {"\"A&M\"", "\\\"A&M\\\""},
        {"back\\slash", "back\\\\slash"},
        {"line\nfeed\rtab\t", "line\\u000Afeed\\u000Dtab\\u0009"},
        {"</script>", "\\u003C/script\\u003E"},
        {"Andr\xe9", "Andr\\u00E9"},
        {"\x7f\x80\xff", "\\u007F\\u0080\\u00FF"},
        {std::string("a\0b", 3), "a\\u0000b"},
        {"", ""},
    };
    for (const auto& c : aCases) EXPECT_EQ(JsonEscape(c.sIn), c.szOut) << c.sIn;
}

// '<' becomes \x3C, so "</script>" cannot end the script element around the string; '>' alone is
// harmless there and stays. Both kinds of quote are escaped, so the result fits either.
TEST(EscapeTest, ScriptEscape) {
    const struct {
        std::string sIn;
        const char* szOut;
    } aCases[] = {
        {"O'Brien", "O\\'Brien"},         {"\"A&M\"", "\\\"A&M\\\""},
        {"back\\slash", "back\\\\slash"}, {"two\r\nlines", "two\\r\\nlines"},
        {"tab\there", "tab\\x09here"},    {"</script><b>", "\\x3C/script>\\x3Cb>"},
        {"Andr\xe9", "Andr\\xE9"},        {"plain text 100%", "plain text 100%"},
    };
    for (const auto& c : aCases) EXPECT_EQ(ScriptEscape(c.sIn), c.szOut) << c.sIn;
}

// An existing &amp; is not escaped a second time, as '&' is left alone. The apostrophe stays too,
// so the attribute must stand in double quotes.
TEST(EscapeTest, UrlAttributeEscapeKeepsTheUrlsAmpersands) {
    const struct {
        const char* szIn;
        const char* szOut;
    } aCases[] = {
        {"PdfHeatSheet.pdf?eventid=5&roundid=0#toolbar=0", "PdfHeatSheet.pdf?eventid=5&roundid=0#toolbar=0"},
        {"x\" onload=\"alert(1)", "x&quot; onload=&quot;alert(1)"},
        {"a\"></iframe><script>", "a&quot;&gt;&lt;/iframe&gt;&lt;script&gt;"},
        {"O'Brien&amp;", "O'Brien&amp;"},
        {"", ""},
    };
    for (const auto& c : aCases) EXPECT_EQ(UrlAttributeEscape(c.szIn), c.szOut) << c.szIn;
}

TEST(EscapeTest, HtmlScriptEscape) {
    // HTML entities first, so no quote, < or > reaches the script string; a
    // backslash and line breaks are left for the script escaping.
    EXPECT_EQ(HtmlScriptEscape("O'Brien & \"A<B>\""), "O&#39;Brien &amp; &quot;A&lt;B&gt;&quot;");
    // The backslash is doubled and the line feed becomes \n, while the tag was already turned into
    // entities and needs no \x3C.
    EXPECT_EQ(HtmlScriptEscape("a\\b\nc</script>"), "a\\\\b\\nc&lt;/script&gt;");
    CWebBuffer page;
    AppendHtmlScriptEscaped(&page, "x'y");
    // A null text adds nothing, so the page still ends after "x&#39;y".
    AppendHtmlScriptEscaped(&page, nullptr);
    EXPECT_STREQ(page.GetData(), "x&#39;y");
}

// Keeping quotes suits text between tags, such as a title, but not attribute values.
TEST(EscapeTest, HtmlTextKeepsQuotes) {
    EXPECT_EQ(HtmlTextEscape("Girl's \"A&M\" </title>"), "Girl's \"A&amp;M\" &lt;/title&gt;");
    EXPECT_EQ(HtmlTextEscape(""), "");
}

TEST(EscapeTest, AppendersWriteEscapedTextAndSkipNull) {
    CWebBuffer page;
    page.Printf("[");
    AppendJsonEscaped(&page, "a\"b");
    AppendScriptEscaped(&page, "c'd");
    AppendHtmlEscaped(&page, "<e>");
    // The nulls leave no trace between the brackets, not even the word null.
    AppendJsonEscaped(&page, nullptr);
    AppendScriptEscaped(&page, nullptr);
    page.Printf("]");
    EXPECT_STREQ(page.GetData(), "[a\\\"bc\\'d&lt;e&gt;]");
}

TEST(EscapeTest, EntityEscapersReplaceOnlyTheirOwnCharacters) {
    // Every byte, the high ones and NUL included, against what each of the
    // three entity escapers writes for it.
    const struct {
        char c;
        const char* szHtml;
        const char* szHtmlText;
        const char* szUrlAttribute;
    } aReplaced[] = {
        {'&', "&amp;", "&amp;", "&"},    {'<', "&lt;", "&lt;", "&lt;"}, {'>', "&gt;", "&gt;", "&gt;"},
        {'"', "&quot;", "\"", "&quot;"}, {'\'', "&#39;", "'", "'"},
    };
    for (int n = 0; n < 256; ++n) {
        // Built by count, so n = 0 gives a string of one NUL byte and not an empty one.
        const std::string sIn(1, static_cast<char>(n));
        // The expectation starts as the byte itself, and only the five characters in the table
        // change it, so an escaper that touches any other byte fails.
        std::string sHtml = sIn, sHtmlText = sIn, sUrlAttribute = sIn;
        for (const auto& r : aReplaced) {
            if (r.c != sIn[0]) continue;
            sHtml = r.szHtml;
            sHtmlText = r.szHtmlText;
            sUrlAttribute = r.szUrlAttribute;
        }
        EXPECT_EQ(HtmlEscape(sIn), sHtml) << n;
        EXPECT_EQ(HtmlTextEscape(sIn), sHtmlText) << n;
        EXPECT_EQ(UrlAttributeEscape(sIn), sUrlAttribute) << n;
    }
    // The expected 10 bytes are 1 + 4 + 1 + 4: the NUL neither ends the text nor disappears.
    EXPECT_EQ(HtmlEscape(std::string("\xe9<\0>", 4)), std::string("\xe9&lt;\0&gt;", 10));
}

TEST(EscapeTest, XmlTextOverEveryByte) {
    for (int n = 0; n < 256; ++n) {
        const std::string sIn(1, static_cast<char>(n));
        std::string sWant = sIn;
        if (n == '&') sWant = "&amp;";
        if (n == '<') sWant = "&lt;";
        if (n == '>') sWant = "&gt;";
        // XML 1.0 allows no control characters below 0x20 except tab, line feed and carriage
        // return, so the others are dropped and not escaped.
        if (n < 0x20 && n != '\t' && n != '\n' && n != '\r') sWant = "";
        EXPECT_EQ(XmlTextEscape(sIn), sWant) << n;
    }
    // Of the 14 bytes, \x01 and the NUL disappear and the text after them is kept.
    EXPECT_EQ(XmlTextEscape(std::string("A&M <b>\x01Zo\xeb\0\"'", 14)), "A&amp;M &lt;b&gt;Zo\xeb\"'");
}
