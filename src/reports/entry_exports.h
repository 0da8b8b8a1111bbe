// The entry and heat exports: "/Export.txt" (Export.csv: every entry with
// its seed mark, heat and lane), "/export3.txt" (heats and lanes of seeded
// rounds), "/export4.txt" (entry lists of unseeded first rounds),
// "/export5.txt" (seeded relay heats with their runners) and
// "/ExportStuff.txt" (relay teams with seed times).
#pragma once

class CDatabase;
class CLock;
class CResult;
class CWebBuffer;
class CWebParams;

const char* OnGetExport(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
const char* OnGetExport3(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
const char* OnGetExport4(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
const char* OnGetExport5(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);
const char* OnGetExportStuff(CWebBuffer* pPage, CWebParams* pArgs, CDatabase* pDb);

void WriteExportCsv(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock);
void WriteHeatLaneExport(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock);
void WriteEntryListExport(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock);
void WriteRelayHeatLaneExport(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock);
void WriteRelayTeamsExport(CDatabase* pDb, CWebBuffer* pPage, CLock* pLock);

// One line of Export.csv; pRow null for an entry without a row in the
// round, nLeg -1 for an athlete's own entry.  Writes nothing when neither
// the athlete nor the relay team exists, or the event or round does not.
void WriteExportLine(CDatabase* pDb, int nAthleteId, int nRelayTeamId, const CResult* pRow, int nEventId, int nRound,
                     int nLeg, CWebBuffer* pPage, CLock* pLock);
