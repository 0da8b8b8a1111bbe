// webharness: a test-only program that runs the web server over a given
// document root and port with a tiny route table, until SIGTERM or SIGINT.
//
//   webharness ROOT PORT [ANSWERS MB]
//
// (PORT 0: any free port.)  ANSWERS and MB set the bounds on the answers
// finished for slow readers (at most ANSWERS at once, holding MB
// megabytes), else the program's own bounds are taken.  Prints "port N" on
// standard output once it listens.  Its pages:
//   GET  /main.html      a short page ("/" comes here too)
//   GET  /GZip.html      a long page sent compressed when the browser takes gzip
//   GET  /redirect.html  a redirect to events.html
//   GET  /throw.html     a page that throws
//   GET  /args.html      lists its arguments, escaped
//   GET  /big.html?mb=N  a page of N megabytes (at most 64), its own each time
//   POST /SeedEvent.html lists its arguments, escaped
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "web/dispatcher.h"
#include "web/escape.h"
#include "web/webbuffer.h"
#include "web/webparams.h"
#include "web/webserver.h"

namespace {

const char* OnMain(CWebBuffer* pPage, CWebParams*, CDatabase*) {
    pPage->Printf("<html><body>Harness main page</body></html>");
    return nullptr;
}

const char* OnGZip(CWebBuffer* pPage, CWebParams*, CDatabase*) {
    pPage->Printf("<html><body><table>\n");
    for (int i = 0; i < 500; i++) pPage->Printf("<tr><td>Row %d</td><td>O'Brien &amp; A&amp;M</td></tr>\n", i);
    pPage->Printf("</table></body></html>\n");
    return "GZip";
}

const char* OnRedirect(CWebBuffer*, CWebParams*, CDatabase*) { return "events.html"; }

const char* OnThrow(CWebBuffer* pPage, CWebParams*, CDatabase*) {
    pPage->Printf("never sent");
    throw std::runtime_error("test page failed");
}

const char* OnArgs(CWebBuffer* pPage, CWebParams* pArgs, CDatabase*) {
    pPage->Printf("<html><body>\n");
    for (int i = 0; i < pArgs->GetCount(); i++) {
        AppendHtmlEscaped(pPage, pArgs->GetName(i));
        pPage->Printf("=");
        AppendHtmlEscaped(pPage, pArgs->GetValue(i));
        pPage->Printf("<br>\n");
    }
    pPage->Printf("</body></html>\n");
    return nullptr;
}

const char* OnBig(CWebBuffer* pPage, CWebParams* pArgs, CDatabase*) {
    const char* szMegabytes = pArgs->Get("mb");
    const int nMegabytes = std::clamp(atoi(szMegabytes != nullptr ? szMegabytes : "0"), 0, 64);
    pPage->Printf("<html><body>");
    for (int i = 0; i < nMegabytes * 16384; i++) pPage->Printf("%063d\n", i);
    pPage->Printf("</body></html>\n");
    return nullptr;
}

const SRoute kGet[] = {
    {"/args.html", OnArgs}, {"/big.html", OnBig},           {"/GZip.html", OnGZip},
    {"/main.html", OnMain}, {"/redirect.html", OnRedirect}, {"/throw.html", OnThrow},
};
const SRoute kPost[] = {
    {"/SeedEvent.html", OnArgs},
};
const SRouteTables kTables = {kGet, sizeof kGet / sizeof kGet[0], kPost, sizeof kPost / sizeof kPost[0]};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        fprintf(stderr, "usage: webharness ROOT PORT [ANSWERS MB]\n");
        return 2;
    }
    SAnswerBounds bounds = kAnswerBounds;
    if (argc == 5) {
        bounds.nMaxAnswers = atoi(argv[3]);
        bounds.nMaxBytes = atoll(argv[4]) << 20;
    }
    // The workers must not take the stop signals: block them before any starts.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    SWebServer* pServer = WebServerStart(argv[1], nullptr, atoi(argv[2]), &kTables, bounds);
    if (pServer == nullptr) {
        perror("webharness: unable to start the web server");
        return 1;
    }
    printf("port %d\n", pServer->m_nPort);
    fflush(stdout);
    int nSignal = 0;
    sigwait(&stop, &nSignal);
    WebServerStop(pServer);
    return 0;
}
