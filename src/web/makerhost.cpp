// The maker's web host from the environment or the build.
#include "web/makerhost.h"

#include <cstdlib>
#include <cstring>

#ifndef LORVANE_MAKER_HOST_DEFAULT
#define LORVANE_MAKER_HOST_DEFAULT ""
#endif
#ifndef LORVANE_MAKER_UPLOAD_HOST_DEFAULT
#define LORVANE_MAKER_UPLOAD_HOST_DEFAULT ""
#endif

// Splits the text at its last colon and fills a local host first, so *pHost is written only on
// success and a caller's value survives a refused text. Both getters pass their environment
// variable or built-in default through here.
bool ParseMakerHost(const char* szText, SMakerHost* pHost) {
    if (szText == nullptr || *szText == '\0') return false;
    std::string sText = szText;
    SMakerHost host;
    size_t nColon = sText.rfind(':');
    if (nColon == std::string::npos) {
        host.sHost = sText;
    } else {
        host.sHost = sText.substr(0, nColon);
        std::string sPort = sText.substr(nColon + 1);
        // At most five digits keeps atoi within int: 70000 passes here and is refused by the range
        // check below.
        if (sPort.empty() || sPort.size() > 5 || sPort.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        host.nPort = atoi(sPort.c_str());
        if (host.nPort < 1 || host.nPort > 65535) return false;
    }
    if (host.sHost.empty() || host.sHost.find_first_of(" \t\r\n/") != std::string::npos) return false;
    *pHost = host;
    return true;
}

bool GetMakerHost(SMakerHost* pHost) {
    const char* szEnv = getenv("LORVANE_MAKER_HOST");
    // A variable that is set but empty still overrides the default, and the parse then returns
    // false, leaving no host.
    return ParseMakerHost(szEnv != nullptr ? szEnv : LORVANE_MAKER_HOST_DEFAULT, pHost);
}

bool GetMakerUploadHost(SMakerHost* pHost) {
    const char* szEnv = getenv("LORVANE_MAKER_UPLOAD_HOST");
    return ParseMakerHost(szEnv != nullptr ? szEnv : LORVANE_MAKER_UPLOAD_HOST_DEFAULT, pHost);
}
