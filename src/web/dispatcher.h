// The dispatcher: turns one read request into one answer through the GET
// and POST route tables.  The tables themselves live beside main(); the
// program hands them to the server when it starts it.
#pragma once

#include "platform/socket.h"

class CAnswer;
class CDatabase;
class CWebBuffer;
class CWebParams;
struct SWebServer;

// A page handler writes its answer into the page buffer and returns:
// null (the buffer is the answer), "GZip" (the buffer, compressed when the
// browser takes gzip), kPlainTextAnswer (the buffer as plain text, which a
// browser never runs as a page: for the small answers of page scripts that
// carry names or request values) or a target to redirect the browser to.  The returned
// text must stay valid until the handler returns (a literal, an argument's
// value, or text in the page buffer): the dispatcher copies it at once.
inline constexpr char kPlainTextAnswer[] = "PlainText";
using PageHandler = const char* (*)(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// One row of a route table: the path (compared without regard to case,
// whole) and its handler.
struct SRoute {
    char szPath[64];
    PageHandler pHandler;
};

struct SRouteTables {
    const SRoute* pGet;
    int nGet;
    const SRoute* pPost;
    int nPost;
};

// The handler of the first row whose path equals szPath (any case), or null.
PageHandler FindRoute(const SRoute* pRoutes, int nRoutes, const char* szPath);

// The next line at the cursor, cut at its CR or LF; null at the end of the
// text or at an empty line.
char* ReadLine(char*& pCursor);

// Reads the request on socket s (its first bytes may be in pRequest
// already, received by the connection loop) and makes its answer into
// pAnswer, which the caller sends; it stays empty when the request gets
// none.  The answer may show pPage's bytes (CAnswer::SetPage).
void HandleRequest(SWebServer* pServer, Socket s, CWebBuffer* pRequest, CWebBuffer* pPage, CAnswer* pAnswer);
