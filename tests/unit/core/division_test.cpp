// CDivision: copies and the file form in every version.
#include "core/division.h"

#include <gtest/gtest.h>

#include "recordfixtures.h"

using namespace recordfixtures;

namespace {

TEST(DivisionFile, EveryVersionKeepsEveryImageByte) {
    for (int v = 0; v <= 12; ++v) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(SameBytes(recordbytes::Resave<CDivision>(Division(v, 81, EForm::File), v),
                              Division(v, 81, EForm::Resaved)));
    }
}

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
    const std::string sourceBytes = recordbytes::Save(source);
    CDivision copy(source);
    CDivision assigned;
    assigned = source;
    source.m_noteName = "changed";
    EXPECT_TRUE(SameBytes(recordbytes::Save(copy), sourceBytes));
    EXPECT_TRUE(SameBytes(recordbytes::Save(assigned), sourceBytes));
}

}  // namespace
