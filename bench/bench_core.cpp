// In-process benchmarks: marks, placing and scoring a large round (placing
// also on the scaled meets) and the hardest flights to place, team
// standings, and saving and loading a meet of real size next to plain
// write + fsync and read of the same byte count.
//
// The meet comes from tests/tools/genmeet.py; LORVANE_BENCH_MEET names its
// MeetData.LVM, LORVANE_BENCH_DIR a folder for the files written, and
// LORVANE_BENCH_EXPORT the same meet as a meet export (tests/tools/mwexport.py).
//
// "lorvane_bench --load FILE" only loads the meet in FILE and exits (0 when
// it loaded): the fresh-process load that run.py times beside cat.
// "lorvane_bench --loads FILE N" loads it N times in one process, each meet
// freed before the next load, and prints the milliseconds of each load.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/event.h"
#include "core/lock.h"
#include "core/mark.h"
#include "core/meetfile.h"
#include "core/round.h"
#include "fixtures/tiedflight.h"
#include "links/lynx_blocks.h"
#include "links/meetimport.h"
#include "pages/operations/seedevent.h"
#include "reports/meet_program.h"
#include "reports/pdf_doc.h"
#include "reports/print_doc.h"
#include "reports/round_sheets.h"
#include "reports/team_scores_data.h"
#include "rules/keptscoring.h"
#include "rules/placing.h"
#include "rules/roundscoring.h"
#include "rules/teamstandings.h"
#include "web/webbuffer.h"
#include "web/webparams.h"

namespace {

std::string Env(const char* szName, const char* szDefault) {
    const char* sz = getenv(szName);
    return sz && *sz ? sz : szDefault;
}

CDatabase& LargeMeet() {
    static CDatabase* pMeet = [] {
        auto* p = new CDatabase;
        InstallRoundScoring();
        if (!LoadMeetFile(p, Env("LORVANE_BENCH_MEET", "MeetData.LVM"))) {
            fprintf(stderr, "bench: cannot load the meet named by LORVANE_BENCH_MEET\n");
            exit(1);
        }
        return p;
    }();
    return *pMeet;
}

std::string OutPath(const char* szName) { return Env("LORVANE_BENCH_DIR", "/tmp") + "/" + szName; }

void BM_MarkParseAndFormat(benchmark::State& state) {
    const char* const aTexts[] = {"10.45", "1:05.20", "5.21m", "17-01.00", "FOUL", "+1.5", "xxo", "4.05.3"};
    const int aTypes[] = {3, 3, 2, 1, 2, 5, 4, 3};
    char szOut[kMarkTextSize];
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            CMark mark;
            mark.Parse(aTexts[i], aTypes[i], 2, 0);
            benchmark::DoNotOptimize(mark.Format(szOut));
        }
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_MarkParseAndFormat);

// The round with the most rows (the cross-country race, about 600 on the
// large meet): its event id and index; returns its row count.
int FindLargestRound(CDatabase& meet, int* pnEvent, int* pnRound, CLock* pLock, bool bRaces = true) {
    int nRows = -1;
    for (int i = 0; i < meet.m_aEvents.GetSize(); ++i) {
        CEvent* pEvent = meet.m_aEvents.GetAt(i);
        if (!bRaces && pEvent->IsType(ET_CROSS_COUNTRY)) continue;
        for (int r = 0; r < pEvent->m_nRounds; ++r) {
            CRound* pRound = pEvent->GetRound(r, pLock);
            if (pRound && pRound->m_aResults.GetSize() > nRows) {
                nRows = pRound->m_aResults.GetSize();
                *pnEvent = pEvent->m_nId;
                *pnRound = r;
            }
        }
    }
    return nRows;
}

// Placing and scoring the round with the most rows, what is kept of it
// forgotten each time (else the scoring is found to hold still).
void BM_PlaceAndScoreLargestRound(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    CLock lock;
    int nEvent = 0, nRound = 0;
    const int nRows = FindLargestRound(meet, &nEvent, &nRound, &lock);
    CRound* pRound = meet.GetEvent(nEvent, &lock)->GetRound(nRound, &lock);
    for (auto _ : state) {
        pRound->m_placing.Forget();
        benchmark::DoNotOptimize(ComputePlaces(&meet, nEvent, nRound, &lock));
        benchmark::DoNotOptimize(ScoreRound(&meet, nEvent, nRound, &lock));
    }
    state.counters["rows"] = nRows;
}
BENCHMARK(BM_PlaceAndScoreLargestRound)->Unit(benchmark::kMillisecond);

// The first row of the round with a mark: the one a result entry changes.
CResult* FirstRowWithMark(CRound* pRound) {
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i)
        if (pRound->m_aResults.GetAt(i)->m_markResult.m_nValue > 0) return pRound->m_aResults.GetAt(i);
    return nullptr;
}

// What the first standings read after a result entry does: scoring again
// the largest track or field round, which the entry noted, after one
// competitor's mark changed (each time the first row with a mark gains or
// loses a hundredth), with its digest.
void BM_ScoreNotedRound(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    CLock lock;
    int nEvent = 0, nRound = 0;
    const int nRows = FindLargestRound(meet, &nEvent, &nRound, &lock, false);
    CRound* pRound = meet.GetEvent(nEvent, &lock)->GetRound(nRound, &lock);
    CResult* pRow = FirstRowWithMark(pRound);
    ScoreRound(&meet, nEvent, nRound, &lock);
    int nStep = 1;
    for (auto _ : state) {
        if (pRow) pRow->m_markResult.m_nValue += nStep;
        nStep = -nStep;
        NoteRoundChange(pRound);
        benchmark::DoNotOptimize(ScoreRound(&meet, nEvent, nRound, &lock));
    }
    state.counters["rows"] = nRows;
}
BENCHMARK(BM_ScoreNotedRound)->Unit(benchmark::kMillisecond);

// The digest of what the scoring of the largest track or field round read
// and left, with the ids it read, as the hold that scores it makes it.
void BM_DigestNotedRound(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    CLock lock;
    int nEvent = 0, nRound = 0;
    const int nRows = FindLargestRound(meet, &nEvent, &nRound, &lock, false);
    CEvent* pEvent = meet.GetEvent(nEvent, &lock);
    CRound* pRound = pEvent->GetRound(nRound, &lock);
    std::vector<int> anRead;
    for (auto _ : state)
        benchmark::DoNotOptimize(ScoringDigest(&meet, *pEvent, *pRound, nRound, &lock, &anRead));
    state.counters["rows"] = nRows;
}
BENCHMARK(BM_DigestNotedRound)->Unit(benchmark::kMillisecond);

// Placing alone of the round with the most rows, placed once before as
// every round is after the first read of a meet.  run.py runs it on each
// scaled meet (LORVANE_BENCH_MEET).
void BM_PlaceLargestRound(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    CLock lock;
    int nEvent = 0, nRound = 0;
    const int nRows = FindLargestRound(meet, &nEvent, &nRound, &lock);
    PlaceRound(&meet, nEvent, nRound, ETieBreaks::kKeyed, &lock);
    for (auto _ : state) benchmark::DoNotOptimize(PlaceRound(&meet, nEvent, nRound, ETieBreaks::kKeyed, &lock));
    state.counters["rows"] = nRows;
}
BENCHMARK(BM_PlaceLargestRound)->Unit(benchmark::kMillisecond);

// Placing the largest track or field round again after one competitor's
// mark changed, as the first read after a result entry does: each time the
// first row with a mark gains or loses a hundredth.
void BM_PlaceRoundAfterEntry(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    CLock lock;
    int nEvent = 0, nRound = 0;
    const int nRows = FindLargestRound(meet, &nEvent, &nRound, &lock, false);
    CRound* pRound = meet.GetEvent(nEvent, &lock)->GetRound(nRound, &lock);
    CResult* pRow = FirstRowWithMark(pRound);
    PlaceRound(&meet, nEvent, nRound, ETieBreaks::kKeyed, &lock);
    int nStep = 1;
    for (auto _ : state) {
        if (pRow) pRow->m_markResult.m_nValue += nStep;
        nStep = -nStep;
        benchmark::DoNotOptimize(PlaceRound(&meet, nEvent, nRound, ETieBreaks::kKeyed, &lock));
    }
    state.counters["rows"] = nRows;
}
BENCHMARK(BM_PlaceRoundAfterEntry)->Unit(benchmark::kMillisecond);

// The hardest flights to place (tests/fixtures/tiedflight.h): a high jump and
// a long jump of 999 rows tied on every count over 256 columns.
void BM_PlaceTiedFlights(benchmark::State& state) {
    CDatabase db;
    CLock lock;
    const int aEvents[] = {AddTiedFlight(&db, ET_VERTICAL, &lock)->m_nId, AddTiedFlight(&db, ET_HORIZONTAL, &lock)->m_nId};
    for (auto _ : state) {
        for (int nEvent : aEvents) benchmark::DoNotOptimize(ComputePlaces(&db, nEvent, 0, &lock));
    }
}
BENCHMARK(BM_PlaceTiedFlights)->Unit(benchmark::kMillisecond);

// The seeding submit of the largest track or field round as its page
// sends it: the round's competitors listed in their order, no breaks of
// the officials' own (state.range(0) 3: the fast heat first), or in random
// order (1), which lists the event's entries itself.
std::string SeedingForm(CDatabase& meet, int nEvent, int nRound, int nOrder, CLock* pLock) {
    CEvent* pEvent = meet.GetEvent(nEvent, pLock);
    const CRound* pRound = pEvent->GetRound(nRound, pLock);
    const bool bRunning = pEvent->IsType(ET_RUNNING | ET_RELAY);
    std::string sForm = "eventid=" + std::to_string(nEvent) + "&roundid=" + std::to_string(nRound) +
                        "&to=" + std::to_string(nOrder) + "&in=3&lanetype=" + (bRunning ? "1" : "2") +
                        "&lanes=" + std::to_string(pEvent->m_nLanes) + "&maxfast=false";
    if (nOrder == 1) return sForm;
    std::string sBreaks, sIds;
    for (int i = 0; i < pRound->m_aResults.GetSize(); ++i) {
        const CResult* pRow = pRound->m_aResults.GetAt(i);
        sBreaks += i ? ",0" : "0";
        sIds +=
            (i ? "," : "") + std::to_string(pRow->m_nAthleteId ? pRow->m_nAthleteId : pRow->m_nRelayTeamId);
    }
    return sForm + "&break=[" + sBreaks + "]&athleteids=[" + sIds + "]";
}

// The seeding submit (its handler, which holds the meet lock alone for all
// its work), alone or followed by the first standings read after it.
void SeedLargestRound(benchmark::State& state, bool bThenStandings) {
    CDatabase& meet = LargeMeet();
    int nEvent = 0, nRound = 0, nRows = 0;
    std::string sForm;
    {
        CLock lock;
        nRows = FindLargestRound(meet, &nEvent, &nRound, &lock, false);
        sForm = SeedingForm(meet, nEvent, nRound, static_cast<int>(state.range(0)), &lock);
    }
    CWebParams noArgs;
    const auto standings = [&] {
        CWebBuffer page;
        RunSharedOrRetry([&] { return OnGetGetTeamScores(&page, &noArgs, &meet); },
                         [&] { page.Clear(false); });
        benchmark::DoNotOptimize(page.GetLength());
    };
    standings();
    for (auto _ : state) {
        if (bThenStandings) state.PauseTiming();
        std::string sText = sForm;
        CWebParams args;
        args.ParseQuery(sText.data());
        CWebBuffer page;
        OnPostSeedEvent(&page, &args, &meet);
        if (page.GetLength() < 2 || strncmp(page.GetData(), "OK", 2) != 0)
            state.SkipWithError("the seeding failed");
        if (bThenStandings) {
            state.ResumeTiming();
            standings();
        }
    }
    state.counters["rows"] = nRows;
}

void BM_SeedLargestRound(benchmark::State& state) { SeedLargestRound(state, false); }
BENCHMARK(BM_SeedLargestRound)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond);

// The first /GetTeamScores.json after that seeding: the seeded round scored
// again, then the standings.
void BM_StandingsAfterSeeding(benchmark::State& state) { SeedLargestRound(state, true); }
BENCHMARK(BM_StandingsAfterSeeding)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_TeamStandings(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    CLock lock;
    for (auto _ : state) {
        for (int nGender = 1; nGender <= 2; ++nGender)
            benchmark::DoNotOptimize(GetTeamStandings(&meet, nGender, 0, &lock));
    }
}
BENCHMARK(BM_TeamStandings)->Unit(benchmark::kMillisecond);

void BM_SaveMeet(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    const std::string sPath = OutPath("MeetData.LVM");
    for (auto _ : state) {
        if (!SaveMeetFile(&meet, sPath)) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveMeet)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of a save made under the meet lock.
void BM_SerializeMeet(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    for (auto _ : state) {
        std::string sBytes;
        if (!SerializeMeetFile(&meet, &sBytes)) state.SkipWithError("serialising failed");
        benchmark::DoNotOptimize(sBytes.data());
    }
}
BENCHMARK(BM_SerializeMeet)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save the program makes: the meet file and then its ".bak" copy.
void BM_SaveMeetAndCopy(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    const std::string sPath = OutPath("Copied.LVM");
    for (auto _ : state) {
        std::string sBytes;
        if (!SerializeMeetFile(&meet, &sBytes) || !WriteMeetFileAndCopy(sPath, sBytes))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveMeetAndCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadMeet(benchmark::State& state) {
    const std::string sPath = OutPath("MeetData.LVM");
    if (!SaveMeetFile(&LargeMeet(), sPath)) state.SkipWithError("save failed");
    for (auto _ : state) {
        CDatabase db;
        if (!LoadMeetFile(&db, sPath)) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadMeet)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string ReadExportFile() {
    FILE* pFile = fopen(Env("LORVANE_BENCH_EXPORT", "mwexport.exp").c_str(), "rb");
    if (pFile == nullptr) return "";
    std::string sExport;
    char aPiece[65536];
    for (size_t n; (n = fread(aPiece, 1, sizeof aPiece, pFile)) > 0;) sExport.append(aPiece, n);
    fclose(pFile);
    return sExport;
}

// The whole import of the large meet's export into a fresh meet: reading it
// (no meet lock) and applying it (one hold).
void BM_ImportMeetExport(benchmark::State& state) {
    const std::string sExport = ReadExportFile();
    if (sExport.empty()) {
        state.SkipWithError("no export named by LORVANE_BENCH_EXPORT");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto pDb = std::make_unique<CDatabase>();
        state.ResumeTiming();
        CLock lock;
        CMessageList aMessages;
        ImportMeetExport(aMessages, pDb.get(), sExport.data(), sExport.size(), &lock);
        if (aMessages.GetSize() != 0 || pDb->m_aAthletes.GetSize() < 3000) state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_ImportMeetExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the part of the import that holds the meet lock: applying the read
// export to a fresh meet.
void BM_ApplyMeetExport(benchmark::State& state) {
    const std::string sExport = ReadExportFile();
    if (sExport.empty()) {
        state.SkipWithError("no export named by LORVANE_BENCH_EXPORT");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto pDb = std::make_unique<CDatabase>();
        auto pExport = std::make_unique<CMeetExport>(pDb->m_nTimeEntryMode);
        if (pExport->Read(sExport.data(), sExport.size()) != EExportRead::kReady)
            state.SkipWithError("read failed");
        state.ResumeTiming();
        CLock lock;
        CMessageList aMessages;
        pExport->Apply(aMessages, pDb.get(), &lock);
        if (aMessages.GetSize() != 0 || pDb->m_aAthletes.GetSize() < 3000)
            state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_ApplyMeetExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the saved file's byte count written with write + fsync and
// read back with read.
size_t SavedSize() {
    const std::string sPath = OutPath("MeetData.LVM");
    if (!SaveMeetFile(&LargeMeet(), sPath)) return 0;
    FILE* pFile = fopen(sPath.c_str(), "rb");
    if (!pFile) return 0;
    fseek(pFile, 0, SEEK_END);
    const long n = ftell(pFile);
    fclose(pFile);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

void BM_ReferenceWriteFsync(benchmark::State& state) {
    const std::vector<char> bytes(SavedSize(), 'x');
    const std::string sPath = OutPath("reference.bin");
    for (auto _ : state) {
        const int fd = open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        size_t nDone = 0;
        while (nDone < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + nDone, std::min<size_t>(1 << 20, bytes.size() - nDone));
            if (n <= 0) break;
            nDone += static_cast<size_t>(n);
        }
        fsync(fd);
        close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReferenceWriteFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceRead(benchmark::State& state) {
    const std::string sPath = OutPath("reference.bin");
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const int fd = open(sPath.c_str(), O_RDONLY);
        while (read(fd, buffer.data(), buffer.size()) > 0) {
        }
        close(fd);
    }
}
BENCHMARK(BM_ReferenceRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The full meet program drawn as a print job's PDF, beside the heat sheets
// of the same seeded rounds drawn on the PDF document.
void BM_FullMeetProgramJob(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    CLock lock;
    for (auto _ : state) {
        SPrintJob job = PrintFullMeetProgramJob(&meet, &lock);
        benchmark::DoNotOptimize(job.sDocument.size());
    }
}
BENCHMARK(BM_FullMeetProgramJob)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SeededHeatSheetsPdf(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    CLock lock;
    for (auto _ : state) {
        CPdfDoc doc;
        doc.StartDoc("%s", "");
        for (int nMask : {ET_RUNNING | ET_RELAY, ET_HORIZONTAL | ET_VERTICAL}) {
            CDataArray<SEventRound> aRounds = meet.GetEventRoundList(nMask, &lock);
            for (int i = 0; i < aRounds.GetSize(); i++) {
                const SEventRound& item = *aRounds.GetAt(i);
                CEvent* pEvent = meet.GetEvent(item.m_nEventId, &lock);
                const CRound* pRound = pEvent != nullptr ? pEvent->GetRound(item.m_nRound, &lock) : nullptr;
                if (pRound != nullptr && (pRound->m_nStatus & SRoundStatus::kSeeded))
                    PrintRoundSheet(&meet, item.m_nEventId, item.m_nRound, doc, &lock);
            }
        }
        CWebBuffer page;
        doc.WriteTo(&page);
        benchmark::DoNotOptimize(page.GetLength());
    }
}
BENCHMARK(BM_SeededHeatSheetsPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

// The timing system's files: a whole build (opening a meet, assigning bibs),
// in one hold.
void BM_LynxWholeBuild(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    CLock lock;
    for (auto _ : state) benchmark::DoNotOptimize(BuildLynxEventFiles(&meet, &lock).sRunningEvt.size());
}
BENCHMARK(BM_LynxWholeBuild)->Unit(benchmark::kMillisecond);

// What a build makes again in its one hold after a change that names it,
// the files built whole before: the largest race seeded again, an
// athlete's edit (the athlete with the most entries), a team's edit (the
// team with the most athletes).
void LynxNamedBuild(benchmark::State& state, const SLynxChange& change) {
    CDatabase& meet = LargeMeet();
    CLock lock;
    CLynxBlocks blocks;
    blocks.TakeIn(SLynxChange::Whole());
    blocks.Plan(&meet, &lock);
    blocks.Make(&meet, {}, &lock);
    for (auto _ : state) {
        blocks.TakeIn(change);
        blocks.Plan(&meet, &lock);
        blocks.Make(&meet, {}, &lock);
    }
}

void BM_LynxSeedingBuild(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    CLock lock;
    int nEvent = 0, nRound = 0, nRows = -1;
    for (int i = 0; i < meet.m_aEvents.GetSize(); ++i) {
        CEvent* pEvent = meet.m_aEvents.GetAt(i);
        if (!pEvent->IsType(ET_RUNNING) || pEvent->IsType(ET_CROSS_COUNTRY)) continue;
        for (int r = 0; r < pEvent->m_nRounds; ++r)
            if (CRound* pRound = pEvent->GetRound(r, &lock); pRound && pRound->m_aResults.GetSize() > nRows) {
                nRows = pRound->m_aResults.GetSize();
                nEvent = pEvent->m_nId;
                nRound = r;
            }
    }
    LynxNamedBuild(state, SLynxChange::Round(nEvent, nRound));
    state.counters["rows"] = nRows;
}
BENCHMARK(BM_LynxSeedingBuild)->Unit(benchmark::kMillisecond);

void BM_LynxAthleteBuild(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    CLock lock;
    const CAthlete* pMost = meet.m_aAthletes.GetAt(0);
    for (int i = 0; i < meet.m_aAthletes.GetSize(); ++i)
        if (meet.m_aAthletes.GetAt(i)->m_aEntries.GetSize() > pMost->m_aEntries.GetSize())
            pMost = meet.m_aAthletes.GetAt(i);
    LynxNamedBuild(state, SLynxChange::Entrants({pMost->m_nId}));
    state.counters["entries"] = pMost->m_aEntries.GetSize();
}
BENCHMARK(BM_LynxAthleteBuild)->Unit(benchmark::kMillisecond);

void BM_LynxTeamBuild(benchmark::State& state) {
    CDatabase& meet = LargeMeet();
    CLock lock;
    std::map<int, int> mapAthletes;
    for (int i = 0; i < meet.m_aAthletes.GetSize(); ++i) ++mapAthletes[meet.m_aAthletes.GetAt(i)->m_nTeamId];
    const auto most = std::max_element(mapAthletes.begin(), mapAthletes.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    LynxNamedBuild(state, SLynxChange::Team(most->first));
    state.counters["athletes"] = most->second;
}
BENCHMARK(BM_LynxTeamBuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--load") == 0) {
        // Left to the process's exit to free, as loading is what is timed.
        auto* pMeet = new CDatabase;
        return LoadMeetFile(pMeet, argv[2]) ? 0 : 1;
    }
    if (argc == 4 && strcmp(argv[1], "--loads") == 0) {
        const int nLoads = atoi(argv[3]);
        for (int i = 0; i < nLoads; ++i) {
            auto pMeet = std::make_unique<CDatabase>();
            const auto start = std::chrono::steady_clock::now();
            if (!LoadMeetFile(pMeet.get(), argv[2])) return 1;
            const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
            printf("%.2f\n", elapsed.count());
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
