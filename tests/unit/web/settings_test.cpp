// The program settings file: defaults, hand-edited lines, rewriting and the
// meets folder.
#include "web/settings.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tempfolder.h"

namespace fs = std::filesystem;

namespace {

// Runs CProgramSettings against real files in a temporary folder. A typical test builds the text
// of Settings.dat, loads it, then checks the fields, the return code and what the file holds
// afterwards. LoadSettings takes the program directory and writes the file anew when a key is
// missing or unreadable, while Load takes a file path and reports what it found as 0, 1 or 2. The
// expected text is compared byte for byte, so a change to a key, its order or its default has to
// be made here as well.
const char kHeader[] =
    "#\t\tLorvane Track & Field\n"
    "# WARNING: Modifying this file may cause Lorvane Track & Field to not function properly.\n"
    "# If this file becomes corrupted, delete the file and restart Lorvane Track & Field. "
    "The defaults will be re-loaded.\n"
    "\n";

// Every key with its default, but for the Data Path and the Port line.
std::string SettingsFile(const std::string& sDataPath, const std::string& sPortLine) {
    // The port text goes in unchecked, so a caller can pass a malformed line or even two lines
    // joined by a line break.
    return std::string(kHeader) + "Local Host = 127.0.0.1\n" + "Data Path = " + sDataPath + "\n" + sPortLine +
           "\n"
           "Load Minimized = FALSE\n"
           "Load With Windows = FALSE\n"
           "Enable ScoreBoard = FALSE\n"
           "ScoreBoard IP = \n"
           "ScoreBoard Port = 0\n"
           "ScoreBoard Auto Resend = TRUE\n"
           "ScoreBoard Lines = 1\n"
           "ScoreBoard Page = 5\n"
           "Eagle Eye = FALSE\n"
           "Auto Share = TRUE\n";
}

std::string FileWithPortLine(const std::string& sPortLine) { return SettingsFile("./meets", sPortLine); }

// A program directory and a home of its own, so no test touches the real home.
class SettingsTest : public ::testing::Test {
protected:
    // Creates the two folders but no Settings.dat, so a test starts without a settings file unless
    // it writes one.
    void SetUp() override {
        fs::create_directories(m_app);
        fs::create_directories(m_home);
    }
    std::string DefaultDataPath() const { return (m_home / "Lorvane/Track & Field").string(); }

    // The order of these members matters: each path is built from the ones above it, and m_env
    // reads m_home. Destruction runs in reverse, so m_env ends before the temporary folder does.
    CTempFolder m_root{"lv-settings"};
    fs::path m_app = m_root / "app";
    fs::path m_home = m_root / "home";
    fs::path m_file = m_app / "Settings.dat";
    CScopedEnv m_env{"HOME", m_home.c_str()};
};

TEST_F(SettingsTest, NoFileWritesTheDefaults) {
    CProgramSettings settings;
    // A missing file still counts as success here, because the defaults are written in its place;
    // Load alone returns 1 for it.
    EXPECT_EQ(settings.LoadSettings(m_app.string()), 0);
    EXPECT_EQ(ReadFileText(m_file), SettingsFile(DefaultDataPath(), "Port = 80"));
    EXPECT_TRUE(fs::is_directory(DefaultDataPath()));
    EXPECT_EQ(settings.GetMeetsDir(), DefaultDataPath());
    EXPECT_FALSE(fs::exists(m_app / "Settings.dat.tmp"));

    // Read back: every key present, nothing rewritten.
    CProgramSettings again;
    again.SetDefaultDataPath(m_app.string());
    // Load returns 2 when keys are missing, so 0 shows that the file just written is complete.
    EXPECT_EQ(again.Load(m_file.string()), 0);
    EXPECT_EQ(again.m_nPort, 80);
    EXPECT_TRUE(again.m_bAutoShare);
    EXPECT_EQ(again.m_nScoreBoardPage, 5);
}

TEST_F(SettingsTest, KeyLinesAsPeopleTypeThem) {
    struct SCase {
        const char* szLine;
        int nPort;
        bool bRewritten;
    };
    // In the rows marked true the line is not recognised as the Port key. The key then counts as
    // missing, so the port becomes 80 and the file is rewritten.
    const SCase cases[] = {
        {"port=81", 81, false},
        {"PORT = 81", 81, false},
        {"Port    = 81", 81, false},
        {"Port =    81   ", 81, false},
        {"Port = 81\r", 81, false},
        {"Port = 8080x", 8080, false},
        {"Port = x", 0, false},                     // no leading number: 0, but the key is there
        {"Port = 99999999999", 2147483647, false},  // no overflow
        {" Port = 81", 80, true},                   // leading blanks are part of the key
        {"Port", 80, true},                         // no '=': not a setting
        {"Ports = 81", 80, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szLine);
        std::string sFile = FileWithPortLine(c.szLine);
        WriteFileText(m_file, sFile);
        fs::file_time_type before = fs::last_write_time(m_file);
        CProgramSettings settings;
        int nLoad = settings.LoadSettings(m_app.string());
        EXPECT_EQ(settings.m_nPort, c.nPort);
        EXPECT_EQ(nLoad, 0);
        if (c.bRewritten) {
            EXPECT_NE(ReadFileText(m_file), sFile);
            EXPECT_NE(ReadFileText(m_file).find("\nPort = 80\n"), std::string::npos);
        } else {
            EXPECT_EQ(ReadFileText(m_file), sFile);
            // Equal text alone would not reveal a rewrite with the same bytes; the unchanged time
            // does.
            EXPECT_EQ(fs::last_write_time(m_file), before);
        }
    }
}

TEST_F(SettingsTest, LoadResults) {
    CProgramSettings settings;
    settings.SetDefaultDataPath(m_app.string());
    EXPECT_EQ(settings.Load((m_app / "missing.dat").string()), 1);
    EXPECT_EQ(settings.m_nPort, 80);

    WriteFileText(m_file, FileWithPortLine("Port = 90"));
    EXPECT_EQ(settings.Load(m_file.string()), 0);
    EXPECT_EQ(settings.m_nPort, 90);

    WriteFileText(m_file, "Port = 91\n");  // every other key missing
    // A value that is neither the default nor in the file shows that Load resets fields whose key
    // is missing: 42 becomes 5.
    settings.m_nScoreBoardPage = 42;
    EXPECT_EQ(settings.Load(m_file.string()), 2);
    EXPECT_EQ(settings.m_nPort, 91);
    EXPECT_EQ(settings.m_nScoreBoardPage, 5);
    EXPECT_STREQ(settings.m_szDataPath, DefaultDataPath().c_str());
}

TEST_F(SettingsTest, UnreadableSwitchIsRewritten) {
    std::string sFile = FileWithPortLine("Port = 81");
    // The count is the length of the text searched for. If the spelling in SettingsFile changes,
    // find returns npos and replace throws, so the test cannot pass on an unedited file.
    sFile.replace(sFile.find("Eagle Eye = FALSE"), 17, "Eagle Eye = yes");
    sFile.replace(sFile.find("Auto Share = TRUE"), 17, "Auto Share = f");
    sFile.replace(sFile.find("Load Minimized = FALSE"), 22, "load minimized = true");
    WriteFileText(m_file, sFile);
    CProgramSettings settings;
    EXPECT_EQ(settings.LoadSettings(m_app.string()), 0);
    EXPECT_FALSE(settings.m_bEagleEye);
    // Auto Share defaults to TRUE, so a false here shows that "f" did not fall back to the
    // default.
    EXPECT_FALSE(settings.m_bAutoShare);
    EXPECT_TRUE(settings.m_bLoadMinimized);
    EXPECT_EQ(settings.m_nPort, 81);
    std::string sNew = ReadFileText(m_file);
    EXPECT_NE(sNew.find("\nEagle Eye = FALSE\n"), std::string::npos);
    EXPECT_NE(sNew.find("\nAuto Share = FALSE\n"), std::string::npos);
    EXPECT_NE(sNew.find("\nLoad Minimized = TRUE\n"), std::string::npos);
    EXPECT_NE(sNew.find("\nPort = 81\n"), std::string::npos);
}

// Both port lines match the key without regard to case, and 81 wins over the later 82. The host
// keeps its two trailing blanks, whereas blanks around a number do no harm.
TEST_F(SettingsTest, FirstLineWinsAndTextKeepsTrailingBlanks) {
    std::string sFile = FileWithPortLine("Port = 81\nPORT = 82");
    sFile.replace(sFile.find("Local Host = 127.0.0.1"), 22, "Local Host = venue-pc  ");
    WriteFileText(m_file, sFile);
    CProgramSettings settings;
    EXPECT_EQ(settings.LoadSettings(m_app.string()), 0);
    EXPECT_EQ(settings.m_nPort, 81);
    EXPECT_STREQ(settings.m_szLocalHost, "venue-pc  ");
}

TEST_F(SettingsTest, RelativeDataPathIsUnderTheProgramDirectory) {
    WriteFileText(m_file, FileWithPortLine("Port = 80"));
    CProgramSettings settings;
    EXPECT_EQ(settings.LoadSettings(m_app.string()), 0);
    // The path in the file stays relative to the program directory, and loading has already
    // created the folder it names.
    EXPECT_EQ(settings.GetMeetsDir(), (m_app / "meets").string());
    EXPECT_TRUE(fs::is_directory(m_app / "meets"));

    // GetMeetsDir works from the current field, so a changed path takes effect without a reload. A
    // leading ".\" is accepted like "./", and an absolute path is returned as it stands.
    strcpy(settings.m_szDataPath, ".\\old meets");
    EXPECT_EQ(settings.GetMeetsDir(), (m_app / "old meets").string());
    strcpy(settings.m_szDataPath, "/srv/meets");
    EXPECT_EQ(settings.GetMeetsDir(), "/srv/meets");
}

TEST_F(SettingsTest, OverlongValuesAndLinesAreCut) {
    std::string sFile = FileWithPortLine("Port = 81");
    sFile.replace(sFile.find("Local Host = 127.0.0.1"), 22, "Local Host = " + std::string(600, 'h'));
    sFile.replace(sFile.find("ScoreBoard IP = "), 16, "ScoreBoard IP = " + std::string(700, 'i'));
    // The rest of a line past the line buffer is not a line of its own.
    sFile = "Comment " + std::string(1100, 'c') + " Port = 99\n" + sFile;
    // The overlong line comes first on purpose: the first Port line wins, so a 99 read from its
    // tail would displace the 81.
    WriteFileText(m_file, sFile);
    CProgramSettings settings;
    settings.SetDefaultDataPath(m_app.string());
    // A value that had to be cut still counts as present, hence 0 and not 2.
    EXPECT_EQ(settings.Load(m_file.string()), 0);
    EXPECT_EQ(std::string(settings.m_szLocalHost), std::string(511, 'h'));
    EXPECT_EQ(std::string(settings.m_szScoreBoardIP), std::string(513, 'i'));
    EXPECT_EQ(settings.m_nPort, 81);
}

TEST_F(SettingsTest, TextWithLineBreakCannotAddALine) {
    CProgramSettings settings;
    settings.SetDefaultDataPath(m_app.string());
    strcpy(settings.m_szScoreBoardIP, "10.0.0.5\nPort = 1");
    EXPECT_EQ(settings.Save(m_file.string()), 0);
    CProgramSettings again;
    again.SetDefaultDataPath(m_app.string());
    EXPECT_EQ(again.Load(m_file.string()), 0);
    // Only the text before the line break survives saving and loading.
    EXPECT_STREQ(again.m_szScoreBoardIP, "10.0.0.5");
    EXPECT_EQ(again.m_nPort, 80);
}

TEST_F(SettingsTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    CProgramSettings settings;
    // SaveSettings takes no path, so this load has to come first to set the directory it saves to.
    ASSERT_EQ(settings.LoadSettings(m_app.string()), 0);
    std::string sOld = ReadFileText(m_file);
    // A directory under the temporary name blocks the save before Settings.dat is touched, which
    // is why the old bytes must still be there.
    fs::create_directory(m_app / "Settings.dat.tmp");  // the temporary file cannot be made
    settings.m_nPort = 8080;
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings.SaveSettings(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Lorvane Track & Field: Unable to save Program Settings!\n");
    EXPECT_EQ(ReadFileText(m_file), sOld);

    fs::remove(m_app / "Settings.dat.tmp");
    // Reading the captured text ended the first capture, so a second one is needed. The port of
    // 8080 is still in memory and is saved without being set again.
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings.SaveSettings(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(ReadFileText(m_file).find("\nPort = 8080\n"), std::string::npos);
}

TEST_F(SettingsTest, HomeFallsBackToThePasswordEntry) {
    passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    // The cast gives both list elements the same type, without which the list's type could not be
    // deduced.
    for (const char* szHome : {"", static_cast<const char*>(nullptr)}) {
        CScopedEnv home("HOME", szHome);
        CProgramSettings settings;
        // LoadSettings would create the data folder, here inside the real home directory, so only
        // the default path is computed.
        settings.SetDefaultDataPath(m_app.string());  // creates nothing
        EXPECT_EQ(std::string(settings.m_szDataPath), std::string(pw->pw_dir) + "/Lorvane/Track & Field");
    }
}

}  // namespace
