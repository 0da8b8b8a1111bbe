// The application services without an application object (the stand-by),
// and the meet-folder list: folders only, by name without regard to case,
// appended to what the list holds.
#include "web/appservices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tempfolder.h"
#include "web/settings.h"

namespace fs = std::filesystem;

TEST(AppServicesTest, StandbyDoesNothing) {
    CAppServices& app = GetApp();
    CLock lock;
    EXPECT_EQ(app.SaveMeetNow(), 0);
    EXPECT_EQ(app.OpenMeet("x", &lock), 0);
    app.CloseMeet(&lock);
    app.SetModified();
    app.UpdateLynxEvents(SLynxChange::Whole());
    EXPECT_EQ(app.GetScoreBoard(), nullptr);
    EXPECT_EQ(app.GetScoreboardState(), nullptr);
    EXPECT_EQ(app.GetSettings().m_nPort, 80);
}

TEST(AppServicesTest, ListMeetFolders) {
    CTempFolder meets;
    CProgramSettings& settings = GetApp().GetSettings();
    CProgramSettings saved = settings;
    snprintf(settings.m_szDataPath, sizeof(settings.m_szDataPath), "%s", meets.Str().c_str());
    for (const char* sz : {"beta", "Alpha", "gamma meet", "O'Brien & A&M"}) fs::create_directory(meets / sz);
    WriteFileText(meets / "a file.txt", "x");

    CDataArray<CMeetFolder> aList;
    CMeetFolder first;
    first.m_noteName = "kept";
    aList.Add(first, nullptr);
    CLock lock;
    ASSERT_EQ(ListMeetFolders(aList, &lock), 5);
    const char* aszWant[] = {"kept", "Alpha", "beta", "gamma meet", "O'Brien & A&M"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(aList.GetAt(i)->m_noteName.GetText(&lock), aszWant[i]);
        if (i > 0) {
            EXPECT_EQ(aList.GetAt(i)->m_notePath.GetText(&lock), (meets / aszWant[i]).string());
        }
        EXPECT_TRUE(aList.GetAt(i)->m_noteSpare1.IsEmpty());
    }

    // Files only, or no folder at all: nothing is added.
    fs::remove_all(meets / "Alpha");
    CDataArray<CMeetFolder> aEmpty;
    snprintf(settings.m_szDataPath, sizeof(settings.m_szDataPath), "%s", (meets / "missing").c_str());
    EXPECT_EQ(ListMeetFolders(aEmpty, &lock), 0);
    settings = saved;
}
