/*
 * Finds or builds the benchmark database files, one file per count of generated operations, kept
 * in a data folder and reused on later runs. DatabaseFor builds a missing file under a temporary
 * name. It fills the file with generated lists and operations through its own connection, then
 * gives it the final name only after that connection's scope has ended. A build that stops part
 * way therefore never leaves a file under the name that later runs accept.
 */
#include "BenchData.h"

#include "DemoData.h"

#include "db/Schema.h"
#include "platform/SqlEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace BenchData
{

QString DataFolder()
{
    // A non-empty environment variable chooses the folder. When it is unset or empty, the folder
    // sits under the current directory. mkpath creates it when missing.
    QString dir = qEnvironmentVariable("TALLYSET_BENCH_DATA");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/bench-data");
    QDir().mkpath(dir);
    return dir;
}

QString ConnectionString(const QString &path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False").arg(path);
}

QString DatabaseFor(int operations)
{
    // Named by schema version: a file made by an older version is not taken.
    const QString path = DataFolder() + QStringLiteral("/ops-%1-v%2.mdb").arg(operations).arg(c_SchemaVersion);
    if (QFileInfo::exists(path))
        return path;
    const QString tmp = path + QStringLiteral(".tmp");
    // Clears a temporary file left behind by an earlier build that stopped part way.
    QFile::remove(tmp);
    CreateDatabaseFile(tmp);
    {
        TSqlConnection db;
        db.Open(ConnectionString(tmp));
        DemoData::TGeneratorOptions o;
        o.Operations = operations;
        o.FirstDay = QDate(2016, 1, 1);
        o.LastDay = QDate(2025, 12, 31);
        o.CashTypes = 8;
        o.IncomeTypes = 8;
        o.ExpenseTypes = 25;
        o.Tags = 60;
        DemoData::FillLists(db, o);
        DemoData::FillOperations(db, o);
        // Gathers SQLite's planner statistics so the timed queries run on a file with analysed
        // tables.
        db.Execute(QStringLiteral("analyze"));
    }
    QFile::rename(tmp, path);
    return path;
}

} // namespace BenchData
