#pragma once

#include "db/Classes.AutoBackup.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class QWidget;

// The program's care of its database file over a run. At start, before the
// connection: a damaged file is said and the newest sound backup offered in
// its place; then the day's first copy begins on a worker thread, so the
// window does not wait for it. At close: a copy when the run changed the
// database. A copy that fails is said once per reason through the dialog hook;
// work goes on and the live file is never touched by a copy.
class TDatabaseKeeper : public QObject
{
    Q_OBJECT
public:
    // `iniFileName`: the program's settings file, whose section "Backup" holds
    // the rotation counts (empty: the defaults).
    TDatabaseKeeper(const QString &databasePath, const QString &iniFileName, QObject *parent = nullptr);
    ~TDatabaseKeeper() override;

    // The clock that names copies and tells the day; replaceable in tests.
    static std::function<QDateTime()> Now;

    const QString &DatabasePath() const { return FBackups.DatabasePath(); }
    TAutoBackup &Backups() { return FBackups; }

    // Runs before the connection. False when the file is damaged and stays as
    // it is: the program then starts as without a database file.
    bool Start();
    // Runs at the close: with `changeCount` (rows the run's connection
    // changed) above the count last seen, makes a copy (showing progress when
    // it takes long), else waits for a copy still running.
    void Close(qint64 changeCount, QWidget *progressParent = nullptr);
    // The database now holds what a copy holds (after a restore): the changes
    // counted so far are in a copy.
    void ChangesSaved(qint64 changeCount) { FChangesSaved = changeCount; }
    // Rotation of the backups folder now.
    void Rotate();

private:
    // The text of a failed copy, unless that very text was said in this run.
    void ReportFailure(const QString &text);
    // Offers the newest sound copy for the damaged file; true when it was put in place.
    bool OfferRestore(const QString &damage);

    TAutoBackup FBackups;
    qint64 FChangesSaved = 0;
    QSet<QString> FSaid;
};
