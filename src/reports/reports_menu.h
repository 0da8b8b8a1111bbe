// The reports menu behind the meet header's "Reports" button: printing
// (through the multi-report chooser), posting the results to the maker's
// site with its upload status, the results file, the TFRRS and registration
// exports, team scores and statistics.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET "/ResultsOptions.html": the menu.  Takes no lock of its own.
const char* OnGetResultsOptions(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// POST "/ResultsOptions.html" (`command`, its first character counting):
// 0 starts the results upload, 1 writes the results file, 2 the publish
// step.  Answers "Command not found." (no command), "An upload is running
// already; post again when it has ended." (command 0 while one runs),
// "Error Creating results." (an unknown command or a failure), "There were
// errors:<br>" with the collected lines, "Results DIR has been created."
// (command 1) or "Results has been posted.".
const char* OnPostResultsOptions(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);

// The answer to a posting command (its first character) that gave nResult
// and collected the message lines szMessages (null or empty for none).
void WriteCommandAnswer(CWebBuffer* pPage, char cCommand, int nResult, const char* szMessages);
