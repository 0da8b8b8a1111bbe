// Fuzz entry: one request as the server reads it off a connection, then its
// query and form arguments and every bracketed list in them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzconnection.h"
#include "web/webbuffer.h"
#include "web/webparams.h"
#include "web/webserver.h"

namespace {

// The arguments as the dispatcher takes them: the query of the request
// line, then a form body.
void ParseArguments(const char* szHead, const char* pBody, int nBody) {
    std::string sLine(szHead);
    sLine = sLine.substr(0, sLine.find_first_of("\r\n"));
    CWebParams args;
    std::string sTarget = sLine.substr(sLine.find(' ') == std::string::npos ? sLine.size() : sLine.find(' ') + 1);
    args.ParseQuery(sTarget.data());
    std::string sBody(pBody ? pBody : "", pBody ? static_cast<size_t>(nBody) : 0);
    sBody = sBody.c_str();  // the body is read as text
    args.ParseQuery(sBody.data());
    for (int i = 0; i < args.GetCount(); ++i) {
        std::string sValue = args.GetValue(i);
        const int nItems = CountListItems(sValue.c_str());
        if (nItems < 0 || nItems > 100000) continue;
        std::vector<char*> aItems(static_cast<size_t>(nItems) + 1);
        SplitListItems(sValue.data(), aItems.data(), nItems);
        CListArg list(&args, args.GetName(i));
        (void)list.IsPresent();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    SFuzzConnection connection(pData, nSize);
    if (!connection.IsOpen()) return 0;
    CWebBuffer request;
    char* pBody = nullptr;
    int nBody = 0;
    if (ReadHttpMessage(connection.server, &request, &pBody, &nBody) == 0)
        ParseArguments(request.GetData(), pBody, nBody);
    return 0;
}
