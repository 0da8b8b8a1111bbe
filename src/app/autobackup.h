// Automatic backup: while a meet is open, a background worker puts a zip of
// the meet file into the meet folder every five minutes and keeps the last
// five.  Generation 1 is the newest, 5 the oldest; the generation is the
// number before ".zip" and the rest of the name, made from the time of the
// backup, stays through the rotation:
//
//   AutoBackup 1-2-26 9.05.00.1.zip  ->  AutoBackup 1-2-26 9.05.00.2.zip
#pragma once

#include <atomic>
#include <ctime>
#include <string>
#include <thread>

class CDatabase;

inline constexpr int kAutoBackupGenerations = 5;
// The worker waits kBackupSlices slices of kBackupSliceMs between backups.
inline constexpr int kBackupSlices = 3000;
inline constexpr int kBackupSliceMs = 100;
// The environment variable through which the tests shorten the interval of
// the program's worker, in whole seconds (1 to 300).
inline constexpr const char* kBackupSecondsVariable = "LORVANE_AUTOBACKUP_SECONDS";
// The entry in each archive and the temporary meet file it is made from.
inline constexpr const char* kBackupEntryName = "MeetData.LVM";
inline constexpr const char* kBackupTempName = "Backup.LVM";

// The background worker.  Stopping takes at most one slice, or the time of a
// backup in progress.
class CBackupThread {
public:
    explicit CBackupThread(int nSlices = kBackupSlices);
    ~CBackupThread();
    CBackupThread(const CBackupThread&) = delete;
    CBackupThread& operator=(const CBackupThread&) = delete;

    // Starts the worker for the meet database (a meet need not be open).
    void Start(CDatabase* pMeet);
    // Clears the run flag and joins the worker.
    void Stop();

private:
    void Run();

    std::atomic<bool> m_bRun{false};
    std::atomic<bool> m_bStopped{true};
    CDatabase* m_pMeet = nullptr;
    const int m_nSlices;
    std::thread m_thread;
};

// The slices the application's worker waits between backups: kBackupSlices
// (five minutes), or the whole seconds of kBackupSecondsVariable when it
// holds 1 to 300 of them (anything else there is passed over).
int GetAutoBackupSlices();

// Rotates the generations and writes a new backup of the open meet.  0 on
// success; non-zero when no meet is open or the backup failed.
int AutoBackupMeet(CDatabase* pMeet);

// Writes one archive of the meet: "Backup.LVM" in the meet folder by the
// meet-file writer, zipped as "MeetData.LVM", then deleted.  0 on success, 1
// when the meet file could not be written, otherwise the zip writer's code.
int BackupMeetToZip(CDatabase* pMeet, const std::string& sZipPath);

// "<folder>/AutoBackup M-D-YY H.MM.SS.1.zip" for local time t.
std::string MakeAutoBackupName(const std::string& sFolder, time_t t);

// Deletes generation 5 and moves 4 .. 1 one generation older, for every
// file in sFolder matching "AutoBackup*.N.zip" (any case).  Failures are
// ignored; an existing file is never replaced.
void RotateAutoBackups(const std::string& sFolder);
