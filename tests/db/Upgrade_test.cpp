/*
 * Checks the upgrade of an older database file to the current schema: each test builds a version-1
 * file in a temporary folder, runs UpgradeDatabaseFile and reads the result back through plain
 * SQLite with PlainSql, Version and FileHash. The cases are a full upgrade with its timestamped
 * copy, a newer file that is refused, files that are not program databases, a step that fails, a
 * copy that cannot be written, a run stopped before commit, and a restored old copy. Every test
 * compares a snapshot taken before the upgrade with one taken after, at the level of bytes, rows
 * or schema.
 */
#include "db/Classes.Backups.h"
#include "db/DBEngine.Backup.h"
#include "db/DBEngine.Upgrade.h"
#include "db/Schema.h"
#include "platform/SqlEngine.h"
#include "support/FileSizeLimit.h"
#include "support/KillMidway.h"
#include "support/ReadOnlyFolder.h"
#include "support/SavedDatabase.h"
#include "support/TempDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

// SHA-256 of the whole file, used to show a file was left byte for byte as it was. A file that
// cannot be opened, such as a missing one, gives an empty array, so two such results still compare
// equal.
QByteArray FileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs `sql` on the file through plain SQLite, nothing of the program's registered.
QString PlainSql(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    // No SQLITE_OPEN_CREATE flag is passed, so a path is only opened, never created here.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt *stmt = nullptr;
    QStringList rows;
    int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    // Collects the first column of every result row. A statement that returns no row, such as a
    // clean foreign_key_check, yields an empty string.
    while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    // Only a prepare failure is reported. The "error: " prefix lets a test match SQLite's message
    // with startsWith, as the collation check does.
    const QString error = rc == SQLITE_OK ? QString() : QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return error.isEmpty() ? rows.join(QLatin1Char(',')) : error;
}

// Reads user_version from the file header. A failed read returns "error: ..." text, whose toInt()
// is 0.
int Version(const QString &path)
{
    return PlainSql(path, QStringLiteral("PRAGMA user_version")).toInt();
}

// One fixed moment for every upgrade, so the name of the copy is known in advance.
const QDateTime kNow = QDateTime(QDate(2026, 3, 2), QTime(9, 15, 0));

// A database of schema version 1 from the fixture, in a temporary folder.
class UpgradeTest : public ::testing::Test
{
protected:
    // Each test starts from a fresh version-1 file. ASSERT_TRUE ends SetUp when the temporary
    // folder could not be made, before anything is written into it.
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        CreateSchemaV1Database(Live());
    }

    // The live database inside the temporary folder. Folder() is the backups folder derived from
    // it, which the tests expect to be absent until an upgrade writes a copy.
    QString Live() const { return FDir.filePath(QStringLiteral("tallyset.mdb")); }
    QString Folder() const { return BackupsFolder(Live()); }

    QTemporaryDir FDir;
};

// A full upgrade of the fixture keeps rows, report output and integrity, gives the schema of a new
// file, leaves a version-1 copy in the backups folder, and a second run on the upgraded file does
// nothing.
TEST_F(UpgradeTest, VersionOneFixtureKeepsEveryRowAndReport)
{
    ASSERT_EQ(Version(Live()), 1);
    // The version-1 file sorts Name with a collation that plain SQLite lacks, so the sort fails
    // outside the program. This confirms the fixture really has the old schema.
    EXPECT_TRUE(PlainSql(Live(), "SELECT Name FROM Tags ORDER BY Name").startsWith("error: no such collation sequence"))
        << "the fixture is of the schema that standard tools cannot sort";
    const QStringList rows = EveryRow(Live());
    const QStringList reports = ProgramReports(Live());
    const QByteArray original = FileHash(Live());
    // Lower bounds on the fixture's size, so the equality checks below cannot pass just because
    // the tables are empty.
    ASSERT_GT(rows.size(), 400);
    ASSERT_GT(reports.size(), 300);

    // Returns the path of the copy taken before the upgrade. An empty string means nothing was
    // done, as the second run further down shows.
    const QString copy = UpgradeDatabaseFile(Live(), kNow);

    EXPECT_EQ(Version(Live()), c_SchemaVersion);
    EXPECT_EQ(EveryRow(Live()), rows) << "every row and ID, and the AUTOINCREMENT counters";
    EXPECT_EQ(ProgramReports(Live()), reports) << "the same lists, journals and reports in the same order";
    EXPECT_EQ(PlainSql(Live(), "PRAGMA integrity_check"), "ok");
    // An empty result means no foreign-key violations, because PlainSql gives "" when no row comes
    // back.
    EXPECT_EQ(PlainSql(Live(), "PRAGMA foreign_key_check"), "");

    // The schema is the one a new file gets.
    TTempDatabase fresh;
    EXPECT_EQ(SchemaOf(Live()), SchemaOf(fresh.Path()));

    // The copy before the upgrade is the file as it was.
    EXPECT_EQ(copy, QDir(Folder()).filePath("tallyset-2026-03-02-091500.mdb"));
    EXPECT_EQ(Version(copy), 1);
    EXPECT_EQ(EveryRow(copy), rows);
    // The live file did change, so the equal rows above do not come from an untouched file.
    EXPECT_NE(FileHash(Live()), original);

    // An expense type was deleted at the top of the list: its ID is not given again.
    TSqlConnection c;
    c.Open(TTempDatabase::ConnectionStringFor(Live()));
    c.Execute(QStringLiteral("insert into ExpenseTypes(Name) values(\"Новый\")"));
    // Expecting 14 checks that the AUTOINCREMENT counter carried over the rebuild instead of
    // restarting after the highest remaining ID.
    EXPECT_EQ(c.LastInsertId(), 14);
    c.Close();

    // A current file is left alone: no second copy, not a byte changed.
    const QByteArray upgraded = FileHash(Live());
    // One day later, so a second copy would get another name and would show up in ListBackups.
    EXPECT_EQ(UpgradeDatabaseFile(Live(), kNow.addDays(1)), QString());
    EXPECT_EQ(FileHash(Live()), upgraded);
    EXPECT_EQ(ListBackups(Folder(), false).size(), 1);
}

// A file whose user_version is one past the current version must raise EUpgradeError, keep its
// bytes, and not even get a backups folder.
TEST_F(UpgradeTest, ANewerFileIsRefusedAndUntouched)
{
    TTempDatabase newer;
    // TTempDatabase makes a file of the current schema, and raising user_version by one is enough
    // to make it look newer.
    newer.Connection().Execute(QStringLiteral("pragma user_version = %1").arg(c_SchemaVersion + 1));
    newer.Connection().Close();
    const QByteArray hash = FileHash(newer.Path());
    try {
        UpgradeDatabaseFile(newer.Path(), kNow);
        ADD_FAILURE() << "a newer file was accepted";
    } catch (const EUpgradeError &e) {
        // The message must say the file comes from a newer version and that the file was not
        // changed.
        EXPECT_TRUE(e.Message().contains("более новой версией")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("файл не изменён")) << e.Message().toStdString();
    }
    EXPECT_EQ(FileHash(newer.Path()), hash);
    EXPECT_FALSE(QFileInfo::exists(BackupsFolder(newer.Path())));
}

// Plain text, a SQLite file with a foreign schema and a missing path are all passed over: the
// result is empty, the bytes are unchanged and nothing is created.
TEST_F(UpgradeTest, WhatIsNoProgramDatabaseIsLeftToTheOpening)
{
    const QString text = FDir.filePath("text.mdb");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Это не база данных\n");
    }
    const QString foreign = FDir.filePath("foreign.mdb");
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(foreign).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE Notes(Text TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    // For the missing path FileHash gives an empty array both before and after, so the hash check
    // holds. The check after the loop confirms the path was not created.
    for (const QString &path : {text, foreign, FDir.filePath("missing.mdb")}) {
        const QByteArray hash = FileHash(path);
        EXPECT_EQ(UpgradeDatabaseFile(path, kNow), QString()) << path.toStdString();
        EXPECT_EQ(FileHash(path), hash) << path.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(FDir.filePath("missing.mdb")));
    EXPECT_FALSE(QFileInfo::exists(Folder()));
}

// A table named Tags_rebuilt already exists, so the rebuild of Tags under that working name fails.
// The upgrade must undo every earlier step, name the clash and the copy, and leave version, schema
// and rows as they were.
TEST_F(UpgradeTest, AFailingStepLeavesTheFileAsItWas)
{
    // The last list table cannot be rebuilt: its working name is taken. The
    // three rebuilt before it must come back too.
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(Live()).constData(), &db);
    // This table is added before the snapshots, so the expected schema includes it.
    sqlite3_exec(db, "CREATE TABLE Tags_rebuilt(X)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const QStringList rows = EveryRow(Live());
    const QStringList schema = SchemaOf(Live());

    try {
        UpgradeDatabaseFile(Live(), kNow);
        ADD_FAILURE() << "the upgrade went through";
    } catch (const EUpgradeError &e) {
        EXPECT_TRUE(e.Message().contains("Tags_rebuilt")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("не изменён")) << e.Message().toStdString();
        // The copy is still written before the failing step, and the message names it.
        EXPECT_TRUE(e.Message().contains("tallyset-2026-03-02-091500.mdb")) << "names the copy: " << e.Message().toStdString();
    }
    EXPECT_EQ(Version(Live()), 1);
    EXPECT_EQ(SchemaOf(Live()), schema);
    EXPECT_EQ(EveryRow(Live()), rows);
    EXPECT_EQ(PlainSql(Live(), "PRAGMA integrity_check"), "ok");
}

// The upgrade must not start when its copy cannot be written. The copy either hits a size limit or
// meets a read-only backups folder.
TEST_F(UpgradeTest, NoCopyNoUpgrade)
{
    const QByteArray hash = FileHash(Live());
    {
        // A full disk: the copy cannot grow past a few pages.
        TFileSizeLimit limit(16 * 1024);
        try {
            UpgradeDatabaseFile(Live(), kNow);
            ADD_FAILURE() << "upgraded without a copy";
        } catch (const EUpgradeError &e) {
            EXPECT_TRUE(e.Message().contains("копию")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("не изменён")) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(FileHash(Live()), hash);
    // A copy that failed must leave no partial file in the backups folder.
    EXPECT_TRUE(ListBackups(Folder(), false).isEmpty());

    // The folder is created first so that there is a folder to make read-only.
    ASSERT_TRUE(QDir().mkpath(Folder()));
    TReadOnlyFolder readOnly(Folder());
    // Where permissions cannot be applied, the rest of the test is skipped instead of failing.
    if (!readOnly.Made())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    EXPECT_THROW(UpgradeDatabaseFile(Live(), kNow), EUpgradeError);
    EXPECT_EQ(FileHash(Live()), hash);
    EXPECT_EQ(Version(Live()), 1);
}

// The upgrade is stopped abruptly after every step has run but before the commit. The WAL file
// must then read as version 1 with all its rows, the single copy must match, and the next run must
// upgrade as usual.
TEST_F(UpgradeTest, KillDuringTheUpgradeLeavesTheFileAsItWas)
{
    // Enough expenses that the rebuilt tables share the log with much else.
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(Live()).constData(), &db);
    // Switches the file to WAL and adds 20000 expenses: 60 different days, type IDs 1 to 12 and
    // cash type IDs 1 to 4 taken modulo, sums 1 to 20000, and random hex descriptions. For
    // example, i = 13 gives day +13, type 2, cash type 2 and sum 13.
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL;"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                 "INSERT INTO Expenses(OperationDate, TypeID, CashTypeID, SumValue, Description) "
                 "SELECT date('2026-01-01', '+' || (i % 60) || ' days'), 1 + i % 12, 1 + i % 4, i, hex(randomblob(20)) FROM n",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const QStringList rows = EveryRow(Live());

    ASSERT_TRUE(KillMidway([&](const std::function<void()> &here) {
        // The progress callback gets the steps done and the total. The kill point is hit when the
        // two are equal, and returning true lets the upgrade go on until then.
        UpgradeDatabaseFile(Live(), kNow, [&](qint64 done, qint64 total) {
            if (done == total)
                here(); // every step run, not committed
            return true;
        });
    }));
    EXPECT_EQ(PlainSql(Live(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Version(Live()), 1);
    EXPECT_EQ(EveryRow(Live()), rows);
    const QVector<TBackupInfo> copies = ListBackups(Folder(), false);
    // The copy from before the upgrade survives the stop, and its rows equal those of the live
    // file.
    ASSERT_EQ(copies.size(), 1) << "the copy was made before the upgrade began";
    EXPECT_EQ(EveryRow(copies[0].Path), rows);

    // The next start upgrades as usual.
    UpgradeDatabaseFile(Live(), kNow.addSecs(60));
    EXPECT_EQ(Version(Live()), c_SchemaVersion);
    EXPECT_EQ(EveryRow(Live()), rows);
}

// Restoring a version-1 copy over an upgraded live file must upgrade the restored data, leave the
// copy itself at version 1, and bring back every row of the copy apart from the restore's own
// record.
TEST_F(UpgradeTest, ARestoredCopyOfVersionOneIsUpgradedOnTheWayIn)
{
    const QString old = FDir.filePath("old.mdb");
    ASSERT_TRUE(QFile::copy(Live(), old));
    const QStringList rows = EveryRow(old);
    UpgradeDatabaseFile(Live(), kNow);
    {
        TSqlConnection c;
        c.Open(TTempDatabase::ConnectionStringFor(Live()));
        // ExpensesTags is emptied before Expenses, whose IDs its rows refer to. This leaves the
        // live file differing from the copy.
        c.Execute(QStringLiteral("delete from ExpensesTags"));
        c.Execute(QStringLiteral("delete from Expenses"));
    }
    RestoreDatabase(old, Live(), kNow.addSecs(10));
    EXPECT_EQ(Version(Live()), c_SchemaVersion);
    EXPECT_EQ(Version(old), 1) << "the copy itself stays as it is";
    // Every row of the copy, and the restore's own mark.
    QStringList restored = EveryRow(Live());
    restored.removeIf([](const QString &row) { return row.startsWith("Restores "); });
    EXPECT_EQ(restored, rows);
    // Plain SQLite can now sort by Name, which failed on the version-1 file. The expected list is
    // in code-point order, with Latin before Cyrillic.
    EXPECT_EQ(PlainSql(Live(), "SELECT Name FROM CashTypes ORDER BY Name"),
              "cash USD,Дебетовая карта,Кошелёк,Кредитная карта,Наличные,Сберегательный счёт");
}

// The steps form a chain with one step per version from 1 up to c_SchemaVersion - 1, step i
// starting at version i + 1. For example, with c_SchemaVersion 3 there are two steps, from 1 and
// from 2.
TEST(SchemaSteps, LeadFromVersionOneToTheCurrentOne)
{
    const std::vector<TSchemaStep> &steps = SchemaSteps();
    ASSERT_EQ(int(steps.size()), c_SchemaVersion - 1);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].From, int(i) + 1);
}

} // namespace
