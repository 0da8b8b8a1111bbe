// The reports menu's posting commands: which operation a command runs and
// the answer each outcome gives.
#include "reports/reports_menu.h"

#include "web/pagefixture.h"
#include "tempfolder.h"

namespace {

// WriteCommandAnswer looks at the result before the messages: '1' with result 1 and "lost<br>\n"
// gives only the error text, while the same command with result 0 and messages lists them under
// "There were errors:". A null message text counts as none, just as an empty one does.
TEST(ResultsCommandAnswer, ByCommandResultAndMessages) {
    const struct {
        char cCommand;
        int nResult;
        const char* szMessages;
        const char* szAnswer;
    } aCases[] = {
        {'0', 0, "", "Results has been posted."},
        {'0', 1, "", "Error Creating results."},
        {'0', kUploadRunsAlready, "", "An upload is running already; post again when it has ended."},
        {'1', 0, nullptr, "Results DIR has been created."},
        {'1', 1, "lost<br>\n", "Error Creating results."},
        {'2', 0, "", "Results has been posted."},
        {'2', 0, "no site<br>\n", "There were errors:<br>\nno site<br>\n"},
        {'1', 0, "one<br>\n", "There were errors:<br>\none<br>\n"},
        {'3', 1, "", "Error Creating results."},
    };
    for (const auto& c : aCases) {
        CWebBuffer page;
        WriteCommandAnswer(&page, c.cCommand, c.nResult, c.szMessages);
        EXPECT_STREQ(page.GetData(), c.szAnswer) << c.cCommand << " " << c.nResult;
    }
}

// An application whose results upload starts (or not) as told.
class CUploadApp : public CCountingApp {
public:
    // Stands in for the real upload start: no thread is made, the call is only counted and the
    // preset result handed back. The count lets a test tell a refused command from one that
    // reached the upload.
    int StartPostResultsThread(CDatabase*) override {
        ++m_nStarts;
        return m_nStartResult;
    }
    int m_nStarts = 0;
    int m_nStartResult = 0;
};

class ReportsMenuPost : public CPageFixture {
protected:
    // The constructor body runs after the members are built, so the application set here is
    // already a complete object.
    ReportsMenuPost() { SetApp(&m_upload); }
    std::string Post(const char* szQuery) { return Run(OnPostResultsOptions, szQuery); }
    CUploadApp m_upload;
};

TEST_F(ReportsMenuPost, FirstCharacterChoosesTheCommand) {
    CTempFolder folder;
    CopyFixedText(m_db.m_szName, "Menu Meet", sizeof(m_db.m_szName));
    CopyFixedText(m_db.m_szFolder, folder.Str().c_str(), sizeof(m_db.m_szFolder));

    // An empty query and an empty value both leave no first character, which is answered as not
    // found. "3" and "x0" do have one, but it names no operation, so they get the error answer and
    // the start count stays 0.
    EXPECT_EQ(Post(""), "Command not found.");
    EXPECT_EQ(Post("command="), "Command not found.");
    EXPECT_EQ(Post("command=3"), "Error Creating results.");
    EXPECT_EQ(Post("command=x0"), "Error Creating results.");
    EXPECT_EQ(m_upload.m_nStarts, 0);

    EXPECT_EQ(Post("command=0"), "Results has been posted.");
    m_upload.m_nStartResult = 1;
    // Only the '0' of "07" is read, so this is the second upload start; the preset result 1 turns
    // its answer into the error text.
    EXPECT_EQ(Post("command=07"), "Error Creating results.");
    EXPECT_EQ(m_upload.m_nStarts, 2);

    // The faked upload writes no file, so the file found after "1x" must come from command 1.
    EXPECT_FALSE(std::filesystem::exists(folder / "Results" / "Menu Meet.html"));
    EXPECT_EQ(Post("command=1x"), "Results DIR has been created.");
    EXPECT_TRUE(std::filesystem::exists(folder / "Results" / "Menu Meet.html"));
    EXPECT_EQ(Post("command=2"), "Results has been posted.");
}

TEST_F(ReportsMenuPost, WithoutTheApplicationNothingStarts) {
    SetApp(nullptr);  // the stand-by: no upload can run
    EXPECT_EQ(Post("command=0"), "Error Creating results.");
    // Puts back the application the constructor set, so the fixture ends as it began.
    SetApp(&m_upload);
}

}  // namespace
