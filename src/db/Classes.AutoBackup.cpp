#include "db/Classes.AutoBackup.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

// The calling thread yields the processor and the disk to the program's own
// work: the lowest priority of the ordinary scheduling and I/O classes (never
// the idle class, so a copy the close waits for is never starved).
void LowerThreadPriority()
{
    const auto thread = id_t(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, thread, 19);
    const int bestEffortLowest = (2 << 13) | 7; // IOPRIO_CLASS_BE, level 7
    ::syscall(SYS_ioprio_set, 1 /* IOPRIO_WHO_PROCESS */, int(thread), bestEffortLowest);
}

// Whether the database file's header names a write-ahead log (format versions
// at offsets 18 and 19 are 2).
bool IsWriteAheadLogFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.at(18) == 2 && header.at(19) == 2;
}

} // namespace

TAutoBackup::TAutoBackup(const QString &databasePath, const TBackupCounts &counts, QObject *parent)
    : QObject(parent), FDatabasePath(databasePath), FCounts(counts)
{
}

TAutoBackup::~TAutoBackup()
{
    OnFinished = nullptr;
    Cancel();
}

bool TAutoBackup::Start(const QDateTime &now)
{
    if (Running())
        return false;
    FCancel = false;
    FHurry = false;
    FResult = TBackupResult();
    const quint64 generation = ++FGeneration;
    FThread = std::thread([this, now, generation] {
        LowerThreadPriority();
        // Only a write-ahead log lets the program write, or switch the file to
        // one, while the snapshot is held; a file of another journal is copied
        // at once instead.
        bool first = IsWriteAheadLogFile(FDatabasePath);
        // The snapshot is taken and the first step made before the pause.
        const TCopyProgress progress = [this, &first](qint64, qint64) {
            if (first && FPauseMs > 0) {
                std::unique_lock<std::mutex> lock(FPauseMutex);
                FPauseEnd.wait_for(lock, std::chrono::milliseconds(FPauseMs), [this] { return FHurry; });
            }
            first = false;
            return !FCancel.load();
        };
        TBackupResult result;
        try {
            result.Path = MakeBackup(FDatabasePath, now, progress);
            Rotate(now);
        } catch (const EBackupCancelled &) {
            result.Cancelled = true;
        } catch (const Exception &e) {
            result.Error = e.Message();
        } catch (const std::exception &e) {
            result.Error = QString::fromLocal8Bit(e.what());
        }
        FResult = result;
        // Dropped when the object is gone first (its destructor joins this thread).
        QMetaObject::invokeMethod(this, [this, generation] {
            if (generation == FGeneration)
                Deliver();
        }, Qt::QueuedConnection);
    });
    return true;
}

bool TAutoBackup::StartIfDue(const QDateTime &now)
{
    if (!QFileInfo(FDatabasePath).isFile() || !BackupDue(FDatabasePath, now))
        return false;
    return Start(now);
}

void TAutoBackup::Wait()
{
    Hurry();
    Deliver();
}

void TAutoBackup::Cancel()
{
    FCancel = true;
    Hurry();
    Deliver();
}

void TAutoBackup::Hurry()
{
    {
        const std::lock_guard<std::mutex> lock(FPauseMutex);
        FHurry = true;
    }
    FPauseEnd.notify_all();
}

void TAutoBackup::Deliver()
{
    if (!FThread.joinable())
        return;
    FThread.join();
    const TBackupResult result = FResult;
    if (OnFinished)
        OnFinished(result);
}

QString TAutoBackup::CopyNow(const QDateTime &now, const TCopyProgress &progress)
{
    Wait();
    const QString path = MakeBackup(FDatabasePath, now, progress);
    Rotate(now);
    return path;
}

void TAutoBackup::Rotate(const QDateTime &now) const
{
    RotateBackups(BackupsFolder(FDatabasePath), now, FCounts);
}

QString DatabaseDamage(const QString &path)
{
    try {
        switch (ProbeDatabaseFile(path)) {
        case TDatabaseFileState::dsMissing:
            return QString();
        case TDatabaseFileState::dsNotADatabase:
            return QStringLiteral("файл не является базой данных");
        case TDatabaseFileState::dsDatabase:
            break;
        }
        const QStringList problems = DatabaseProblems(path, true, false);
        return problems.isEmpty() ? QString() : ProblemsText(problems);
    } catch (const EBackupError &) {
        return QString();
    }
}

TBackupInfo NewestSoundBackup(const QString &databasePath)
{
    for (TBackupInfo info : ListBackups(BackupsFolder(databasePath), false)) {
        try {
            CheckRestoreCandidate(info.Path);
            info.Operations = CountOperations(info.Path);
            return info;
        } catch (const EBackupError &) {
        }
    }
    return TBackupInfo();
}
