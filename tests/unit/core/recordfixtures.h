// Byte fixtures of every record kind as a file of a given version holds
// it, and as this program writes it back at version 12 after reading that
// file.  Built from the layout's offsets, not from the structs under test.
#pragma once

#include <string>
#include <vector>

#include "recordbytes.h"

namespace recordfixtures {

using namespace recordbytes;

// What the fixtures build: the bytes a file of that version holds, or the
// bytes written at version 12 after reading them.
enum class EForm { File, Resaved };

// The fixed text fields of the images (offset, width).
struct STextField {
    size_t nOffset;
    size_t nWidth;
};
using CTextFields = std::vector<STextField>;
inline const CTextFields kEventTexts = {{12, 64}, {76, 16}, {152, 16}, {188, 32}};
inline const CTextFields kRoundTexts = {{52, 8}, {124, 64}};
inline const CTextFields kAthleteTexts = {{16, 32},  {48, 32},  {80, 32},  {112, 16}, {188, 16}, {208, 32},
                                          {240, 32}, {272, 32}, {304, 8},  {312, 16}, {328, 32}, {360, 64},
                                          {424, 32}, {472, 32}, {504, 32}, {536, 32}, {568, 32}, {672, 32}};
inline const CTextFields kTeamTexts = {{4, 64},  {68, 16},    {84, 8},    {92, 32},   {124, 32},  {156, 32},
                                       {188, 8}, {228, 1024}, {1264, 16}, {1280, 64}, {1344, 32}, {1376, 32}};
inline const CTextFields kAuxTexts = {{16, 32}};
inline const CTextFields kMeetTexts = {{0, 128}, {128, 128}, {256, 16},  {272, 16},   {288, 32},
                                       {320, 8}, {448, 256}, {3572, 16}, {3632, 512}, {4144, 512}};

// Ends every text in the middle of its field, so the pattern bytes after
// the terminator stay to be kept.
inline void EndTexts(std::string& image, const CTextFields& fields) {
    for (const STextField& field : fields) image[field.nOffset + field.nWidth / 2] = '\0';
}

// An entry image: seed note slot at 52 zero.
inline std::string EntryImage(unsigned nSeed) {
    std::string image = Pattern(176, nSeed);
    ZeroSlots(image, {52});
    return image;
}

// Entry: the image; from version 10 the seed note.
inline std::string Entry(int nVersion, unsigned nSeed, EForm form) {
    std::string s = EntryImage(nSeed);
    if (nVersion >= 10)
        s += Note("seed note " + std::to_string(nSeed));
    else if (form == EForm::Resaved)
        s += kEmptyNote;
    return s;
}

// A record that embeds an entry: a file before version 12 holds it only in
// the image; from version 12 it follows on its own as well, and this
// program writes the same entry image in both places.
inline std::string EmbeddedEntryTail(int nVersion, const std::string& entryImage, EForm form) {
    if (nVersion >= 12) return entryImage + Note("as seeded");
    return form == EForm::Resaved ? entryImage + kEmptyNote : std::string();
}

// Result row: image (slots 4, 16, 300; entry at 120); attempts; note; from
// version 4 the attempt winds; from version 12 the entry.
inline std::string Result(int nVersion, unsigned nSeed, EForm form) {
    std::string image = Pattern(424, nSeed);
    ZeroSlots(image, {4, 16, 300});
    const std::string entryImage = EntryImage(nSeed + 100);
    image.replace(120, 176, entryImage);
    std::string s = image + Marks(3, nSeed) + Note("row note");
    if (nVersion >= 4)
        s += Marks(2, nSeed + 50);
    else if (form == EForm::Resaved)
        s += kEmptyMarks;
    return s + EmbeddedEntryTail(nVersion, entryImage, form);
}

// Heat: 520 bytes; 516 before version 9, which come back as 520 zeros.
inline std::string Heat(int nVersion, unsigned nSeed, EForm form) {
    if (nVersion >= 9) return Pattern(520, nSeed);
    return form == EForm::Resaved ? std::string(520, '\0') : Pattern(516, nSeed);
}

inline int32_t HeatTag(int nVersion, EForm form) {
    return nVersion >= 9 || form == EForm::Resaved ? 520 : 516;
}
inline int32_t RoundTag(int nVersion, EForm form) {
    return nVersion >= 11 || form == EForm::Resaved ? 2288 : 240;
}

// Round: image (slots 0, 12, 96, 112, 224; round id at 76; 240 bytes before
// version 11); two rows; two mark lists; two heats; from version 5 the heat
// winds; from version 9 the name.
inline std::string Round(int nVersion, unsigned nSeed, EForm form, int32_t nRoundId = 77) {
    std::string image = Pattern(2288, nSeed);
    ZeroSlots(image, {0, 12, 96, 112, 224});
    EndTexts(image, kRoundTexts);
    Put32(image, 76, nRoundId);
    if (nVersion < 11) image = image.substr(0, 240) + (form == EForm::Resaved ? std::string(2048, '\0') : "");
    std::string s = image;
    s += ArrayHead(424, 2) + Result(nVersion, nSeed + 1, form) + Result(nVersion, nSeed + 2, form);
    s += ArrayHead(12, 2) + Marks(3, nSeed + 3) + Marks(0, 0);
    s += ArrayHead(HeatTag(nVersion, form), 2) + Heat(nVersion, nSeed + 4, form) +
         Heat(nVersion, nSeed + 5, form);
    if (nVersion >= 5)
        s += Marks(2, nSeed + 6);
    else if (form == EForm::Resaved)
        s += kEmptyMarks;
    if (nVersion >= 9)
        s += Note("Heats");
    else if (form == EForm::Resaved)
        s += kEmptyNote;
    return s;
}

// Event of a running type (no attempt repair) with two rounds.
inline std::string Event(int nVersion, unsigned nSeed, EForm form) {
    std::string image = Pattern(2196, nSeed);
    ZeroSlots(image, {132});
    EndTexts(image, kEventTexts);
    Put32(image, 100, 4);  // running
    Put32(image, 116, 2);  // two rounds
    return image + ArrayHead(RoundTag(nVersion, form), 2) + Round(nVersion, nSeed + 1, form, 77) +
           Round(nVersion, nSeed + 2, form, 78);
}

// Athlete: image (slots 160, 176, 600..659, 660); entries; five special
// fields; the note at 660; the note at 176.
inline std::string Athlete(int nVersion, unsigned nSeed, EForm form) {
    std::string image = Pattern(2720, nSeed);
    ZeroSlots(image, {160, 176, 600, 612, 624, 636, 648, 660});
    EndTexts(image, kAthleteTexts);
    std::string s =
        image + ArrayHead(176, 2) + Entry(nVersion, nSeed + 1, form) + Entry(nVersion, nSeed + 2, form);
    for (int i = 1; i <= 5; ++i) s += Note("special " + std::to_string(i));
    return s + Note("note at 660") + Note("note at 176");
}

// Team: image (slot 208); two score lines.
inline std::string Team(unsigned nSeed) {
    std::string image = Pattern(1764, nSeed);
    ZeroSlots(image, {208});
    EndTexts(image, kTeamTexts);
    return image + ArrayHead(272, 2) + Pattern(272, nSeed + 1) + Pattern(272, nSeed + 2);
}

// Relay team: image (entry at 180); from version 12 the entry.
inline std::string RelayTeam(int nVersion, unsigned nSeed, EForm form) {
    std::string image = Pattern(692, nSeed);
    const std::string entryImage = EntryImage(nSeed + 100);
    image.replace(180, 176, entryImage);
    return image + EmbeddedEntryTail(nVersion, entryImage, form);
}

// Division: image (slot 4); from version 3 the name.
inline std::string Division(int nVersion, unsigned nSeed, EForm form) {
    std::string image = Pattern(128, nSeed);
    ZeroSlots(image, {4});
    if (nVersion >= 3) return image + Note("Masters 40+");
    return image + (form == EForm::Resaved ? kEmptyNote : std::string());
}

// Auxiliary record: image (slot 0); two items, each image (slot 0) and text.
inline std::string AuxRecord(unsigned nSeed) {
    std::string image = Pattern(560, nSeed);
    ZeroSlots(image, {0});
    EndTexts(image, kAuxTexts);
    std::string s = image + ArrayHead(168, 2);
    for (unsigned i = 1; i <= 2; ++i) {
        std::string item = Pattern(168, nSeed + i);
        ZeroSlots(item, {0});
        s += item + Note("item " + std::to_string(i));
    }
    return s;
}

// Meet settings: image (slots 376, 388..447, 2308); the text list; five
// labels; the printer.  Before version 2 the scoring type (2920) becomes 1.
inline std::string Meet(int nVersion, unsigned nSeed, EForm form) {
    std::string image = Pattern(7016, nSeed);
    ZeroSlots(image, {376, 388, 400, 412, 424, 436, 2308});
    EndTexts(image, kMeetTexts);
    if (nVersion < 2 && form == EForm::Resaved) Put32(image, 2920, 1);
    std::string s = image + ArrayHead(12, 2) + Note("first text") + Note("second text");
    for (int i = 1; i <= 5; ++i) s += Note("label " + std::to_string(i));
    return s + Note("Office Printer");
}

// Reports the first differing byte rather than two long strings.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    const size_t n = std::min(actual.size(), expected.size());
    for (size_t i = 0; i < n; ++i)
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure()
                   << "first difference at byte " << i << ": " << (static_cast<unsigned>(actual[i]) & 0xFF)
                   << " instead of " << (static_cast<unsigned>(expected[i]) & 0xFF);
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " bytes instead of " << expected.size();
    return ::testing::AssertionSuccess();
}

// Reading each version's file form and writing it back at version 12 gives
// the resaved form.  build(version, form) makes the bytes.
template <class T, class FBuild>
void ExpectEveryVersionResaves(FBuild build, int nFirstVersion = 0) {
    for (int v = nFirstVersion; v <= 12; ++v) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(SameBytes(Resave<T>(build(v, EForm::File), v), build(v, EForm::Resaved)));
    }
}

// A copy-constructed and an assigned copy of the source both save as the
// source did, and stay so when change(source) alters the source afterwards.
template <class T, class FChange>
void ExpectCopiesSaveAsSource(T& source, FChange change) {
    const std::string expected = Save(source);
    T copy(source);
    T assigned;
    assigned = source;
    change(source);
    EXPECT_TRUE(SameBytes(Save(copy), expected));
    EXPECT_TRUE(SameBytes(Save(assigned), expected));
}

// A text field that fills its width without a terminator (a damaged file)
// reads with its last byte made the terminator; nothing else changes.
template <class T>
void ExpectTextsTerminatedOnRead(const std::string& bytes, const CTextFields& fields) {
    for (const STextField& field : fields) {
        SCOPED_TRACE(field.nOffset);
        std::string damaged = bytes;
        damaged.replace(field.nOffset, field.nWidth, std::string(field.nWidth, 'A'));
        std::string expected = damaged;
        expected[field.nOffset + field.nWidth - 1] = '\0';
        EXPECT_TRUE(SameBytes(Resave<T>(damaged, 12), expected));
    }
}

}  // namespace recordfixtures
