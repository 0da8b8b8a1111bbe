// CAuxRecord and CAuxRecordItem: kept and written back unchanged.
#include "core/auxrecord.h"

#include <gtest/gtest.h>

#include "recordfixtures.h"

using namespace recordfixtures;

namespace {

TEST(AuxRecordFile, EveryVersionKeepsEveryByte) {
    for (int v = 0; v <= 12; ++v) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(SameBytes(recordbytes::Resave<CAuxRecord>(AuxRecord(91), v), AuxRecord(91)));
    }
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
    CAuxRecord copy(source);
    CAuxRecord assigned;
    assigned = source;
    source.m_aItems.RemoveAll(nullptr);
    EXPECT_TRUE(SameBytes(recordbytes::Save(copy), AuxRecord(93)));
    EXPECT_TRUE(SameBytes(recordbytes::Save(assigned), AuxRecord(93)));
}

}  // namespace
