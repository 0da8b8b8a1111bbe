// What reading a meet export builds, outside any meet: the records of each
// kind and the order of the text, handed to the meet when applied.  Shared by
// the reading (meetimport_read.cpp) and the applying (meetimport.cpp).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/database.h"
#include "core/textutil.h"
#include "links/meetimport.h"

inline const char* Field(char** apFields, int nFields, int i) {
    return i < nFields && apFields[i] != nullptr ? apFields[i] : "";
}

inline int IntField(char** apFields, int nFields, int i) { return TextToInt(Field(apFields, nFields, i)); }

// The texts of one record that their fields could not hold whole, each on
// a line of its own ("last name cut to "Abc""), for the record's message.
// A text is cut where CutFixedText cuts it: never inside a UTF-8 character.
class CCutFields {
public:
    // Copies field i into a fixed text of N bytes (N - 1 characters).
    template <size_t N>
    void Take(char (&szTarget)[N], char** apFields, int nFields, int i, const char* szWhat) {
        Take(szTarget, N, Field(apFields, nFields, i), szWhat);
    }
    void Take(char* pTarget, size_t nWidth, const char* szText, const char* szWhat) {
        if (CutFixedText(pTarget, szText, nWidth)) Note(szWhat, std::string(pTarget, strnlen(pTarget, nWidth)));
    }
    void Note(const char* szWhat, const std::string& sKept) {
        m_sLines += "\n";
        m_sLines += szWhat;
        m_sLines += " cut to \"" + sKept + "\"";
    }
    // The lines, each after a line feed; empty when nothing was cut.
    const std::string& Lines() const { return m_sLines; }

private:
    std::string m_sLines;
};

// One message: at most kMaxExportLine characters.
std::string FormatMessage(const char* szFormat, va_list args);

// A seed mark in the unit its letter names, and in time for a running or
// relay event.
struct SSeedMarks {
    CMark markInUnit;
    CMark markInTime;
    const CMark& For(const CEvent& event) const {
        return event.IsType(ET_RUNNING | ET_RELAY) ? markInTime : markInUnit;
    }
};

// ---- What reading builds ---------------------------------------------------

struct SDivisionPlan {
    RecordPtr<CDivision> pDivision;  // key, key state, name, ages
};
struct SEventPlan {
    RecordPtr<CEvent> pEvent;  // all but the division and the round numbers
    std::string sDivision;
    std::vector<int> anRoundNumbers;  // one per round, as the export gives it
    CCutFields cuts;
};
struct STeamPlan {
    RecordPtr<CTeam> pTeam;
    CCutFields cuts;
};
struct SAthletePlan {
    RecordPtr<CAthlete> pAthlete;  // all but the division, the team and an age from the birth date
    std::string sDivision;
    int nTeamKey = 0;
    std::string sTeamName;
    bool bBorn = false;  // the birth date is a date: the age comes from it
    CCutFields cuts;     // the team's name among them, when the team is found by it
};
struct SEntryPlan {
    int nEventKey = 0;
    int nAthleteKey = 0;
    RecordPtr<CEntry> pEntry;  // its seed note
    SSeedMarks marks;
};
struct SRelayPlan {
    int nEventKey = 0;
    int nTeamKey = 0;
    RecordPtr<CRelayTeam> pRelay;  // its letter, round and seed note
    SSeedMarks marks;
    int nLegKeys = 0;
    int anLegKeys[kMaxImportRelayLegs] = {};
};

// A record line that could not be read: its message, and the key it names
// when its kind and key could still be read (records that refer to it are
// then passed over with it).
struct SUnreadable {
    std::string sMessage;
    char cKind = 0;
    int nKey = 0;
};

// The kind of an SRecordPlace that stands for an unreadable line.
constexpr char kUnreadableKind = '!';

// One record in the order of the text: its kind (kUnreadableKind for an
// unreadable line), its place in the list of its kind, and its line as it
// stood (for messages).
struct SRecordPlace {
    char cKind;
    uint32_t nIndex;
    size_t nAt;
    uint32_t nLength;
};

// ---- The export -------------------------------------------------------------

struct CMeetExport::SImpl {
    explicit SImpl(int nTimeEntryMode) : nTimeEntryMode(nTimeEntryMode) {}

    const int nTimeEntryMode;
    const char* pText = nullptr;
    std::vector<std::string> asMessages;
    std::vector<std::string> asHeader;
    std::vector<SRecordPlace> aOrder;
    std::vector<SDivisionPlan> aDivisions;
    std::vector<SEventPlan> aEvents;
    std::vector<STeamPlan> aTeams;
    std::vector<SAthletePlan> aAthletes;
    std::vector<SEntryPlan> aEntries;
    std::vector<SRelayPlan> aRelays;
    std::vector<SUnreadable> aUnreadable;
    // The header line as it stood.
    size_t nHeaderAt = 0;
    uint32_t nHeaderLength = 0;
    int nEntriesAdded = 0;
    SImportCounts counts;
    bool bApplied = false;

    // The records are the reader's own until applied: nothing here takes
    // the meet lock.
    COwnDataLock own;

    ~SImpl() {
        // Records not handed to a meet go without the meet lock their lists
        // would take.
        for (SEventPlan& plan : aEvents)
            if (plan.pEvent) plan.pEvent->m_aRounds.RemoveAll(&own);
    }

    void Refuse(const std::string& sMessage) { asMessages.push_back(sMessage); }

    void ReadDivision(char** apFields, int nFields);
    void ReadEvent(char** apFields, int nFields);
    void ReadTeam(char** apFields, int nFields);
    void ReadAthlete(char** apFields, int nFields);
    void ReadEntry(char** apFields, int nFields);
    void ReadRelay(char** apFields, int nFields);
    uint32_t Place(char cKind) const;
    // The keys of the unreadable lines of that kind (A, E or T).
    std::unordered_set<int> UnreadableKeys(char cKind) const;
};
