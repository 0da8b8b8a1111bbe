/*
 * ajax.js - background requests of the program's pages.
 *
 *   ajaxFunction(method, url, body, callback)
 *       Sends the request in the background ("GET" or "POST"; body is the
 *       form-encoded text of a POST, or null) and calls callback with the
 *       answer text once it is complete: the empty text when the request
 *       failed or the server answered with another status than 200.
 *   ijaxFunction(method, url, body)
 *       The same request made synchronously; returns the answer text (empty
 *       on failure).
 */

function ajaxNewRequest(szMethod, szUrl, szBody, bAsync)
{
	var oRequest = new XMLHttpRequest();
	oRequest.open(szMethod, szUrl, bAsync);
	if (szMethod.toUpperCase() == "POST")
		oRequest.setRequestHeader("Content-Type", "application/x-www-form-urlencoded");
	return oRequest;
}

function ajaxAnswerOf(oRequest)
{
	return oRequest.status == 200 ? oRequest.responseText : "";
}

function ajaxFunction(szMethod, szUrl, szBody, fnCallback)
{
	var bAnswered = false;
	function Answer(szText)
	{
		if (bAnswered)
			return;
		bAnswered = true;
		if (fnCallback)
			fnCallback(szText);
	}
	var oRequest;
	try
	{
		oRequest = ajaxNewRequest(szMethod, szUrl, szBody, true);
	}
	catch (e)
	{
		Answer("");
		return;
	}
	oRequest.onreadystatechange = function()
	{
		if (oRequest.readyState == 4)
			Answer(ajaxAnswerOf(oRequest));
	};
	try
	{
		oRequest.send(szBody == null ? null : szBody);
	}
	catch (e)
	{
		Answer("");
	}
}

function ijaxFunction(szMethod, szUrl, szBody)
{
	try
	{
		var oRequest = ajaxNewRequest(szMethod, szUrl, szBody, false);
		oRequest.send(szBody == null ? null : szBody);
		return ajaxAnswerOf(oRequest);
	}
	catch (e)
	{
		return "";
	}
}

function updateRoundStatus(nEventId, nRoundId, nBit)
{
	ajaxFunction("GET", "/UpdateRoundStat.html?eventid=" + encodeURIComponent(nEventId) + "&roundid=" +
		encodeURIComponent(nRoundId) + "&status=" + encodeURIComponent(nBit), null, null);
}

function getAthleteName(nId)
{
	return ijaxFunction("GET", "/GetAthlete.html?athleteid=" + encodeURIComponent(nId), null);
}

function getAthleteTeamAbb(nId)
{
	return ijaxFunction("GET", "/GetAthleteTeamAbb.html?athleteid=" + encodeURIComponent(nId), null);
}

function getAthleteSeed(nId, nEventId, nRoundId)
{
	return ijaxFunction("GET", "/GetAthleteSeed.html?athleteid=" + encodeURIComponent(nId) + "&eventid=" +
		encodeURIComponent(nEventId) + "&roundid=" + encodeURIComponent(nRoundId), null);
}

function getRelayTeamName(nRelayTeamId, nEventId)
{
	return ijaxFunction("GET", "/GetRelayTeamName.html?rteamid=" + encodeURIComponent(nRelayTeamId) + "&eventid=" +
		encodeURIComponent(nEventId), null);
}

function getRelayTeamAbb(nRelayTeamId)
{
	return ijaxFunction("GET", "/GetRelayTeamAbb.html?rteamid=" + encodeURIComponent(nRelayTeamId), null);
}
