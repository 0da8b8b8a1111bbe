// Program update check and help fetch.
#include "app/programupdate.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// One "%d" field: optional blanks and sign, then digits; clamped to int.
bool ReadInt(const char*& p, int* pn) {
    char* pEnd = nullptr;
    errno = 0;
    long n = strtol(p, &pEnd, 10);
    if (pEnd == p) return false;
    if (n > INT_MAX) n = INT_MAX;
    if (n < INT_MIN) n = INT_MIN;
    *pn = static_cast<int>(n);
    p = pEnd;
    return true;
}

}  // namespace

SVersion ParseVersion(const char* szText) {
    SVersion v;
    if (szText == nullptr) return v;
    const char* p = szText;
    int* apPart[] = {&v.nMajor, &v.nMinor, &v.nBuild};
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && *p++ != '.') break;
        if (!ReadInt(p, apPart[i])) break;
    }
    return v;
}

bool IsNewerVersion(const SVersion& a, const SVersion& b) {
    if (a.nMajor != b.nMajor) return a.nMajor > b.nMajor;
    if (a.nMinor != b.nMinor) return a.nMinor > b.nMinor;
    return a.nBuild > b.nBuild;
}

bool ParseUpdateInfo(const char* szBody, std::string* psVersion, std::string* psPath) {
    if (szBody == nullptr || strncmp(szBody, kUpdateInfoHeader, strlen(kUpdateInfoHeader)) != 0) return false;
    const char* pLine2 = strchr(szBody, '\n');
    if (pLine2 == nullptr) return false;
    pLine2 += strspn(pLine2, "\r\n");
    const char* pLine3 = strchr(pLine2, '\n');
    if (pLine3 == nullptr) return false;
    ++pLine3;
    pLine3 += strspn(pLine3, "\r\n");
    psVersion->assign(pLine2, strcspn(pLine2, "\r\n"));
    psPath->assign(pLine3, strcspn(pLine3, "\r\n"));
    return true;
}

std::string InstallerFileName(const std::string& sPath) {
    // The path's first character is its leading slash.
    std::string sName = sPath.empty() ? sPath : sPath.substr(1);
    size_t nSlash = sName.find_last_of("/\\");
    if (nSlash != std::string::npos) sName.erase(0, nSlash + 1);
    if (sName == "." || sName == "..") sName.clear();
    return sName;
}
