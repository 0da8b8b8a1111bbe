// CDivision: copies and the file form in every version.
#include "core/division.h"

#include <gtest/gtest.h>

#include "recordfixtures.h"

using namespace recordfixtures;

namespace {

// Checks that a division survives loading, saving and copying, comparing saved bytes built by the
// shared record helpers.
TEST(DivisionFile, EveryVersionKeepsEveryImageByte) {
    ExpectEveryVersionResaves<CDivision>([](int v, EForm form) { return Division(v, 81, form); });
}

// Cut files are tried in both an early and the latest form used here, versions 2 and 12; writing
// is checked separately, on a division with a note.
TEST(DivisionFile, ShortFilesFail) {
    recordbytes::ExpectShortReadsFail<CDivision>(Division(12, 82, EForm::File), 12);
    recordbytes::ExpectShortReadsFail<CDivision>(Division(2, 82, EForm::File), 2);
    CDivision division;
    division.m_noteName = "Open";
    recordbytes::ExpectShortWritesFail(division);
}

TEST(DivisionCopy, CopiesEverything) {
    CDivision source;
    ASSERT_EQ(recordbytes::Load(source, Division(12, 83, EForm::File), 12), 1);
    ExpectCopiesSaveAsSource(source, [](CDivision& changed) { changed.m_noteName = "changed"; });
}

}  // namespace
