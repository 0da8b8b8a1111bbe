// Printing: the printers of the computer's print service (CUPS), its
// default destination, and handing a finished PDF to a printer as one job.
//
// Every call opens a connection of its own and gives up on a print service
// that does not answer: connecting waits at most 5 s, every exchange at
// most 5 s more, so a hung or absent service never holds a caller (who may
// hold the meet lock) for long.  Failures are return values.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The names of the service's printers, in the order it gives them; with no
// service, or one that does not answer, the names gathered so far (none).
std::vector<std::string> ListPrinters();

// 1 when the service knows a printer of that name, 0 when it does not, -1
// when there is no service or it did not answer.
int FindPrinter(const std::string& sName);

// The default destination as the print service's own tools choose it: the
// environment's LPDEST, then PRINTER (other than "lp"), then the user's
// lpoptions "Default", then the service's default; empty for none.
std::string GetDefaultPrinter();

// Sends the PDF to the printer as one job named sTitle.  True once the
// service has accepted the whole document.
bool SubmitPdfJob(const std::string& sPrinter, const std::string& sTitle, const void* pData, size_t nSize);
