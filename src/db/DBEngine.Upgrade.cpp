/*
 * Brings database files older than c_SchemaVersion up to it. UpgradeDatabaseFile leaves a missing
 * file, a non-database, one without the program's tables and a current file alone, and refuses a
 * newer one. An older file is first backed up with MakeBackup, then opened on a private read-write
 * connection and passed to UpgradeSchema; UpgradeDatabaseCopy does the same without the backup.
 * UpgradeSchema applies the SchemaSteps entries, the step for version v at index v - 1, in one
 * immediate transaction with foreign keys off. It stamps user_version after each step and fails if
 * foreign_key_check finds more broken links than before. A progress callback may cancel before the
 * commit.
 */
#include "db/DBEngine.Upgrade.h"

#include "db/Classes.Backups.h"
#include "db/Constants.h"
#include "db/Schema.Bin.h"
#include "db/Schema.h"
#include "platform/SqlEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>
#include <sqlite3.h>

namespace
{

// Busy timeout of TWritable: a lock held by another connection is waited on for up to this many
// milliseconds before the open statement fails.
const int c_BusyWaitMs = 10000;

// sqlite3_exec runs every statement in `sql`; the engine's message is preferred, else the handle's
// last error, and is freed before the raise.
void Exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw EDatabaseError(text);
    }
}

// The rows of one statement with `name` bound to ?1, each row's first column as text.
QStringList Column(sqlite3 *db, const char *sql, const QString &name = QString())
{
    // An unprepared statement raises before anything is bound.
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    const QByteArray utf8 = name.toUtf8();
    // A null `name` leaves ?1 unbound, which reads as NULL; the bound bytes live in utf8 until the
    // statement is finalized.
    if (!name.isNull())
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    QStringList rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    // Stepping stops on the first non-row result; anything but DONE is an engine error.
    if (rc != SQLITE_DONE)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    return rows;
}

// ---- 1 → 2: the list names lose the program's collation ---------------------

const QRegularExpression c_NameCollationClause(QStringLiteral("\\s+COLLATE\\s+[\"'`\\[]?NAMECASE[\"'`\\]]?(?![\\w$])"),
                                              QRegularExpression::CaseInsensitiveOption);
// Matches the table name in a double-quoted, bracketed, backticked or bare form up to the opening
// parenthesis, so the replace swaps in the new name whatever quoting was used.
const QRegularExpression c_CreateTableHead(
    QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"[^\"]*\"|\\[[^\\]]*\\]|`[^`]*`|[\\w$]+)\\s*\\("),
    QRegularExpression::CaseInsensitiveOption);

// Rebuilds `table` without the collation by SQLite's procedure for a changed
// column: the new table, every row with its ID, the old one dropped, the new
// one renamed, its indexes and triggers made again, its AUTOINCREMENT counter kept.
void RebuildWithoutNameCollation(sqlite3 *db, const QString &table)
{
    // SQLite table names ignore case, hence NOCASE in every lookup here.
    const QStringList definition =
        Column(db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE", table);
    if (definition.isEmpty())
        throw EDatabaseError(QStringLiteral("нет таблицы %1").arg(table));
    // A table without the clause is left as it is, so the step also takes a file that already has
    // its change.
    if (!definition.first().contains(c_NameCollationClause))
        return;
    // For example "Tags" is rebuilt as "Tags_rebuilt".
    const QString rebuilt = table + QStringLiteral("_rebuilt");
    QString created = definition.first();
    created.remove(c_NameCollationClause);
    // For example `CREATE TABLE "Tags" (` becomes `CREATE TABLE Tags_rebuilt (`, the rest of the
    // definition unchanged.
    created.replace(c_CreateTableHead, QStringLiteral("CREATE TABLE %1 (").arg(rebuilt));
    // Read before the drop, since DROP TABLE removes the table's indexes and triggers; rows with
    // NULL sql are SQLite's automatic indexes, which the new table makes itself.
    QStringList dependents = Column(db,
                                    "SELECT sql FROM sqlite_schema WHERE type IN ('index', 'trigger') "
                                    "AND tbl_name = ?1 COLLATE NOCASE AND sql IS NOT NULL",
                                    table);
    for (QString &sql : dependents)
        sql.remove(c_NameCollationClause);
    // DROP TABLE also removes the table's sqlite_sequence row, so the AUTOINCREMENT counter is
    // read first.
    const QStringList counter = Column(db, "SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE", table);

    Exec(db, created);
    // SELECT * relies on the new table having the same columns in the same order, which holds
    // because its definition differs only by the removed clause; IDs are copied as they are.
    Exec(db, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(rebuilt, table));
    Exec(db, QStringLiteral("DROP TABLE %1").arg(table));
    // The old name is free once the table is dropped.
    Exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(rebuilt, table));
    for (const QString &sql : dependents)
        Exec(db, sql);
    // The copy left a sequence row at the highest copied ID, which the rename carried over to
    // `table`; it is replaced by the larger of the old counter and that ID. With counter 40 and
    // highest ID 35, seq stays 40, so IDs 36 to 40 are not handed out again.
    if (!counter.isEmpty()) {
        Exec(db, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'").arg(table));
        Exec(db, QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES('%1', max(%2, "
                                "(SELECT coalesce(max(rowid), 0) FROM %1)))")
                     .arg(table, QString::number(counter.first().toLongLong())));
    }
}

void DropNameCollation(sqlite3 *db)
{
    // The four list tables whose names lose the collation.
    for (const QString &table : {c_tbIncomeTypes, c_tbExpenseTypes, c_tbCashTypes, c_tbTags})
        RebuildWithoutNameCollation(db, table);
}

void AddBinAndImportedTables(sqlite3 *db)
{
    // CreateBinTables uses IF NOT EXISTS, so bin tables already present pass.
    CreateBinTables(db);
    Exec(db, c_sqlImportedCreateTable);
}

// -----------------------------------------------------------------------------

QString NewerText(const QString &path, int version)
{
    // Message for a file whose user_version is above c_SchemaVersion.
    return QStringLiteral("Файл %1 сделан более новой версией Tallyset (версия базы %2, эта программа знает "
                          "версии до %3). Обновите программу; файл не изменён.")
        .arg(path)
        .arg(version)
        .arg(c_SchemaVersion);
}

// A read-write connection of this unit's own, closed with the object.
class TWritable
{
public:
    // Opens only an existing file, since the flags omit CREATE, so a missing path fails instead of
    // yielding an empty database.
    explicit TWritable(const QString &path)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &FDb, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            // On failure the handle may still be allocated; its message is preferred, then it is
            // closed.
            const QString text = QString::fromUtf8(FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(rc));
            sqlite3_close(FDb);
            throw EDatabaseError(text);
        }
        sqlite3_busy_timeout(FDb, c_BusyWaitMs);
        // A file of version 1 names the collation; nothing may find it missing.
        try {
            TSqlConnection::RegisterFunctions(FDb);
        } catch (...) {
            sqlite3_close(FDb);
            throw;
        }
    }
    // Closes the private connection on every exit, including an exception from UpgradeSchema.
    ~TWritable() { sqlite3_close(FDb); }
    TWritable(const TWritable &) = delete;
    TWritable &operator=(const TWritable &) = delete;
    sqlite3 *Handle() const { return FDb; }

private:
    sqlite3 *FDb = nullptr;
};

} // namespace

// Built once; the entry at index v - 1 is the step whose From is v.
const std::vector<TSchemaStep> &SchemaSteps()
{
    static const std::vector<TSchemaStep> steps = {
        {1, DropNameCollation},
        {2, AddBinAndImportedTables},
    };
    return steps;
}

int UpgradeSchema(sqlite3 *db, const TCopyProgress &progress)
{
    int version;
    try {
        // Read failures become EDatabaseError so callers that wrap EDatabaseError report them.
        version = DatabaseSchemaVersion(db);
    } catch (const EBackupError &e) {
        throw EDatabaseError(e.Message());
    }
    // A newer file is refused before anything is written.
    if (version > c_SchemaVersion)
        throw EUpgradeError(NewerText(QString::fromUtf8(sqlite3_db_filename(db, "main")), version));
    if (version == c_SchemaVersion)
        return version;

    // The current foreign-key setting is restored afterwards; a missing row counts as off.
    const bool foreignKeys = Column(db, "PRAGMA foreign_keys").value(0) == QLatin1String("1");
    // Only outside a transaction does this switch take effect.
    Exec(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        Exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        try {
            // Links already broken before the upgrade are counted so they do not fail it; only new
            // ones do.
            const qsizetype brokenBefore = Column(db, "PRAGMA foreign_key_check").size();
            // With version 1 and c_SchemaVersion 3, total is 2: v = 1 runs index 0 and stamps 2,
            // progress(1, 2); v = 2 runs index 1 and stamps 3, progress(2, 2).
            const int total = c_SchemaVersion - version;
            for (int v = version; v < c_SchemaVersion; ++v) {
                const std::vector<TSchemaStep> &steps = SchemaSteps();
                // A missing step or one registered for another version stops the upgrade, rolled
                // back.
                if (size_t(v) > steps.size() || steps[size_t(v - 1)].From != v)
                    throw EDatabaseError(QStringLiteral("нет шага обновления с версии %1").arg(v));
                steps[size_t(v - 1)].Run(db);
                Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(v + 1));
                // A false answer cancels; the inner handler rolls back every step.
                if (progress && !progress(v + 1 - version, total))
                    throw EBackupCancelled(QStringLiteral("Обновление базы данных отменено."));
            }
            if (Column(db, "PRAGMA foreign_key_check").size() > brokenBefore)
                throw EDatabaseError(QStringLiteral("после обновления нарушены связи между записями"));
            Exec(db, QStringLiteral("COMMIT"));
        } catch (...) {
            // Its result is ignored so the original exception propagates.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (...) {
        // The setting is put back after a failure too, its result ignored for the same reason.
        if (foreignKeys)
            sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        throw;
    }
    if (foreignKeys)
        Exec(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    // The version found, not the new one, so callers can tell whether anything changed.
    return version;
}

QString UpgradeDatabaseFile(const QString &path, const QDateTime &now, const TCopyProgress &progress)
{
    // A path that is not a regular file is left for opening to report.
    if (!QFileInfo(path).isFile())
        return QString();
    int version;
    try {
        version = DatabaseSchemaVersion(path);
        // Current files and files without the program's tables need no upgrade.
        if (version == c_SchemaVersion || !MissingProgramTables(path).isEmpty())
            return QString();
    } catch (const EBackupError &) {
        return QString(); // no database: opening it says so
    }
    if (version > c_SchemaVersion)
        throw EUpgradeError(NewerText(path, version));

    // Half of the progress for the copy, half for the steps.
    const auto half = [&progress](int index) -> TCopyProgress {
        // Maps one half onto 0 to 1000: the copy is index 0, the steps index 1. One step done of
        // two in index 1 gives 500 + 250 = 750.
        if (!progress)
            return {};
        return [progress, index](qint64 done, qint64 total) {
            // A total of 0 counts as that half finished.
            return progress(index * 500 + (total > 0 ? done * 500 / total : 500), 1000);
        };
    };
    QString copy;
    try {
        // The file is upgraded only after a copy exists.
        copy = MakeBackup(path, now, half(0));
    } catch (const EBackupCancelled &) {
        // Caught first, so a cancellation passes through as itself instead of becoming
        // EUpgradeError.
        throw;
    } catch (const EBackupError &e) {
        throw EUpgradeError(QStringLiteral("База данных %1 не обновлена до версии %2: перед обновлением нужна её "
                                           "копия, а её сделать не удалось. %3 Файл базы данных не изменён.")
                                .arg(path)
                                .arg(c_SchemaVersion)
                                .arg(e.Message()));
    }
    try {
        // Scoped so the private connection is closed before the copy's path is returned.
        TWritable db(path);
        UpgradeSchema(db.Handle(), half(1));
    } catch (const EDatabaseError &e) {
        throw EUpgradeError(QStringLiteral("Не удалось обновить базу данных %1 до версии %2: %3. Файл базы данных "
                                           "не изменён; его копия до обновления: %4.")
                                .arg(path)
                                .arg(c_SchemaVersion)
                                .arg(e.Message(), copy));
    }
    // The copy made before the upgrade, for the caller to report.
    return copy;
}

void UpgradeDatabaseCopy(const QString &path)
{
    try {
        TWritable db(path);
        // No progress and no copy: the file being upgraded is already a private copy.
        UpgradeSchema(db.Handle());
    } catch (const EDatabaseError &e) {
        throw EUpgradeError(
            QStringLiteral("Не удалось обновить копию %1 до версии %2: %3.").arg(path).arg(c_SchemaVersion).arg(e.Message()));
    }
}
