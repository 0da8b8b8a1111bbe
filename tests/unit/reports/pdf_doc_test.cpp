// The PDF back end: fonts and line heights, errors raised as `throw 1`, and
// the file it writes, read back with poppler's pdftotext and pdfinfo.
#include "reports/pdf_doc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tempfolder.h"
#include "web/webbuffer.h"

namespace {

// Draws through the PDF document class and checks the result from two sides: the object's own
// state after a call, and the finished file as other programs read it. The usual order of calls is
// StartDoc, StartPage, select a font, draw, then WriteTo into a web buffer. SavePdf puts those
// bytes in a temporary folder, where poppler's command-line tools extract text, page size and
// fonts. The poppler checks need those tools on the path.
std::string Bytes(const CWebBuffer& page) {
    // The buffer's length counts its terminator.
    return std::string(page.GetData(), static_cast<size_t>(page.GetLength() - 1));
}

// Runs a command and returns its standard output.
std::string RunCommand(const std::string& sCommand) {
    std::string sOut;
    FILE* p = popen(sCommand.c_str(), "r");
    // A command that cannot be started gives an empty text, so the tests' searches for an expected
    // text then fail.
    if (p == nullptr) return sOut;
    char aBuf[4096];
    size_t n;
    while ((n = fread(aBuf, 1, sizeof(aBuf), p)) > 0) sOut.append(aBuf, n);
    // The output is read to its end before the pipe is closed, so that the command is not cut off
    // while it still writes.
    pclose(p);
    return sOut;
}

// The page count pdfinfo reports, or -1.
int PageCount(const std::string& sPath) {
    const std::string sInfo = RunCommand("pdfinfo '" + sPath + "' 2>/dev/null");
    const size_t n = sInfo.find("Pages:");
    // The 6 steps over "Pages:" itself, and atoi skips the blanks before the number.
    return n == std::string::npos ? -1 : atoi(sInfo.c_str() + n + 6);
}

// Writes the document's PDF into the folder and returns its path.
std::string SavePdf(CPdfDoc& doc, const CTempFolder& folder) {
    CWebBuffer page;
    doc.WriteTo(&page);
    std::string sPath = (folder / "out.pdf").string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before a tool opens it.
    std::ofstream(sPath, std::ios::binary) << Bytes(page);
    return sPath;
}

TEST(PdfDoc, LineHeightsFollowTheFontAndScale) {
    CPdfDoc doc;
    doc.StartDoc("%s", "");
    doc.StartPage(false);
    EXPECT_EQ(doc.m_nLineHeight, 0) << "no font selected";
    // A height is the font height times the scale, less one unit. The title font gives 240 - 1 =
    // 239, and at 1.25 it gives 300 - 1 = 299. The body font at 0.1 gives 16 - 1 = 15.
    const struct {
        HDocFont (CPdfDoc::*pSelect)();
        double dScale;
        int nHeight;
    } aCases[] = {
        {&CPdfDoc::SelectTitleFont, 1.0, 239},  {&CPdfDoc::SelectSubtitleFont, 1.0, 175},
        {&CPdfDoc::SelectBodyFont, 1.0, 159},   {&CPdfDoc::SelectBodyBoldFont, 1.0, 159},
        {&CPdfDoc::SelectSmallFont, 1.0, 119},  {&CPdfDoc::SelectSmallBoldFont, 1.0, 119},
        {&CPdfDoc::SelectTitleFont, 1.25, 299}, {&CPdfDoc::SelectSubtitleFont, 1.25, 219},
        {&CPdfDoc::SelectBodyFont, 1.25, 199},  {&CPdfDoc::SelectSmallFont, 1.25, 149},
        {&CPdfDoc::SelectBodyFont, 0.1, 15},
    };
    for (const auto& c : aCases) {
        doc.SetScale(c.dScale);
        (doc.*c.pSelect)();
        EXPECT_EQ(doc.m_nLineHeight, c.nHeight) << "scale " << c.dScale;
    }
    CLock lock;
    doc.SetScale(1.0);
    HDocFont hMade = doc.CreateFont("Times New Roman", 140, kFontBold, &lock);
    doc.SelectFont(hMade);
    EXPECT_EQ(doc.m_nLineHeight, 139);
    // Another font is selected first, so the deletion concerns a font no longer in use. Deleting
    // the selected one has its own test.
    doc.SelectBodyFont();
    doc.DeleteFont(hMade, &lock);
}

TEST(PdfDoc, FirstDrawSelectsTheBodyFont) {
    CPdfDoc doc;
    doc.StartDoc("%s", "");
    doc.StartPage(false);
    // No font has been selected yet, so the drawing itself has to choose one before it can set
    // text.
    doc.DrawText(1000, kAlignLeft, "x");
    ASSERT_NE(doc.GetSelectedFont(), nullptr);
    EXPECT_STREQ(doc.GetSelectedFont()->szName, "Times-Roman");
    EXPECT_EQ(doc.m_nLineHeight, 159);
    // The cell starts at the left margin, 500, and moves x on by its full width of 1000, however
    // short the text.
    EXPECT_EQ(doc.m_nX, 1500);
}

TEST(PdfDoc, FontNames) {
    // "Times New Roman" is renamed when the record is made, to "Times" if bold and "Times-Roman"
    // if not, whatever its case. "Arial" keeps its name in the record and becomes Helvetica only
    // when the PDF name is asked for, as does an empty name.
    const struct {
        const char* szName;
        int nWeight;
        const char* szRecord;  // the name the record keeps
        const char* szPdf;     // the base font drawn with
    } aCases[] = {
        {"Helvetica", 700, "Helvetica", "Helvetica-Bold"},
        {"Helvetica", 400, "Helvetica", "Helvetica"},
        {"Times-Roman", 400, "Times-Roman", "Times-Roman"},
        {"Times", 700, "Times", "Times-Bold"},
        {"Times New Roman", 700, "Times", "Times-Bold"},
        {"Times New Roman", 400, "Times-Roman", "Times-Roman"},
        {"times new roman", 400, "Times-Roman", "Times-Roman"},
        {"TIMES", 700, "Times", "Times-Bold"},
        {"Arial", 700, "Arial", "Helvetica-Bold"},
        {"Arial", 400, "Arial", "Helvetica"},
        {"", 400, "", "Helvetica"},
        {"Courier", 700, "Courier", "Courier-Bold"},
    };
    CPdfDoc doc;
    doc.StartDoc("%s", "");
    doc.StartPage(false);
    CLock lock;
    for (const auto& c : aCases) {
        HDocFont h = doc.CreateFont(c.szName, 160, c.nWeight, &lock);
        const auto* pFont = static_cast<const SPdfFont*>(h);
        EXPECT_STREQ(pFont->szName, c.szRecord) << c.szName;
        char szPdf[600];
        GetPdfFontName(*pFont, szPdf, sizeof(szPdf));
        EXPECT_STREQ(szPdf, c.szPdf) << c.szName << " " << c.nWeight;
        // Selecting it asks libharu for that font: no error.
        doc.SelectFont(h);
        doc.DrawText(1000, kAlignLeft, "text");
        doc.SelectBodyFont();
        doc.DeleteFont(h, &lock);
    }
    // The fonts made in the loop are all deleted again, which leaves the six that the Select
    // functions offer: title, subtitle, body, body bold, small and small bold.
    EXPECT_EQ(doc.GetFontCount(), 6);
}

TEST(PdfDoc, DeletingTheSelectedFontSelectsTheBodyFont) {
    CPdfDoc doc;
    doc.StartDoc("%s", "");
    doc.StartPage(false);
    CLock lock;
    HDocFont h = doc.CreateFont("Helvetica", 300, kFontNormal, &lock);
    doc.SelectFont(h);
    doc.DeleteFont(h, &lock);
    // The selection must not go on pointing at the deleted font, since the next draw would use it.
    ASSERT_NE(doc.GetSelectedFont(), nullptr);
    EXPECT_STREQ(doc.GetSelectedFont()->szName, "Times-Roman");
    doc.DrawText(1000, kAlignLeft, "still drawable");
    int nOther = 0;
    // The handle type takes this pointer to an int, so the document has to look the handle up
    // among its own fonts before reading it as one.
    doc.DeleteFont(&nOther, &lock);  // not a font of the document: ignored
    EXPECT_EQ(doc.GetFontCount(), 6);
}

TEST(PdfDoc, LibraryErrorsAreThrownAsOneAndTheDocumentFreesCleanly) {
    CLock lock;
    auto* pDoc = new CPdfDoc();
    pDoc->StartDoc("%s", "");
    pDoc->StartPage(true);
    // A height of 0 is accepted here and when the font is selected. The error comes at the first
    // draw, which is why the try block holds just that call.
    HDocFont h = pDoc->CreateFont("Helvetica", 0, kFontNormal, &lock);
    pDoc->SelectFont(h);
    int nCaught = 0;
    try {
        pDoc->DrawText(1000, kAlignLeft, "x");
    } catch (int n) {
        nCaught = n;
    }
    EXPECT_EQ(nCaught, 1);
    delete pDoc;  // the sanitizer run checks that nothing leaks or is freed twice
}

TEST(PdfDoc, WritesAWholeLetterPdfWithLatinOneTexts) {
    CTempFolder folder;
    CPdfDoc doc;
    doc.StartDoc("%s", "");
    doc.StartPage(true);
    doc.SelectTitleFont();
    doc.DrawText(7500, kAlignCentre, "%s", "O'Brien & A&M Invitational");
    doc.NewLine();
    doc.SelectBodyFont();
    // The bytes e9 and fc are Latin-1 letters. The name is passed as an argument, so its percent
    // sign is not read as a format.
    doc.DrawText(7500, kAlignLeft, "%s", "Jos\xe9 M\xfcller 100%");
    doc.NewLine();
    doc.SetBorder(kBorderLeft | kBorderTop | kBorderLightBottom);
    doc.DrawText(1000, kAlignLeft, "%s", "");  // borders only
    // A word wider than its cell is dropped, as on paper; no error.
    doc.DrawText(100, kAlignLeft, "%s", "Supercalifragilistic");
    // Borders stay in force until they are changed, so they are cleared before the next text.
    doc.SetBorder(0);
    doc.NewLine();
    doc.DrawText(2000, kAlignRight, "%s", "right");

    CWebBuffer page;
    doc.WriteTo(&page);
    const std::string sPdf = Bytes(page);
    // Searching backwards from position 0 can match at the start alone, which makes this a test of
    // the prefix.
    EXPECT_EQ(sPdf.rfind("%PDF-1.3\n", 0), 0u);
    ASSERT_GE(sPdf.size(), 6u);
    EXPECT_EQ(sPdf.substr(sPdf.size() - 6), "%%EOF\n");
    // The buffer holds one byte more than the PDF, the terminator that Bytes leaves off.
    EXPECT_EQ(page.GetData()[page.GetLength() - 1], '\0');

    // This writes the same document a second time, so WriteTo must leave it able to be written
    // again.
    const std::string sPath = SavePdf(doc, folder);
    const std::string sText = RunCommand("pdftotext -layout '" + sPath + "' -");
    EXPECT_NE(sText.find("O'Brien & A&M Invitational"), std::string::npos) << sText;
    // The tool prints UTF-8, so the single byte e9 comes back as c3 a9, and fc as c3 bc. That
    // holds only if the font's encoding was set to match the Latin-1 input.
    EXPECT_NE(sText.find("Jos\xc3\xa9 M\xc3\xbcller 100%"), std::string::npos) << sText;
    EXPECT_NE(sText.find("right"), std::string::npos);
    EXPECT_EQ(sText.find("Supercalifragilistic"), std::string::npos);
    EXPECT_NE(sText.find(doc.m_szFooter), std::string::npos);
    const std::string sInfo = RunCommand("pdfinfo '" + sPath + "'");
    EXPECT_EQ(PageCount(sPath), 1);
    // US Letter, 8.5 by 11 inches at 72 points to the inch.
    EXPECT_NE(sInfo.find("612 x 792 pts (letter)"), std::string::npos) << sInfo;
    const std::string sFonts = RunCommand("pdffonts '" + sPath + "'");
    EXPECT_NE(sFonts.find("Helvetica-Bold"), std::string::npos) << sFonts;
    EXPECT_NE(sFonts.find("Times-Roman"), std::string::npos) << sFonts;
    // pdffonts prints yes or no in its columns for embedded, subset and Unicode-mapped fonts. The
    // standard fonts drawn with here show no in all of them.
    EXPECT_EQ(sFonts.find(" yes "), std::string::npos) << "no font is embedded\n" << sFonts;
}

TEST(PdfDoc, ADocumentWithoutPagesWritesAnEmptyPdf) {
    CPdfDoc doc;
    CWebBuffer before("kept");
    doc.WriteTo(&before);  // not started: nothing happens
    EXPECT_STREQ(before.GetData(), "kept");
    doc.StartDoc("%s", "");
    CWebBuffer page;
    doc.WriteTo(&page);
    // poppler refuses to count the pages of such a file; the page tree
    // says there are none.
    const std::string sPdf = Bytes(page);
    EXPECT_EQ(sPdf.rfind("%PDF-1.3\n", 0), 0u);
    EXPECT_NE(sPdf.find("/Count 0"), std::string::npos) << sPdf;
    EXPECT_NE(sPdf.find("%%EOF"), std::string::npos);
}

TEST(PdfDoc, StartPageWithoutFooterEmptiesItForLaterPages) {
    CTempFolder folder;
    CPdfDoc doc;
    doc.StartDoc("%s", "");
    doc.SetFooter("Footer text here");
    doc.StartPage(false);
    // Starting the page with false erases the footer text set just before, instead of hiding it
    // for that page. A footer wanted later has to be set again.
    EXPECT_STREQ(doc.m_szFooter, "");
    doc.SetScale(2.0);
    doc.NewPage();
    // The printer document differs here: it keeps its scale across a new page.
    EXPECT_EQ(doc.m_dScale, 1.0) << "a new page starts at scale 1.0";
    const std::string sText = RunCommand("pdftotext '" + SavePdf(doc, folder) + "' -");
    EXPECT_EQ(sText.find("Footer text here"), std::string::npos);
}

}  // namespace
