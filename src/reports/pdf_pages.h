// The PDF heat sheet of one round and the page that previews and prints it.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET /PdfHeatSheet.pdf?eventid=&roundid=: the round's sheet as a PDF.
const char* OnGetPdfHeatSheet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
// GET /PDFPreview.html?preview=&printdirect=&eventid=&roundid=&statusbit=:
// the PDF at `preview` in a frame with a "Print" button (and "Print Direct"
// to `printdirect` when given); printing sends the round-status request
// statusbit when it is above 0.
const char* OnGetPDFPreview(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
