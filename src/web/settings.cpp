// Reading and writing the program settings file.
#include "web/settings.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/message.h"
#include "platform/path.h"

namespace {

// Reads and writes the settings through one table that ties each file key to a field, so parsing,
// defaulting and writing walk the same list. Load collects the key and value pairs, then sets each
// field from its key or from a default object. Save writes the comment lines and the table in
// order. SetDefaultDataPath must run before the first Load, as LoadSettings does, because it sets
// the directory of the file and the data path that Load falls back on.
enum class EKind { Text, Number, Switch };

// One line of the file, bound to its field.  Fields() lists them in the
// order the keys are written.
struct SField {
    const char* szName;
    EKind eKind;
    // Points at a char array, an int or a bool as eKind says. The casts in SetField, CopyField and
    // FieldText rely on that pairing, so a wrong kind in the table would access the field as the
    // wrong type.
    void* pField;
    size_t nWidth;  // of a text field
};

// The const_cast lets the const Save share the table with Load; Save only reads through the
// pointers. The entries point into settings and must not outlive it. The array size has to match
// the entries: a size too large would leave an entry with a null name.
std::array<SField, 13> Fields(const CProgramSettings& settings) {
    auto& s = const_cast<CProgramSettings&>(settings);
    return {{
        {"Local Host", EKind::Text, s.m_szLocalHost, sizeof(s.m_szLocalHost)},
        {"Data Path", EKind::Text, s.m_szDataPath, sizeof(s.m_szDataPath)},
        {"Port", EKind::Number, &s.m_nPort, 0},
        {"Load Minimized", EKind::Switch, &s.m_bLoadMinimized, 0},
        {"Load With Windows", EKind::Switch, &s.m_bLoadWithWindows, 0},
        {"Enable ScoreBoard", EKind::Switch, &s.m_bEnableScoreBoard, 0},
        {"ScoreBoard IP", EKind::Text, s.m_szScoreBoardIP, sizeof(s.m_szScoreBoardIP)},
        {"ScoreBoard Port", EKind::Number, &s.m_nScoreBoardPort, 0},
        {"ScoreBoard Auto Resend", EKind::Switch, &s.m_bScoreBoardAutoResend, 0},
        {"ScoreBoard Lines", EKind::Number, &s.m_nScoreBoardLines, 0},
        {"ScoreBoard Page", EKind::Number, &s.m_nScoreBoardPage, 0},
        {"Eagle Eye", EKind::Switch, &s.m_bEagleEye, 0},
        {"Auto Share", EKind::Switch, &s.m_bAutoShare, 0},
    }};
}

const char* const kComments[] = {
    "#\t\tLorvane Track & Field",
    "# WARNING: Modifying this file may cause Lorvane Track & Field to not function properly.",
    "# If this file becomes corrupted, delete the file and restart Lorvane Track & Field. The defaults will "
    "be re-loaded.",
};

// fgets stores at most 1023 characters of a line and a terminator, which is enough for the longest
// key with a 513-character value.
constexpr size_t kLineBuffer = 1024;

// Copies at most nWidth - 1 characters and terminates.
void CopyText(char* szDest, size_t nWidth, std::string_view sValue) {
    // nWidth must be at least 1, or the subtraction wraps round. A 600-character value for a field
    // of 512 keeps its first 511 characters.
    size_t n = std::min(sValue.size(), nWidth - 1);
    memcpy(szDest, sValue.data(), n);
    szDest[n] = 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The leading decimal integer of a value, 0 when there is none; clamped to
// the range of int.
int LeadingInteger(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool bNegative = false;
    // The sign is consumed even when no digit follows, so "-" gives 0 and "-12abc" gives -12.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) bNegative = s[i++] == '-';
    long long n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        n = n * 10 + (s[i] - '0');
        // The cap is one above INT_MAX so that INT_MIN can still be reached after negation.
        // Capping at each digit also keeps the next multiplication by 10 well inside long long.
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (bNegative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    if (n < INT_MIN) n = INT_MIN;
    return static_cast<int>(n);
}

// Sets a field from its text in the file; false when a switch is unreadable.
bool SetField(const SField& field, std::string_view sValue) {
    switch (field.eKind) {
        case EKind::Text:
            CopyText(static_cast<char*>(field.pField), field.nWidth, sValue);
            return true;
        case EKind::Number:
            *static_cast<int*>(field.pField) = LeadingInteger(sValue);
            return true;
        case EKind::Switch: {
            // Only the first letter counts, in either case, so "true" and "T" both switch on. The
            // cast is needed because toupper is undefined for negative char values.
            int c = sValue.empty() ? 0 : toupper(static_cast<unsigned char>(sValue[0]));
            if (c != 'T' && c != 'F') return false;
            *static_cast<bool*>(field.pField) = c == 'T';
            return true;
        }
    }
    return false;
}

// Both arguments must come from the same row of Fields, since only the kind of the target is
// looked at.
void CopyField(const SField& to, const SField& from) {
    switch (to.eKind) {
        case EKind::Text:
            CopyText(static_cast<char*>(to.pField), to.nWidth, static_cast<const char*>(from.pField));
            break;
        case EKind::Number:
            *static_cast<int*>(to.pField) = *static_cast<const int*>(from.pField);
            break;
        case EKind::Switch:
            *static_cast<bool*>(to.pField) = *static_cast<const bool*>(from.pField);
            break;
    }
}

// The value as the file writes it.  A text stops at a line break, so a value
// can never add a line of its own to the file.
std::string FieldText(const SField& field) {
    switch (field.eKind) {
        case EKind::Text: {
            const char* sz = static_cast<const char*>(field.pField);
            return std::string(sz, strcspn(sz, "\r\n"));
        }
        case EKind::Number:
            return std::to_string(*static_cast<const int*>(field.pField));
        case EKind::Switch:
            return *static_cast<const bool*>(field.pField) ? "TRUE" : "FALSE";
    }
    return "";
}

// The "key = value" lines of the file, in file order.  A line is read in
// pieces of the line buffer; the pieces after the first of an overlong line
// are not lines of their own and are skipped.
std::vector<std::pair<std::string, std::string>> ReadLines(FILE* f) {
    std::vector<std::pair<std::string, std::string>> lines;
    char szLine[kLineBuffer];
    bool bContinuation = false;
    while (fgets(szLine, sizeof(szLine), f)) {
        size_t nLen = strlen(szLine);
        // The old flag is saved before it is recomputed, because a middle piece of a long line is
        // itself skipped and also followed by another. Of a 1500-character line, the first 1023
        // are used and the rest dropped.
        bool bSkip = bContinuation;
        bContinuation = nLen > 0 && szLine[nLen - 1] != '\n' && !feof(f);
        if (bSkip) continue;
        while (nLen > 0 && (szLine[nLen - 1] == '\n' || szLine[nLen - 1] == '\r')) szLine[--nLen] = 0;
        // The first '=' splits the line, so a value may contain more of them: "Data Path = a=b"
        // gives "a=b". Blanks before the key and after the value are kept, so an indented key
        // matches no setting.
        char* pEquals = strchr(szLine, '=');
        if (!pEquals) continue;
        size_t nKey = static_cast<size_t>(pEquals - szLine);
        while (nKey > 0 && IsBlank(szLine[nKey - 1])) --nKey;
        const char* pValue = pEquals + 1;
        while (IsBlank(*pValue)) ++pValue;
        lines.emplace_back(std::string(szLine, nKey), std::string(pValue));
    }
    return lines;
}

}  // namespace

std::string GetHomeDir() {
    const char* szHome = getenv("HOME");
    if (szHome && *szHome) return szHome;
    // sysconf returns -1 when it has no figure to offer, hence the fallback size.
    long nSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(nSize > 0 ? static_cast<size_t>(nSize) : 16384);
    passwd pw{};
    passwd* pResult = nullptr;
    // The entry's strings lie in buffer, so the folder is copied into the returned string before
    // buffer goes away.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &pResult) == 0 && pResult &&
        pResult->pw_dir && *pResult->pw_dir)
        return pResult->pw_dir;
    return "";
}

CProgramSettings::CProgramSettings()
    : m_nPort(80),
      m_szLocalHost("127.0.0.1"),
      m_szDataPath(""),
      m_bLoadMinimized(false),
      m_bLoadWithWindows(false),
      m_szScoreBoardIP(""),
      m_nScoreBoardPort(0),
      m_bEnableScoreBoard(false),
      m_bScoreBoardAutoResend(true),
      m_nScoreBoardLines(1),
      m_nScoreBoardPage(5),
      m_bEagleEye(false),
      m_bAutoShare(true) {}

void CProgramSettings::SetDefaultDataPath(const std::string& sAppDir) {
    m_sAppDir = sAppDir.empty() ? "." : sAppDir;
    std::string sHome = GetHomeDir();
    // Without a home folder the path begins "./", which GetMeetsDir takes under the program's
    // directory.
    m_sDefaultDataPath = sHome.empty() ? "./Lorvane/Track & Field" : JoinPath(sHome, "Lorvane/Track & Field");
    CopyText(m_szDataPath, sizeof(m_szDataPath), m_sDefaultDataPath);
}

int CProgramSettings::Load(const std::string& sPath) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(sPath.c_str(), "r"), fclose);
    if (!file) return 1;
    // The whole file is read and closed before a field changes; when it cannot be opened, the
    // fields keep their present values.
    auto lines = ReadLines(file.get());
    file.reset();

    CProgramSettings defaults;
    // The constructor leaves the Data Path empty, so the default has to be put in here for a file
    // that lacks the key.
    CopyText(defaults.m_szDataPath, sizeof(defaults.m_szDataPath), m_sDefaultDataPath);
    auto fields = Fields(*this);
    auto defaultFields = Fields(defaults);
    int nResult = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const SField& field = fields[i];
        bool bFound = false;
        for (const auto& [sKey, sValue] : lines) {
            // Keys match in any letter case. The search ends at the first match even if its value
            // is unreadable, so a later duplicate does not help: the default is taken and the
            // result is 2.
            if (strcasecmp(sKey.c_str(), field.szName) == 0) {
                bFound = SetField(field, sValue);
                break;  // the first line with the key wins
            }
        }
        if (!bFound) {
            CopyField(field, defaultFields[i]);
            nResult = 2;
        }
    }
    CreateMeetsDir();
    return nResult;
}

int CProgramSettings::Save(const std::string& sPath) const {
    int nWritten = SaveFileAtomic(sPath, [this](FILE* f) {
        for (const char* szComment : kComments)
            if (fprintf(f, "%s\n", szComment) < 0) return false;
        if (fputs("\n", f) < 0) return false;
        for (const SField& field : Fields(*this))
            if (fprintf(f, "%s = %s\n", field.szName, FieldText(field).c_str()) < 0) return false;
        return true;
    });
    // The folder is attempted whether or not the file was written, and its outcome does not affect
    // the result.
    CreateMeetsDir();
    return nWritten ? 0 : 1;
}

int CProgramSettings::LoadSettings(const std::string& sAppDir) {
    SetDefaultDataPath(sAppDir);
    std::string sPath = GetSettingsPath();
    int nResult = Load(sPath);
    // After result 2 the new file holds the values that were read plus the defaults. A file
    // lacking only "Port" thus gives 2 from Load, and 0 is returned once Save succeeds.
    if (nResult != 0) nResult = Save(sPath);
    return nResult;
}

int CProgramSettings::SaveSettings() const {
    int nResult = Save(GetSettingsPath());
    if (nResult != 0) ReportMessage("Unable to save Program Settings!");
    return nResult;
}

std::string CProgramSettings::GetSettingsPath() const { return JoinPath(m_sAppDir, kSettingsFileName); }

std::string CProgramSettings::GetMeetsDir() const {
    std::string_view sPath = m_szDataPath;
    // With the program in "/opt/app", "./meets" is joined as "/opt/app" and "meets"; a path such
    // as "meets" is returned unchanged.
    if (sPath.size() >= 2 && sPath[0] == '.' && (sPath[1] == '/' || sPath[1] == '\\'))
        return JoinPath(m_sAppDir, sPath.substr(2));
    return std::string(sPath);
}

void CProgramSettings::CreateMeetsDir() const {
    std::string sDir = GetMeetsDir();
    if (sDir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(sDir, ec);  // a failure is not an error here
}
