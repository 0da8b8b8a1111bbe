// The order-of-events page and its submit.
#include "pages/operations/eventorder.h"

#include "web/pagefixture.h"

class EventOrderTest : public CPageFixture {
protected:
    std::string Post(const std::string& sBody) { return Run(OnPostEventOrder, sBody.c_str()); }
    // The text starts with an ampersand so that it can be appended straight to "count=N". Both the
    // position i and the round count from 0, and position i must be below the count to be read.
    static std::string Pair(int i, int nEventId, int nRound) {
        return "&eventid" + std::to_string(i) + "=" + std::to_string(nEventId) + "&roundid" +
               std::to_string(i) + "=" + std::to_string(nRound);
    }
};

TEST_F(EventOrderTest, CountMustBeAboveZero) {
    AddEvent("100 Meter Dash", "100", 1, ET_RUNNING);
    // A missing count and one that is not a number are refused just like zero and negative ones.
    for (const char* sz : {"", "count=0", "count=-3", "count=abc"}) {
        EXPECT_EQ(Run(OnPostEventOrder, sz), "Invalid Count") << sz;
    }
    EXPECT_EQ(m_app.m_nModified, 0);
}

TEST_F(EventOrderTest, MissingPairStopsWithItsLineAndKeepsEarlierNumbers) {
    CEvent* pDash = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING, 2);
    pDash->GetRound(0, &m_lock)->m_nRoundId = 5;
    pDash->GetRound(1, &m_lock)->m_nRoundId = 6;
    // The reported line is the zero-based position of the pair that failed. The cases are an
    // unknown event, round 2 of an event that has rounds 0 and 1, a count larger than the pairs
    // sent, and an event without its round.
    const struct {
        std::string sBody;
        const char* szWant;
    } aCases[] = {
        {"count=2" + Pair(0, pDash->m_nId, 1) + Pair(1, 9999, 0), "Error on line 1"},
        {"count=2" + Pair(0, pDash->m_nId, 1) + Pair(1, pDash->m_nId, 2), "Error on line 1"},
        {"count=2" + Pair(0, pDash->m_nId, 1), "Error on line 1"},
        {"count=1&eventid0=" + std::to_string(pDash->m_nId), "Error on line 0"},
    };
    for (const auto& c : aCases) EXPECT_EQ(Post(c.sBody), c.szWant) << c.sBody;
    // Pairs are applied as they are read. The final went from 6 to 1 through the first pair before
    // the second one failed, and nothing rolls that back; the heats were never reached and keep
    // their 5.
    EXPECT_EQ(pDash->GetRound(1, &m_lock)->m_nRoundId, 1);
    EXPECT_EQ(pDash->GetRound(0, &m_lock)->m_nRoundId, 5);
    // Stopping early skips the closing steps, so neither counter moves even though a number was
    // changed.
    EXPECT_EQ(m_app.m_nModified, 0);
    EXPECT_EQ(m_app.m_nLynxUpdates, 0);
}

TEST_F(EventOrderTest, NumbersFromOneWithAGapAfterACombinedEvent) {
    CEvent* pDash = AddEvent("100 Meter Dash", "100", 1, ET_RUNNING, 2);
    CEvent* pHep = AddEvent("Heptathlon", "HEP", 1, ET_COMBINED, 7);
    std::string sBody = "count=10";
    // The seven parts take numbers 1 to 7 and the gap skips 8. The dash pairs at positions 7, 8
    // and 9 then get 9, 10 and 11, and since the final is listed at both 7 and 9 it ends with 11.
    for (int r = 0; r < 7; ++r) sBody += Pair(r, pHep->m_nId, r);
    sBody += Pair(7, pDash->m_nId, 1) + Pair(8, pDash->m_nId, 0);
    sBody += Pair(9, pDash->m_nId, 1);  // listed twice: the last number holds
    EXPECT_EQ(Post(sBody), "OK");
    for (int r = 0; r < 7; ++r) EXPECT_EQ(pHep->GetRound(r, &m_lock)->m_nRoundId, r + 1);
    EXPECT_EQ(pDash->GetRound(0, &m_lock)->m_nRoundId, 10);
    EXPECT_EQ(pDash->GetRound(1, &m_lock)->m_nRoundId, 11);
    // One submit counts as one change and one update, however many rounds it numbers.
    EXPECT_EQ(m_app.m_nModified, 1);
    EXPECT_EQ(m_app.m_nLynxUpdates, 1);
    // A round added later comes after every numbered one.
    EXPECT_GT(m_db.NextRoundId(&m_lock), 11);

    CDataArray<SEventRound> aOrder;
    m_db.GetEventRoundList(aOrder, 0, &m_lock);
    // Seven parts and two dash rounds make nine; the pair listed twice adds no entry. Index 7 is
    // the first one after the parts, which is the heats with number 10 ahead of the final with 11.
    ASSERT_EQ(aOrder.GetSize(), 9);
    EXPECT_EQ(aOrder.GetAt(7)->m_nEventId, pDash->m_nId);
    EXPECT_EQ(aOrder.GetAt(7)->m_nRound, 0);
}

TEST_F(EventOrderTest, PageListsEveryRoundWithEscapedTexts) {
    // The name mixes the characters that could end a script string or the script block itself:
    // both kinds of quotes and a closing script tag.
    CEvent* pDash = AddEvent("O'Brien \"100\" </script>", "100", 2, ET_RUNNING, 2);
    CEvent* pPent = AddEvent("Pentathlon", "PENT", 1, ET_COMBINED, 2);
    // For a combined event the page shows this name of the part instead of "Heats" or "Final". The
    // backslash here and the line break below must both be escaped to stay inside one script
    // string.
    pPent->GetRound(0, &m_lock)->m_noteName = "Shot\\Put";
    pPent->GetRound(1, &m_lock)->m_noteName = "High\nJump";
    const std::string sPage = Run(OnGetEventOrder, "");
    EXPECT_EQ(sPage.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"", 0), 0u);
    const std::string sDash = std::to_string(pDash->m_nId);
    const std::string sPent = std::to_string(pPent->m_nId);
    // Each round gets its own call with gender, event, round name, event id and zero-based round.
    // The less-than sign of the closing tag is written as \x3C, which the script reads as the same
    // character but the HTML parser does not see as a tag.
    for (const std::string& sWant :
         {"CreateEventItem(\"Boy\\'s\", \"O\\'Brien \\\"100\\\" \\x3C/script>\", \"Heats\", " + sDash +
              ", 0);\n",
          "CreateEventItem(\"Boy\\'s\", \"O\\'Brien \\\"100\\\" \\x3C/script>\", \"Final\", " + sDash +
              ", 1);\n",
          "CreateEventItem(\"Girl\\'s\", \"Pentathlon\", \"Shot\\\\Put\", " + sPent + ", 0);\n",
          "CreateEventItem(\"Girl\\'s\", \"Pentathlon\", \"High\\nJump\", " + sPent + ", 1);\n",
          std::string("src=\"kp_dragdrop.js\""), std::string("src=\"ajax.js\""),
          std::string("/help.html#Order Of Events"), std::string("value=\"Cancel\""),
          std::string("value=\"Save\""),
          std::string("'Event Order has changed. Would you like to continue without saving?'"),
          std::string("<title>Lorvane Track &amp; Field</title>")}) {
        EXPECT_NE(sPage.find(sWant), std::string::npos) << sWant;
    }
    // Nothing of the stored texts closes the script block early.
    EXPECT_EQ(sPage.find("</script>\", "), std::string::npos);
}
