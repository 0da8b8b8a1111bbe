// The dispatcher in a running server with test-only route tables: results
// of handlers, content types, arguments, gzip, exceptions and the 405.
#include "web/dispatcher.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/lock.h"
#include "hang.h"
#include "web/netfixture.h"
#include "web/webbuffer.h"
#include "web/webparams.h"
#include "web/webserver.h"

namespace {

// Handlers run on the server's threads while the tests read on their own, so g_sSeen is touched
// only under this mutex, through Remember and Seen.
std::mutex g_seenMutex;
std::string g_sSeen;  // what the last echoing handler received

// Writes the arguments in their stored order as name=value; pairs, so eventid=7 becomes
// "eventid=7;" and no arguments become "". The text is built before the lock is taken and replaces
// whatever the request before left.
void Remember(CWebParams* pArgs) {
    std::string s;
    for (int i = 0; i < pArgs->GetCount(); i++) s += std::string(pArgs->GetName(i)) + "=" + pArgs->GetValue(i) + ";";
    std::lock_guard<std::mutex> guard(g_seenMutex);
    g_sSeen = s;
}

// Returns a copy made under the lock. Call it after the exchange whose arguments are wanted, since
// the next echoing request overwrites them.
std::string Seen() {
    std::lock_guard<std::mutex> guard(g_seenMutex);
    return g_sSeen;
}

// The same 200 rows on each call, so a test can compare an answer with what OnGzip wrote. The rows
// repeat enough that the compressed page must come out smaller, which GzipAnswer checks.
std::string GzipPageText() {
    std::string s;
    for (int i = 0; i < 200; i++) s += "<tr><td>Row " + std::to_string(i) + "</td></tr>\n";
    return s;
}

// The text is 9 bytes long, and PageHeadersInOrder expects exactly that Content-Length: change
// both together.
const char* OnMain(CWebBuffer* pPage, CWebParams*, CDatabase*) {
    pPage->Printf("main page");
    return nullptr;
}
// One body for every route that uses it, so differences in type and disposition can come only from
// the path.
const char* OnData(CWebBuffer* pPage, CWebParams*, CDatabase*) {
    pPage->Printf("a,b\n");
    return nullptr;
}
// The arguments go to Remember and not into the page, so they can be checked even where the client
// gets no answer.
const char* OnEcho(CWebBuffer* pPage, CWebParams* pArgs, CDatabase*) {
    Remember(pArgs);
    pPage->Printf("echo");
    return nullptr;
}
// Returning "gzip" instead of nullptr asks for compression; the dispatcher then decides by the
// request's Accept-Encoding. The handler itself writes plain text.
const char* OnGzip(CWebBuffer* pPage, CWebParams*, CDatabase*) {
    pPage->Printf("%s", GzipPageText().c_str());
    return "gzip";
}
// A result other than nullptr or "gzip" is taken as the address to redirect to. Nothing is written
// to the page, as the dispatcher makes the redirect page itself.
const char* OnRedirect(CWebBuffer*, CWebParams* pArgs, CDatabase*) {
    // The target lives in the arguments, which die after the handler.
    const char* szTo = pArgs->Get("to");
    return szTo != nullptr ? szTo : "events.html";
}
// Writes before it throws, so that the test can tell whether the unfinished text is dropped from
// the error page.
const char* OnThrow(CWebBuffer* pPage, CWebParams*, CDatabase*) {
    pPage->Printf("half a page");
    throw std::runtime_error("page failed");
}
// Throws something not derived from std::exception, which a catch of std::exception alone would
// let through.
const char* OnThrowInt(CWebBuffer*, CWebParams*, CDatabase*) { throw 42; }
// Reads in a shared hold, cuts up its arguments and writes half a page, then
// finds it needs the meet exclusively: written again, it must see the
// request as it came and leave nothing of the first writing.
const char* OnNeedsExclusive(CWebBuffer* pPage, CWebParams* pArgs, CDatabase*) {
    // The same line runs in both passes. In the first the hold is shared; in the repeat
    // InSharedHold must be false although kShared is asked for again.
    CLock lock(nullptr, -1, ELockMode::kShared);
    std::string sArgs;
    for (int i = 0; i < pArgs->GetCount(); i++) sArgs += std::string(pArgs->GetName(i)) + "=" + pArgs->GetValue(i) + ";";
    // The prefix names the pass that wrote the text, so a leftover of the first pass would show up
    // as "shared:" in the body.
    pPage->Printf("%s:%s", CLock::InSharedHold() ? "shared" : "exclusive", sArgs.c_str());
    if (pArgs->GetCount() > 0) {
        // Writes into the stored value itself: "[1,2,]" becomes "". A repeat that reused these
        // arguments would then print "list=;".
        char* szFirst = const_cast<char*>(pArgs->GetValue(0));
        if (*szFirst) *szFirst = '\0';  // a list split in place
    }
    // Damages the arguments further: a repeat on the same object would answer "exclusive:x=cut;"
    // instead of the list and name that were sent.
    pArgs->RemoveAll();
    pArgs->Set("x", "cut");
    // In the shared pass this call does not let the page finish, and the handler is run again from
    // its start. In the repeat it returns and the page goes out.
    CLock::RequireExclusive();
    return nullptr;
}

// The paths stand in order without regard to case, with '.' before '3', so Export.txt comes before
// export3.txt; keep new entries in that order. There is no entry for "/", which the dispatcher
// answers with Main.html.
const SRoute kGet[] = {
    {"/error.html", OnEcho},
    {"/Export.txt", OnData},
    {"/export3.txt", OnData},
    {"/FullResults.txt", OnData},
    {"/GZipPage.html", OnGzip},
    {"/Main.html", OnMain},
    {"/NeedsExclusive.html", OnNeedsExclusive},
    {"/PdfHeatSheet.pdf", OnData},
    {"/Redirect.html", OnRedirect},
    {"/SubmitLynxResult.html", OnEcho},
    {"/TFRRS.csv", OnData},
    {"/throw.html", OnThrow},
    {"/throwint.html", OnThrowInt},
    {"/tree.css", OnData},
    {"/tree.js", OnData},
    {"/xmlResults.xml", OnGzip},
};
// SeedEvent.html is listed so that the failing POST in the Arguments test fails because of its
// query and not for want of a route.
const SRoute kPost[] = {
    {"/JD.html", OnEcho},
    {"/SeedEvent.html", OnEcho},
};
// The entry counts are taken from the arrays, so a new route needs no other change. The server is
// given the address of this table, which as a static outlives every server started here.
const SRouteTables kTables = {kGet, sizeof(kGet) / sizeof(kGet[0]), kPost, sizeof(kPost) / sizeof(kPost[0])};

struct SAnswer {
    std::string sHead;
    std::string sBody;
    std::string sRaw;
    std::string Header(const std::string& sName) const {
        // The leading line break ties the name to the start of a line, so "Type" does not match
        // inside "Content-Type". The status line has no break before it and can never match.
        size_t n = sHead.find("\r\n" + sName + ": ");
        if (n == std::string::npos) return "<none>";
        // Skips the line break, the name and the colon with its space: for "Date" that is 2 + 4 +
        // 2 = 8 characters, and the 4 here stands for the two pairs.
        size_t nStart = n + 4 + sName.size();
        // Split cuts the head before its last line break, so the last header has none after it.
        // The find then gives npos, the length becomes huge, and substr stops at the end of the
        // head.
        return sHead.substr(nStart, sHead.find("\r\n", nStart) - nStart);
    }
};

// Cuts at the first blank line; later ones belong to the body. Without a blank line head and body
// stay empty and only sRaw holds what came.
SAnswer Split(const std::string& sRaw) {
    SAnswer a;
    a.sRaw = sRaw;
    size_t n = sRaw.find("\r\n\r\n");
    if (n == std::string::npos) return a;
    a.sHead = sRaw.substr(0, n);
    a.sBody = sRaw.substr(n + 4);
    return a;
}

// Unpacks one complete gzip stream. Broken or truncated data gives "<bad>", which equals no page
// used here, so a comparison fails instead of passing on part of the text.
std::string Gunzip(const std::string& sData) {
    z_stream z = {};
    // Adding 16 to the window bits makes zlib accept the gzip wrapper only; a bare zlib stream is
    // an error.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return "<bad>";
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(sData.data()));
    z.avail_in = static_cast<uInt>(sData.size());
    std::string out;
    char a[4096];
    int r;
    // Each turn fills at most 4096 bytes, and Z_OK means there may be more. Input that ends too
    // early makes inflate return Z_BUF_ERROR, so the loop ends then too.
    do {
        z.next_out = reinterpret_cast<Bytef*>(a);
        z.avail_out = sizeof a;
        r = inflate(&z, Z_NO_FLUSH);
        // Only the filled part of the buffer counts: with 96 bytes still free, 4000 are appended.
        out.append(a, sizeof a - z.avail_out);
    } while (r == Z_OK);
    inflateEnd(&z);
    return r == Z_STREAM_END ? out : "<bad>";
}

// Each test gets its own document root and its own running server, so a test may change files, as
// GzipNeedsNoTemporaryFile does, without touching the others.
class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char szTemplate[] = "/tmp/lv-web-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_sRoot = szTemplate;
        Write("logo.gif", "GIF89a");
        Write("page.htm", "<p>static</p>");
        Write("pic.png", "png");
        Write("list.json", "{}");
        // Stored in mixed case on purpose: StaticFiles asks for it in other spellings.
        Write("Sub/Ajax.js", "function ajaxFunction(){}");
        // The file is there to make the Tmp folder exist, which GzipAnswer lists afterwards.
        Write("Tmp/keep.txt", "");
        std::filesystem::create_directories(m_sRoot + "/Folder");
        // Port 0 lets the system pick a free port, so test runs side by side do not collide; the
        // requests read the chosen one from m_nPort. The meet is nullptr, as none of these
        // handlers uses it.
        m_pServer = WebServerStart(m_sRoot.c_str(), nullptr, 0, &kTables);
        ASSERT_NE(m_pServer, nullptr);
    }
    void TearDown() override {
        // The server is stopped before its document root is deleted, so no request can still be
        // reading there.
        WebServerStop(m_pServer);
        std::filesystem::remove_all(m_sRoot);
    }
    // Makes missing parent folders first, because ofstream creates none. The stream is a
    // temporary, so the file is closed and complete when this returns.
    void Write(const std::string& sName, const std::string& sText) {
        std::filesystem::path path = m_sRoot + "/" + sName;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << sText;
    }
    // Every header in sHeaders must end with its own line break, because the blank line that ends
    // the head follows directly.
    SAnswer Get(const std::string& sTarget, const std::string& sHeaders = "") {
        return Split(RawExchange(m_pServer->m_nPort, "GET " + sTarget + " HTTP/1.1\r\nHost: x\r\n" + sHeaders + "\r\n"));
    }
    // Content-Length is sent even for an empty body, as 0, which is the case where the dispatcher
    // parses the query instead.
    SAnswer Post(const std::string& sTarget, const std::string& sBody) {
        return Split(RawExchange(m_pServer->m_nPort, "POST " + sTarget + " HTTP/1.1\r\nContent-Length: " +
                                                         std::to_string(sBody.size()) + "\r\n\r\n" + sBody));
    }
    std::string m_sRoot;
    SWebServer* m_pServer = nullptr;
};

}  // namespace

TEST_F(DispatcherTest, PageHeadersInOrder) {
    SAnswer a = Get("/");
    EXPECT_EQ(a.sBody, "main page");
    // Status, Date, type, cache, length, server, close: in that order.
    std::string sPattern =
        "HTTP/1.1 200 OK\r\nDate: [A-Z][a-z][a-z], [0-9][0-9] [A-Z][a-z][a-z] [0-9]{4} "
        "[0-9]{2}:[0-9]{2}:[0-9]{2} GMT\r\nContent-Type: text/html; charset=ISO-8859-1\r\nCache-control: no-cache\r\n"
        "Content-Length: 9\r\nServer: Lorvane WebServer\r\nConnection: close";
    // The whole head must match, so an extra header or another order fails. The pattern ends
    // without a line break because Split has cut it off.
    EXPECT_TRUE(testing::internal::RE::FullMatch(a.sHead, testing::internal::RE(sPattern.c_str()))) << a.sHead;
    EXPECT_EQ(Get("/MAIN.HTML").sBody, "main page");
}

// Every text answer names the charset of its bytes, and the exports, which
// hold stored names, go out as types that no browser runs as a page,
// whatever their query.  (A page loads "/tree.js" as its script: a page's
// type carries no nosniff.)
TEST_F(DispatcherTest, ContentTypeFollowsThePath) {
    struct SCase {
        const char* szTarget;
        const char* szType;
        const char* szDisposition;
        const char* szNoSniff;
    };
    constexpr const char* kCsv = "text/csv; charset=ISO-8859-1";
    constexpr const char* kPlain = "text/plain; charset=ISO-8859-1";
    // Paths come in other cases and with a query or '#' part, neither of which may change the
    // type. Export.txt is offered for download under a .csv name, while export3.txt, close in
    // name, is shown as plain text.
    const SCase aCases[] = {
        {"/Export.txt", kCsv, "attachment; filename=Export.csv", "nosniff"},
        {"/export.TXT", kCsv, "attachment; filename=Export.csv", "nosniff"},
        {"/Export.txt?x=1", kCsv, "attachment; filename=Export.csv", "nosniff"},
        {"/Export.txt#x=1", kCsv, "attachment; filename=Export.csv", "nosniff"},
        {"/TFRRS.csv", kCsv, "attachment; filename=TFRRS.csv", "nosniff"},
        {"/tfrrs.CSV?eventid=2&a=%3Cb%3E", kCsv, "attachment; filename=TFRRS.csv", "nosniff"},
        {"/export3.txt", kPlain, "<none>", "nosniff"},
        {"/EXPORT3.txt?eventid=1", kPlain, "<none>", "nosniff"},
        {"/FullResults.txt?x=1", kPlain, "<none>", "nosniff"},
        {"/PdfHeatSheet.pdf?eventid=3", "application/pdf", "<none>", "nosniff"},
        {"/tree.css", "text/css; charset=ISO-8859-1", "<none>", "nosniff"},
        {"/tree.js", "text/html; charset=ISO-8859-1", "<none>", "<none>"},
    };
    for (const SCase& c : aCases) {
        SAnswer a = Get(c.szTarget);
        EXPECT_EQ(a.Header("Content-Type"), c.szType) << c.szTarget;
        EXPECT_EQ(a.Header("content-disposition"), c.szDisposition) << c.szTarget;
        EXPECT_EQ(a.Header("X-Content-Type-Options"), c.szNoSniff) << c.szTarget;
        EXPECT_EQ(a.sBody, "a,b\n") << c.szTarget;
    }
}

TEST_F(DispatcherTest, Arguments) {
    // Values are decoded: '+' becomes a space and %3C becomes '<'. In the next request '#' starts
    // the arguments just as '?' does.
    Get("/error.html?error=Event+Not+Found.&n=%3Cb%3E");
    EXPECT_EQ(Seen(), "error=Event Not Found.;n=<b>;");
    Get("/error.html#a=1");
    EXPECT_EQ(Seen(), "a=1;");
    // A POST with a body keeps its path whole: no route matches.
    SAnswer a = Post("/SeedEvent.html?x=1", "a=1");
    EXPECT_NE(a.sBody.find("This Page was not found.<br><br>\n"), std::string::npos);
    EXPECT_NE(a.sBody.find("/SeedEvent.html?x=1<br><br>\n"), std::string::npos);
    // Without a body the query is cut and parsed.
    Post("/JD.html?eventid=7", "");
    EXPECT_EQ(Seen(), "eventid=7;");
    // The body is split at '&' before it is decoded, so %26 arrives as a plain '&' in the value of
    // x and starts no new argument.
    Post("/JD.html", "marks=[1,2,]&x=%26");
    EXPECT_EQ(Seen(), "marks=[1,2,];x=&;");
}

TEST_F(DispatcherTest, NotFoundPostEscapesWhatItEchoes) {
    // The names and values are decoded first and escaped afterwards, so %3C turns into '<' and is
    // then written as &lt;. Escaping the raw text would miss it.
    SAnswer a = Post("/nosuch.html", "%3Cscript%3E=%22x%22&b=O%27Brien");
    EXPECT_NE(a.sBody.find("&lt;script&gt;=&quot;x&quot;<br>\nb=O&#39;Brien<br>\n"), std::string::npos) << a.sBody;
    EXPECT_EQ(a.sBody.find("<script>"), std::string::npos);
    EXPECT_EQ(a.Header("Content-Length"), std::to_string(a.sBody.size()));
}

TEST_F(DispatcherTest, TimingPathsGetNoByte) {
    // The space in the name is sent unencoded, so the first line has three spaces. The target must
    // still run up to the HTTP version, or the name would end at "Mary" and place would be lost.
    std::string sRaw = RawExchange(m_pServer->m_nPort,
                                   "GET /SubmitLynxResult.html?name=Mary Ann&place=1 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(sRaw, "");
    // The handler did run with the full arguments; only the answer is withheld.
    EXPECT_EQ(Seen(), "name=Mary Ann;place=1;");
    // This path is in neither table, so the silence depends on the path and not on a handler being
    // found.
    EXPECT_EQ(Post("/FourceLynxScoreboard.html", "a=1").sRaw, "");
}

TEST_F(DispatcherTest, RedirectPage) {
    SAnswer a = Get("/Redirect.html");
    // The page redirects twice, by the meta tag and by script, and the target has to be right in
    // both.
    EXPECT_NE(a.sBody.find("<meta http-equiv=\"REFRESH\" content=\"0;url=events.html\">"), std::string::npos);
    EXPECT_NE(a.sBody.find("window.location = \"events.html\"\n"), std::string::npos);
    EXPECT_EQ(a.Header("Content-Length"), std::to_string(a.sBody.size()));
    // Unlike a normal page, the redirect page carries neither Date nor Cache-control.
    EXPECT_EQ(a.Header("Date"), "<none>");
    EXPECT_EQ(a.Header("Cache-control"), "<none>");
    EXPECT_EQ(a.Header("Content-Type"), "text/html; charset=ISO-8859-1");
    // The target comes from the arguments; a quote or '<' cannot break out.
    SAnswer b = Get("/Redirect.html?to=x%22%3E%3Cscript%3Ealert(1)%3C/script%3E");
    EXPECT_EQ(b.sBody.find("<script>alert"), std::string::npos) << b.sBody;
    // The decoded target is encoded again where it matters: the quote becomes %22 and '<' becomes
    // %3C. '>' stays as it is, since it can neither end the quoted value nor open a tag.
    EXPECT_NE(b.sBody.find("url=x%22>%3Cscript>alert(1)%3C/script>\""), std::string::npos) << b.sBody;
}

TEST_F(DispatcherTest, GzipAnswer) {
    SAnswer a = Get("/GZipPage.html", "Accept-Encoding: gzip, deflate\r\n");
    // The search starts at 1 to pass over the real status line at 0; a second one would mean that
    // a head had been written into the body.
    EXPECT_EQ(a.sRaw.find("HTTP/1.1", 1), std::string::npos) << "one status line";
    EXPECT_EQ(a.Header("Content-Encoding"), "gzip");
    EXPECT_EQ(a.Header("Content-Type"), "text/html; charset=ISO-8859-1");
    EXPECT_EQ(a.Header("X-Content-Type-Options"), "<none>");
    // The length is that of the compressed bytes. A client given the uncompressed length would
    // wait for bytes that never come.
    EXPECT_EQ(a.Header("Content-Length"), std::to_string(a.sBody.size()));
    EXPECT_EQ(Gunzip(a.sBody), GzipPageText());
    EXPECT_LT(a.sBody.size(), GzipPageText().size());
    for (const auto& entry : std::filesystem::directory_iterator(m_sRoot + "/Tmp"))
        EXPECT_NE(entry.path().extension(), ".gz") << entry.path();

    EXPECT_EQ(Gunzip(Get("/GZipPage.html", "Accept-Encoding: gzip,deflate\r\n").sBody), GzipPageText());
    // Other spellings get the page uncompressed.
    for (const char* szHeader : {"Accept-Encoding: deflate, gzip\r\n", "accept-encoding: gzip, deflate\r\n", ""}) {
        // The header is compared as text and not parsed: another order of the codings or a
        // lower-case name counts the same as sending none.
        SAnswer plain = Get("/GZipPage.html", szHeader);
        EXPECT_EQ(plain.sBody, GzipPageText()) << szHeader;
        EXPECT_EQ(plain.Header("Content-Encoding"), "<none>") << szHeader;
    }
    // The XML export keeps its own type, compressed or not.
    for (const char* szHeader : {"Accept-Encoding: gzip, deflate\r\n", ""}) {
        SAnswer xml = Get("/xmlResults.xml?eventid=1", szHeader);
        EXPECT_EQ(xml.Header("Content-Type"), "text/xml; charset=ISO-8859-1") << szHeader;
        EXPECT_EQ(xml.Header("X-Content-Type-Options"), "nosniff") << szHeader;
        // An empty szHeader asked for no compression, so its body is compared directly and the
        // other is unpacked first.
        EXPECT_EQ(*szHeader ? Gunzip(xml.sBody) : xml.sBody, GzipPageText()) << szHeader;
    }
}

// The page is compressed in memory: no temporary file, so a document root
// where none can be made changes nothing.
TEST_F(DispatcherTest, GzipNeedsNoTemporaryFile) {
    // A plain file takes the folder's place, so creating anything below Tmp must fail.
    std::filesystem::remove_all(m_sRoot + "/Tmp");
    Write("Tmp", "a file where the folder should be");
    SAnswer a = Get("/GZipPage.html", "Accept-Encoding: gzip, deflate\r\n");
    EXPECT_EQ(a.Header("Content-Encoding"), "gzip");
    EXPECT_EQ(Gunzip(a.sBody), GzipPageText());
    // The file is still there, so the server did not replace it with a folder of its own.
    EXPECT_TRUE(std::filesystem::is_regular_file(m_sRoot + "/Tmp"));
}

TEST_F(DispatcherTest, ThrowingHandlerGetsTheCriticalErrorPage) {
    for (const char* szTarget : {"/throw.html", "/throwint.html"}) {
        SAnswer a = Get(szTarget);
        EXPECT_NE(a.sBody.find("The system has hit a critical error"), std::string::npos) << szTarget;
        EXPECT_EQ(a.sBody.find("half a page"), std::string::npos);
        EXPECT_EQ(a.Header("Content-Length"), std::to_string(a.sBody.size()));
        // A normal page after each throw shows that the server keeps serving.
        EXPECT_EQ(Get("/").sBody, "main page");
    }
}

TEST_F(DispatcherTest, PageNeedingTheMeetAloneIsWrittenAgainOnTheRequestAsItCame) {
    SAnswer a = Get("/NeedsExclusive.html?list=[1,2,]&name=O%27Brien");
    // The values are as sent, with %27 decoded once, and the text appears a single time, so both
    // the page and the arguments were reset between the passes.
    EXPECT_EQ(a.sBody, "exclusive:list=[1,2,];name=O'Brien;");
    EXPECT_EQ(a.Header("Content-Length"), std::to_string(a.sBody.size()));
}

TEST_F(DispatcherTest, OtherMethodsGetExactly405) {
    // Neither the path nor the headers matter for these methods. The raw bytes are compared, so a
    // body or an additional header would fail.
    for (const char* szRequest : {"PUT /x HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "DELETE / HTTP/1.1\r\n\r\n"})
        EXPECT_EQ(RawExchange(m_pServer->m_nPort, szRequest, true),
                  "HTTP/1.1 405 Method Not Allowed\r\nConnection: close\r\n\r\n")
            << szRequest;
}

TEST_F(DispatcherTest, MalformedFirstLineGetsNothing) {
    // A method without a target, an empty line and a line of blanks: none yields a path to look
    // up.
    for (const char* szRequest : {"GET\r\n\r\n", "\r\n\r\n", "   \r\n\r\n"})
        EXPECT_EQ(RawExchange(m_pServer->m_nPort, szRequest, true), "") << szRequest;
    EXPECT_EQ(Get("/").sBody, "main page");
}

TEST_F(DispatcherTest, StaticFiles) {
    struct SCase {
        const char* szTarget;
        const char* szType;
        const char* szCache;
        const char* szBody;
    };
    constexpr const char* kScript = "text/plain; charset=ISO-8859-1";
    // Names are found without regard to case, a backslash separates folders like a slash, and a
    // query is ignored. Only the .htm page is no-cache; the others may be kept for a day, 86400
    // seconds.
    const SCase aCases[] = {
        {"/logo.gif", "image/gif", "max-age=86400", "GIF89a"},
        {"/page.htm", "text/html; charset=ISO-8859-1", "no-cache", "<p>static</p>"},
        {"/pic.png", "application/plain", "max-age=86400", "png"},
        {"/list.json", kScript, "max-age=86400", "{}"},
        {"/sub/AJAX.JS", kScript, "max-age=86400", "function ajaxFunction(){}"},
        {"/Sub\\ajax.js", kScript, "max-age=86400", "function ajaxFunction(){}"},
        {"/LOGO.gif?v=2", "image/gif", "max-age=86400", "GIF89a"},
    };
    for (const SCase& c : aCases) {
        SAnswer a = Get(c.szTarget);
        EXPECT_EQ(a.Header("Content-Type"), c.szType) << c.szTarget;
        // The pages load the document root's scripts: nothing may forbid
        // a browser to run them.
        if (strcasestr(c.szTarget, ".js") != nullptr) {
            // The search ignores case and matches anywhere, so AJAX.JS is covered, and so is
            // list.json, whose name contains ".js".
            EXPECT_EQ(a.Header("X-Content-Type-Options"), "<none>") << c.szTarget;
        }
        EXPECT_EQ(a.Header("Cache-control"), c.szCache) << c.szTarget;
        EXPECT_EQ(a.sBody, c.szBody) << c.szTarget;
        EXPECT_EQ(a.Header("Content-Length"), std::to_string(a.sBody.size())) << c.szTarget;
    }
    // A folder cannot be sent: no answer.
    EXPECT_EQ(Get("/Folder").sRaw, "");
}

TEST_F(DispatcherTest, MissingOrRefusedFilesGetTheConfigurationPage) {
    // The page names the file without its leading slash.
    EXPECT_EQ(Get("/nosuch.txt").sBody,
              "<html><head><title>Configuration</title></head><body><h2>The requested URL was not found</h2><br>"
              "<b>nosuch.txt</b><br><pre></pre></body></html>");
    // A real file next to the document root: if ".." were followed, its text would show up in the
    // body. m_sRoot has no trailing slash, so parent_path gives the folder above and not the root
    // itself.
    std::filesystem::path outside = std::filesystem::path(m_sRoot).parent_path() / "lv-outside.txt";
    std::ofstream(outside) << "TOPSECRET";
    // Ways to leave the root: plain, from inside a folder, with a backslash, as an absolute path
    // and with encoded dots. The last target stays inside and checks that the echoed name is
    // escaped.
    const std::vector<std::string> aTargets = {"/../" + outside.filename().string(), "/Sub/../../x", "/..\\x",
                                               "//etc/passwd", "/%2e%2e/x", "/<i>.txt"};
    for (const std::string& sTarget : aTargets) {
        SAnswer a = Get(sTarget);
        EXPECT_NE(a.sBody.find("<title>Configuration</title>"), std::string::npos) << sTarget;
        EXPECT_EQ(a.sBody.find("TOPSECRET"), std::string::npos) << sTarget;
        EXPECT_EQ(a.sBody.find("<i>"), std::string::npos) << sTarget;
    }
    std::filesystem::remove(outside);
}

TEST(WebServer, StartAndStop) {
    SWebServer* pServer = WebServerStart("/tmp", nullptr, 0);
    ASSERT_NE(pServer, nullptr);
    // The root is stored with a slash at its end, although it was given without one.
    EXPECT_EQ(pServer->m_sRoot, "/tmp/");
    // The port is taken: a second server on it fails.
    EXPECT_EQ(WebServerStart("/tmp", nullptr, pServer->m_nPort), nullptr);
    // The threads start on their own time, so the count is waited for and not read once.
    EXPECT_TRUE(WaitUntil([&] { return pServer->m_nLiveThreads == kServerThreads; }));
    auto start = std::chrono::steady_clock::now();
    WebServerStop(pServer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, HangBound());
}

TEST(WebServer, StopRightAfterStart) {
    // Workers that have not run yet when the server stops must end too.
    for (int i = 0; i < 30; i++) {
        // No wait between start and stop, so over the rounds the stop can meet the workers at
        // different stages of starting.
        SWebServer* pServer = WebServerStart("/tmp", nullptr, 0);
        ASSERT_NE(pServer, nullptr);
        auto start = std::chrono::steady_clock::now();
        WebServerStop(pServer);
        ASSERT_LT(std::chrono::steady_clock::now() - start, HangBound()) << "round " << i;
    }
}

TEST(WebServer, MeetDataFileOfTheOpenMeet) {
    char szTemplate[] = "/tmp/lv-meet-XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    std::string sDir = szTemplate;
    std::filesystem::create_directories(sDir + "/WebServer");
    std::filesystem::create_directories(sDir + "/Meet");
    // The length is given because the data holds NUL bytes; without it the string would end after
    // "LVM". 8 bytes, 10 of text and 2 more make 20, the Content-Length expected below.
    const std::string sFile("LVM\0\x0c\0\0\0meet bytes\0\xff", 20);
    std::ofstream(sDir + "/Meet/MeetData.LVM", std::ios::binary) << sFile;

    auto pMeet = std::make_unique<CDatabase>();
    // The server works on this same object: the name and folder set later take effect without a
    // restart. The meet must therefore outlive the server, which is stopped before pMeet goes out
    // of scope.
    SWebServer* pServer = WebServerStart((sDir + "/WebServer").c_str(), pMeet.get(), 0);
    ASSERT_NE(pServer, nullptr);
    auto get = [&](const char* szPath) {
        return Split(RawExchange(pServer->m_nPort, std::string("GET ") + szPath + " HTTP/1.1\r\n\r\n"));
    };
    // No meet open: the "Configuration" page.
    EXPECT_NE(get("/MeetData.LVM").sBody.find("<title>Configuration</title>"), std::string::npos);

    snprintf(pMeet->m_szName, sizeof pMeet->m_szName, "%s", "County Championship");
    snprintf(pMeet->m_szFolder, sizeof pMeet->m_szFolder, "%s", (sDir + "/Meet").c_str());
    for (const char* szPath : {"/MeetData.LVM", "/meetdata.lvm"}) {
        SAnswer a = get(szPath);
        EXPECT_EQ(a.sBody, sFile) << szPath;
        EXPECT_EQ(a.Header("Content-Type"), "image/ico") << szPath;
        EXPECT_EQ(a.Header("Cache-control"), "max-age=86400") << szPath;
        EXPECT_EQ(a.Header("Content-Length"), "20") << szPath;
    }
    // Only at the root of the site.
    EXPECT_NE(get("/Sub/MeetData.LVM").sBody.find("<title>Configuration</title>"), std::string::npos);
    // A meet never saved has no file.
    pMeet->m_szFolder[0] = '\0';
    // Only the folder was emptied; the name is still set, so an open meet alone is not enough to
    // have a file.
    EXPECT_NE(get("/MeetData.LVM").sBody.find("<title>Configuration</title>"), std::string::npos);
    WebServerStop(pServer);
    std::filesystem::remove_all(sDir);
}
