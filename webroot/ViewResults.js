/*
 * ViewResults.js - a round's results and the team scores as HTML, built from
 * the answers of /EventList.json, /GetEvent.json and /GetTeamScores.json
 * (already read into objects by the page).  Every text of an answer is
 * HTML-escaped before it is written.
 *
 *   CreateMeetTitle(jsonEvents)
 *       The meet's name, location, city and dates from the event list.
 *   CreateEventResults(jsonEvent, jsonScoring, bTitle, bHeats, bOverall,
 *                      bHeader, bFieldSeries, bDNS, bTeamScores)
 *       One round: its title, its results note, the overall table (rows in
 *       the answer's order) and/or one table per heat or flight (rows by
 *       heat place, unplaced last), each attempt series and relay legs under
 *       their row, then the team scores of jsonScoring.  Rows marked "DNS"
 *       are left out unless bDNS.
 *   CreateTeamScores(json)
 *       Team-score tables from one object, a list of objects, or nothing
 *       ("" or null: no team scoring).  iAlign 1 (women) and 2 (men) stand
 *       side by side; 3, or no iAlign, goes below on its own.  An object
 *       with bCrossCountry is a race's own team scores: sums and team
 *       places.
 *
 * The pieces (CreateResultsBody, CreateResultsTable, CreateTeamResults,
 * CreateTeamTable, ResultsPointsText, ResultsEscape) serve other results
 * pages as well; the older announcer page calls CreateResultsBody with the
 * event alone and CreateTeamResults with one table.
 */

function ResultsEscape(sText)
{
	if (sText == null)
		return "";
	return String(sText).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
		.replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

/* The two cells of a points text given as "%.3f": the integer part and the
   fraction without trailing zeros ("2.500" -> "2", ".5"; "10.000" -> "10",
   ""; "0.000" -> "", "").  With bNotScoringAsX "-1.000" (a competitor who
   does not score for the team) shows "X". */
function ResultsPointsText(sScore, bNotScoringAsX)
{
	var sText = sScore == null ? "" : String(sScore);
	if (bNotScoringAsX && sText == "-1.000")
		return { sInteger: "X", sFraction: "" };
	var nPoint = sText.indexOf(".");
	var sInteger = nPoint < 0 ? sText : sText.substring(0, nPoint);
	var sFraction = nPoint < 0 ? "" : sText.substring(nPoint);
	while (sFraction.length > 0 && (sFraction.charAt(sFraction.length - 1) == "0" ||
		sFraction.charAt(sFraction.length - 1) == "."))
		sFraction = sFraction.substring(0, sFraction.length - 1);
	if (sFraction == "" && (sInteger == "0" || sInteger == "-0"))
		sInteger = "";
	return { sInteger: ResultsEscape(sInteger), sFraction: ResultsEscape(sFraction) };
}

function CreateMeetTitle(jsonEvents)
{
	if (jsonEvents == null || typeof jsonEvents != "object")
		return "";
	var sHtml = '<div class="meetTitle"><div class="meetName">' + ResultsEscape(jsonEvents.sTitle) + '</div>';
	var aLines = [jsonEvents.sLocation, jsonEvents.sCityState, jsonEvents.sDate];
	for (var i = 0; i < aLines.length; i++)
	{
		var sLine = aLines[i] == null ? "" : String(aLines[i]);
		if (sLine.replace(/[\s,]/g, "") != "")
			sHtml += '<div class="meetLine">' + ResultsEscape(sLine) + '</div>';
	}
	return sHtml + '</div>';
}

function ResultsMarkIs(oRow, sWord)
{
	return oRow.sTimeMark == sWord || oRow.sMetricMark == sWord || oRow.sEnglishMark == sWord;
}

/* The columns a round's tables show, as its display switches ask. */
function ResultsColumns(jsonEvent)
{
	var aColumns = [];
	aColumns.push({ sHead: "Place", sClass: "num", fnCell: function(oRow, bHeat)
		{
			var nPlace = bHeat ? oRow.iHeatPlace : oRow.iOverallPlace;
			return nPlace ? ResultsEscape(nPlace) + "." : "";
		} });
	aColumns.push({ sHead: "Name", fnCell: function(oRow)
		{
			return ResultsEscape(oRow.sFName) + " " + ResultsEscape(oRow.sLName);
		} });
	if (!jsonEvent.bRelay)
	{
		aColumns.push({ sHead: "Yr", fnCell: function(oRow) { return ResultsEscape(oRow.sYearInSchool); } });
		aColumns.push({ sHead: "Team", fnCell: function(oRow) { return ResultsEscape(oRow.sTeamName); } });
	}
	if (jsonEvent.bDisplayEnglish)
		aColumns.push({ sHead: "English", sClass: "num", fnCell: function(oRow) { return ResultsEscape(oRow.sEnglishMark); } });
	if (jsonEvent.bDisplayMetric)
		aColumns.push({ sHead: "Metric", sClass: "num", fnCell: function(oRow) { return ResultsEscape(oRow.sMetricMark); } });
	if (jsonEvent.bDisplayTime)
		aColumns.push({ sHead: "Time", sClass: "num", fnCell: function(oRow) { return ResultsEscape(oRow.sTimeMark); } });
	aColumns.push({ sHead: "", fnCell: function(oRow) { return ResultsEscape(oRow.sFlag); } });
	if (jsonEvent.bDisplayWind)
		aColumns.push({ sHead: "Wind", sClass: "num", fnCell: function(oRow) { return ResultsEscape(oRow.sWind); } });
	if (jsonEvent.bDisplayScore)
	{
		aColumns.push({ sHead: "Score", sClass: "num", fnCell: function(oRow)
			{
				return ResultsPointsText(oRow.sScore, true).sInteger;
			} });
		aColumns.push({ sHead: "", sClass: "frac", fnCell: function(oRow)
			{
				return ResultsPointsText(oRow.sScore, true).sFraction;
			} });
	}
	return aColumns;
}

/* The attempts of a field row: heights with the attempt letters for a
   vertical event, else each mark in English over metric (and its wind). */
function CreateFieldSeries(jsonEvent, oRow)
{
	var aFields = oRow.aFields instanceof Array ? oRow.aFields : [];
	var sHtml = '<table class="fieldSeries"><tr>';
	for (var i = 0; i < aFields.length; i++)
	{
		var oField = aFields[i] || {};
		sHtml += '<td>' + ResultsEscape(oField.sEnglishMark) + '<br>' + ResultsEscape(oField.sMetricMark);
		if (jsonEvent.bDisplayFVert)
			sHtml += '<br><b>' + ResultsEscape(oField.sVerticalMark) + '</b>';
		else if (jsonEvent.bDisplayWind && oField.sWindMark)
			sHtml += '<br>' + ResultsEscape(oField.sWindMark);
		sHtml += '</td>';
	}
	return sHtml + '</tr></table>';
}

function CreateRelayLegs(oRow)
{
	var aLegs = oRow.aRelayAthletes instanceof Array ? oRow.aRelayAthletes : [];
	var aNames = [];
	for (var i = 0; i < aLegs.length; i++)
	{
		var oLeg = aLegs[i] || {};
		var sName = (oLeg.sFName || "") + " " + (oLeg.sLName || "");
		if (sName != " ")
			aNames.push(ResultsEscape(oLeg.iPosition) + ") " + ResultsEscape(sName));
	}
	return aNames.join(", ");
}

/* One table of rows; bHeat shows heat places instead of overall places. */
function CreateResultsTable(jsonEvent, aRows, sTitle, bHeat, bFieldSeries)
{
	var aColumns = ResultsColumns(jsonEvent);
	var sHtml = sTitle ? '<div class="tableTitle">' + ResultsEscape(sTitle) + '</div>' : "";
	sHtml += '<table class="results"><tr>';
	for (var c = 0; c < aColumns.length; c++)
		sHtml += '<th' + (aColumns[c].sClass ? ' class="' + aColumns[c].sClass + '"' : "") + '>' +
			aColumns[c].sHead + '</th>';
	sHtml += '</tr>';
	for (var r = 0; r < aRows.length; r++)
	{
		var oRow = aRows[r];
		sHtml += '<tr>';
		for (c = 0; c < aColumns.length; c++)
			sHtml += '<td' + (aColumns[c].sClass ? ' class="' + aColumns[c].sClass + '"' : "") + '>' +
				aColumns[c].fnCell(oRow, bHeat) + '</td>';
		sHtml += '</tr>';
		if (jsonEvent.bRelay && oRow.aRelayAthletes instanceof Array && oRow.aRelayAthletes.length > 0)
			sHtml += '<tr class="detail"><td></td><td colspan="' + (aColumns.length - 1) + '">' +
				CreateRelayLegs(oRow) + '</td></tr>';
		if (bFieldSeries && oRow.bDisplayFieldSeries && oRow.aFields instanceof Array && oRow.aFields.length > 0)
			sHtml += '<tr class="detail"><td></td><td colspan="' + (aColumns.length - 1) + '">' +
				CreateFieldSeries(jsonEvent, oRow) + '</td></tr>';
	}
	return sHtml + '</table>';
}

/* The overall table and/or one table per heat, rows marked DNS left out
   unless bDNS.  Switches not given take the results page's opening state:
   overall on, heats off, field series off, DNS rows shown. */
function CreateResultsBody(jsonEvent, bHeats, bOverall, bFieldSeries, bDNS)
{
	if (bHeats === undefined)
		bHeats = false;
	if (bOverall === undefined)
		bOverall = true;
	if (bFieldSeries === undefined)
		bFieldSeries = false;
	if (bDNS === undefined)
		bDNS = true;
	var aAll = jsonEvent.aResults instanceof Array ? jsonEvent.aResults : [];
	var aRows = [];
	for (var i = 0; i < aAll.length; i++)
		if (aAll[i] != null && typeof aAll[i] == "object" && (bDNS || !ResultsMarkIs(aAll[i], "DNS")))
			aRows.push(aAll[i]);
	var sHtml = "";
	if (bOverall)
		sHtml += CreateResultsTable(jsonEvent, aRows, "Overall", false, bFieldSeries);
	if (bHeats)
	{
		var aHeats = [];
		for (i = 0; i < aRows.length; i++)
			if (aHeats.indexOf(aRows[i].iHeat) < 0)
				aHeats.push(aRows[i].iHeat);
		aHeats.sort(function(a, b) { return a - b; });
		for (var h = 0; h < aHeats.length; h++)
		{
			var aHeat = [];
			for (i = 0; i < aRows.length; i++)
				if (aRows[i].iHeat == aHeats[h])
					aHeat.push({ oRow: aRows[i], nIndex: i });
			/* By heat place, rows without one last, ties in answer order. */
			aHeat.sort(function(a, b)
			{
				var pa = a.oRow.iHeatPlace > 0 ? a.oRow.iHeatPlace : Infinity;
				var pb = b.oRow.iHeatPlace > 0 ? b.oRow.iHeatPlace : Infinity;
				return pa != pb ? (pa < pb ? -1 : 1) : a.nIndex - b.nIndex;
			});
			var aHeatRows = [];
			for (i = 0; i < aHeat.length; i++)
				aHeatRows.push(aHeat[i].oRow);
			sHtml += CreateResultsTable(jsonEvent, aHeatRows, (jsonEvent.sHeatTitle || "Heat") + " " + aHeats[h],
				true, bFieldSeries);
		}
	}
	return sHtml;
}

function CreateEventResults(jsonEvent, jsonScoring, bTitle, bHeats, bOverall, bHeader, bFieldSeries, bDNS,
	bTeamScores)
{
	if (jsonEvent == null || typeof jsonEvent != "object")
		return "";
	var sHtml = "";
	if (bTitle)
		sHtml += '<div class="roundTitle">' + ResultsEscape(jsonEvent.sTitle) + '</div>';
	if (bHeader && jsonEvent.sResultsHeader)
		sHtml += '<div class="resultsHeader">' + ResultsEscape(jsonEvent.sResultsHeader) + '</div>';
	sHtml += CreateResultsBody(jsonEvent, bHeats, bOverall, bFieldSeries, bDNS);
	if (bTeamScores)
		sHtml += CreateTeamScores(jsonScoring);
	return sHtml;
}

/* A cross-country team's team places: the scorers', then the displacers'
   in brackets ("1 3 5 8 11 (14) (16)"); an incomplete team's (place 0)
   count of runners ("incomplete: 4 of 5 runners"). */
function RaceTeamPlacesText(oTeam)
{
	var aPlaces = oTeam.aPlaces instanceof Array ? oTeam.aPlaces : [];
	var nScorers = parseInt(oTeam.iScorers, 10);
	if (!(oTeam.iPlace > 0))
		return ResultsEscape("incomplete: " + parseInt(oTeam.iRunners, 10) + " of " + nScorers + " runners");
	var aTexts = [];
	for (var i = 0; i < aPlaces.length; i++)
		aTexts.push(i < nScorers ? String(aPlaces[i]) : "(" + aPlaces[i] + ")");
	return ResultsEscape(aTexts.join(" "));
}

/* The team scores of a cross-country race: each team's place, sum and team
   places, the incomplete teams last without place or sum; "" for a race
   without teams. */
function CreateRaceTable(oScores)
{
	var aScores = oScores.aScores instanceof Array ? oScores.aScores : [];
	if (aScores.length == 0)
		return "";
	var sHtml = '<table class="teamScores"><tr><td colspan="4" class="teamTitle">' + ResultsEscape(oScores.sTitle) +
		'</td></tr><tr><th class="num">Place</th><th>Team</th><th class="num">Score</th><th>Runners</th></tr>';
	for (var i = 0; i < aScores.length; i++)
	{
		var oTeam = aScores[i] || {};
		var sPlace = oTeam.iPlace > 0 ? ResultsEscape(oTeam.iPlace) + '.' : '';
		sHtml += '<tr><td class="num">' + sPlace + '</td><td>' + ResultsEscape(oTeam.sTeamName) +
			'</td><td class="num">' + ResultsEscape(oTeam.sTeamScore) + '</td><td>' + RaceTeamPlacesText(oTeam) +
			'</td></tr>';
	}
	return sHtml + '</table>';
}

/* One standings table; "" for a table without scored events or teams.
   The events still waiting for marks are named under the count. */
function CreateTeamTable(oScores)
{
	if (oScores.bCrossCountry)
		return CreateRaceTable(oScores);
	var aScores = oScores.aScores instanceof Array ? oScores.aScores : [];
	var nCount = parseInt(oScores.iCount, 10);
	if (!(nCount >= 1) || aScores.length == 0)
		return "";
	var sHtml = '<table class="teamScores"><tr><td colspan="4" class="teamTitle">' + ResultsEscape(oScores.sTitle) +
		'</td></tr><tr><td colspan="4" class="teamCount">After ' + nCount + ' Event' + (nCount == 1 ? "" : "s") +
		'</td></tr>';
	var aWaiting = oScores.aWaiting instanceof Array ? oScores.aWaiting : [];
	for (var w = 0; w < aWaiting.length; w++)
		sHtml += '<tr><td colspan="4" class="teamWaiting">' + ResultsEscape(aWaiting[w]) + '</td></tr>';
	sHtml += '<tr><th class="num">Place</th><th>Team</th><th class="num" colspan="2">Score</th></tr>';
	for (var i = 0; i < aScores.length; i++)
	{
		var oTeam = aScores[i] || {};
		var oPoints = ResultsPointsText(oTeam.sTeamScore, false);
		sHtml += '<tr><td class="num">' + ResultsEscape(oTeam.iPlace) + '.</td><td>' + ResultsEscape(oTeam.sTeamName) +
			'</td><td class="num">' + oPoints.sInteger + '</td><td class="frac">' + oPoints.sFraction + '</td></tr>';
	}
	return sHtml + '</table>';
}

/* The tables of a list (or one table) laid out by iAlign. */
function CreateTeamResults(aTables)
{
	if (aTables != null && typeof aTables == "object" && !(aTables instanceof Array))
		aTables = [aTables];
	if (!(aTables instanceof Array))
		return "";
	var sRows = "";
	var sLeft = null;
	var sRight = null;
	function EndPair()
	{
		if (sLeft != null || sRight != null)
			sRows += '<tr><td class="teamLeft">' + (sLeft || "") + '</td><td class="teamRight">' + (sRight || "") +
				'</td></tr>';
		sLeft = null;
		sRight = null;
	}
	for (var i = 0; i < aTables.length; i++)
	{
		var oScores = aTables[i];
		if (oScores == null || typeof oScores != "object")
			continue;
		var sTable = CreateTeamTable(oScores);
		if (sTable == "")
			continue;
		var nAlign = oScores.iAlign === undefined ? 3 : oScores.iAlign;
		if (nAlign == 1)
		{
			if (sLeft != null)
				EndPair();
			sLeft = sTable;
		}
		else if (nAlign == 2)
		{
			if (sRight != null)
				EndPair();
			sRight = sTable;
		}
		else
		{
			EndPair();
			sRows += '<tr><td colspan="2" class="teamBoth">' + sTable + '</td></tr>';
		}
	}
	EndPair();
	return sRows == "" ? "" : '<table class="teamLayout">' + sRows + '</table>';
}

function CreateTeamScores(json)
{
	if (json == null || typeof json != "object")
		return "";
	return CreateTeamResults(json instanceof Array ? json : [json]);
}
