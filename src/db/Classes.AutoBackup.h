#pragma once

#include "db/Classes.Backups.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// How a copy of the worker ended: its path when made, else the reason (empty
// when it was cancelled).
struct TBackupResult
{
    QString Path;
    QString Error;
    bool Cancelled = false;
};

// The copies the program makes of its database by itself. A copy runs on a
// worker thread with connections of its own and reads one snapshot of the
// file, so the program may go on reading and writing meanwhile; the live file
// is never written. Rotation with `counts` follows every copy made. One copy
// runs at a time, at the lowest ordinary priority of the processor and the
// disk. The object lives on the thread that starts copies and hears
// their ends there.
class TAutoBackup : public QObject
{
    Q_OBJECT
public:
    TAutoBackup(const QString &databasePath, const TBackupCounts &counts, QObject *parent = nullptr);
    // Cancels a running copy and waits for it; nothing of it is left, and
    // OnFinished is not called for it.
    ~TAutoBackup() override;

    const QString &DatabasePath() const { return FDatabasePath; }
    // A copy of the worker takes its snapshot of the file at once, then waits
    // up to `ms` before copying the rest, so the program's start has the
    // processor and the disk to itself; Wait and Cancel end the wait. 0: none.
    void SetPause(int ms) { FPauseMs = ms; }

    // Called on this object's thread when a copy of the worker has ended,
    // from the event loop or from Wait / Cancel, whichever comes first.
    std::function<void(const TBackupResult &)> OnFinished;

    // Begins a copy named after `now` on the worker thread; false (and
    // nothing begun) while one is running.
    bool Start(const QDateTime &now);
    // Begins a copy when the file is there and its backups folder holds no
    // copy of `now`'s day; whether one was begun.
    bool StartIfDue(const QDateTime &now);
    bool Running() const { return FThread.joinable(); }
    // Waits until the running copy has ended and reports its end.
    void Wait();
    // Asks the running copy to stop, waits, and reports its end (a copy that
    // was finishing may still be made).
    void Cancel();

    // Makes a copy named after `now` on the calling thread, then rotates;
    // a running copy of the worker is waited for first. Returns its path;
    // raises EBackupError with the reason, EBackupCancelled when `progress`
    // stops it, and leaves no copy then.
    QString CopyNow(const QDateTime &now, const TCopyProgress &progress = {});

    // Removes the copies rotation does not keep at `now`.
    void Rotate(const QDateTime &now) const;

private:
    void Deliver();

    QString FDatabasePath;
    TBackupCounts FCounts;
    std::thread FThread;
    // Ends a copy's pause early.
    void Hurry();

    std::atomic<bool> FCancel{false};
    int FPauseMs = 0;
    std::mutex FPauseMutex;
    std::condition_variable FPauseEnd;
    bool FHurry = false;
    quint64 FGeneration = 0; // of the copy last begun
    TBackupResult FResult; // written by the worker, read after it is joined
};

// The pause of the day's copy at start (TAutoBackup::SetPause).
constexpr int c_StartCopyPauseMs = 2000;

// Why the file at `path` cannot be worked on: it is not a database, or the
// problems `pragma quick_check` finds in it. Empty when it is whole, missing,
// or cannot be read at all (opening it then says why).
QString DatabaseDamage(const QString &path);

// The newest copy in the backups folder of `databasePath` that may be put in
// its place (CheckRestoreCandidate), with its operations counted; a Path left
// empty when there is none.
TBackupInfo NewestSoundBackup(const QString &databasePath);
