// CAuxRecord and CAuxRecordItem: kept and written back unchanged.
#include "core/auxrecord.h"

#include <gtest/gtest.h>

#include "recordfixtures.h"

using namespace recordfixtures;

namespace {

TEST(AuxRecordFile, EveryVersionKeepsEveryByte) {
    // The lambda ignores version and form: the same bytes must load and save alike in every
    // version.
    ExpectEveryVersionResaves<CAuxRecord>([](int, EForm) { return AuxRecord(91); });
}

TEST(AuxRecordFile, ShortFilesFail) {
    recordbytes::ExpectShortReadsFail<CAuxRecord>(AuxRecord(92), 12);
    CAuxRecord aux;
    ASSERT_EQ(recordbytes::Load(aux, AuxRecord(92), 12), 1);
    recordbytes::ExpectShortWritesFail(aux);
}

TEST(AuxRecordCopy, CopiesItemsAndEveryByte) {
    CAuxRecord source;
    ASSERT_EQ(recordbytes::Load(source, AuxRecord(93), 12), 1);
    // Checked before the copies, which are compared with the source: a byte lost by the load would
    // be missing from source and copies alike and go unnoticed there.
    EXPECT_TRUE(SameBytes(recordbytes::Save(source), AuxRecord(93)));
    ExpectCopiesSaveAsSource(source, [](CAuxRecord& changed) { changed.m_aItems.RemoveAll(nullptr); });
}

TEST(AuxRecordFile, UnterminatedTextsAreCutAtTheirWidth) {
    ExpectTextsTerminatedOnRead<CAuxRecord>(AuxRecord(94), kAuxTexts);
}

}  // namespace
