/*
 * The results grid's script.  The page writes before it: iEventId,
 * iRoundId, iView, iSort, iHeat (the request's values), iDefaultPrecision,
 * the kind constants ENGLISH, METRIC, TIME, HEIGHT and WIND, iEventKind
 * (the round's event type bits) and bWind (the round's wind flag).
 *
 * Every cell is an EditableObj on a grid line; a line holds its columns
 * (attempts or heights) and its final cell.  Clicking a cell opens the
 * floating edit box over it; keys go through a masked editor of the cell's
 * kind; leaving a changed cell posts that one mark, and the answer (the
 * heat's grid data) redraws every cell.
 */

var aLines = [];
var aId = null;
var editObj = null;
var editGreyObj = null;
var sEditValue = "";
var iEditPrecision = -1;
var iCurRow = -1;
var iCurCol = -1;
var bChange = false;
var blurFunc = null;

// The editor's caret in the raw value and the other end of its selection
// (the same place when nothing is selected), and the value the cell was
// opened with.  A cell opens with its whole text selected; what is typed
// then replaces the selection, as in any text box.
var iCaret = 0;
var iAnchor = 0;
var sOpenValue = "";
var iOpenPrecision = -1;
// The note under the edit box that says why a key was refused.
var editNoteObj = null;

var GREY_BAR = "<font color='#bbbbbb'>|</font>";
var FRACTIONS = ["", "\u00BC", "\u00BD", "\u00BE"];

function ButtonHover(obj)
{
	obj.className = "buttonTextHover";
}

function ButtonLeave(obj)
{
	obj.className = "buttonText";
}

// ---- the round's layout ------------------------------------------------

function IsTimed() { return (iEventKind & 12) != 0; }
function IsVertical() { return (iEventKind & 2) != 0; }
function HasHeatWind() { return (iEventKind & 4) != 0 && bWind; }
function HasWindLines() { return (iEventKind & 1) != 0 && bWind; }

function EditableObj(obj)
{
	this.obj = obj;
	this.iType = 0;
	this.sValue = "";
	this.bAuto = true;
	this.iPrecision = -1;
	this.bBest = false;
}

function Line(iId, iCols)
{
	this.iId = iId;
	this.aCols = [];
	for (var c = 0; c < iCols; c++)
	{
		var col = new EditableObj(document.getElementById("id" + iId + "col" + c));
		col.iType = IsVertical() ? HEIGHT : iView;
		this.aCols.push(col);
	}
	this.finalMark = new EditableObj(document.getElementById("final" + iId));
	this.finalMark.iType = IsTimed() ? TIME : iView;
}

function WindLine(iId, iCols)
{
	this.iId = iId;
	this.aCols = [];
	for (var c = 0; c < iCols; c++)
	{
		var col = new EditableObj(document.getElementById("wind" + iId + "col" + c));
		col.iType = WIND;
		this.aCols.push(col);
	}
	this.finalMark = new EditableObj(document.getElementById("wind" + iId));
	this.finalMark.iType = WIND;
}

function buildArrays(aIds, iCols)
{
	aId = aIds;
	aLines = [];
	var iFirst = 0;
	if (HasHeatWind())
	{
		aLines[0] = new WindLine(aIds[0], 0);
		iFirst = 1;
	}
	for (var i = iFirst; i < aIds.length; i++)
	{
		if (HasWindLines())
		{
			aLines[2 * i] = new Line(aIds[i], iCols);
			aLines[2 * i + 1] = new WindLine(aIds[i], iCols);
		}
		else
			aLines[i] = new Line(aIds[i], iCols);
	}
}

// A line is on the page when its final cell is (relay rows write none).
function LineShown(iLine)
{
	return iLine >= 0 && iLine < aLines.length && aLines[iLine].finalMark.obj != null;
}

function CellOf(iLine, iCol)
{
	var line = aLines[iLine];
	return iCol < 0 ? line.finalMark : line.aCols[iCol];
}

// ---- requests ------------------------------------------------------------

function CreateUpdateGetString()
{
	return "eventid=" + iEventId + "&roundid=" + iRoundId + "&view=" + iView + "&sort=" + iSort + "&heat=" + iHeat;
}

function reloadPage()
{
	window.location.href = "/newenterresults.html?" + CreateUpdateGetString();
}

function loadGrid()
{
	if (aId != null)
		ajaxFunction("GET", "newenterResultsData.json?" + CreateUpdateGetString(), null, updateDisplay);
}

// Letters and digits stay, a blank is "+", anything else "%XX".
function EncodeValue(s)
{
	var sOut = "";
	for (var i = 0; i < s.length; i++)
	{
		var ch = s.charAt(i);
		if ((ch >= "a" && ch <= "z") || (ch >= "A" && ch <= "Z") || (ch >= "0" && ch <= "9"))
			sOut += ch;
		else if (ch == " ")
			sOut += "+";
		else
		{
			var sHex = (s.charCodeAt(i) & 0xFF).toString(16).toUpperCase();
			sOut += "%" + (sHex.length < 2 ? "0" + sHex : sHex);
		}
	}
	return sOut;
}

function PostCell(iLine, iCol, iType, sValue, iPrecision)
{
	var iId = HasWindLines() ? aId[Math.floor(iLine / 2)] : aId[iLine];
	var sBody = "mark=" + EncodeValue(sValue) + "&precision=" + iPrecision + "&id=" + iId + "&col=" + iCol +
		"&type=" + iType + "&" + CreateUpdateGetString();
	ajaxFunction("POST", "enterResultsSubmit.json", sBody, updateDisplay);
}

function UpdateError()
{
	alert("Update Error!");
}

function updateDisplay(sText)
{
	if (sText == "" || sText.indexOf("Error:") == 0)
	{
		if (sText != "")
			alert(sText);
		UpdateError();
		return;
	}
	var aData;
	try
	{
		aData = (new Function("return " + sText + ";"))();
	}
	catch (e)
	{
		UpdateError();
		return;
	}
	if (!aData || aData.length != aLines.length)
	{
		UpdateError();
		return;
	}
	for (var i = 0; i < aData.length; i++)
	{
		var data = aData[i];
		var line = aLines[i];
		if (!data.aCols || data.aCols.length != line.aCols.length || data.iId != line.iId)
		{
			UpdateError();
			return;
		}
		var fin = line.finalMark;
		fin.iType = data.iFinalMarkType;
		fin.sValue = data.sFinalMarkValue;
		fin.bAuto = data.bFinalMarkAuto;
		fin.iPrecision = data.iFinalMarkPrecision;
		DrawCell(fin);
		for (var c = 0; c < line.aCols.length; c++)
		{
			var col = line.aCols[c];
			col.iType = data.aCols[c].iType;
			col.sValue = data.aCols[c].sValue;
			col.bAuto = data.aCols[c].bAuto;
			col.bBest = data.aCols[c].bBest;
			DrawCell(col);
		}
	}
}

// ---- how values look -----------------------------------------------------

function KindClass(iType)
{
	if (iType == TIME)
		return " time";
	if (iType == WIND)
		return " wind";
	if (iType == HEIGHT)
		return " height";
	return " distance";
}

// Feet, inches and quarter of an English text: the grid's own form
// "17-1.2" (a quarter digit) or the server's "17-01.50" (hundredths).
function EnglishParts(s)
{
	var m = /^(\d+)(?:-(\d*)(?:\.(\d*))?)?$/.exec(s);
	if (!m)
		return null;
	var parts = { sFeet: m[1], bDash: m[2] !== undefined, sInches: m[2] || "", iQuarter: 0 };
	if (m[3])
		parts.iQuarter = m[3].length == 1 ? parseInt(m[3], 10) : Math.floor(parseInt(m[3], 10) / 25);
	if (parts.iQuarter > 3)
		parts.iQuarter = 3;
	return parts;
}

function EnglishShown(s)
{
	var parts = EnglishParts(s);
	if (!parts)
		return s;
	var sOut = parseInt(parts.sFeet, 10) + "'";
	if (parts.sInches != "")
		sOut += parseInt(parts.sInches, 10) + FRACTIONS[parts.iQuarter] + "\"";
	return sOut;
}

// Raw time digits read from the right: fraction digits, seconds, minutes,
// hours.
function TimeShown(sRaw, iPrecision)
{
	if (sRaw == "")
		return "";
	var p = iPrecision < 0 ? iDefaultPrecision : iPrecision;
	var d = sRaw;
	while (d.length < p)
		d = "0" + d;
	var sFraction = d.substr(d.length - p);
	var sRest = d.substr(0, d.length - p);
	var sSeconds = sRest.substr(Math.max(0, sRest.length - 2));
	sRest = sRest.substr(0, sRest.length - sSeconds.length);
	var sMinutes = sRest.substr(Math.max(0, sRest.length - 2));
	var sHours = sRest.substr(0, sRest.length - sMinutes.length);
	var sOut = "";
	if (sHours != "")
		sOut += sHours + ":";
	if (sMinutes != "")
		sOut += sMinutes + ":";
	sOut += sSeconds == "" ? "0" : sSeconds;
	if (p > 0)
		sOut += "." + sFraction;
	return sOut;
}

function TimeTemplate(iPrecision)
{
	var p = iPrecision < 0 ? iDefaultPrecision : iPrecision;
	var s = "00:00:00";
	if (p > 0)
		s += ".";
	for (var i = 0; i < p; i++)
		s += "0";
	return s;
}

// Raw metric digits: the last two are centimetres.
function MetricShown(sRaw)
{
	if (sRaw == "" || IsStatusValue(sRaw))
		return sRaw;
	var d = sRaw;
	while (d.length < 3)
		d = "0" + d;
	return d.substr(0, d.length - 2) + "." + d.substr(d.length - 2);
}

// Raw wind: an optional sign and up to three digits, the last one tenths;
// a negative zero is "nwi".
function WindShown(sRaw)
{
	if (sRaw == "")
		return "";
	var sSign = "+";
	var d = sRaw;
	if (d.charAt(0) == "+" || d.charAt(0) == "-")
	{
		sSign = d.charAt(0);
		d = d.substr(1);
	}
	if (d == "")
		return sSign;
	while (d.length < 2)
		d = "0" + d;
	var sOut = sSign + parseInt(d.substr(0, d.length - 1), 10) + "." + d.substr(d.length - 1);
	return sOut == "-0.0" ? "nwi" : sOut;
}

function HeightHtml(s)
{
	var sLetters = s.replace(/[^xopXOP]/g, "").toLowerCase();
	var aSlots = [];
	for (var i = 0; i < 3; i++)
		aSlots.push(i < sLetters.length ? sLetters.charAt(i) : "&nbsp;");
	return aSlots.join(GREY_BAR);
}

function DrawCell(o)
{
	if (!o.obj)
		return;
	o.obj.className = "editable" + KindClass(o.iType) + (o.bAuto ? " auto" : "");
	if (o.iType == HEIGHT)
		o.obj.innerHTML = HeightHtml(o.sValue);
	else if (o.sValue == "")
		o.obj.innerHTML = "&nbsp;";
	else if (o.iType == ENGLISH)
		o.obj.textContent = EnglishShown(o.sValue);
	else if (o.iType == WIND && o.sValue == "-0.0")
		o.obj.textContent = "nwi";
	else
		o.obj.textContent = o.sValue;
}

