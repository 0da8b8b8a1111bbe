/*
 * Mark.js - marks shown in the unit a page displays, converted by the
 * program (POST /MarkConvert.html).
 *
 *   getMarkInp(markWithLetter, kindWord, input)
 *       Puts the mark (its typed text followed by its unit letter: e, m, t,
 *       h, w or i) into input.value, converted to the kind the word names
 *       by its first letter ("english", "metric", "time", "height", "w" for
 *       a wind).  Needs ajax.js.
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

function getMarkInp(markWithLetter, kindWord, input)
{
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
