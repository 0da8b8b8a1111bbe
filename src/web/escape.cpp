// Escaping helpers.
#include "web/escape.h"

#include <array>

#include "web/webbuffer.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Takes an unsigned char because a negative char would shift to a negative index. 0xE9 gives 'E'
// from 0xE9 >> 4 = 14 and '9' from 0xE9 & 15 = 9.
void AppendHex2(std::string& out, unsigned char c) {
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
}

// For each byte, the entity an HTML escaper writes in its place, or null
// where the byte stays as it is.
using EntityTable = std::array<const char*, 256>;

// The table that replaces the given characters, each by its one entity.
constexpr EntityTable MakeEntityTable(std::string_view replaced) {
    // The braces set all 256 entries to null, so a byte that the loop below does not name stays as
    // it is.
    EntityTable table{};
    for (char c : replaced) {
        const char* szEntity = nullptr;
        // A character passed in without a case here would store null and go out unescaped, so a
        // new character needs its case as well as its place in the caller's set.
        switch (c) {
            case '&': szEntity = "&amp;"; break;
            case '<': szEntity = "&lt;"; break;
            case '>': szEntity = "&gt;"; break;
            case '"': szEntity = "&quot;"; break;
            case '\'': szEntity = "&#39;"; break;
        }
        // Without the cast, a byte from 0x80 could be a negative char and index before the table.
        table[static_cast<unsigned char>(c)] = szEntity;
    }
    return table;
}

constexpr EntityTable kHtmlEntities = MakeEntityTable("&<>\"'");
constexpr EntityTable kHtmlTextEntities = MakeEntityTable("&<>");
constexpr EntityTable kUrlAttributeEntities = MakeEntityTable("<>\"");

std::string EntityEscape(std::string_view text, const EntityTable& table) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const char* szEntity = table[static_cast<unsigned char>(c)];
        if (szEntity != nullptr)
            out += szEntity;
        else
            out += c;
    }
    return out;
}

// A null text adds nothing. The escaped text goes in as an argument to "%s", since it may hold '%'
// and must not be read as a format.
void AppendEscaped(CWebBuffer* pPage, const char* szText, std::string (*pfnEscape)(std::string_view)) {
    if (szText == nullptr) return;
    std::string escaped = pfnEscape(szText);
    if (!escaped.empty()) pPage->Printf("%s", escaped.c_str());
}

}  // namespace

std::string HtmlEscape(std::string_view text) { return EntityEscape(text, kHtmlEntities); }

void AppendHtmlEscaped(CWebBuffer* pPage, const char* szText) { AppendEscaped(pPage, szText, HtmlEscape); }

std::string HtmlTextEscape(std::string_view text) { return EntityEscape(text, kHtmlTextEntities); }

std::string XmlTextEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
            out += ch;
    }
    return out;
}

std::string UrlAttributeEscape(std::string_view text) { return EntityEscape(text, kUrlAttributeEntities); }

std::string JsonEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendJsonEscaped(out, text);
    return out;
}

// text must not point into out, which may move its storage as it grows.
void AppendJsonEscaped(std::string& out, std::string_view text) {
    // Runs of characters that stand as they are go in at once: most names
    // are all of them.
    size_t nRun = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool bQuoted = c == '"' || c == '\\';
        if (!bQuoted && c >= 0x20 && c < 0x7F && c != '<' && c != '>') continue;
        // nRun is where the pending run starts. For a"b the quote at i = 1 flushes "a", sets nRun
        // to 2 and writes \", and the append after the loop adds "b".
        out.append(text, nRun, i - nRun);
        nRun = i + 1;
        if (bQuoted) {
            out += '\\';
            out += text[i];
        } else {
            out += "\\u00";
            AppendHex2(out, c);
        }
    }
    // Adds what follows the last escaped character, or the whole text when nothing needed
    // escaping.
    out.append(text, nRun, text.size() - nRun);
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
            // \x takes exactly two hex digits, so a digit that follows in the text is not drawn
            // into the escape: 0xE9 and then '1' become \xE91, which reads back as the same two
            // characters.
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

// The order matters because the browser undoes the script layer first. Escaped the other way
// round, < would become \x3C, which the script turns back into a bare < just before it is written
// as HTML.
std::string HtmlScriptEscape(std::string_view text) { return ScriptEscape(HtmlEscape(text)); }

void AppendHtmlScriptEscaped(CWebBuffer* pPage, const char* szText) {
    AppendEscaped(pPage, szText, HtmlScriptEscape);
}
