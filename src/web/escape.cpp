// Escaping helpers.
#include "web/escape.h"

#include "web/webbuffer.h"

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c; break;
        }
    }
    return out;
}

void AppendHtmlEscaped(CWebBuffer* pPage, const char* szText) {
    if (szText == nullptr) return;
    std::string escaped = HtmlEscape(szText);
    if (!escaped.empty()) pPage->Printf("%s", escaped.c_str());
}
