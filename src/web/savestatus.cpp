// The last save's outcome, shared by the saver and every page worker, and
// the notice of a failed one in the pages.
#include "web/savestatus.h"

#include <strings.h>

#include <cstring>
#include <mutex>

#include "web/escape.h"

namespace {

std::mutex g_mutex;
std::string g_sProblem;  // guarded by g_mutex

// Whether the text at p (up to pEnd) opens the tag szName (lower case):
// "<name" followed by a blank, '>' or '/', in any case.
bool OpensTag(const char* p, const char* pEnd, const char* szName) {
    const size_t n = strlen(szName);
    if (static_cast<size_t>(pEnd - p) <= n + 1 || p[0] != '<' || strncasecmp(p + 1, szName, n) != 0) return false;
    const char c = p[n + 1];
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first occurrence of szEnd (any case) at or after p, or pEnd.
const char* Skip(const char* p, const char* pEnd, const char* szEnd) {
    const size_t n = strlen(szEnd);
    for (; static_cast<size_t>(pEnd - p) >= n; ++p)
        if (strncasecmp(p, szEnd, n) == 0) return p + n;
    return pEnd;
}

// The offset just past the page's body tag, or -1.  Scripts, style sheets
// and comments are passed over (a script may write a "<body>" of its own
// into another window), and a '>' in a quoted attribute does not end it.
long AfterBodyTag(const char* pPage, int nPage) {
    const char* pEnd = pPage + nPage;
    for (const char* p = pPage; p < pEnd; ++p) {
        if (*p != '<') continue;
        if (OpensTag(p, pEnd, "script")) {
            p = Skip(p, pEnd, "</script") - 1;
        } else if (OpensTag(p, pEnd, "style")) {
            p = Skip(p, pEnd, "</style") - 1;
        } else if (pEnd - p >= 4 && strncmp(p, "<!--", 4) == 0) {
            p = Skip(p + 4, pEnd, "-->") - 1;
        } else if (OpensTag(p, pEnd, "body")) {
            char cQuote = 0;
            for (const char* q = p + 5; q < pEnd; ++q) {
                if (cQuote != 0) {
                    if (*q == cQuote) cQuote = 0;
                } else if (*q == '"' || *q == '\'') {
                    cQuote = *q;
                } else if (*q == '>') {
                    return q + 1 - pPage;
                }
            }
            return -1;
        }
    }
    return -1;
}

}  // namespace

void SetMeetSaveProblem(const std::string& sProblem) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_sProblem = sProblem;
}

std::string GetMeetSaveProblem() {
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_sProblem;
}

bool ShowSaveProblem(const char* pPage, int nPage, std::string& sShown) {
    const std::string sProblem = GetMeetSaveProblem();
    if (sProblem.empty() || pPage == nullptr) return false;
    const long nAt = AfterBodyTag(pPage, nPage);
    if (nAt < 0) return false;
    sShown.assign(pPage, static_cast<size_t>(nAt));
    sShown += "\n<div class=\"saveProblem\" style=\"background-color: #FFE0E0; color: #C00000; font-weight: bold; "
              "padding: 4px;\">";
    sShown += HtmlTextEscape(sProblem);
    sShown += "</div>";
    sShown.append(pPage + nAt, static_cast<size_t>(nPage - nAt));
    return true;
}
