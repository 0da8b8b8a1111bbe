/*
 * Mark.js - marks shown in the unit a page displays, converted by the
 * program (POST /MarkConvert.html).
 *
 *   getMarkInp(markWithLetter, kindWord, input)
 *       Puts the mark (its typed text followed by its unit letter: e, m, t,
 *       h, w or i) into input.value, converted to the kind the word names
 *       by its first letter ("english", "metric", "time", "height", "w" for
 *       a wind).  A word of another first letter (such as "None") only
 *       checks the mark: the typed text stays, since it carries its unit,
 *       and an unreadable mark marks the input (red, titled "(Invalid)").
 *       Needs ajax.js.
 *   validateBithday(birthday, age)
 *       Checks the birthday input's date (/ValidateBirthday.html) and
 *       works out the age on the meet's age date (/CalculateAge.html);
 *       each answer that is not empty goes into its input.
 *   BuildMarkBatch()
 *       From here on getMarkInp only queues its conversions ...
 *   SendMarkBatch()
 *       ... and this sends the queued ones as one request; answer line i
 *       goes into the input of the i-th call.
 */

var markBatch = null;

function markBatchList(aItems)
{
	var s = "[";
	for (var i = 0; i < aItems.length; i++)
		s += encodeURIComponent(aItems[i]) + (i + 1 < aItems.length ? "," : "");
	return s + "]";
}

function markConvertsTo(kindWord)
{
	var c = String(kindWord).charAt(0).toUpperCase();
	return c == "E" || c == "M" || c == "T" || c == "H" || c == "W";
}

function markFlagInvalid(input, bInvalid)
{
	input.style.backgroundColor = bInvalid ? "#FFC0C0" : "";
	input.title = bInvalid ? "(Invalid)" : "";
}

function getMarkInp(markWithLetter, kindWord, input)
{
	if (!markConvertsTo(kindWord))
	{
		var szCheck = "mark=" + encodeURIComponent(markWithLetter) + "&type=" + encodeURIComponent(kindWord);
		ajaxFunction("POST", "/MarkConvert.html", szCheck, function(szAnswer)
		{
			markFlagInvalid(input, szAnswer == "(Invalid)");
		});
		return;
	}
	if (markBatch != null)
	{
		markBatch.push({ mark: markWithLetter, kind: kindWord, input: input });
		return;
	}
	var szBody = "mark=" + encodeURIComponent(markWithLetter) + "&type=" + encodeURIComponent(kindWord);
	ajaxFunction("POST", "/MarkConvert.html", szBody, function(szAnswer)
	{
		input.value = szAnswer;
	});
}

function BuildMarkBatch()
{
	if (markBatch == null)
		markBatch = [];
}

function SendMarkBatch()
{
	var aBatch = markBatch;
	markBatch = null;
	if (aBatch == null || aBatch.length == 0)
		return;
	var aMarks = [];
	var aKinds = [];
	for (var i = 0; i < aBatch.length; i++)
	{
		aMarks.push(aBatch[i].mark);
		aKinds.push(aBatch[i].kind);
	}
	var szBody = "count=" + aBatch.length + "&mark=" + markBatchList(aMarks) + "&type=" + markBatchList(aKinds);
	ajaxFunction("POST", "/MarkConvert.html", szBody, function(szAnswer)
	{
		var aLines = szAnswer.split("\n");
		for (var i = 0; i < aBatch.length && i < aLines.length; i++)
			aBatch[i].input.value = aLines[i];
	});
}

function validateBithday(birthday, age)
{
	var szDate = ijaxFunction("GET", "/ValidateBirthday.html?birthday=" + encodeURIComponent(birthday.value), null);
	if (szDate != "")
		birthday.value = szDate;
	var szAge = ijaxFunction("GET", "/CalculateAge.html?birthday=" + encodeURIComponent(birthday.value), null);
	if (szAge != "")
		age.value = szAge;
}
