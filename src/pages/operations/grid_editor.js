// ---- the editor ----------------------------------------------------------

// A distance cell may hold a trial's foul or pass, typed as on a field card
// (X or F a foul, "-" or P a pass) and kept as its word, one unit that a
// key replaces and Backspace clears whole.
function IsStatusValue(s) { return s == "FOUL" || s == "PASS"; }

function DistanceStatus(k)
{
	if (k == "x" || k == "X" || k == "f" || k == "F")
		return "FOUL";
	if (k == "-" || k == "Subtract" || k == "p" || k == "P")
		return "PASS";
	return "";
}

// The raw value a cell is edited as.
function LoadValue(o)
{
	var s = o.sValue;
	if ((o.iType == METRIC || o.iType == ENGLISH) && IsStatusValue(s))
		return s;
	switch (o.iType)
	{
	case TIME:
		if (s == "nwi")
			return "-0.0";
		return s.replace(/[^0-9]/g, "").replace(/^0+/, "");
	case METRIC:
		return s.replace(/[^0-9]/g, "");
	case ENGLISH:
		var parts = EnglishParts(s);
		if (!parts)
			return s;
		var sRaw = String(parseInt(parts.sFeet, 10));
		if (parts.bDash)
			sRaw += "-" + (parts.sInches == "" ? "" : String(parseInt(parts.sInches, 10)));
		if (parts.iQuarter > 0 && parts.sInches != "")
			sRaw += "." + parts.iQuarter;
		return sRaw;
	case WIND:
		if (s == "nwi")
			return "-00";
		return s.replace(/[^0-9+\-]/g, "");
	}
	return s;
}

function EditShown(iType, sRaw, iPrecision)
{
	switch (iType)
	{
	case TIME: return TimeShown(sRaw, iPrecision);
	case METRIC: return MetricShown(sRaw);
	case ENGLISH: return EnglishShown(sRaw);
	case WIND: return WindShown(sRaw);
	}
	return sRaw;
}

function EditTemplate(iType, iPrecision)
{
	switch (iType)
	{
	case TIME: return TimeTemplate(iPrecision);
	case METRIC: return "00.00";
	case WIND: return "+0.0";
	}
	return "";
}

// The kinds whose raw value is read from the right.
function ReadFromRight(iType) { return iType == TIME || iType == METRIC || iType == WIND; }

// Where a place in the raw value stands in the shown text: counted from the
// right over digits and signs for the kinds read from the right.
function ShownPos(iType, sShown, iRaw)
{
	if (ReadFromRight(iType))
	{
		var iNeed = sEditValue.length - iRaw;
		var i = sShown.length;
		while (iNeed > 0 && i > 0)
		{
			i--;
			if (/[0-9+\-]/.test(sShown.charAt(i)))
				iNeed--;
		}
		return i;
	}
	return Math.min(iRaw, sShown.length);
}

// The other way: the place in the raw value of a place in the shown text.
function RawPos(iType, sShown, iShown)
{
	if (ReadFromRight(iType))
	{
		var nRight = sShown.substr(iShown).replace(/[^0-9+\-]/g, "").length;
		return Math.max(0, sEditValue.length - nRight);
	}
	return Math.min(iShown, sEditValue.length);
}

function SelectionStart() { return Math.min(iCaret, iAnchor); }
function SelectionEnd() { return Math.max(iCaret, iAnchor); }

function RenderEdit()
{
	var o = CellOf(iCurRow, iCurCol);
	var sShown = EditShown(o.iType, sEditValue, iEditPrecision);
	editObj.value = sShown;
	editGreyObj.value = IsStatusValue(sEditValue) ? "" : EditTemplate(o.iType, iEditPrecision);
	if (SelectionStart() == 0 && SelectionEnd() == sEditValue.length && sEditValue != "")
		editObj.select();
	else
		editObj.setSelectionRange(ShownPos(o.iType, sShown, SelectionStart()), ShownPos(o.iType, sShown, SelectionEnd()));
}

// Takes the caret and selection the official set in the box (with the
// mouse, say) into the editor before a key is handled.
function ReadBoxSelection()
{
	var o = CellOf(iCurRow, iCurCol);
	var iStart = editObj.selectionStart;
	var iEnd = editObj.selectionEnd;
	if (iStart == null || iEnd == null)
		return;
	if (iStart == 0 && iEnd == editObj.value.length && iEnd > 0)
	{
		iAnchor = 0;
		iCaret = sEditValue.length;
		return;
	}
	iAnchor = RawPos(o.iType, editObj.value, iStart);
	iCaret = RawPos(o.iType, editObj.value, iEnd);
}

function SetEditValue(s, iNewCaret)
{
	sEditValue = s;
	iCaret = iNewCaret;
	iAnchor = iNewCaret;
	bChange = sEditValue != sOpenValue || iEditPrecision != iOpenPrecision;
	HideRefusal();
	RenderEdit();
}

// The value with the selection taken out, where typing starts from.
function Unselected()
{
	return sEditValue.substr(0, SelectionStart()) + sEditValue.substr(SelectionEnd());
}

// The value when ch replaces the selection (or goes in at the caret).
function Typed(ch)
{
	var iAt = SelectionStart();
	return sEditValue.substr(0, iAt) + ch + sEditValue.substr(SelectionEnd());
}

function TypeChar(ch)
{
	SetEditValue(Typed(ch), SelectionStart() + 1);
}

// A refused key changes nothing; a cell that is full says so under the
// edit box until the next key it takes or until it closes.
function Refuse(sWhy)
{
	if (editNoteObj == null)
	{
		editNoteObj = document.createElement("div");
		editNoteObj.id = "editNote";
		editNoteObj.setAttribute("role", "alert");
		editNoteObj.style.cssText = "position: absolute; z-index: 3; padding: 1px 4px; white-space: nowrap; " +
			"font-size: 9pt; color: #990000; background-color: #FFE8E8; border: 1px solid #990000;";
		document.body.appendChild(editNoteObj);
	}
	editNoteObj.textContent = sWhy;
	editNoteObj.style.left = editObj.style.left;
	editNoteObj.style.top = (editObj.offsetTop + editObj.offsetHeight + 1) + "px";
	editNoteObj.style.display = "block";
	editObj.style.backgroundColor = "#FFE8E8";
	RenderEdit();
}

function HideRefusal()
{
	if (editNoteObj != null)
		editNoteObj.style.display = "none";
	if (editObj != null)
		editObj.style.backgroundColor = "";
}

function DigitCount(s)
{
	return s.replace(/[^0-9]/g, "").length;
}

function editMe(iLine, iCol)
{
	if (iCurRow >= 0)
		CloseEdit(true);
	if (iLine < 0 || iLine >= aLines.length)
		return;
	var line = aLines[iLine];
	if (iCol >= line.aCols.length)
		return;
	var o = CellOf(iLine, iCol);
	if (!o || !o.obj)
		return;
	if (editObj == null)
	{
		editObj = document.getElementById("editBox");
		editGreyObj = document.getElementById("editGrey");
		editObj.onkeydown = EditKeyDown;
		editObj.oninput = function() { if (iCurRow >= 0) RenderEdit(); };
		editObj.onblur = function() { if (blurFunc) blurFunc(); };
	}
	iCurRow = iLine;
	iCurCol = iCol;
	sEditValue = LoadValue(o);
	sOpenValue = sEditValue;
	iEditPrecision = o.iPrecision;
	iOpenPrecision = iEditPrecision;
	bChange = false;
	iAnchor = 0;
	iCaret = sEditValue.length;
	HideRefusal();
	blurFunc = function() { CloseEdit(true); };

	var rect = o.obj.getBoundingClientRect();
	var aBoxes = [editGreyObj, editObj];
	for (var i = 0; i < aBoxes.length; i++)
	{
		var box = aBoxes[i];
		box.style.left = (rect.left + window.pageXOffset) + "px";
		box.style.top = (rect.top + window.pageYOffset) + "px";
		box.style.width = Math.max(rect.width - 2, 10) + "px";
		box.style.height = Math.max(rect.height - 2, 10) + "px";
		box.style.textAlign = o.iType == HEIGHT ? "center" : "right";
		box.style.display = "block";
	}
	RenderEdit();
	editObj.focus();
	editObj.select();
}

// Closes the open cell; a changed value is committed when asked.
function CloseEdit(bCommit)
{
	if (iCurRow < 0)
		return;
	var iLine = iCurRow;
	var iCol = iCurCol;
	iCurRow = -1;
	iCurCol = -1;
	blurFunc = null;
	HideRefusal();
	editObj.style.display = "none";
	editGreyObj.style.display = "none";
	if (bCommit && bChange)
		hideEdit(iLine, iCol);
}

// Commits the edited value of a cell: shows it at once and posts it.
function hideEdit(iLine, iCol)
{
	var o = CellOf(iLine, iCol);
	var s = sEditValue;
	var sValue = s;
	switch (o.iType)
	{
	case TIME:
		var iKeep = 6 + (iEditPrecision < 0 ? iDefaultPrecision : iEditPrecision);
		if (s.length > iKeep)
			s = s.substr(s.length - iKeep);
		sValue = TimeShown(s, iEditPrecision);
		break;
	case METRIC:
		sValue = MetricShown(s);
		break;
	case WIND:
		sValue = WindShown(s);
		break;
	}
	o.sValue = sValue;
	o.iPrecision = iEditPrecision;
	o.bAuto = sValue == "";
	DrawCell(o);
	PostCell(iLine, iCol, o.iType, sValue, iEditPrecision);
}

// ---- moving between cells ------------------------------------------------

// Whether stepping visits a cell: every column; the final cell only when
// it holds a typed value, is the open cell, or the line has no columns.
function Visited(iLine, iCol)
{
	var line = aLines[iLine];
	if (iCol >= 0)
		return line.aCols[iCol].obj != null;
	var fin = line.finalMark;
	if (!fin.obj)
		return false;
	return !fin.bAuto || (iLine == iCurRow && iCol == iCurCol) || line.aCols.length == 0;
}

// Steps to the next (1) or previous (-1) cell in reading order.
function MoveBy(iStep)
{
	var aCells = [];
	var iAt = -1;
	for (var l = 0; l < aLines.length; l++)
	{
		var aOrder = [];
		for (var c = 0; c < aLines[l].aCols.length; c++)
			aOrder.push(c);
		aOrder.push(-1);
		for (var k = 0; k < aOrder.length; k++)
		{
			if (!Visited(l, aOrder[k]))
				continue;
			if (l == iCurRow && aOrder[k] == iCurCol)
				iAt = aCells.length;
			aCells.push([l, aOrder[k]]);
		}
	}
	if (iAt < 0)
		return;
	var iNext = iAt + iStep;
	if (iNext < 0 || iNext >= aCells.length)
	{
		// Past the first or the last cell the value is stored and the cell
		// stays open.
		editMe(iCurRow, iCurCol);
		return;
	}
	editMe(aCells[iNext][0], aCells[iNext][1]);
}

// Opens a column of a line; past its columns its column 0, or its final
// cell when it has none.
function OpenColumn(iLine, iCol)
{
	var line = aLines[iLine];
	if (iCol >= line.aCols.length)
		iCol = line.aCols.length > 0 ? 0 : -1;
	editMe(iLine, iCol);
}

// The same column on the line above (-1) or below (1).
function MoveLine(iStep)
{
	var l = iCurRow + iStep;
	while (l >= 0 && l < aLines.length && !LineShown(l))
		l += iStep;
	if (l < 0 || l >= aLines.length)
	{
		// Above the first line or below the last, as past the last cell.
		editMe(iCurRow, iCurCol);
		return;
	}
	OpenColumn(l, iCurCol);
}

function LineHasData(line)
{
	if (line.finalMark.sValue != "")
		return true;
	for (var c = 0; c < line.aCols.length; c++)
		if (line.aCols[c].sValue != "")
			return true;
	return false;
}

// After an "x": three misses in a row along the line send the caret down
// to the next athlete when that line is still empty (at this line's first
// height with data), else on to the next cell.
function AfterMiss()
{
	var line = aLines[iCurRow];
	var iMisses = 0;
	var iFirst = -1;
	for (var c = 0; c <= iCurCol; c++)
	{
		var s = c == iCurCol ? sEditValue : line.aCols[c].sValue;
		if (s != "" && iFirst < 0)
			iFirst = c;
		for (var i = 0; i < s.length; i++)
		{
			if (s.charAt(i) == "x")
				iMisses++;
			else if (s.charAt(i) == "o")
				iMisses = 0;
		}
	}
	if (iMisses < 3)
		return;
	var iNext = iCurRow + 1;
	if (LineShown(iNext) && !LineHasData(aLines[iNext]))
	{
		CloseEdit(true);
		OpenColumn(iNext, iFirst < 0 ? 0 : iFirst);
	}
	else
		MoveBy(1);
}

// ---- keys ----------------------------------------------------------------

function IsDigit(k) { return k.length == 1 && k >= "0" && k <= "9"; }

function TimeDigits()
{
	return 6 + (iEditPrecision < 0 ? iDefaultPrecision : iEditPrecision);
}

function TimeKey(k)
{
	if (k == " ")
	{
		var p = iEditPrecision < 0 ? iDefaultPrecision : iEditPrecision;
		iEditPrecision = p >= 3 ? 0 : p + 1;
		SetEditValue(sEditValue, iCaret);
		return;
	}
	if (!IsDigit(k) || (k == "0" && Unselected() == ""))
		return;
	if (DigitCount(Typed(k)) > TimeDigits())
	{
		Refuse("Full: a time takes " + TimeDigits() + " digits");
		return;
	}
	TypeChar(k);
}

// A foul or a pass typed into an empty distance cell (or over one); true
// when the key was one.
function DistanceStatusKey(k)
{
	var sStatus = DistanceStatus(k);
	if (sStatus == "" || Unselected() != "")
		return false;
	SetEditValue(sStatus, sStatus.length);
	return true;
}

function MetricKey(k)
{
	if (DistanceStatusKey(k))
		return;
	if (!IsDigit(k) || (k == "0" && Unselected() == ""))
		return;
	if (DigitCount(Typed(k)) > 5)
	{
		Refuse("Full: a distance takes 5 digits");
		return;
	}
	TypeChar(k);
}

function WindKey(k)
{
	// A sign or a digit replaces the selection like any typed key.
	var s = Unselected();
	var iAt = SelectionStart();
	var bSigned = s.charAt(0) == "+" || s.charAt(0) == "-";
	if (k == "-" || k == "Subtract" || k == "+" || k == "=" || k == "Add")
	{
		var sSign = (k == "-" || k == "Subtract") ? "-" : "+";
		if (bSigned)
			SetEditValue(sSign + s.substr(1), Math.max(iAt, 1));
		else
			SetEditValue(sSign + s, iAt + 1);
		return;
	}
	if (!IsDigit(k))
		return;
	if (k == "0" && s == "")
	{
		SetEditValue("+", 1);
		return;
	}
	if (DigitCount(s) >= 3)
	{
		Refuse("Full: a wind takes 3 digits");
		return;
	}
	if (bSigned && iAt == 0)
		iAt = 1;
	SetEditValue(s.substr(0, iAt) + k + s.substr(iAt), iAt + 1);
}

// Feet (below 1000), then "-" and inches (below 12), then "." and the
// quarter digit 0 to 3.
function EnglishValid(s)
{
	var m = /^(\d{1,3})(?:-(\d{0,2})(?:\.([0-3]))?)?$/.exec(s);
	if (!m)
		return false;
	if (m[2] && parseInt(m[2], 10) >= 12)
		return false;
	if (m[3] !== undefined && !m[2])
		return false;
	return true;
}

function SetEnglishQuarter(s, iQuarter)
{
	var iPoint = s.indexOf(".");
	var sBase = iPoint < 0 ? s : s.substr(0, iPoint);
	var sNew = sBase + "." + iQuarter;
	if (EnglishValid(sNew))
		SetEditValue(sNew, sNew.length);
}

function EnglishKey(k)
{
	if (DistanceStatusKey(k))
		return;
	// Keys work on the value with the selection taken out.
	var s = Unselected();
	var iAt = SelectionStart();
	var iPoint = s.indexOf(".");
	if (k == "-" || k == "`" || k == "~" || k == "'" || k == "Subtract")
		k = "-";
	if (k == "." || k == "Decimal")
	{
		// Steps the quarter (0 to 3, round) once the inches have begun.
		if (s.indexOf("-") < 0)
			return;
		var iQuarter = iPoint < 0 ? 0 : parseInt(s.substr(iPoint + 1) || "0", 10);
		SetEnglishQuarter(s, (iQuarter + 1) % 4);
		return;
	}
	if (IsDigit(k) && iPoint >= 0 && iAt > iPoint)
	{
		// After the point the keys choose the quarter.
		var iOld = parseInt(s.substr(iPoint + 1) || "0", 10);
		if (k >= "0" && k <= "3")
			SetEnglishQuarter(s, parseInt(k, 10));
		else if (k == "5")
			SetEnglishQuarter(s, iOld == 2 ? 1 : iOld == 3 ? 3 : 2);
		else if (k == "7")
			SetEnglishQuarter(s, 3);
		return;
	}
	if (k != "-" && !IsDigit(k))
		return;
	if (k == "0" && s == "")
		return;
	var sNew = s.substr(0, iAt) + k + s.substr(iAt);
	if (EnglishValid(sNew))
		SetEditValue(sNew, iAt + 1);
	else if (IsDigit(k))
		Refuse("Refused: feet below 1000, inches below 12");
}

function HeightKey(k)
{
	// A letter replaces the selection; what stays must end in an "x" (or be
	// empty) to take another.
	var s = Unselected();
	var bOpen = s.length < 3 && (s == "" || s.charAt(s.length - 1) == "x");
	if (k == "0" || k == "o" || k == "O" || k == "x" || k == "X" || k == "-" || k == "Subtract")
	{
		if (!bOpen)
		{
			Refuse(s.length >= 3 ? "Full: three attempts at a height" : "Refused: a clearance ends the height");
			return;
		}
	}
	if (k == "0" || k == "o" || k == "O")
	{
		SetEditValue(s + "o", s.length + 1);
		MoveBy(1);
		return;
	}
	if (k == "x" || k == "X" || k == "-" || k == "Subtract")
	{
		SetEditValue(s + "x", s.length + 1);
		AfterMiss();
		return;
	}
	if (k == "p" || k == "P")
		MoveBy(1);
}

function DeleteKey(bBack)
{
	if (IsStatusValue(sEditValue))
	{
		SetEditValue("", 0);
		return;
	}
	if (SelectionStart() != SelectionEnd())
	{
		SetEditValue(Unselected(), SelectionStart());
		return;
	}
	if (bBack && iCaret > 0)
		SetEditValue(sEditValue.substr(0, iCaret - 1) + sEditValue.substr(iCaret), iCaret - 1);
	else if (!bBack && iCaret < sEditValue.length)
		SetEditValue(sEditValue.substr(0, iCaret) + sEditValue.substr(iCaret + 1), iCaret);
}

function EditKeyDown(e)
{
	if (iCurRow < 0)
		return true;
	var k = e.key || "";
	if (e.keyCode == 10)
		k = "Enter";
	ReadBoxSelection();
	if (k == "Escape" || k == "Esc")
	{
		e.preventDefault();
		CloseEdit(false);
		return false;
	}
	if (k == "Tab")
	{
		e.preventDefault();
		MoveBy(e.shiftKey ? -1 : 1);
		return false;
	}
	if (k == "Enter")
	{
		e.preventDefault();
		MoveBy(1);
		return false;
	}
	if (k == "ArrowLeft" || k == "Left")
	{
		e.preventDefault();
		if (iCaret <= 0)
			MoveBy(-1);
		else
		{
			iAnchor = --iCaret;
			RenderEdit();
		}
		return false;
	}
	if (k == "ArrowRight" || k == "Right")
	{
		e.preventDefault();
		if (iCaret >= sEditValue.length)
			MoveBy(1);
		else
		{
			iAnchor = ++iCaret;
			RenderEdit();
		}
		return false;
	}
	if (k == "ArrowUp" || k == "Up" || k == "ArrowDown" || k == "Down")
	{
		e.preventDefault();
		MoveLine(k == "ArrowUp" || k == "Up" ? -1 : 1);
		return false;
	}
	if (k == "Backspace" || k == "Delete" || k == "Del")
	{
		e.preventDefault();
		DeleteKey(k == "Backspace");
		return false;
	}
	if (e.ctrlKey || e.altKey || e.metaKey)
		return true;
	if (k.length != 1 && k != "Decimal" && k != "Subtract" && k != "Add")
		return true;
	e.preventDefault();
	if (IsStatusValue(sEditValue))
	{
		iAnchor = 0;
		iCaret = sEditValue.length;
	}
	switch (CellOf(iCurRow, iCurCol).iType)
	{
	case TIME: TimeKey(k); break;
	case METRIC: MetricKey(k); break;
	case ENGLISH: EnglishKey(k); break;
	case WIND: WindKey(k); break;
	case HEIGHT: HeightKey(k); break;
	}
	return false;
}
