// Escaping of texts for where they are written.  Every text that comes from
// a request or from stored meet data goes through one of these.
#pragma once

#include <string>
#include <string_view>

class CWebBuffer;

// HTML text or a quoted attribute value: & < > " and ' become entities.
std::string HtmlEscape(std::string_view text);
// Appends the HTML-escaped text to a page (a null text appends nothing).
void AppendHtmlEscaped(CWebBuffer* pPage, const char* szText);
