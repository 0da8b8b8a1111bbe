// webharness: a test-only program that runs the web server over a given
// document root and port with a tiny route table, until SIGTERM or SIGINT.
//
//   webharness ROOT PORT      (PORT 0: any free port)
//
// Prints "port N" on standard output once it listens.  Its pages:
//   GET  /main.html      a short page ("/" comes here too)
//   GET  /GZip.html      a long page sent compressed when the browser takes gzip
//   GET  /redirect.html  a redirect to events.html
//   GET  /throw.html     a page that throws
//   GET  /args.html      lists its arguments, escaped
//   POST /SeedEvent.html lists its arguments, escaped
#include <signal.h>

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

const SRoute kGet[] = {
    {"/args.html", OnArgs},       {"/GZip.html", OnGZip},     {"/main.html", OnMain},
    {"/redirect.html", OnRedirect}, {"/throw.html", OnThrow},
};
const SRoute kPost[] = {
    {"/SeedEvent.html", OnArgs},
};
const SRouteTables kTables = {kGet, sizeof kGet / sizeof kGet[0], kPost, sizeof kPost / sizeof kPost[0]};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: webharness ROOT PORT\n");
        return 2;
    }
    // The workers must not take the stop signals: block them before any starts.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    SWebServer* pServer = WebServerStart(argv[1], nullptr, atoi(argv[2]), &kTables);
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
