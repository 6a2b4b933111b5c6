// A database the program made and worked on is an ordinary SQLite file: the
// sqlite3 shell, with nothing of the program's loaded, sorts, finds, vacuums,
// checks and dumps it, and the program reads the dump's replay alike.

#include "db/Constants.h"
#include "db/DBEngine.Core.h"
#include "db/DBEngine.Upgrade.h"
#include "db/Schema.h"
#include "db/Utils.h"
#include "platform/Format.h"
#include "support/SavedDatabase.h"
#include "support/TempDatabase.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

struct TShell
{
    int ExitCode;
    QString Out;
    QString Err;
};

// Runs the sqlite3 shell on `path` with `input` on its standard input.
TShell Shell(const QString &path, const QByteArray &input)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(SqliteShell, WorksOnTheProgramsFileAndItsDump)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        << "the sqlite3 shell (package sqlite3) is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tallyset.mdb"));
    QProcess tool;
    tool.start(QStringLiteral(TALLYSET_BINARY_DIR "/tallyset-db"), {QStringLiteral("create"), path, QStringLiteral("--demo")});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    {
        // The program adds names as a user types them.
        IDBConnectionPtr db = TDBConnection::Create();
        db->Connect(TTempDatabase::ConnectionStringFor(path));
        for (const char *name : {"Ёлка", "авто", "Авиабилеты", "zoo", "Zebra"})
            db->ExecSQL(Format(c_sqlLibNewRecord, {c_tbTags, QuotedProcess(QString::fromUtf8(name))}));
    }
    const QStringList reports = ProgramReports(path);

    const TShell work = Shell(path, "SELECT Name FROM Tags WHERE Name GLOB '[A-Za-z]*' ORDER BY Name;\n"
                                    "SELECT count(*) FROM Tags WHERE Name = 'Ёлка';\n"
                                    "SELECT Name FROM CashTypes ORDER BY Name DESC LIMIT 1;\n"
                                    "VACUUM;\n"
                                    "PRAGMA integrity_check;\n"
                                    "PRAGMA foreign_key_check;\n");
    EXPECT_EQ(work.ExitCode, 0);
    EXPECT_EQ(work.Err, QString());
    EXPECT_EQ(work.Out, "Zebra\nzoo\n1\nСберегательный счёт\nok\n");

    const TShell dump = Shell(path, ".dump\n");
    ASSERT_EQ(dump.ExitCode, 0) << dump.Err.toStdString();
    EXPECT_FALSE(dump.Out.contains(QStringLiteral("NAMECASE")));
    const QString replayed = dir.filePath(QStringLiteral("replayed.mdb"));
    const TShell replay = Shell(replayed, dump.Out.toUtf8());
    ASSERT_EQ(replay.ExitCode, 0) << replay.Err.toStdString();
    EXPECT_EQ(replay.Err, QString());

    // The program takes the replay as it takes any file at start.
    UpgradeDatabaseFile(replayed, QDateTime::currentDateTime());
    EXPECT_EQ(ProgramReports(replayed), reports);
    EXPECT_EQ(SchemaOf(replayed), SchemaOf(path));
}

} // namespace
