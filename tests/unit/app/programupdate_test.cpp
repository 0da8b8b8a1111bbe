// Update check: versions, the update information's lines, installer names.
#include "app/programupdate.h"
#include "tempfolder.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include <algorithm>

#include "platform/message.h"

namespace fs = std::filesystem;

namespace {

// Covers how the text is split at dots. Missing parts count as 0, and the first part that is no
// number ends the reading, so "1.x.2" gives 1, 0, 0 and not 1, 0, 2. A fourth part is ignored,
// spaces before a number and a trailing carriage return do no harm, and a number too large for an
// int is held at 2147483647.
TEST(ProgramUpdate, ParseVersion) {
    struct Case {
        const char* sz;
        int a, b, c;
    } aCases[] = {
        {"1.1.77", 1, 1, 77}, {"2.0", 2, 0, 0},       {"3", 3, 0, 0},           {"", 0, 0, 0},
        {"x.1.2", 0, 0, 0},   {"1.x.2", 1, 0, 0},     {"10.20.30.40", 10, 20, 30}, {" 4. 5.6", 4, 5, 6},
        {"1.2.3\r", 1, 2, 3}, {"99999999999.1.1", 2147483647, 1, 1},
    };
    for (const Case& c : aCases) {
        SVersion v = ParseVersion(c.sz);
        EXPECT_EQ(v.nMajor, c.a) << c.sz;
        EXPECT_EQ(v.nMinor, c.b) << c.sz;
        EXPECT_EQ(v.nBuild, c.c) << c.sz;
    }
}

// The comparison goes by major, then minor, then build: 1.0.99 is older than 1.1.77 although 99
// exceeds 77. A short version is filled with zeros first, so "1.1" means 1.1.0 and loses to
// 1.1.77, while "1.2" wins by its minor number.
TEST(ProgramUpdate, OnlyAStrictlyNewerSiteVersionCounts) {
    const SVersion own = ParseVersion("1.1.77");
    struct Case {
        const char* szSite;
        bool bNewer;
    } aCases[] = {
        {"1.1.77", false}, {"1.1.78", true}, {"1.2.0", true}, {"2.0.0", true},
        {"1.0.99", false}, {"0.9.999", false}, {"1.1", false}, {"1.2", true},
    };
    for (const Case& c : aCases) EXPECT_EQ(IsNewerVersion(ParseVersion(c.szSite), own), c.bNewer) << c.szSite;
}

// The body must start with the heading in this exact case, though more text may follow it on that
// line. Blank lines are skipped and both line endings accepted. The version line has to be ended
// by a newline, so a body cut off inside it is refused; the path line may lack its newline or be
// absent, which yields an empty path.
TEST(ProgramUpdate, ParseUpdateInfo) {
    struct Case {
        const char* szBody;
        bool bOk;
        const char* szVersion;
        const char* szPath;
    } aCases[] = {
        {"Lorvane Track & Field Update Information\n2.0.1\n/Setup-2.0.1.msi\n", true, "2.0.1", "/Setup-2.0.1.msi"},
        {"Lorvane Track & Field Update Information\r\n2.0.1\r\n/Setup-2.0.1.msi\r\n", true, "2.0.1",
         "/Setup-2.0.1.msi"},
        {"Lorvane Track & Field Update Information - extra\n\n\r\n2.0.1\n\r\n/a.msi", true, "2.0.1", "/a.msi"},
        {"Lorvane Track & Field Update Information\n2.0.1\n", true, "2.0.1", ""},
        {"Lorvane Track & Field Update Information\n2.0.1", false, "", ""},
        {"Lorvane Track & Field Update Information", false, "", ""},
        {"lorvane track & field update information\n2.0.1\n/a.msi\n", false, "", ""},
        {"<html>Not Found</html>", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szBody);
        std::string sVersion, sPath;
        ASSERT_EQ(ParseUpdateInfo(c.szBody, &sVersion, &sPath), c.bOk);
        if (c.bOk) {
            EXPECT_EQ(sVersion, c.szVersion);
            EXPECT_EQ(sPath, c.szPath);
        }
    }
}

// The name is what follows the last slash or backslash, since either may separate folders in a
// path the site sends. A remainder of "." or ".." names a folder, not a file, and gives an empty
// name.
TEST(ProgramUpdate, InstallerFileNameStaysInTheProgramFolder) {
    struct Case {
        const char* szPath;
        const char* szName;
    } aCases[] = {
        {"/x.msi", "x.msi"},         {"/downloads/x.msi", "x.msi"}, {"/../x", "x"},
        {"/..\\..\\x.msi", "x.msi"}, {"/", ""},                     {"", ""},
        {"/..", ""},                 {"/a/.", ""},
    };
    for (const Case& c : aCases) EXPECT_EQ(InstallerFileName(c.szPath), c.szName) << c.szPath;
}

// ---- The workers against a stand-in site on a loopback port.

// Answers every GET with the raw answer configured for its path (a 404
// without one) and records the paths asked for.
class CSiteServer {
public:
    // Port 0, left by the zeroed address, lets the system pick a free port, which getsockname then
    // reads back. The socket listens before the thread starts, so an early connection waits in the
    // queue. The environment variable points the code under test at this server.
    explicit CSiteServer(std::map<std::string, std::string> aAnswers) : m_aAnswers(std::move(aAnswers)) {
        m_nListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_nListener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_nListener, 8);
        socklen_t n = sizeof a;
        getsockname(m_nListener, reinterpret_cast<sockaddr*>(&a), &n);
        m_nPort = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
        setenv("LORVANE_MAKER_HOST", ("127.0.0.1:" + std::to_string(m_nPort)).c_str(), 1);
    }
    // Joins before closing the listener, because Serve still polls and accepts on it until its
    // loop ends. Unsetting the variable keeps a later test from contacting a port nobody serves.
    ~CSiteServer() {
        m_bStop = true;
        m_thread.join();
        close(m_nListener);
        unsetenv("LORVANE_MAKER_HOST");
    }
    // Returns a copy made under the mutex, since Serve appends from its own thread.
    std::vector<std::string> Paths() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_aPaths;
    }

    // The length comes from the string's size, so a body holding null bytes is sent whole.
    static std::string Ok(const std::string& sBody) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(sBody.size()) + "\r\n\r\n" + sBody;
    }

private:
    void Serve() {
        while (!m_bStop) {
            pollfd pfd = {m_nListener, POLLIN, 0};
            // The 50 ms limit bounds how long the destructor waits for an idle server to notice
            // m_bStop.
            if (poll(&pfd, 1, 50) <= 0) continue;
            int s = accept(m_nListener, nullptr, nullptr);
            if (s < 0) continue;
            std::string sRequest;
            char buf[4096];
            // A request may arrive in several pieces; the blank line ends its headers, and a GET
            // has no body to read after it.
            while (sRequest.find("\r\n\r\n") == std::string::npos) {
                ssize_t got = recv(s, buf, sizeof buf, 0);
                if (got <= 0) break;
                sRequest.append(buf, static_cast<size_t>(got));
            }
            // Skips the four characters of "GET " and takes the text up to the next space: "GET
            // /x.msi HTTP/1.1" gives "/x.msi".
            std::string sPath = sRequest.substr(4, sRequest.find(' ', 4) - 4);
            {
                // Recorded before the answer is sent, so a client that has its answer finds its
                // path in Paths().
                std::lock_guard<std::mutex> guard(m_mutex);
                m_aPaths.push_back(sPath);
            }
            auto it = m_aAnswers.find(sPath);
            std::string sAnswer = it != m_aAnswers.end()
                                      ? it->second
                                      : "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot Found";
            (void)!send(s, sAnswer.data(), sAnswer.size(), MSG_NOSIGNAL);
            close(s);
        }
    }

    // Read by the server thread without the mutex, which is sound because nothing changes it once
    // the thread runs.
    std::map<std::string, std::string> m_aAnswers;
    int m_nListener = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_aPaths;
    std::thread m_thread;
};

class UpdateWorkers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_dir.empty()); }
    // The answer outlives the fixture, so a Yes set by one test is put back to No for the next.
    void TearDown() override { SetYesNoAnswerForTests(false); }
    // Reads in binary mode to compare exact bytes. A missing file gives an empty string, so the
    // comparison fails instead of throwing.
    std::string Get(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> Names() {
        std::vector<std::string> a;
        for (const auto& e : fs::directory_iterator(m_dir)) a.push_back(e.path().filename().string());
        // Directory order is unspecified; sorting makes the list comparable.
        std::sort(a.begin(), a.end());
        return a;
    }
    // Runs the update check with the program at nOwn; returns its stderr.
    std::string RunUpdateCheck(const char* szOwn, bool* pbStopped = nullptr) {
        SUpdateContext context;
        context.sOwnVersion = szOwn;
        context.sAppDir = m_dir.string();
        context.fnStopWebServer = [pbStopped] {
            if (pbStopped) *pbStopped = true;
        };
        testing::internal::CaptureStderr();
        // Called directly on the test's thread, so the check has finished when the captured text
        // is fetched.
        UpdateCheckThread(context);
        return testing::internal::GetCapturedStderr();
    }

    CTempFolder m_temp{"lv-update"};
    // Refers into m_temp, which must therefore stay declared before it.
    const fs::path& m_dir = m_temp.Path();
};

const std::string kInfo = "Lorvane Track & Field Update Information\r\n99.0.0\r\n/x.msi\r\n";
const std::string kQuestion =
    "Lorvane Track & Field: There is a new version avalable for Lorvane Track & Field. Would you like to Update?\n";

TEST_F(UpdateWorkers, HelpPageIsStoredByteForByte) {
    // The explicit length of 56 is needed because the text contains a null byte, where a plain
    // conversion would stop.
    const std::string sHelp = std::string("<html><body>Help for O'Brien & A&M\0binary\xff</body></html>", 56);
    CSiteServer site({{"/jsp/lorvanehelp.jsp", CSiteServer::Ok(sHelp)}});
    HelpFetchThread(m_dir.string(), [] { return true; });
    EXPECT_EQ(Get(m_dir / "help.html"), sHelp);
    EXPECT_EQ(Names(), std::vector<std::string>{"help.html"}) << "no temporary file is left";
    EXPECT_EQ(site.Paths(), std::vector<std::string>{"/jsp/lorvanehelp.jsp"});
}

TEST_F(UpdateWorkers, HelpPageKeptWhenTheFetchDoesNotCount) {
    struct Case {
        const char* szName;
        std::string sAnswer;
        bool bServerRuns;
    } aCases[] = {
        {"error page", "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nerror", true},
        {"server error", "HTTP/1.1 500 Oops\r\nContent-Length: 5\r\n\r\nerror", true},
        {"empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true},
        {"web server stopped", CSiteServer::Ok("new help"), false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        // The temporary stream closes at the end of this statement, so the old page is on disk
        // before the fetch starts.
        std::ofstream(m_dir / "help.html") << "shipped help";
        CSiteServer site({{"/jsp/lorvanehelp.jsp", c.sAnswer}});
        bool bRuns = c.bServerRuns;
        HelpFetchThread(m_dir.string(), [bRuns] { return bRuns; });
        EXPECT_EQ(Get(m_dir / "help.html"), "shipped help");
        EXPECT_EQ(Names(), std::vector<std::string>{"help.html"});
    }
}

TEST_F(UpdateWorkers, NothingHappensWithoutASite) {
    unsetenv("LORVANE_MAKER_HOST");
    EXPECT_EQ(RunUpdateCheck("1.0.0"), "");
    HelpFetchThread(m_dir.string(), [] { return true; });
    EXPECT_TRUE(Names().empty());
}

TEST_F(UpdateWorkers, QuestionOnlyForANewerVersion) {
    struct Case {
        std::string sInfo;
        bool bAsked;
    } aCases[] = {
        {kInfo, true},
        {"Lorvane Track & Field Update Information\n1.1.78\n/x.msi\n", true},
        {"Lorvane Track & Field Update Information\n1.1.77\n/x.msi\n", false},
        {"Lorvane Track & Field Update Information\r\n0.0.1\r\n/x.msi\r\n", false},
        {"LORVANE TRACK & FIELD UPDATE INFORMATION\n99.0.0\n/x.msi\n", false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sInfo);
        CSiteServer site({{"/lorvanecurver.txt", CSiteServer::Ok(c.sInfo)}});
        EXPECT_EQ(RunUpdateCheck("1.1.77"), c.bAsked ? kQuestion : "");
        EXPECT_TRUE(Names().empty()) << "a No downloads nothing";
        // Even when the question is asked, the installer's path is not requested before a Yes.
        EXPECT_EQ(site.Paths(), std::vector<std::string>{"/lorvanecurver.txt"});
    }
}

TEST_F(UpdateWorkers, YesDownloadsAndHandsOverToTheInstaller) {
    const std::string sInstaller = std::string("MSI\0\x01installer bytes", 20);
    CSiteServer site({{"/lorvanecurver.txt", CSiteServer::Ok(kInfo)}, {"/x.msi", CSiteServer::Ok(sInstaller)}});
    SetYesNoAnswerForTests(true);
    bool bStopped = false;
    std::string sErr = RunUpdateCheck("1.0.0", &bStopped);
    EXPECT_EQ(Get(m_dir / "x.msi"), sInstaller);
    // The file tells the setup program which installer to run, by bare name without a folder.
    EXPECT_EQ(Get(m_dir / "Setup.Ini"), "[MSILoader]\nMSIFileName=x.msi\n");
    EXPECT_TRUE(bStopped);
    // There is no Setup.exe in the folder.
    EXPECT_EQ(sErr, kQuestion + "Lorvane Track & Field: Unable to Launch Update.\n");
}

// The first two cases fail before an installer is stored, so the web server must keep running. The
// third downloads well under the name cut from its path, stops the server and fails at the launch,
// as the folder has no Setup.exe.
TEST_F(UpdateWorkers, YesWithABadDownload) {
    struct Case {
        const char* szName;
        std::string sInfo;
        std::map<std::string, std::string> aMore;
        const char* szMessage;
    } aCases[] = {
        {"installer missing", kInfo, {}, "Error Downloading Update."},
        {"no file name", "Lorvane Track & Field Update Information\n99.0.0\n/\n", {}, "Unable to Download Update."},
        {"path out of the folder", "Lorvane Track & Field Update Information\n99.0.0\n/../../evil.msi\n",
         {{"/../../evil.msi", CSiteServer::Ok("evil")}}, "Unable to Launch Update."},
    };
    SetYesNoAnswerForTests(true);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        std::map<std::string, std::string> aAnswers = c.aMore;
        aAnswers["/lorvanecurver.txt"] = CSiteServer::Ok(c.sInfo);
        CSiteServer site(aAnswers);
        bool bStopped = false;
        std::string sErr = RunUpdateCheck("1.0.0", &bStopped);
        EXPECT_EQ(sErr, kQuestion + "Lorvane Track & Field: " + c.szMessage + "\n");
        // Extra answers are given just for the case whose download succeeds, so their presence
        // stands for the expected stop.
        EXPECT_EQ(bStopped, c.aMore.size() > 0) << "the server stops only after a download";
        if (c.aMore.empty()) {
            EXPECT_TRUE(Names().empty()) << "no partial installer is left";
        } else {
            EXPECT_EQ(Get(m_dir / "evil.msi"), "evil");
            // This is where "/../../evil.msi" would land if it were appended to the program folder
            // uncut.
            EXPECT_FALSE(fs::exists(m_dir.parent_path().parent_path() / "evil.msi"));
        }
        // Empties the folder for the next case, which may expect no files. Names() has listed them
        // beforehand, so removing them disturbs no directory iteration.
        for (const std::string& s : Names()) fs::remove(m_dir / s);
    }
}

}  // namespace
