/*
 * AthleteSeedList.js - the pick-an-athlete window of the seeding
 * adjustment page.
 *
 * The page defines:
 *   iCount   the number of names
 *   aIds     their ids
 *   aNames   their names, as shown
 *   myId     what the opener asked for (passed back unchanged)
 * and shows name i in the element with the id "name" + i.
 *
 *   selName(text)  selects the first name that starts with the text,
 *                  ignoring case (nothing when none does)
 *   selUp()        selects the name before the selected one
 *   selDown()      selects the name after it
 *   selDiv(i)      selects name i
 *   getSel()       the selected index, or -1
 *   SubmitName()   hands the selected id to opener.addAthleteReturn(myId, id)
 *                  and closes the window (in a frame: the frame's top
 *                  window and its opener)
 */

var athleteSel = -1;

function selShow(i, bOn)
{
	var oDiv = document.getElementById("name" + i);
	if (oDiv)
	{
		oDiv.style.backgroundColor = bOn ? "#000080" : "";
		oDiv.style.color = bOn ? "#FFFFFF" : "";
		if (bOn && oDiv.scrollIntoView)
			oDiv.scrollIntoView(false);
	}
}

function selDiv(i)
{
	if (i < 0 || i >= iCount)
		return;
	if (athleteSel >= 0)
		selShow(athleteSel, false);
	athleteSel = i;
	selShow(i, true);
}

function getSel()
{
	return athleteSel >= 0 && athleteSel < iCount ? athleteSel : -1;
}

function selName(text)
{
	var szWant = String(text).toLowerCase();
	if (szWant == "")
		return;
	for (var i = 0; i < iCount; i++)
		if (String(aNames[i]).toLowerCase().substr(0, szWant.length) == szWant)
		{
			selDiv(i);
			return;
		}
}

function selUp()
{
	selDiv(getSel() <= 0 ? 0 : getSel() - 1);
}

function selDown()
{
	selDiv(getSel() < 0 ? 0 : getSel() + 1);
}

function SubmitName()
{
	var i = getSel();
	if (i < 0)
		return;
	// The list may live in a frame of the pick-an-athlete window: the
	// window that opened that one takes the choice.
	var oWindow = window.opener ? window : window.top;
	if (oWindow.opener && oWindow.opener.addAthleteReturn)
		oWindow.opener.addAthleteReturn(myId, aIds[i]);
	oWindow.close();
}
