// Note strings: counts with the terminator, copies, ordering and the file
// form with its damaged-input checks.
#include "core/notearray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Returns the exact bytes that Serialize writes. The stream is still open when the file is read
// back, so the bytes must have reached the file by then.
std::string Save(CNoteArray& note) {
    CTempFile file;
    CFileStream out(file.Get(), false);
    EXPECT_EQ(note.Serialize(&out, false, nullptr), 1);
    return file.Bytes();
}

// Hands back the result of Serialize unchecked, 1 for success and 0 for failure, so the
// damaged-input cases can expect a 0.
int Load(CNoteArray& note, const std::string& bytes) {
    CTempFile file(bytes);
    CFileStream in(file.Get(), true);
    return note.Serialize(&in, true, nullptr);
}

// The length is passed because the literals hold zero bytes, and a plain conversion to std::string
// would stop at the first one.
std::string Bytes(const char* p, size_t n) { return std::string(p, n); }

}  // namespace

// The count is the text length plus one, so "abc" gives 4 and the 15 characters of the quoted name
// give 16. Empty and null text store nothing, not even a terminator, and give 0.
TEST(NoteArray, CountsIncludeTheTerminator) {
    struct SCase {
        const char* szText;
        int nCount;
        const char* szBack;
    } cases[] = {
        {"abc", 4, "abc"},
        {"", 0, ""},
        {nullptr, 0, ""},
        {"O'Brien & \"A&M\"", 16, "O'Brien & \"A&M\""},
    };
    for (const SCase& c : cases) {
        CNoteArray note;
        // Old text goes in first, so the empty and null cases also prove that assignment clears
        // what was there.
        note = "leftover";
        note = c.szText;
        EXPECT_EQ(note.GetSize(), c.nCount);
        // Without a buffer, GetString returns a new array that the caller must release with
        // delete[].
        char* sz = note.GetString(nullptr);
        EXPECT_STREQ(sz, c.szBack);
        delete[] sz;
        EXPECT_EQ(note.GetText(nullptr), c.szBack);
    }
}

TEST(NoteArray, CopiesAndSelfAssignment) {
    CNoteArray a("first");
    CNoteArray b(a);
    EXPECT_TRUE(a == b);
    b = "second";
    EXPECT_EQ(a.GetText(nullptr), "first");
    CNoteArray& self = b;
    b = self;
    EXPECT_EQ(b.GetText(nullptr), "second");
    b = "";
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_FALSE(a == b);
}

TEST(NoteArray, SizedGetStringAlwaysTerminates) {
    CNoteArray note("abcdef");
    // Filled with 'x' so that a missing terminator would show. Four bytes leave room for "abc" and
    // the zero.
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_STREQ(note.GetString(nullptr, buf, sizeof(buf)), "abc");
    char big[16];
    EXPECT_STREQ(note.GetString(nullptr, big, sizeof(big)), "abcdef");
    char one[1] = {'x'};
    EXPECT_STREQ(note.GetString(nullptr, one, 1), "");
}

// As a signed char 0xe9 is -23, so it sorts before 'a' at 97. An empty note sorts after any text,
// and two equal notes are not less than each other.
TEST(NoteArray, OrderIsSignedBytesWithEmptyLast) {
    struct SCase {
        const char* a;
        const char* b;
        bool bLess;
    } cases[] =
        {
            {"a", "b", true},    {"b", "a", false},   {"a", "", true},      {"", "a", false},
            {"", "", false},     {"ab", "abc", true}, {"abc", "ab", false}, {"a", "a", false},
            {"\xe9", "a", true},  // a byte above 127 counts as negative
            {"B", "a", true},
        };
    for (const SCase& c : cases) {
        EXPECT_EQ(CNoteArray(c.a) < CNoteArray(c.b), c.bLess) << c.a << " < " << c.b;
    }
    CDataArray<CNoteArray> list;
    list.Add(CNoteArray("b"), nullptr);
    list.Add(CNoteArray(""), nullptr);
    list.Add(CNoteArray("a"), nullptr);
    // Builds a three-way result from operator< alone, giving 0 when neither side is less.
    list.Sort([](const CNoteArray* x, const CNoteArray* y, void*,
                 CLock*) { return *x < *y ? -1 : (*y < *x ? 1 : 0); },
              nullptr, nullptr);
    EXPECT_EQ(list.GetAt(0)->GetText(nullptr), "a");
    EXPECT_EQ(list.GetAt(1)->GetText(nullptr), "b");
    EXPECT_TRUE(list.GetAt(2)->IsEmpty());
}

// The form is a 4-byte version of 1, a 4-byte count, both low byte first, then the counted bytes.
// "abc" takes 8 + 4 = 12 bytes, while an empty note is just the 8-byte header.
TEST(NoteArray, FileFormRoundTrips) {
    CNoteArray empty;
    EXPECT_EQ(Save(empty), Bytes("\1\0\0\0\0\0\0\0", 8));
    CNoteArray abc("abc");
    std::string bytes = Save(abc);
    EXPECT_EQ(bytes, Bytes("\1\0\0\0\4\0\0\0abc\0", 12));
    CNoteArray back("old");
    EXPECT_EQ(Load(back, bytes), 1);
    EXPECT_TRUE(back == abc);
    // Loading an empty form must replace the "abc" still held from the load before.
    EXPECT_EQ(Load(back, Bytes("\1\0\0\0\0\0\0\0", 8)), 1);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(NoteArray, LoadedBytesStayAsReadAndStillPrintSafely) {
    // No terminator, and bytes after an inner zero: both are kept and saved
    // back unchanged; GetString still ends the text.
    std::string bytes = Bytes("\1\0\0\0\5\0\0\0ab\0cd", 13);
    CNoteArray note;
    ASSERT_EQ(Load(note, bytes), 1);
    EXPECT_EQ(note.GetSize(), 5);
    EXPECT_EQ(Save(note), bytes);
    EXPECT_EQ(note.GetText(nullptr), "ab");
    // Three bytes with no zero at all, so the terminator must come from GetString.
    std::string raw = Bytes("\1\0\0\0\3\0\0\0xyz", 11);
    ASSERT_EQ(Load(note, raw), 1);
    char* sz = note.GetString(nullptr);  // count + 1 bytes, terminated
    EXPECT_STREQ(sz, "xyz");
    delete[] sz;
}

// Each case breaks one thing. For example, the count of 16 has only 3 bytes behind it, and the
// last form ends after two of the count's four bytes.
TEST(NoteArray, DamagedFormsFailTheLoad) {
    struct SCase {
        const char* szName;
        std::string bytes;
    } cases[] = {
        {"version 2", Bytes("\2\0\0\0\1\0\0\0\0", 9)},
        {"version 0", Bytes("\0\0\0\0\0\0\0\0", 8)},
        {"negative count", Bytes("\1\0\0\0\xff\xff\xff\xff", 8)},
        {"count beyond the file", Bytes("\1\0\0\0\x10\0\0\0abc", 11)},
        {"huge count", Bytes("\1\0\0\0\xff\xff\xff\x7f", 8)},
        {"cut in the count", Bytes("\1\0\0\0\1\0", 6)},
    };
    for (const SCase& c : cases) {
        CNoteArray note("keep?");
        // Only the failing result is checked; what the note holds after a failed load is left
        // open.
        EXPECT_EQ(Load(note, c.bytes), 0) << c.szName;
    }
}

TEST(NoteArray, MessageListCopiesEachLine) {
    CMessageList list;
    list.Add(CNoteArray("Line one"), nullptr);
    list.Add(CNoteArray("Line two"), nullptr);
    CMessageList copy(list);
    // Changes the original in place, so the copy keeps "Line one" only if it owns its own notes.
    list.ElementAt(0, nullptr)->operator=("changed");
    EXPECT_EQ(copy.GetAt(0)->GetText(nullptr), "Line one");
    EXPECT_EQ(copy.GetAt(1)->GetText(nullptr), "Line two");
    CTempFile file;
    CFileStream out(file.Get(), false);
    ASSERT_EQ(copy.Serialize(&out, false, nullptr), 1);
    std::string bytes = file.Bytes();
    // The list starts with two 4-byte values, 12 and then 2, the second matching the number of
    // lines.
    EXPECT_EQ(bytes.substr(0, 8), Bytes("\x0c\0\0\0\2\0\0\0", 8));
    CTempFile in(bytes);
    CFileStream sin(in.Get(), true);
    CMessageList back;
    ASSERT_EQ(back.Serialize(&sin, true, nullptr), 1);
    // The second line comes back right only if reading the first stopped exactly at its end.
    EXPECT_EQ(back.GetAt(1)->GetText(nullptr), "Line two");
}
