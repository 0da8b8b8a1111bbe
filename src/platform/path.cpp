// File path helpers.
#include "platform/path.h"

// Looks only at the folder's last character; a leading slash in the name stays.
std::string JoinPath(std::string_view sFolder, std::string_view sName) {
    std::string sPath(sFolder);
    if (!sPath.empty() && sPath.back() != '/') sPath += '/';
    sPath += sName;
    return sPath;
}
