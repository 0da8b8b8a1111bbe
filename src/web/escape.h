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
// HTML element text (a title, a cell), never an attribute: & < and > become
// entities; quotes stay as they are.
std::string HtmlTextEscape(std::string_view text);
// XML element text: & < and > become entities; the control bytes XML 1.0
// forbids (0x00-0x1F but TAB, LF and CR) are left out; every other byte,
// Latin-1 ones included, stays as it is.
std::string XmlTextEscape(std::string_view text);
// A URL in a double-quoted attribute: " < and > become entities; & stays as
// it is, so the browser follows the URL exactly as it was given.
std::string UrlAttributeEscape(std::string_view text);

// The inside of a JSON string: " and \ get a backslash; control characters,
// < and > and every byte from 0x80 become \u00XX.  Meet texts are single-byte
// Latin-1, and page scripts decode answers as UTF-8, so a high byte written
// raw would break the whole answer; as \u00XX it is the Latin-1 character.
std::string JsonEscape(std::string_view text);
// The same appended to a text.
void AppendJsonEscaped(std::string& out, std::string_view text);
// Appends the JSON-escaped text to a page (a null text appends nothing).
void AppendJsonEscaped(CWebBuffer* pPage, const char* szText);
// A JSON truth value.
inline const char* JsonBool(bool b) { return b ? "true" : "false"; }

// The inside of a script string in either kind of quotes, inside a script
// block of a page: \ ' and " get a backslash, line feed and carriage return
// become \n and \r, other control characters and bytes from 0x80 become
// \xXX, and < becomes \x3C so that no "</script>" can end the block.
std::string ScriptEscape(std::string_view text);
// Appends the script-escaped text to a page (a null text appends nothing).
void AppendScriptEscaped(CWebBuffer* pPage, const char* szText);

// A text that a page script writes into the page as HTML, inside a quoted
// script string: HTML-escaped first, then script-escaped.
std::string HtmlScriptEscape(std::string_view text);
// Appends it to a page (a null text appends nothing).
void AppendHtmlScriptEscaped(CWebBuffer* pPage, const char* szText);
