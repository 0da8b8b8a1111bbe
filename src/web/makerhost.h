// The maker's web host: where the update check, the help fetch and the site
// client connect.  The build sets a default (empty: no site); the
// environment variable LORVANE_MAKER_HOST, "host" or "host:port", overrides
// it at run time.  With no host the program makes no outgoing connection.
#pragma once

#include <string>

struct SMakerHost {
    std::string sHost;
    int nPort = 80;
};

// Parses "host" or "host:port" (port 1 to 65535, 80 when left out).  False
// for an empty text or a bad port.
bool ParseMakerHost(const char* szText, SMakerHost* pHost);

// The host in use; false when there is none.
bool GetMakerHost(SMakerHost* pHost);

// The maker's upload host, where the meet archive is posted: a second host
// beside the web host, set the same way (the build's default, overridden by
// LORVANE_MAKER_UPLOAD_HOST).  False when there is none.
bool GetMakerUploadHost(SMakerHost* pHost);
