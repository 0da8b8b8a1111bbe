// The program's machine-wide settings and their file "Settings.dat" in the
// program's directory: one "Key = value" line per setting after three comment
// lines.  A missing file or key is written anew at once with the defaults.
#pragma once

#include <string>

inline constexpr const char* kSettingsFileName = "Settings.dat";

class CProgramSettings {
public:
    CProgramSettings();

    // Remembers the program's directory and sets the Data Path to its default,
    // "$HOME/Lorvane/Track & Field".
    void SetDefaultDataPath(const std::string& sAppDir);

    // 0 every key was found; 1 the file cannot be opened (nothing changes);
    // 2 at least one key was missing or unreadable (it takes its default).
    // The meets folder is created once the file was read.
    int Load(const std::string& sPath);
    // 0 written; 1 the file cannot be written (the old file stays whole).
    // The meets folder is created afterwards.
    int Save(const std::string& sPath) const;

    // Start-up: Load "<appDir>/Settings.dat"; on any non-zero result Save it at
    // once and return what Save returned.
    int LoadSettings(const std::string& sAppDir);
    // Save to the same file; a failure is reported to the user.
    int SaveSettings() const;

    // Where meets are stored: a Data Path beginning "./" (or ".\") is taken
    // under the program's directory, any other is used as it stands.
    std::string GetMeetsDir() const;
    const std::string& GetAppDir() const { return m_sAppDir; }
    std::string GetSettingsPath() const;

    int m_nPort;
    char m_szLocalHost[512];
    char m_szDataPath[512];
    bool m_bLoadMinimized;
    bool m_bLoadWithWindows;
    char m_szScoreBoardIP[514];
    int m_nScoreBoardPort;
    bool m_bEnableScoreBoard;
    bool m_bScoreBoardAutoResend;
    int m_nScoreBoardLines;
    int m_nScoreBoardPage;
    bool m_bEagleEye;
    bool m_bAutoShare;

private:
    void CreateMeetsDir() const;

    std::string m_sAppDir = ".";
    std::string m_sDefaultDataPath;
};

// The home folder: $HOME, else the password entry's, else empty.
std::string GetHomeDir();
