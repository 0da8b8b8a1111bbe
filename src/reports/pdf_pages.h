// The PDF heat sheet of one round.
#pragma once

class CDatabase;
class CWebBuffer;
class CWebParams;

// GET /PdfHeatSheet.pdf?eventid=&roundid=: the round's sheet as a PDF.
const char* OnGetPdfHeatSheet(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pMeet);
