// Printing: the printers of the computer's print service (CUPS), its
// default destination, and handing a finished PDF to a printer as one job.
//
// Every call opens a connection of its own and ends by the caller's
// deadline (a time on the steady clock, SteadyNowMs), however the service
// behaves: silent, or answering a byte at a time.  Failures are return
// values, and say whether the service could not be reached or ran out of
// time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// How an exchange with the print service ended.
enum class EPrintAnswer {
    kYes,        // the printer exists; the job was taken; the list was read
    kNo,         // the service answered: no such printer, or the job refused
    kNoService,  // no print service could be reached, or it broke off
    kTimedOut,   // the service had not answered when the deadline came
};

// The names of the service's printers, in the order it gives them; with no
// service, or none in time, the names gathered so far (none).  *pAnswer
// (when given) says how the exchange ended.
std::vector<std::string> ListPrinters(long long nDeadlineMs, EPrintAnswer* pAnswer = nullptr);

// kYes when the service knows a printer of that name, kNo when it does not.
EPrintAnswer FindPrinter(const std::string& sName, long long nDeadlineMs);

// The default destination as the print service's own tools choose it: the
// environment's LPDEST, then PRINTER (other than "lp"), then the user's
// lpoptions "Default", then the service's default.  kYes with *pName set,
// kNo when there is none.
EPrintAnswer GetDefaultPrinter(long long nDeadlineMs, std::string* pName);

// Sends the PDF to the printer as one job named sTitle: kYes once the
// service has accepted the whole document.
EPrintAnswer SubmitPdfJob(const std::string& sPrinter, const std::string& sTitle, const void* pData, size_t nSize,
                          long long nDeadlineMs);
