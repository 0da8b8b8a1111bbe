// Meet folder names.
#include "app/meetfolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <vector>

#include "core/textutil.h"

namespace {

bool Exists(const std::string& sPath) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link counts as a taken name too.
    return lstat(sPath.c_str(), &st) == 0;
}

// A path of exactly 255 characters passes; one of 256 comes back empty.
std::string Checked(std::string sPath) { return sPath.size() > kMaxMeetFolderPath ? std::string() : sPath; }

}  // namespace

std::string ResolveMeetFolder(const std::string& sMeetsDir, const char* szFolder) {
    if (!szFolder || !*szFolder) return {};
    std::string sFolder(szFolder);
    std::replace(sFolder.begin(), sFolder.end(), '\\', '/');
    // "old\Spring" has become "old/Spring" here, so it is used as given, without sMeetsDir in
    // front.
    if (sFolder.find('/') != std::string::npos) return Checked(sFolder);
    return Checked(sMeetsDir + "/" + sFolder);
}

std::string MakeNewMeetFolder(const std::string& sMeetsDir, const char* szMeetName, const SLocalTime& now) {
    if (!szMeetName || !*szMeetName) return {};
    std::vector<char> aSafe(strlen(szMeetName) + 1);
    MakeSafeFileName(szMeetName, aSafe.data(), true);
    std::string sPath = sMeetsDir + "/" + aSafe.data();
    if (!Exists(sPath)) return Checked(sPath);
    char szWhen[64];
    // 5 March 2024 at 14:07 gives " (3-5-24 14.07)".
    snprintf(szWhen, sizeof(szWhen), " (%d-%d-%.2d %d.%2.2d)", now.nMonth, now.nDay, now.nYear - 2000, now.nHour,
             now.nMinute);
    sPath += szWhen;
    // A third meet of the same name within the same minute must not land
    // in the second one's folder.
    std::string sCandidate = sPath;
    // Each number is added to sPath, not to the last candidate, so " 3" replaces " 2". The length
    // is checked only afterwards, as every suffix adds to it.
    for (int n = 2; Exists(sCandidate); ++n) sCandidate = sPath + " " + std::to_string(n);
    return Checked(sCandidate);
}
