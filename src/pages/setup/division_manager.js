// The division manager's list: one line per division, kept in the page and
// posted whole.  Needs iDivisionType, and Str2Query.js and ajax.js.

var aInfos = new Array();
var iLines = 0;

function DivInfo(divObj, iDivisionId)
{
	this.divObj = divObj;
	this.bDel = false;
	this.iMoveLine = -1;
	this.iDivisionId = iDivisionId;
}

function Box(szId)
{
	return document.getElementById(szId);
}

function newLine(szName, iDivisionId, iStart, iEnd)
{
	var i = iLines;
	var oDiv = document.createElement("div");
	oDiv.style.position = "absolute";
	oDiv.style.left = "20px";
	var s = "<input type=\"checkbox\" id=\"ch" + i + "\" onclick=\"CheckCheck();\" /> " +
		"<input type=\"text\" id=\"name" + i + "\" name=\"name" + i + "\" size=\"30\" />";
	if (iDivisionType == 2)
		s += " <input type=\"text\" id=\"start" + i + "\" name=\"start" + i + "\" size=\"3\" /> - " +
			"<input type=\"text\" id=\"end" + i + "\" name=\"end" + i + "\" size=\"3\" />";
	oDiv.innerHTML = s;
	document.getElementById("linesDiv").appendChild(oDiv);
	// Values go in as values, never as markup.
	Box("name" + i).value = szName;
	if (iDivisionType == 2)
	{
		Box("start" + i).value = iStart;
		Box("end" + i).value = iEnd;
	}
	aInfos[i] = new DivInfo(oDiv, iDivisionId);
	iLines++;
	return aInfos[i];
}

function UpdateDisplay()
{
	var y = 100;
	for (var i = 0; i < iLines; i++)
	{
		var o = aInfos[i];
		if (o.bDel)
		{
			o.divObj.style.display = "none";
			Box("ch" + i).checked = false;
			continue;
		}
		o.divObj.style.display = "";
		o.divObj.style.top = y + "px";
		y += 35;
	}
	Box("bottomDiv").style.top = y + "px";
}

function TickedLines()
{
	var aTicked = new Array();
	for (var i = 0; i < iLines; i++)
		if (!aInfos[i].bDel && Box("ch" + i).checked)
			aTicked.push(i);
	return aTicked;
}

function CheckCheck()
{
	var n = TickedLines().length;
	Box("combineBtn").disabled = n < 2;
	Box("delBtn").disabled = n < 1;
}

function AddLine()
{
	var i = iLines;
	newLine("", 0, 0, 0);
	UpdateDisplay();
	Box("name" + i).focus();
}

function Combine()
{
	var aTicked = TickedLines();
	for (var j = 1; j < aTicked.length; j++)
	{
		aInfos[aTicked[j]].bDel = true;
		aInfos[aTicked[j]].iMoveLine = aTicked[0];
	}
	UpdateDisplay();
	CheckCheck();
}

function Del()
{
	var aTicked = TickedLines();
	for (var j = 0; j < aTicked.length; j++)
		aInfos[aTicked[j]].bDel = true;
	UpdateDisplay();
	CheckCheck();
}

function SaveAnswer(szAnswer)
{
	if (szAnswer == "OK")
		location.href = "/SetupMeet.html";
	else if (szAnswer == "")
		alert("Submit failed. Please try again.");
	else
		alert(szAnswer);
}

function Save()
{
	var s = "lines=" + iLines;
	for (var i = 0; i < iLines; i++)
	{
		var o = aInfos[i];
		s += "&id" + i + "=" + o.iDivisionId;
		s += "&name" + i + "=" + StringToQuery(Box("name" + i).value);
		if (iDivisionType == 2)
		{
			s += "&start" + i + "=" + StringToQuery(Box("start" + i).value);
			s += "&end" + i + "=" + StringToQuery(Box("end" + i).value);
		}
		s += "&move" + i + "=" + o.iMoveLine;
		s += "&del" + i + "=" + (o.bDel ? "true" : "false");
	}
	if (iDivisionType == 2)
	{
		s += "&calcdate=" + StringToQuery(Box("CalcDate").value);
		s += "&calcagecheck=" + (Box("CalcAgeCheck").checked ? "on" : "");
		s += "&calcdivcheck=" + (Box("CalcDivCheck").checked ? "on" : "");
	}
	ajaxFunction("POST", "DivisionMan.html", s, SaveAnswer);
}

function Cancel()
{
	location.href = "/SetupMeet.html";
}

function DateBlur(pThis)
{
	var szAnswer = ijaxFunction("GET", "CheckDate.html?Date=" + StringToQuery(pThis.value), null);
	if (szAnswer != "")
		pThis.value = szAnswer;
}
