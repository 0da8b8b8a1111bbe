// CTempFolder: a fresh folder under the system's temporary folder, removed
// with everything in it when the object goes.  CScopedEnv: an environment
// variable set (or unset) for one scope.  CStderrFile: standard error kept
// in a file for one scope.  And small file and text helpers.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

class CTempFolder {
public:
    explicit CTempFolder(const char* szPrefix = "lv-test") {
        std::string sTemplate = (std::filesystem::temp_directory_path() / (std::string(szPrefix) + "-XXXXXX")).string();
        if (mkdtemp(sTemplate.data())) m_path = sTemplate;
    }
    ~CTempFolder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string Str() const { return m_path.string(); }
    std::filesystem::path operator/(const std::string& s) const { return m_path / s; }

private:
    std::filesystem::path m_path;
};

class CScopedEnv {
public:
    CScopedEnv(const char* szName, const char* szValue) : m_sName(szName) {
        if (const char* szOld = getenv(szName)) m_sOld = szOld;
        if (szValue)
            setenv(szName, szValue, 1);
        else
            unsetenv(szName);
    }
    ~CScopedEnv() {
        if (m_sOld)
            setenv(m_sName.c_str(), m_sOld->c_str(), 1);
        else
            unsetenv(m_sName.c_str());
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_sName;
    std::optional<std::string> m_sOld;
};

inline std::string ReadFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFileText(const std::filesystem::path& path, const std::string& sText) {
    std::ofstream out(path, std::ios::binary);
    out << sText;
}

// How often sWhat occurs in s (overlapping occurrences count).
inline int CountOccurrences(const std::string& s, const std::string& sWhat) {
    int n = 0;
    for (size_t i = s.find(sWhat); i != std::string::npos; i = s.find(sWhat, i + 1)) ++n;
    return n;
}

// Standard error goes into a file of its own for the object's life, and can
// be read while other threads still write it (gtest's capture is read only
// at its end): tests wait for the lines they expect.
class CStderrFile {
public:
    CStderrFile() {
        fflush(stderr);
        m_nSaved = dup(2);
        const int fd = open(Path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        if (fd >= 0) {
            dup2(fd, 2);
            close(fd);
        }
    }
    ~CStderrFile() {
        fflush(stderr);
        if (m_nSaved >= 0) {
            dup2(m_nSaved, 2);
            close(m_nSaved);
        }
    }
    CStderrFile(const CStderrFile&) = delete;
    CStderrFile& operator=(const CStderrFile&) = delete;

    // What was written so far.
    std::string Text() const { return ReadFileText(Path()); }

private:
    std::filesystem::path Path() const { return m_folder / "stderr.txt"; }

    CTempFolder m_folder{"lv-stderr"};
    int m_nSaved = -1;
};
