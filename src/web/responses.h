// The ways the server answers a request: a generated page, a redirect page,
// a static file from the document root, a gzip-compressed page, the page
// for a POST path without a route and the critical-error page.  Every answer
// is "HTTP/1.1 200 OK" and ends with "Connection: close".  Each is made into
// the request's CAnswer, which the worker then sends (web/answer.h).
#pragma once

#include <string>

class CAnswer;
class CDatabase;
class CWebBuffer;
class CWebParams;
struct SWebServer;

// The types of the generated text answers.  The meet's texts are Latin-1
// bytes, and every text answer says so: a page script reads an answer that
// names no character set as UTF-8.
inline constexpr char kHtmlType[] = "text/html; charset=ISO-8859-1";
inline constexpr char kPlainTextType[] = "text/plain; charset=ISO-8859-1";
inline constexpr char kCsvType[] = "text/csv; charset=ISO-8859-1";
inline constexpr char kXmlType[] = "text/xml; charset=ISO-8859-1";
inline constexpr char kCssType[] = "text/css; charset=ISO-8859-1";

// Cache settings for SendStaticFile: 1 or more refreshes after that many
// seconds; kCacheDay and kCacheShort allow caching; any other negative value
// forbids it.
constexpr int kCacheDay = 0;
constexpr int kCacheShort = -2;
constexpr int kCacheNone = -1;

// Sends the page's text with its content type and, when given, disposition.
// A page (kHtmlType) shows the notice of a failed save (ShowSaveProblem).
// Any type but a page's comes with "X-Content-Type-Options: nosniff", so
// that no browser takes the text for a page and runs what it holds.
void SendPageResponse(CWebBuffer* pPage, CAnswer* pAnswer, const char* szType, const char* szDisposition);
// Sends a page that moves the browser on to szTarget.
void SendRedirect(CAnswer* pAnswer, const char* szTarget);
// A page's `return` argument as a redirect target: the text (at most 511
// characters) when it is a path on this server, i.e. it has no scheme, no
// leading "//" or blank, no backslash, quote, '<', '>' or control
// character; else (and when absent or empty) "Events.html".
std::string SafeReturnTarget(const char* szReturn);
// Sends the file szName (relative to the document root, looked up without
// regard to case) or, when there is none, the "Configuration" page naming
// it, with the request body (may be null).
void SendStaticFile(SWebServer* pServer, CAnswer* pAnswer, const char* szName, const char* szBody, int nCache,
                    const char* szDefaultType);
// Sends the page gzip-compressed (uncompressed when it cannot be compressed).
void SendGzipResponse(CWebBuffer* pPage, CAnswer* pAnswer, const char* szType);
// Writes the page for a POST path without a route.  Returns null.
const char* WriteNotFoundPage(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet, const char* szPath);
void SendCriticalErrorPage(CAnswer* pAnswer);

// Appends "Date: ..." for the current time in UTC.
void AppendDateLine(CWebBuffer* pHeader);
