// The scoring editor's rows: a points table ends at its first 0, so a 0
// hides the rows after it and any other value shows the next row.  The
// relay inputs share the ids of the individual ones, so both tables find
// their inputs by name.

function ShowNextRow(szLine, szInput, value, iRow)
{
	iRow = parseInt(iRow, 10);
	if (isNaN(iRow) || iRow < 0 || iRow >= 149)
		return;
	var nValue = parseInt(value, 10);
	if (isNaN(nValue) || nValue == 0)
	{
		for (var i = iRow + 1; i < 150; i++)
			document.getElementById(szLine + i).style.display = "none";
		return;
	}
	var oRow = document.getElementById(szLine + (iRow + 1));
	if (oRow.style.display != "none")
		return;
	// Newly shown: it starts empty and takes the cursor.
	oRow.style.display = "";
	// By name alone: the form's elements[] would also match the ids.
	var oInput = document.getElementsByName(szInput + (iRow + 1))[0];
	oInput.value = "";
	oInput.focus();
}

function checkValue(value, iRow)
{
	ShowNextRow("line", "place", value, iRow);
}

function checkRelayValue(value, iRow)
{
	ShowNextRow("relayLine", "relayPlace", value, iRow);
}
