// The results file: where it goes, what it holds, and that a failed write
// or a meet without a folder leaves nothing half-made.
#include "reports/results_file.h"

#include <unistd.h>

#include "web/pagefixture.h"
#include "platform/atomicfile.h"
#include "reports/results_view.h"
#include "tempfolder.h"
#include "web/httpclient.h"

namespace {

// Binary mode keeps the line ends as they are on disk, which the CR LF comparison depends on. A
// file that can't be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts a CR before each LF, so "a\nb" becomes "a\r\nb". The input must hold bare LFs: a pair
// already there would come out as "\r\r\n".
std::string WithCrLf(const std::string& s) {
    std::string sOut;
    for (char c : s) {
        if (c == '\n') sOut += '\r';
        sOut += c;
    }
    return sOut;
}

class ResultsFileTest : public CPageFixture {
protected:
    void SetUp() override {
        // The slash and the ampersand are in the name on purpose: File() expects both as
        // underscores in the file name, while the spaces stay.
        CopyFixedText(m_db.m_szName, "Meet 1/2 & Co", sizeof(m_db.m_szName));
        CopyFixedText(m_db.m_szFolder, m_folder.Str().c_str(), sizeof(m_db.m_szFolder));
        CEvent* pDash = AddEvent("100 Meters", "100", 2, ET_RUNNING);
        CAthlete* pBo = AddAthlete("Bo", "Ray", 2);
        Enter(pBo, pDash);
        AddRow(pDash, 0, pBo->m_nId, Time(105200));
    }
    // Runs even when an ASSERT ends a test early, so a replaced operations table can't reach the
    // next test.
    void TearDown() override { SetFileOps(nullptr); }

    std::filesystem::path File() const { return m_folder / "Results" / "Meet 1_2 _ Co.html"; }

    CTempFolder m_folder;
};

TEST_F(ResultsFileTest, IsTheResultsPageWithCrLf) {
    CWebBuffer messages;
    EXPECT_EQ(ResultsFilePath(&m_db, nullptr), File().string());
    ASSERT_EQ(WriteResultsHtmlFile(&m_db, &messages), 0);
    EXPECT_EQ(messages.GetLength(), 0);
    const std::string sPage = Run(OnGetAllResults, "");
    // Without a line feed in the page, WithCrLf would change nothing and the comparison below
    // would say nothing about line ends.
    ASSERT_NE(sPage.find('\n'), std::string::npos);
    EXPECT_EQ(ReadAll(File()), WithCrLf(sPage));

    // A second write replaces the file.
    CopyFixedText(m_db.m_szTitle2, "Second Title", sizeof(m_db.m_szTitle2));
    ASSERT_EQ(WriteResultsHtmlFile(&m_db, &messages), 0);
    EXPECT_EQ(ReadAll(File()), WithCrLf(Run(OnGetAllResults, "")));
    EXPECT_NE(ReadAll(File()).find("Second Title"), std::string::npos);
}

TEST_F(ResultsFileTest, NoMeetOrNoFolderMakesNothing) {
    CWebBuffer messages;
    // Case 0 has a folder but no meet name, case 1 a name but no folder. Either one missing gives
    // an empty path and result 1.
    for (int nCase = 0; nCase < 2; ++nCase) {
        CopyFixedText(m_db.m_szName, nCase == 0 ? "" : "Named", sizeof(m_db.m_szName));
        CopyFixedText(m_db.m_szFolder, nCase == 0 ? m_folder.Str().c_str() : "", sizeof(m_db.m_szFolder));
        EXPECT_EQ(ResultsFolderPath(&m_db, nullptr), "") << nCase;
        EXPECT_EQ(WriteResultsHtmlFile(&m_db, &messages), 1) << nCase;
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Results"));

    // A meet folder that is gone: no folder is made for it.
    CopyFixedText(m_db.m_szFolder, (m_folder / "gone").string().c_str(), sizeof(m_db.m_szFolder));
    EXPECT_EQ(WriteResultsHtmlFile(&m_db, &messages), 1);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "gone"));
}

TEST_F(ResultsFileTest, FailedWriteKeepsTheOldFile) {
    CWebBuffer messages;
    ASSERT_EQ(WriteResultsHtmlFile(&m_db, &messages), 0);
    const std::string sOld = ReadAll(File());
    // Only the write is replaced, failing the way a full disk does with -1 and ENOSPC; opening,
    // renaming and unlinking stay real, so the cleanup is tested on real files. The entries are
    // positional and must keep the order of SFileOps. The table is static because SetFileOps is
    // handed its address.
    static const SFileOps kFullDisk = {
        SystemFileOps().pfnOpen,
        [](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        },
        SystemFileOps().pfnFsync,
        SystemFileOps().pfnClose,
        SystemFileOps().pfnRename,
        SystemFileOps().pfnUnlink,
        SystemFileOps().pfnExchange,
    };
    SetFileOps(&kFullDisk);
    CopyFixedText(m_db.m_szTitle2, "Never Written", sizeof(m_db.m_szTitle2));
    EXPECT_EQ(WriteResultsHtmlFile(&m_db, &messages), 1);
    SetFileOps(nullptr);
    EXPECT_EQ(ReadAll(File()), sOld);
    // Counts the directory entries: one means the old file alone, with no partly written file
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder / "Results"),
                            std::filesystem::directory_iterator()),
              1);
}

int g_nOtherCalls = 0;
void OtherReceiver(int, int, const char*, void*) { ++g_nOtherCalls; }

TEST_F(ResultsFileTest, PublishStepLeavesAnotherReceiverInPlace) {
    CWebBuffer messages;
    // With a receiver already in place, PostResults must neither replace it nor report to it. The
    // count of exactly 1 shows both: the posting added nothing, and the report after it still
    // arrived here.
    ASSERT_TRUE(SetProgressReceiver(OtherReceiver, nullptr));
    EXPECT_EQ(PostResults(&m_db, &messages), 0);
    ReportProgress(1, 0, "still mine");
    EXPECT_EQ(g_nOtherCalls, 1);
    // Frees the place, so that the second PostResults meets no other receiver.
    ClearProgressReceiver(OtherReceiver);

    // Without another, its own is gone again afterwards.
    EXPECT_EQ(PostResults(&m_db, &messages), 0);
    // If the receiver of PostResults were still in place, this line would end up in messages,
    // which must stay empty.
    ReportProgress(1, 0, "nobody");
    EXPECT_EQ(messages.GetLength(), 0);
}

// Of the three calls, the one with kind 3 writes nothing. Kind 1 writes its text escaped and
// followed by a line break, and a null text still gives its own empty line.
TEST(AppendLogLine, KindOneLinesEscaped) {
    CWebBuffer page;
    AppendLogLineCallback(3, 50, "ignored", &page);
    AppendLogLineCallback(1, 0, "Sent <b>results</b> & more", &page);
    AppendLogLineCallback(1, 0, nullptr, &page);
    EXPECT_STREQ(page.GetData(), "Sent &lt;b&gt;results&lt;/b&gt; &amp; more<br>\n<br>\n");
}

}  // namespace
