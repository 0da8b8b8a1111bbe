// Escaping helpers.
#include "web/escape.h"

#include "web/webbuffer.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex2(std::string& out, unsigned char c) {
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
}

void AppendEscaped(CWebBuffer* pPage, const char* szText, std::string (*pfnEscape)(std::string_view)) {
    if (szText == nullptr) return;
    std::string escaped = pfnEscape(szText);
    if (!escaped.empty()) pPage->Printf("%s", escaped.c_str());
}

}  // namespace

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

void AppendHtmlEscaped(CWebBuffer* pPage, const char* szText) { AppendEscaped(pPage, szText, HtmlEscape); }

std::string HtmlTextEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c; break;
        }
    }
    return out;
}

std::string UrlAttributeEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c; break;
        }
    }
    return out;
}

std::string JsonEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x80 || c == '<' || c == '>' || c == 0x7F) {
            out += "\\u00";
            AppendHex2(out, c);
        } else {
            out += ch;
        }
    }
    return out;
}

void AppendJsonEscaped(CWebBuffer* pPage, const char* szText) { AppendEscaped(pPage, szText, JsonEscape); }

std::string ScriptEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '\'' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7F || c == '<') {
            out += "\\x";
            AppendHex2(out, c);
        } else {
            out += ch;
        }
    }
    return out;
}

void AppendScriptEscaped(CWebBuffer* pPage, const char* szText) {
    AppendEscaped(pPage, szText, ScriptEscape);
}

std::string HtmlScriptEscape(std::string_view text) { return ScriptEscape(HtmlEscape(text)); }

void AppendHtmlScriptEscaped(CWebBuffer* pPage, const char* szText) {
    AppendEscaped(pPage, szText, HtmlScriptEscape);
}
