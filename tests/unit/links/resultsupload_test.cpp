// The pieces of the uploads to the maker's site that need no network: the
// information file, the site's progress lines, the link text, the job's
// status, the multipart heads and the content types.
#include "links/resultsupload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "core/database.h"
#include "hang.h"
#include "links/siteuploads.h"
#include "platform/clock.h"
#include "platform/socketpair.h"

namespace {

TEST(UploadInfo, ReadsTheFileOrSaysWhyNot) {
    struct SCase {
        const char* szBody;
        int nResult;
        const char* szHost = "";
        const char* szPath = "";
        int nPort = 0;
        const char* szLink = "";
    } cases[] = {
        {"Lorvane Track & Field Results Upload Information\nURL: HTTP://up.example/r/x\nPORT: 8080\nLINK: a%sb\n",
         0, "up.example", "/r/x", 8080, "a%sb"},
        // Key in lower case, two blanks, the prefix in any case.
        {"Lorvane Track & Field Results Upload Information\nurl:  http://host/p\nport:  81\nlink:  x%s\n", 0, "host",
         "/p", 81, "x%s"},
        // CR LF lines; values are cut at their CR.
        {"Lorvane Track & Field Results Upload Information v2\r\nURL: host/up\r\nPORT: 80\r\nLINK: L%s\r\n", 0,
         "host", "/up", 80, "L%s"},
        // No '/' after the host, a missing key, a missing line end.
        {"Lorvane Track & Field Results Upload Information\nURL: HTTP://hostonly\nPORT: 80\nLINK: x\n", 2},
        {"Lorvane Track & Field Results Upload Information\nURL: host/p\nLINK: x\nPORT: 80\n", 2},
        {"Lorvane Track & Field Results Upload Information\nURL: host/p\nPORT: 80\nLINK: x", 2},
        {"Lorvane Track & Field Results Upload Information", 2},
        // Wrong first line, empty body.
        {"Lorvane Track and Field Results Upload Information\nURL: host/p\nPORT: 80\nLINK: x\n", 1},
        {"", 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szBody);
        SUploadInfo info;
        ASSERT_EQ(ParseUploadInfo(c.szBody, static_cast<int>(strlen(c.szBody)), &info), c.nResult);
        if (c.nResult != 0) continue;
        EXPECT_EQ(info.sHost, c.szHost);
        EXPECT_EQ(info.sPath, c.szPath);
        EXPECT_EQ(info.nPort, c.nPort);
        EXPECT_EQ(info.sLink, c.szLink);
    }
}

TEST(UploadProgress, ShowsTheSitesLastLine) {
    const std::string sLong(150, 'a');
    struct SCase {
        std::string sChunk;
        std::string sStatus;
    } cases[] = {
        {"10\n57\n", "Processing Results: 57%"},
        {"10\n57\nhalf", "Processing Results: 57%"},
        {"working", "Processing Results: working"},
        {"12\r\n", "Processing Results: 12%"},
        {"\n", "Processing Results: %"},
        {sLong + "\n", "Processing Results: " + std::string(100, 'a')},
        {"<b>A&M</b>\n", "Processing Results: &lt;b&gt;A&amp;M&lt;/b&gt;"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.sChunk);
        EXPECT_EQ(ProgressStatus(c.sChunk.data(), static_cast<int>(c.sChunk.size())), c.sStatus);
    }
}

TEST(UploadLink, TheFirstPlaceholderTakesTheMeetNumberLiterally) {
    EXPECT_EQ(MakeResultsLink("x%s", "123"), "x123");
    EXPECT_EQ(MakeResultsLink("/r?m=%s&again=%s", "7"), "/r?m=7&again=%s");
    EXPECT_EQ(MakeResultsLink("%n%d%x", "7"), "%n%d%x");
    EXPECT_EQ(MakeResultsLink("a%sb", "%s%n"), "a%s%nb");
}

TEST(UploadJob, StatusAsTheMenuAsksForIt) {
    CResultsUpload job;
    EXPECT_EQ(job.GetStatus(false), "Inactive");
    EXPECT_EQ(job.GetStatus(true), "Inactive");
    job.SetStatus("Results has been uploaded. (9:05:07)\n");
    EXPECT_EQ(job.GetStatus(false), "Inactive");
    EXPECT_EQ(job.GetStatus(true), "Results has been uploaded. (9:05:07)\n");
    job.m_bRunning = true;
    job.SetStatus("Uploading Results");
    EXPECT_EQ(job.GetStatus(false), "Uploading Results");
    // A job running already is not started again, and says so meanwhile.
    EXPECT_EQ(job.Start(nullptr, nullptr), 1);
    EXPECT_EQ(job.GetStatus(false),
              "Uploading Results<br>Not started again: an upload is running. Post again when it has ended.");
    job.m_bRunning = false;
    // A job without a meet ends at once.
    EXPECT_EQ(job.Start(nullptr, nullptr), 0);
    job.Join();
    EXPECT_FALSE(job.IsRunning());
    // A new job never shows the last job's status, even for a moment.
    CDatabase meet;
    unsetenv("LORVANE_MAKER_HOST");
    job.SetStatus("Results has been uploaded. (9:05:07)\n");
    ASSERT_EQ(job.Start(&meet, nullptr), 0);
    EXPECT_NE(job.GetStatus(true), "Results has been uploaded. (9:05:07)\n");
    job.Join();
    EXPECT_EQ(job.GetStatus(true), "Error: Unable to connect to Lorvane Server.");
}

// The site's answer ends the read when the site closes or falls silent, and
// a site that keeps answering a line at a time is cut off at the deadline.
TEST(UploadReply, EndsAtTheSitesCloseOrSilenceOrTheDeadline) {
    struct SCase {
        const char* szName;
        bool bTrickle;  // after its first line, a line every 20 ms until the read ends
        bool bClose;    // the site closes after its first line
        int nSilenceMs;
        int nDeadlineMs;
        int nResult;
    } cases[] = {
        {"closed", false, true, HangMs(), HangMs(), 0},
        {"silent", false, false, 100, HangMs(), 0},
        {"trickling", true, false, HangMs(), 300, ETIMEDOUT},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        SSocketPair pair;
        CResultsUpload job;
        ASSERT_EQ(send(pair.b, "57\n", 3, MSG_NOSIGNAL), 3);
        if (c.bClose) shutdown(pair.b, SHUT_WR);
        std::atomic<bool> bDone{false};
        std::thread site([&] {
            while (c.bTrickle && !bDone && send(pair.b, "1\n", 2, MSG_NOSIGNAL) == 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
        EXPECT_EQ(ParseUploadReply(pair.a, &job, c.nSilenceMs, SteadyNowMs() + c.nDeadlineMs), c.nResult);
        EXPECT_EQ(job.GetStatus(true).rfind("Processing Results: ", 0), 0u) << job.GetStatus(true);
        bDone = true;
        site.join();
    }
}

TEST(UploadMultipart, HeadsAsTheSiteReadsThem) {
    EXPECT_EQ(MultipartRequestHead("/up/r", "123", "site", 456),
              "POST /up/r HTTP/1.1\r\nAccept: */*\r\nAccept-Language: en-us\r\nAccept-Encoding: gzip,deflate\r\n"
              "Content-Type: multipart/form-data; boundary=123\r\nHost: site\r\nContent-Length: 456\r\n"
              "Connection: close\r\n\r\n");
    EXPECT_EQ(FilePartHead("123", "file", "results.txt", "image/gif", true),
              "--123\r\nContent-Disposition: form-data; name=\"file\"; filename=\"results.txt\"\r\n"
              "Content-Type: image/gif\r\nContent-Transfer-Encoding: binary\r\n\r\n");
    EXPECT_EQ(FilePartHead("9", "file1", "/m/Results/a.css", "text/css", false),
              "--9\r\nContent-Disposition: form-data; name=\"file1\"; filename=\"/m/Results/a.css\"\r\n"
              "Content-Type: text/css\r\n\r\n");
    EXPECT_EQ(MultipartTail("123"), "\r\n--123--\r\n");
}

TEST(UploadMultipart, ContentTypeByTheFirstMatchInThePath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/m/Results/Meet.html", "text/html"}, {"/m/Results/a.htm", "text/html"},
        {"/m/Results/a.css", "text/css"},      {"/m/Results/b.gif", "image/gif"},
        {"/m/Results/b.jpg", "image/gif"},     {"/m/Results/notes.txt", "image/gif"},
        {"/m/x.htm.d/a.css", "text/html"},
    };
    for (const auto& [szPath, szType] : cases) EXPECT_STREQ(SiteContentType(szPath), szType) << szPath;
}

}  // namespace
