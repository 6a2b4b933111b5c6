/*
 * Keeps dated copies of the database in a "backups" folder beside it and puts one back in its
 * place. MakeBackup takes one consistent copy through TDatabaseCopy and publishes it under the
 * first free name, counting seconds up from `now`. RotateBackups lists the copies, which are read
 * back from their file names, and deletes the indexes BackupsToRemove picks. RestoreDatabase first
 * stages the chosen copy in a private snapshot beside the live file, then checks, upgrades and
 * marks it. Only then does it save or set aside the current file and write the staged contents in.
 * Every refusal before that point leaves the live database as it was.
 */
#include "db/Classes.Backups.h"

#include "db/Constants.h"
#include "db/DBEngine.Upgrade.h"
#include "db/Schema.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <unistd.h>

namespace
{

const QString c_nameFormat = QStringLiteral("'tallyset-'yyyy-MM-dd-HHmmss'.mdb'");
// The anchored pattern is checked before parsing, so "damaged-tallyset-…" files and temporary
// copies never count as backups.
const QRegularExpression c_namePattern(QStringLiteral("^tallyset-\\d{4}-\\d{2}-\\d{2}-\\d{6}\\.mdb$"));
// Left by a copy that a crash or a kill interrupted (see TDatabaseCopy).
const QRegularExpression c_temporaryPattern(QStringLiteral("^\\.tallyset-copy\\.[A-Za-z0-9]{6}(-journal|-wal|-shm)?$"));
// Bounds the search for a free name to the 1000 seconds starting at `now`; after that the caller
// throws.
const int c_maxNameTries = 1000;

int ReadCount(const TIniFile &ini, const QString &key, int defaultValue)
{
    const int value = ini.ReadInteger(c_iniBackup, key, defaultValue);
    // Zero is kept as given and means "keep none of this kind"; only a negative value falls back.
    return value < 0 ? defaultValue : value;
}

qint64 WeekKey(const QDate &date)
{
    // Uses the ISO week's own year, so days around New Year join the right week. With week ≤ 53,
    // week 3 of year Y gives Y*100+3, which is unique.
    int year = 0;
    const int week = date.weekNumber(&year);
    return qint64(year) * 100 + week;
}

qint64 MonthKey(const QDate &date)
{
    // Consecutive months get consecutive keys: December of Y is Y*12+12 and January of Y+1 is
    // Y*12+13.
    return qint64(date.year()) * 12 + date.month();
}

void RemoveStaleTemporaries(const QString &folder)
{
    const QDateTime before = QDateTime::currentDateTime().addDays(-1);
    // Hidden is needed because temporary names start with a dot. The one-day age spares a copy
    // still being written.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : files)
        if (c_temporaryPattern.match(file.fileName()).hasMatch() && file.lastModified() < before)
            QFile::remove(file.absoluteFilePath());
}

// Scales one stage's progress into its share of a restore's per mille.
TCopyProgress Stage(const TCopyProgress &progress, int index, int count)
{
    // Without a callback the stage passes none on, so the callee skips reporting.
    if (!progress)
        return {};
    return [progress, index, count](qint64 done, qint64 total) {
        // A zero total counts as a finished stage. For stage 1 of 3 with 50 of 200 done, part is
        // 250, reported as 1250 of 3000.
        const qint64 part = total > 0 ? done * 1000 / total : 1000;
        return progress(qint64(index) * 1000 + part, qint64(count) * 1000);
    };
}

// Keeps a file that is no database, with the side files of its engine, in
// the backups folder as "damaged-tallyset-…mdb" and returns that path. The
// file itself stays in place (a hard link, or a copy), so its place is never
// empty; the side files are moved, so none is left for the file that replaces it.
QString KeepAside(const QString &databasePath, const QString &folder, const QDateTime &now)
{
    if (!QDir().mkpath(folder))
        throw EBackupError(QStringLiteral("Не удаётся создать папку %1.").arg(folder));
    for (int k = 0; k < c_maxNameTries; ++k) {
        const QString aside = QDir(folder).filePath(QStringLiteral("damaged-") + BackupFileName(now.addSecs(k)));
        // A hard link leaves the original in place under its own name. EEXIST means the name is
        // taken, so the next second is tried; any other failure falls back to copying.
        if (::link(QFile::encodeName(databasePath).constData(), QFile::encodeName(aside).constData()) != 0) {
            if (errno == EEXIST)
                continue;
            if (!QFile::copy(databasePath, aside))
                throw EBackupError(QStringLiteral("Не удалось сохранить файл %1 в папке %2.").arg(databasePath, folder));
        }
        // The side files move only after the file itself is kept, so the file that replaces it
        // finds no old log or journal.
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            if (QFileInfo::exists(databasePath + QLatin1String(suffix)))
                RenameNoReplace(databasePath + QLatin1String(suffix), aside + QLatin1String(suffix));
        return aside;
    }
    throw EBackupError(QStringLiteral("В папке %1 нет свободного имени для файла.").arg(folder));
}

} // namespace

TBackupCounts ReadBackupCounts(const QString &iniFileName)
{
    TBackupCounts counts;
    // With an empty name the INI file is never opened.
    if (iniFileName.isEmpty())
        return counts;
    const TIniFile ini(iniFileName);
    counts.Days = ReadCount(ini, c_iniKeyBackupDays, counts.Days);
    counts.Weeks = ReadCount(ini, c_iniKeyBackupWeeks, counts.Weeks);
    counts.Months = ReadCount(ini, c_iniKeyBackupMonths, counts.Months);
    return counts;
}

QString BackupsFolder(const QString &databasePath)
{
    return QFileInfo(databasePath).absoluteDir().filePath(c_dirBackups);
}

QString BackupFileName(const QDateTime &time)
{
    return time.toString(c_nameFormat);
}

QDateTime BackupFileTime(const QString &fileName)
{
    if (!c_namePattern.match(fileName).hasMatch())
        return QDateTime();
    return QDateTime::fromString(fileName, c_nameFormat);
}

QVector<TBackupInfo> ListBackups(const QString &folder, bool countOperations)
{
    QVector<TBackupInfo> list;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        const QDateTime time = BackupFileTime(file.fileName());
        if (!time.isValid())
            continue;
        TBackupInfo info;
        info.Path = file.absoluteFilePath();
        info.Time = time;
        info.Size = file.size();
        if (countOperations) {
            try {
                // An unreadable copy gets -1 instead of failing the whole listing.
                info.Operations = CountOperations(info.Path);
            } catch (const EBackupError &) {
                info.Operations = -1;
            }
        }
        list.append(info);
    }
    std::sort(list.begin(), list.end(), [](const TBackupInfo &a, const TBackupInfo &b) {
        // Equal times are ordered by path, so the order does not depend on directory order.
        return a.Time != b.Time ? a.Time > b.Time : a.Path > b.Path;
    });
    return list;
}

bool BackupDue(const QVector<QDateTime> &times, const QDate &today)
{
    // An empty list is always due.
    return std::none_of(times.begin(), times.end(), [&](const QDateTime &t) { return t.date() == today; });
}

bool BackupDue(const QString &databasePath, const QDateTime &now)
{
    QVector<QDateTime> times;
    for (const TBackupInfo &info : ListBackups(BackupsFolder(databasePath), false))
        times.append(info.Time);
    return BackupDue(times, now.date());
}

QVector<int> BackupsToRemove(const QVector<QDateTime> &times, const QDateTime &now, const TBackupCounts &counts)
{
    QVector<int> order(times.size());
    for (int i = 0; i < times.size(); ++i)
        order[i] = i;
    // Indexes are sorted newest first; stable sorting keeps equal times in input order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return times[a] > times[b]; });

    const QDate today = now.date();
    QSet<int> kept;
    // daysTo counts whole calendar days. With Days = 7, copies from today (0) through six days ago
    // (6) are kept. Copies dated after today give negative values and are kept too.
    for (int i : order)
        if (times[i].date().daysTo(today) < counts.Days)
            kept.insert(i);

    // The newest copy of each period, for the `count` most recent periods
    // whose newest copy is not kept already.
    const auto keepNewestPer = [&](qint64 (*key)(const QDate &), int count) {
        int taken = 0;
        std::optional<qint64> last;
        // Walking newest first, the first copy seen for a key is its period's newest. If it is
        // already kept, the period is covered and uses no slot. Later copies of the same period
        // are skipped either way. With Weeks = 2 and this week covered by days, the next two
        // weeks' newest copies are added.
        for (int i : order) {
            // A count of zero adds nothing.
            if (taken >= count)
                break;
            const qint64 k = key(times[i].date());
            if (last && *last == k)
                continue;
            last = k;
            if (!kept.contains(i)) {
                kept.insert(i);
                ++taken;
            }
        }
    };
    keepNewestPer(WeekKey, counts.Weeks);
    // Months run after weeks, so a month whose newest copy a week already kept takes no month
    // slot.
    keepNewestPer(MonthKey, counts.Months);
    // Keeps the newest copy even when every count is zero.
    if (!order.isEmpty())
        kept.insert(order.first());

    QVector<int> removed;
    // Walking `order` returns the indexes newest first.
    for (int i : order)
        if (!kept.contains(i))
            removed.append(i);
    return removed;
}

QStringList RotateBackups(const QString &folder, const QDateTime &now, const TBackupCounts &counts)
{
    // Clears stale temporaries before listing, since they never match the backup name pattern.
    RemoveStaleTemporaries(folder);
    const QVector<TBackupInfo> list = ListBackups(folder, false);
    QVector<QDateTime> times;
    for (const TBackupInfo &info : list)
        times.append(info.Time);
    QStringList removed;
    for (int i : BackupsToRemove(times, now, counts))
        if (QFile::remove(list[i].Path))
            removed.append(list[i].Path);
    return removed;
}

QString MakeBackup(const QString &databasePath, const QDateTime &now, const TCopyProgress &progress)
{
    const QString folder = BackupsFolder(databasePath);
    // The copy is taken once before names are tried. A false Publish moves on to the next second's
    // name.
    TDatabaseCopy copy(databasePath, folder, progress);
    for (int k = 0; k < c_maxNameTries; ++k) {
        const QString path = QDir(folder).filePath(BackupFileName(now.addSecs(k)));
        if (copy.Publish(path))
            return path;
    }
    throw EBackupError(QStringLiteral("В папке %1 нет свободного имени для копии.").arg(folder));
}

QString RestoreDatabase(const QString &backupPath, const QString &databasePath, const QDateTime &now,
                        const TCopyProgress &progress)
{
    // Appended to every refusal made before the live file changes.
    const QString untouched = QStringLiteral(" Текущая база данных не изменена.");
    const QFileInfo backupInfo(backupPath);
    if (!backupInfo.isFile())
        throw EBackupError(QStringLiteral("Файл %1 не найден.").arg(backupPath) + untouched);
    const QFileInfo liveInfo(databasePath);
    // Canonical paths catch links and other spellings of the same file. The exists check is needed
    // because a missing file has no canonical path.
    if (liveInfo.exists() && backupInfo.canonicalFilePath() == liveInfo.canonicalFilePath())
        throw EBackupError(QStringLiteral("Файл %1 и есть текущая база данных.").arg(backupPath) + untouched);

    const QString databaseFolder = liveInfo.absolutePath();
    const QString folder = BackupsFolder(databasePath);
    // The staged copy is created in the database folder, so leftovers there are cleared first.
    RemoveStaleTemporaries(databaseFolder);
    TDatabaseFileState state;
    try {
        state = ProbeDatabaseFile(databasePath);
    } catch (const EBackupError &e) {
        throw EBackupError(e.Message() + untouched);
    }
    // A file of a newer program is never written by this one.
    if (state == TDatabaseFileState::dsDatabase) {
        int version = 0;
        try {
            // An unreadable version stays 0 and does not block the restore.
            version = DatabaseSchemaVersion(databasePath);
        } catch (const EBackupError &) {
        }
        if (version > c_SchemaVersion)
            throw EBackupError(QStringLiteral("База данных %1 сделана более новой версией Tallyset (версия базы %2, "
                                              "эта программа знает версии до %3); восстановите её в той версии.")
                                   .arg(databasePath)
                                   .arg(version)
                                   .arg(c_SchemaVersion) +
                               untouched);
    }

    // The copy is checked and marked in a private snapshot, so what goes in is what was checked.
    std::optional<TDatabaseCopy> staged;
    try {
        staged.emplace(backupPath, databaseFolder, Stage(progress, 0, 3));
    } catch (const EBackupCancelled &) {
        // A cancel passes through unchanged so the caller sees a cancel and not an error.
        throw;
    } catch (const EBackupError &e) {
        // A file that cannot be copied is mostly one that is no database: say which.
        try {
            // Gives the candidate check's specific refusal ahead of the raw copy error.
            CheckRestoreCandidate(backupPath);
        } catch (const EBackupError &refusal) {
            throw EBackupError(refusal.Message() + untouched);
        }
        throw EBackupError(e.Message() + untouched);
    }
    const QString stagedPath = staged->TemporaryPath();
    try {
        CheckRestoreCandidate(stagedPath, backupPath);
        try {
            // Only the staged snapshot is upgraded; the backup file is left as it is.
            UpgradeDatabaseCopy(stagedPath);
        } catch (const EUpgradeError &e) {
            throw EBackupError(e.Message());
        }
        if (state == TDatabaseFileState::dsDatabase) {
            // The staged copy takes the live file's page size before its contents are written in.
            const int pageSize = DatabasePageSize(databasePath);
            if (DatabasePageSize(stagedPath) != pageSize)
                SetDatabasePageSize(stagedPath, pageSize);
        }
        // The new mark builds on the live file's last restore id, or 0 when there is no database.
        // It records the backup's file name and the time to the millisecond.
        AddRestoreMark(stagedPath, state == TDatabaseFileState::dsDatabase ? LastRestoreID(databasePath) : 0,
                       backupInfo.fileName(), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    } catch (const EBackupError &e) {
        throw EBackupError(e.Message() + untouched);
    }

    QString safety;
    switch (state) {
    case TDatabaseFileState::dsDatabase:
        try {
            // The safety copy comes before any write; if it fails, the whole restore stops.
            safety = MakeBackup(databasePath, now, Stage(progress, 1, 3));
        } catch (const EBackupCancelled &) {
            throw;
        } catch (const EBackupError &e) {
            throw EBackupError(QStringLiteral("Копия текущей базы данных не сделана, поэтому восстановление отменено. ") +
                               e.Message() + untouched);
        }
        try {
            ReplaceDatabaseContents(databasePath, stagedPath, Stage(progress, 2, 3));
        } catch (const EBackupCancelled &) {
            throw;
        } catch (const EBackupError &e) {
            throw EBackupError(e.Message() + untouched);
        }
        break;
    case TDatabaseFileState::dsNotADatabase:
        // A file that is no database is first kept aside, then replaced outright by the staged
        // copy.
        safety = KeepAside(databasePath, folder, now);
        staged->PublishOver(databasePath);
        break;
    case TDatabaseFileState::dsMissing:
        // Publish does not overwrite, so a file that appeared in the meantime stops the restore.
        if (!staged->Publish(databasePath))
            throw EBackupError(QStringLiteral("На месте базы данных %1 появился другой файл.").arg(databasePath) +
                               untouched);
        break;
    }
    // Empty when no file was there before.
    return safety;
}
