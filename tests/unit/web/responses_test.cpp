// Redirect targets taken from a page's `return` argument: only paths on
// this server are kept.
#include "web/responses.h"

#include <gtest/gtest.h>

#include <string>

// Feeds literal targets to SafeReturnTarget and compares the whole result, so a kept target must
// come back unchanged and a refused one must become exactly Events.html, with no part of it
// repaired and reused. A table covers the decision by content, and a second test covers long text,
// where cutting and refusing have to work together.
TEST(ResponsesTest, SafeReturnTargetKeepsOnlyPathsOnThisServer) {
    const struct {
        const char* szIn;
        const char* szOut;
    } aCases[] = {
        {"TeamRelays.html?teamid=7", "TeamRelays.html?teamid=7"},
        {"/SeedEvent.html?eventid=2&roundid=0", "/SeedEvent.html?eventid=2&roundid=0"},
        {"Close.html", "Close.html"},
        {"page.html?time=10:30", "page.html?time=10:30"},  // a colon after the path starts
        {"x/y:z", "x/y:z"},
        {"", "Events.html"},
        {"http://evil.example/", "Events.html"},
        {"javascript:alert(1)", "Events.html"},
        {"JavaScript:alert(1)", "Events.html"},
        {"//evil.example/x", "Events.html"},
        {" //evil.example/x", "Events.html"},
        {"/\\evil.example", "Events.html"},
        {"a.html\"onclick=x", "Events.html"},
        {"a.html'+alert(1)+'", "Events.html"},
        {"a.html<script>", "Events.html"},
        {"a.html>", "Events.html"},
        {"a.html\r\nSet-Cookie: x", "Events.html"},
        {"java\tscript:alert(1)", "Events.html"},
        {"\x01//evil.example", "Events.html"},
    };
    for (const auto& c : aCases) EXPECT_EQ(SafeReturnTarget(c.szIn), c.szOut) << c.szIn;
    // A null pointer gives the same default page as the empty text in the table.
    EXPECT_EQ(SafeReturnTarget(nullptr), "Events.html");
}

TEST(ResponsesTest, SafeReturnTargetCutsAt511Characters) {
    const std::string sLong = "Events.html?x=" + std::string(600, 'a');
    // The prefix has 14 characters, so 614 go in and the 511 kept hold 497 of the a's.
    EXPECT_EQ(SafeReturnTarget(sLong.c_str()), sLong.substr(0, 511));
    // A scheme is refused however long the text.
    const std::string sScheme = "javascript:" + std::string(600, 'a');
    EXPECT_EQ(SafeReturnTarget(sScheme.c_str()), "Events.html");
}
