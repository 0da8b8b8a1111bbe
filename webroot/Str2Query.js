/*
 * Str2Query.js - a text made fit for a query string, as the program's own
 * UrlEncode writes it.
 *
 *   StringToQuery(text)
 *       Letters and digits stay, a blank becomes "+", every other character
 *       up to code 255 becomes "%" and two hexadecimal digits (the meet's
 *       texts are single bytes); a character beyond that is written as its
 *       UTF-8 bytes, which the server reads as UTF-8.
 */

function StringToQuery(szText)
{
	var s = String(szText);
	var szOut = "";
	for (var i = 0; i < s.length; i++)
	{
		var c = s.charAt(i);
		var n = s.charCodeAt(i);
		if ((c >= "a" && c <= "z") || (c >= "A" && c <= "Z") || (c >= "0" && c <= "9"))
			szOut += c;
		else if (c == " ")
			szOut += "+";
		else if (n < 256)
			szOut += "%" + (n < 16 ? "0" : "") + n.toString(16);
		else if (n >= 0xD800 && n < 0xDC00 && /^[\uDC00-\uDFFF]$/.test(s.charAt(i + 1)))
			szOut += encodeURIComponent(s.substr(i++, 2));   // a character beyond U+FFFF
		else if (n >= 0xD800 && n < 0xE000)
			szOut += "%3f";   // half of one, no character: the '?' it would be stored as
		else
			szOut += encodeURIComponent(c);
	}
	return szOut;
}
