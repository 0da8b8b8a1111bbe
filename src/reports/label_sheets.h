// Sheets of sticky labels: a label is a set of positioned texts; labels are
// printed in a grid, a page at a time, on any page document.  Nothing of the
// program prints labels yet: the athlete-label builders page through their
// grids without drawing.
#pragma once

#include <string>
#include <vector>

#include "core/comparators.h"
#include "reports/doc_base.h"

class CDatabase;

// One text of a label: x offset and width, y offset downwards from the
// label's top, alignment code and the document font it is drawn in.
struct SLabelField {
    std::string sText;
    int nX = 0;
    int nWidth = 0;
    int nY = 0;
    int nAlign = kAlignLeft;
    HDocFont hFont = nullptr;
};

// A label: its sort key and its texts.
struct SLabel {
    std::string sKey;
    std::vector<SLabelField> aFields;
};

// The label stock: columns and rows a page, the steps between labels and
// where the first one stands.
struct SLabelGrid {
    int nColumns = 3;
    int nRows = 10;
    int nColumnStep = 0;
    int nRowStep = 0;
    int nOriginX = 0;
    int nOriginY = 0;
};

// Draws the label with its top-left corner at (x0, y0).
void PrintLabel(const SLabel& label, CDocBase& doc, int x0, int y0);
// Sorts the labels by key and prints them column by column, a page at a
// time.  A grid without a row or a column prints nothing.
void PrintLabels(std::vector<SLabel>& aLabels, CDocBase& doc, const SLabelGrid& grid);
// The result rows of the chosen rounds, paged three by ten without drawing.
void PrintAthleteLabels(CDatabase* pMeet, CDocBase& doc, const std::vector<SEventRound>& aRounds, CLock* pLock);
// The athletes with a numeric bib above 0 in bib order, paged three by ten
// (with the footer) without drawing.
void PrintAthleteEntryLabels(CDatabase* pMeet, CDocBase& doc, CLock* pLock);
