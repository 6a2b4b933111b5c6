/*
 * Runs the tallyset-db command-line tool as a separate process and checks its exit codes, its
 * Russian messages and the files it leaves, reading those files back through TSqlConnection.
 * RunTool is the one way in: it starts the built binary, can point XDG_DATA_HOME at a temporary
 * home so the default database lands there, and waits up to two minutes. Across these tests exit
 * code 0 means success, 1 a refused or failed command and 2 a usage error. Fixtures come from the
 * tree's fixture folder, some changed byte by byte into spoiled copies before import.
 */
#include "DemoData.h"

#include "db/Classes.Backups.h"
#include "db/Schema.h"
#include "support/SavedDatabase.h"

#include "platform/SqlEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// The exit code and both output streams decoded from UTF-8, so Russian messages compare as
// QStrings.
struct TRun
{
    int ExitCode;
    QString Out;
    QString Err;
};

// An empty dataHome keeps the test's environment as it is; otherwise only XDG_DATA_HOME is
// replaced, so the tool's default database path falls under that folder.
TRun RunTool(const QStringList &args, const QString &dataHome = QString())
{
    QProcess p;
    if (!dataHome.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dataHome);
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral(TALLYSET_BINARY_DIR "/tallyset-db"), args);
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
    // value; a run that never finishes is recorded as a failure and the test goes on.
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The connection string form TSqlConnection::Open takes; only the Data Source part changes with
// the file.
QString ConnectionString(const QString &path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False").arg(path);
}

qlonglong Scalar(TSqlConnection &db, const QString &sql)
{
    const auto rows = db.Select(sql);
    return rows->Rows.at(0).at(0).toLongLong();
}

} // namespace

TEST(TallysetDbTool, CreatesAndRefusesToOverwrite)
{
    QTemporaryDir dir;
    // The folders a and b do not exist yet, so create has to make them.
    const QString path = dir.filePath("a/b/tallyset.mdb");
    TRun first = RunTool({"create", path});
    ASSERT_EQ(first.ExitCode, 0) << first.Err.toStdString();
    ASSERT_TRUE(QFile::exists(path));

    TSqlConnection db;
    db.Open(ConnectionString(path));
    EXPECT_EQ(Scalar(db, "select count(*) from Expenses"), 0);
    // A row added after creation marks the file: a second create that replaced it would show zero
    // cash types at the end.
    db.Execute("insert into CashTypes(Name) values(\"Наличные\")");
    db.Close();

    TRun second = RunTool({"create", path});
    // The refusal exits 1 and names the path; the count below shows the marked row is still there.
    EXPECT_EQ(second.ExitCode, 1);
    EXPECT_TRUE(second.Err.contains(path)) << second.Err.toStdString();
    db.Open(ConnectionString(path));
    EXPECT_EQ(Scalar(db, "select count(*) from CashTypes"), 1) << "the existing file was touched";
}

// A path that is taken in any form is refused and left exactly as it was: a dangling
// link passes the existence check and is caught only by the exclusive creation, just
// as a file that appears meanwhile would be.
TEST(TallysetDbTool, RefusesATakenPathAndRemovesNothing)
{
    QTemporaryDir dir;
    const QString missingTarget = dir.filePath("moved/tallyset.mdb");
    const QString dangling = dir.filePath("dangling.mdb");
    // The link points into a folder that does not exist, so QFileInfo::exists on the link says
    // false and only the tool's exclusive creation can notice it.
    ASSERT_TRUE(QFile::link(missingTarget, dangling));
    const QString existing = dir.filePath("notes.txt");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("не база данных");
    }
    const QString linked = dir.filePath("linked.mdb");
    // A second link, this one to a plain text file that exists.
    ASSERT_TRUE(QFile::link(existing, linked));

    // Three taken paths, each with and without --demo: six runs, all refused with exit 1, the path
    // in the error and nothing on standard output.
    for (const QString &path : {dangling, linked, existing}) {
        for (const QStringList &extra : {QStringList{}, QStringList{"--demo"}}) {
            SCOPED_TRACE((path + " " + extra.join(' ')).toStdString());
            TRun run = RunTool(QStringList{"create", path} + extra);
            EXPECT_EQ(run.ExitCode, 1);
            EXPECT_TRUE(run.Err.contains(path)) << run.Err.toStdString();
            EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
        }
    }
    // The dangling link is unchanged and still points at the missing target, and no file was
    // created behind it.
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(QFileInfo(dangling).symLinkTarget(), missingTarget);
    EXPECT_FALSE(QFileInfo::exists(missingTarget));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    // The text file behind the other link keeps its exact bytes.
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("не база данных"));
}

// A demo fill that fails (here the file-size limit stands in for a full disk) removes
// the file this run created, with its side files.
TEST(TallysetDbTool, AFailedFillRemovesTheFileItCreated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.mdb");
    QProcess p;
    // bash ignores SIGXFSZ and caps file size with ulimit -f 150 before exec'ing the tool, with
    // "$0" as the tool's path and "$@" its arguments, so a write past the cap fails with an error
    // instead of killing the process.
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 150; exec \"$0\" \"$@\""),
                                     QStringLiteral(TALLYSET_BINARY_DIR "/tallyset-db"), QStringLiteral("create"), path,
                                     QStringLiteral("--demo")});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 1);
    // The message starts with the tool's Russian prefix for an error.
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).startsWith(QStringLiteral("Ошибка: ")));
    // System entries are listed too, so any file left behind, side files included, would show; the
    // folder must be empty.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
}

TEST(TallysetDbTool, DefaultPathIsTheProgramDatabase)
{
    QTemporaryDir home;
    // With no path given, create uses the default path under the temporary home.
    TRun run = RunTool({"create"}, home.path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath("Orvanta/Tallyset/db/tallyset.mdb")));
}

TEST(TallysetDbTool, BadArgumentsShowUsage)
{
    // Unknown or missing commands, an unknown option, a missing path or one path too many: each
    // exits 2 with the usage text, which contains "tallyset-db create".
    for (const QStringList &args : {QStringList{}, QStringList{"drop"}, QStringList{"create", "--fast"},
                                    QStringList{"create", "a.mdb", "b.mdb"}, QStringList{"check", "a.mdb", "b.mdb"},
                                    QStringList{"check", "a.mdb", "--demo"}, QStringList{"backup", "a", "b", "c"},
                                    QStringList{"restore"}, QStringList{"restore", "a", "b", "c"}}) {
        TRun run = RunTool(args);
        EXPECT_EQ(run.ExitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.Err.contains("tallyset-db create"));
    }
    // The parser's complaints about values are said in Russian too.
    const struct
    {
        // Arguments, with the start of the message the parser must print for them.
        QStringList args;
        const char *says;
    } values[] = {
        {{"export", "expenses", "x.csv", "--db"}, "Параметру --db нужно значение."},
        {{"create", "--demo=yes"}, "Параметр --demo не принимает значения."},
    };
    for (const auto &c : values) {
        TRun run = RunTool(c.args);
        EXPECT_EQ(run.ExitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.Err.startsWith(QString::fromUtf8(c.says))) << run.Err.toStdString();
    }
}

// The demo must reach minimum counts, keep planned expenses strictly after today with at least
// five of them, and hold an actual expense in the current month. Its last check counts the names
// in a Tags text by commas, so "a,b,c" gives 5 - 3 + 1 = 3 and an empty text 0, and counts
// expenses whose linked ExpensesTags rows differ from that number; there must be none.
TEST(TallysetDbTool, DemoFillsAYearWithPlannedOperationsAhead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.mdb");
    TRun run = RunTool({"create", path, "--demo"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();

    TSqlConnection db;
    db.Open(ConnectionString(path));
    EXPECT_GE(Scalar(db, "select count(*) from CashTypes"), 3);
    EXPECT_GE(Scalar(db, "select count(*) from IncomeTypes"), 3);
    EXPECT_GE(Scalar(db, "select count(*) from ExpenseTypes"), 8);
    EXPECT_GE(Scalar(db, "select count(*) from Expenses"), 500);
    EXPECT_GE(Scalar(db, "select count(*) from Incomes"), 50);
    EXPECT_GE(Scalar(db, "select count(*) from Transfers"), 20);
    EXPECT_GE(Scalar(db, "select count(*) from ExpensesTags"), 200);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Dates are compared as ISO text, so the bound is today's date as YYYY-MM-DD.
    EXPECT_GE(Scalar(db, "select count(*) from Expenses where Planned = 1 and OperationDate > '" + today + "'"), 5);
    EXPECT_EQ(Scalar(db, "select count(*) from Expenses where Planned = 1 and OperationDate <= '" + today + "'"), 0);
    // The current month has actual operations, so a first start shows something.
    const QString monthStart = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).toString(Qt::ISODate);
    EXPECT_GE(Scalar(db, "select count(*) from Expenses where Planned = 0 and OperationDate >= '" + monthStart + "'"), 1);
    // Every tag text names exactly the linked tags.
    EXPECT_EQ(Scalar(db, "select count(*) from Expenses e where (select count(*) from ExpensesTags et where et.OwnerID = e.ID)"
                         " <> (case when e.Tags = '' then 0 else length(e.Tags) - length(replace(e.Tags, ',', '')) + 1 end)"),
              0);
}

TEST(TallysetDbTool, HelpAndVersion)
{
    TRun help = RunTool({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    for (const char *command : {"create", "check", "backup", "restore"})
        EXPECT_TRUE(help.Out.contains(QStringLiteral("tallyset-db %1").arg(command))) << help.Out.toStdString();
    TRun version = RunTool({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    // TALLYSET_VERSION is a build-time string literal pasted next to the prefix, so the tool must
    // print exactly the version it was built with.
    EXPECT_EQ(version.Out.trimmed(), QStringLiteral("tallyset-db " TALLYSET_VERSION));
}

// One household through the commands: check, a copy in the backups folder and
// one under a name of the user's, a change, a restore of the copy.
TEST(TallysetDbTool, CheckBackupAndRestore)
{
    QTemporaryDir home;
    // The default database path under the temporary home, which create, check and backup use when
    // given no path.
    const QString db = home.filePath("Orvanta/Tallyset/db/tallyset.mdb");
    ASSERT_EQ(RunTool({"create", "--demo"}, home.path()).ExitCode, 0);

    TRun check = RunTool({"check"}, home.path());
    EXPECT_EQ(check.ExitCode, 0) << check.Out.toStdString() << check.Err.toStdString();
    EXPECT_TRUE(check.Out.contains("в порядке")) << check.Out.toStdString();

    TRun backup = RunTool({"backup"}, home.path());
    ASSERT_EQ(backup.ExitCode, 0) << backup.Err.toStdString();
    // One backup command leaves exactly one copy in the backups folder, and the tool prints its
    // path.
    const QVector<TBackupInfo> copies = ListBackups(BackupsFolder(db));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(backup.Out.contains(copies[0].Path)) << backup.Out.toStdString();

    const QString mine = home.filePath("mine.mdb");
    // With source and target given the home does not matter; a second backup to the same target is
    // refused with exit 1.
    ASSERT_EQ(RunTool({"backup", db, mine}).ExitCode, 0);
    TRun again = RunTool({"backup", db, mine});
    EXPECT_EQ(again.ExitCode, 1);
    EXPECT_TRUE(again.Err.contains("не перезаписывается")) << again.Err.toStdString();

    qlonglong expenses = 0;
    {
        TSqlConnection c;
        c.Open(ConnectionString(db));
        expenses = Scalar(c, "select count(*) from Expenses");
        c.Execute("delete from ExpensesTags");
        c.Execute("delete from Expenses");
    }
    TRun restore = RunTool({"restore", mine}, home.path());
    ASSERT_EQ(restore.ExitCode, 0) << restore.Err.toStdString();
    TSqlConnection c;
    c.Open(ConnectionString(db));
    EXPECT_EQ(Scalar(c, "select count(*) from Expenses"), expenses);
    // Two copies: the backup command's own and one the restore made of the emptied file before
    // replacing it.
    EXPECT_EQ(ListBackups(BackupsFolder(db)).size(), 2) << "the emptied file was kept";
}

TEST(TallysetDbTool, CheckListsProblemsAndRestoreRefusesANewerFile)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("tallyset.mdb");
    // An empty file is created, then copied to newer.mdb with the backup command.
    ASSERT_EQ(RunTool({"create", db}).ExitCode, 0);
    const QString newer = dir.filePath("newer.mdb");
    ASSERT_EQ(RunTool({"backup", db, newer}).ExitCode, 0);
    {
        TSqlConnection c;
        c.Open(ConnectionString(newer));
        // Version 7 is what check reports and what makes restore refuse the file as newer.
        c.Execute("pragma user_version = 7");
        // With foreign keys off, the insert can point at type 5 and cash type 6, which do not
        // exist in the empty file; check has to name both tables.
        c.Execute("pragma foreign_keys = off");
        c.Execute("insert into Expenses(OperationDate, TypeID, CashTypeID, SumValue) values(#1/2/2024#, 5, 6, 1)");
    }
    TRun check = RunTool({"check", newer});
    EXPECT_EQ(check.ExitCode, 1);
    EXPECT_TRUE(check.Out.contains("версия базы 7")) << check.Out.toStdString();
    EXPECT_TRUE(check.Out.contains("ExpenseTypes")) << check.Out.toStdString();
    EXPECT_TRUE(check.Out.contains("CashTypes")) << check.Out.toStdString();

    QFile file(db);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The target's bytes before the refused restore, compared below to show it was not touched.
    const QByteArray before = file.readAll();
    file.close();
    TRun restore = RunTool({"restore", newer, db});
    EXPECT_EQ(restore.ExitCode, 1);
    EXPECT_TRUE(restore.Err.contains("более новой версией")) << restore.Err.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    // A path with no file behind it exits 1 with a "not found" message.
    TRun missing = RunTool({"check", dir.filePath("none.mdb")});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_TRUE(missing.Err.contains("не найден")) << missing.Err.toStdString();
}

namespace
{

// A bank statement in Windows-1251 with eight operations, as the import test below shows.
QString BankFixture() { return QStringLiteral(TALLYSET_FIXTURES "/exchange/bank-statement-1251.csv"); }

// EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value; the
// path comes back even if create failed.
QString CreateEmpty(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    EXPECT_EQ(RunTool({"create", path}).ExitCode, 0);
    return path;
}

} // namespace

TEST(TallysetDbTool, ExportsAJournalWithItsHeaderWithinTheDates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.mdb");
    ASSERT_EQ(RunTool({"create", path, "--demo"}).ExitCode, 0);
    // A range from two months ago to one month ago, which the demo fills with expenses.
    const QDate first = QDate::currentDate().addMonths(-2);
    const QDate last = QDate::currentDate().addMonths(-1);
    const QString file = dir.filePath("expenses.csv");
    TRun run = RunTool({"export", "expenses", file, "--db", path, "--from", first.toString(Qt::ISODate), "--until",
                        last.toString(Qt::ISODate)});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lines end in CRLF; SkipEmptyParts drops the empty piece after the last line break.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("date,cashtype,type,description,tags,amount,planned,id"));
    TSqlConnection db;
    db.Open(ConnectionString(path));
    const qlonglong inRange = Scalar(db, QStringLiteral("select count(*) from Expenses where OperationDate between '%1' and '%2'")
                                             .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate)));
    EXPECT_GT(inRange, 0);
    // Lines minus the header must equal the expenses in the range, and the tool reports that count
    // on standard output.
    EXPECT_EQ(lines.size() - 1, inRange);
    EXPECT_TRUE(run.Out.contains(QString::number(inRange))) << run.Out.toStdString();
    for (const QString &line : lines.mid(1)) {
        // The first ten characters of each line must be an ISO date inside the range.
        const QDate d = QDate::fromString(line.left(10), Qt::ISODate);
        EXPECT_TRUE(d >= first && d <= last) << line.toStdString();
    }

    // An unknown journal, a date that is not ISO and a date option on check are usage errors, 2; a
    // missing database is a failed run, 1, and its name appears in the error.
    EXPECT_EQ(RunTool({"export", "savings", file, "--db", path}).ExitCode, 2);
    EXPECT_EQ(RunTool({"export", "expenses", file, "--db", path, "--from", "01.03.2024"}).ExitCode, 2);
    EXPECT_EQ(RunTool({"check", path, "--from", "2024-01-01"}).ExitCode, 2);
    TRun missing = RunTool({"export", "incomes", file, "--db", dir.filePath("none.mdb")});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_TRUE(missing.Err.contains("none.mdb")) << missing.Err.toStdString();
}

TEST(TallysetDbTool, ImportsABankStatementOnceAndItsOwnExportsWithoutAMapping)
{
    QTemporaryDir dir;
    const QString path = CreateEmpty(dir, "bank.mdb");
    // The mapping names the statement's columns in order, and every operation goes to the given
    // cash type.
    const QStringList bankArgs = {"import", BankFixture(), "--db", path, "--columns", "date,description,type,amount",
                                  "--cash-type", "Дебетовая карта"};
    // A dry run reports the 8 it would load and writes nothing: no expense and no cash type
    // afterwards.
    TRun dry = RunTool(bankArgs + QStringList{"--dry-run"});
    ASSERT_EQ(dry.ExitCode, 0) << dry.Err.toStdString();
    EXPECT_TRUE(dry.Out.contains(QStringLiteral("было бы загружено 8"))) << dry.Out.toStdString();
    TSqlConnection db;
    db.Open(ConnectionString(path));
    EXPECT_EQ(Scalar(db, "select count(*) from Expenses") + Scalar(db, "select count(*) from CashTypes"), 0);

    TRun first = RunTool(bankArgs);
    ASSERT_EQ(first.ExitCode, 0) << first.Err.toStdString();
    EXPECT_TRUE(first.Out.contains(QStringLiteral("Загружено записей: 8 (доходов 2, расходов 6"))) << first.Out.toStdString();
    EXPECT_TRUE(first.Out.contains(QStringLiteral("Виды денежных средств: Дебетовая карта"))) << first.Out.toStdString();
    // The same file again is recognised operation by operation: none loaded, all 8 counted as
    // already recorded, and the counts stay at 6 expenses and 2 incomes.
    TRun again = RunTool(bankArgs);
    ASSERT_EQ(again.ExitCode, 0) << again.Err.toStdString();
    EXPECT_TRUE(again.Out.contains(QStringLiteral("Загружено записей: 0"))) << again.Out.toStdString();
    EXPECT_TRUE(again.Out.contains(QStringLiteral("повторы уже записанных: 8"))) << again.Out.toStdString();
    EXPECT_EQ(Scalar(db, "select count(*) from Expenses"), 6);
    EXPECT_EQ(Scalar(db, "select count(*) from Incomes"), 2);

    // The file's own export comes back without --columns.
    const QString exported = dir.filePath("expenses.csv");
    ASSERT_EQ(RunTool({"export", "expenses", exported, "--db", path}).ExitCode, 0);
    const QString copy = CreateEmpty(dir, "copy.mdb");
    // The tool's own export needs no --columns and loads its 6 expenses into a new file.
    TRun own = RunTool({"import", exported, "--db", copy});
    ASSERT_EQ(own.ExitCode, 0) << own.Err.toStdString();
    EXPECT_TRUE(own.Out.contains(QStringLiteral("расходов 6"))) << own.Out.toStdString();
    // The bank file without a mapping is refused, and the message points to --columns.
    TRun noMapping = RunTool({"import", BankFixture(), "--db", copy});
    EXPECT_EQ(noMapping.ExitCode, 1);
    EXPECT_TRUE(noMapping.Err.contains("--columns")) << noMapping.Err.toStdString();
    // A mapping the tool rejects also ends with exit 1.
    EXPECT_EQ(RunTool({"import", BankFixture(), "--db", copy, "--columns", "date,sum"}).ExitCode, 1);
}

TEST(TallysetDbTool, AFileWithBadLinesImportsNothingUnlessTheyAreSkipped)
{
    QTemporaryDir dir;
    const QString path = CreateEmpty(dir, "bad.mdb");
    const QString file = dir.filePath("bad.csv");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Дата;Сумма;Описание\n01.03.2024;-5,00;хлеб\n31.02.2024;-7,00;молоко\n03.03.2024;abc;сыр\n04.03.2024;-9,00;чай\n");
    }
    const QStringList args = {"import", file, "--db", path, "--columns", "date,amount,description", "--cash-type", "Наличные"};
    TRun refused = RunTool(args);
    // One bad line is enough to refuse the whole file with exit 1, naming each bad line.
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_TRUE(refused.Err.contains(QStringLiteral("строка 3: неверная дата «31.02.2024»"))) << refused.Err.toStdString();
    EXPECT_TRUE(refused.Err.contains(QStringLiteral("строка 4: неверная сумма «abc»"))) << refused.Err.toStdString();
    TSqlConnection db;
    db.Open(ConnectionString(path));
    // Nothing was written, not even the cash type or an expense type.
    EXPECT_EQ(Scalar(db, "select count(*) from Expenses") + Scalar(db, "select count(*) from CashTypes") +
                  Scalar(db, "select count(*) from ExpenseTypes"),
              0);

    // With --skip-bad-lines the two bad lines are left out and the two good ones loaded.
    TRun skipped = RunTool(args + QStringList{"--skip-bad-lines"});
    ASSERT_EQ(skipped.ExitCode, 0) << skipped.Err.toStdString();
    EXPECT_TRUE(skipped.Out.contains(QStringLiteral("Отклонено строк: 2"))) << skipped.Out.toStdString();
    EXPECT_EQ(Scalar(db, "select count(*) from Expenses"), 2);

    // A mapping without a date column is refused with exit 1.
    TRun ambiguous = RunTool({"import", file, "--db", path, "--columns", "skip,amount", "--cash-type", "Наличные"});
    EXPECT_EQ(ambiguous.ExitCode, 1) << "no date column";
}

namespace
{

// The schema version is the file's user_version, read through the program's connection.
int FileVersion(const QString &path)
{
    TSqlConnection c;
    c.Open(ConnectionString(path));
    return int(Scalar(c, "pragma user_version"));
}

// Empty when the file cannot be read, so a missing file compares as empty bytes.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ExchangeFixture(const char *name) { return QStringLiteral(TALLYSET_FIXTURES "/exchange/") + QLatin1String(name); }

// A copy of a fixture in `dir` with `change` applied to its bytes.
QString SpoiledCopy(const QTemporaryDir &dir, const char *fixture, const char *name,
                    const std::function<void(QByteArray &)> &change)
{
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    QFile in(ExchangeFixture(fixture));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // change edits the fixture's bytes in memory; the fixture itself is never written.
    change(bytes);
    QFile out(dir.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return out.fileName();
}

} // namespace

// Every command that works on a database upgrades one of an older schema
// first, with a copy in its backups folder, and leaves one of a newer schema
// alone with a refusal.
TEST(TallysetDbTool, EveryCommandUpgradesAnOlderFileAndRefusesANewerOne)
{
    QTemporaryDir dir;
    const QString v1 = dir.filePath("v1.mdb");
    // The version-1 source that each command's copy below starts from.
    CreateSchemaV1Database(v1);
    const struct
    {
        const char *name;
        // Builds the command's arguments for a database path, so the same command runs once on the
        // older copy and once on the newer one.
        std::function<QStringList(const QString &)> args;
    } commands[] = {
        {"check", [](const QString &db) { return QStringList{"check", db}; }},
        {"backup", [](const QString &db) { return QStringList{"backup", db}; }},
        {"backup to a file", [&](const QString &db) { return QStringList{"backup", db, db + ".copy"}; }},
        {"export", [&](const QString &db) { return QStringList{"export", "expenses", db + ".csv", "--db", db}; }},
        {"import", [&](const QString &db) {
             return QStringList{"import", BankFixture(), "--db", db, "--columns", "date,description,type,amount",
                                "--cash-type", "Наличные", "--dry-run"};
         }},
        {"restore", [&](const QString &db) { return QStringList{"restore", v1, db}; }},
    };
    int k = 0;
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        // Each command gets its own folder, db1 to db6 and newer1 to newer6, so no run sees
        // another's file or copies.
        const QString db = dir.filePath(QStringLiteral("db%1/tallyset.mdb").arg(++k));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(db).path()));
        ASSERT_TRUE(QFile::copy(v1, db));
        const TRun run = RunTool(c.args(db));
        EXPECT_EQ(run.ExitCode, 0) << run.Out.toStdString() << run.Err.toStdString();
        // After the command the file must be at c_SchemaVersion, and its backups must hold at
        // least one copy.
        EXPECT_EQ(FileVersion(db), c_SchemaVersion);
        const QVector<TBackupInfo> copies = ListBackups(BackupsFolder(db), false);
        ASSERT_FALSE(copies.isEmpty());
        // The last entry of the list is taken as the oldest copy and must still be version 1.
        EXPECT_EQ(FileVersion(copies.last().Path), 1) << "the oldest copy is the file before the upgrade";

        const QString newer = dir.filePath(QStringLiteral("newer%1/tallyset.mdb").arg(k));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(newer).path()));
        // The newer file starts as the upgraded copy with its user_version raised one past
        // c_SchemaVersion.
        ASSERT_TRUE(QFile::copy(db, newer));
        {
            TSqlConnection n;
            n.Open(ConnectionString(newer));
            n.Execute(QStringLiteral("pragma user_version = %1").arg(c_SchemaVersion + 1));
        }
        // Bytes taken before the refused run to show that nothing was written to the file.
        const QByteArray bytes = FileBytes(newer);
        const TRun refused = RunTool(c.args(newer));
        EXPECT_EQ(refused.ExitCode, 1);
        // The refusal may come on either stream, so both are searched.
        EXPECT_TRUE((refused.Out + refused.Err).contains("более новой версией")) << refused.Out.toStdString()
                                                                                 << refused.Err.toStdString();
        EXPECT_EQ(FileBytes(newer), bytes);
        // No backups folder may appear for the refused file.
        EXPECT_FALSE(QFileInfo::exists(BackupsFolder(newer)));
    }
}

// Each OFX is imported through the format its first bytes tell; the second
// time adds nothing.
TEST(TallysetDbTool, ImportsOfxAndQfxStatementsOnce)
{
    QTemporaryDir dir;
    const QString path = CreateEmpty(dir, "ofx.mdb");
    TSqlConnection db;
    db.Open(ConnectionString(path));
    // Three fixtures with the summary each first import must print: 5 + 3 + 5 = 13 operations in
    // all.
    const std::pair<const char *, const char *> files[] = {
        {"statement-sgml.ofx", "Загружено записей: 5 (доходов 2, расходов 3"},
        {"statement-xml.ofx", "Загружено записей: 3 (доходов 1, расходов 2"},
        {"statement.qfx", "Загружено записей: 5 (доходов 1, расходов 4"},
    };
    for (const auto &[file, summary] : files) {
        TRun first = RunTool({"import", ExchangeFixture(file), "--db", path});
        ASSERT_EQ(first.ExitCode, 0) << file << ": " << first.Err.toStdString();
        EXPECT_TRUE(first.Out.contains(QString::fromUtf8(summary))) << first.Out.toStdString();
        // The second import forces --format ofx, the QFX file included, and must load none again.
        TRun again = RunTool({"import", ExchangeFixture(file), "--db", path, "--format", "ofx"});
        ASSERT_EQ(again.ExitCode, 0) << again.Err.toStdString();
        EXPECT_TRUE(again.Out.contains(QStringLiteral("Загружено записей: 0"))) << again.Out.toStdString();
    }
    EXPECT_EQ(Scalar(db, "select count(*) from Incomes") + Scalar(db, "select count(*) from Expenses"), 13);
    // One ImportedTransactions row per loaded operation, 13 in all.
    EXPECT_EQ(Scalar(db, "select count(*) from ImportedTransactions"), 13);
    // The files bring four account names, and each becomes a cash type of its own.
    EXPECT_EQ(Scalar(db, "select count(*) from CashTypes where Name in ('Счёт 4001234567', 'Счёт DE0012345678', "
                         "'Карта 4111000011112222', 'Счёт 4009876543')"),
              4);

    // A chosen cash type takes every account of the file.
    const QString other = CreateEmpty(dir, "chosen.mdb");
    // With --cash-type given, every account in the file goes to that one cash type, so the new
    // file holds one.
    TRun chosen = RunTool({"import", ExchangeFixture("statement-xml.ofx"), "--db", other, "--cash-type", "Сбережения"});
    ASSERT_EQ(chosen.ExitCode, 0) << chosen.Err.toStdString();
    TSqlConnection second;
    second.Open(ConnectionString(other));
    EXPECT_EQ(Scalar(second, "select count(*) from CashTypes"), 1);
}

TEST(TallysetDbTool, ImportsQifWithSplitsAndTheDateOrderChosen)
{
    QTemporaryDir dir;
    const QString path = CreateEmpty(dir, "qif.mdb");
    TRun first = RunTool({"import", ExchangeFixture("household.qif"), "--db", path});
    ASSERT_EQ(first.ExitCode, 0) << first.Err.toStdString();
    // Six operations, two of them split in the file, and the summary counts the kinds of entries
    // the file holds.
    EXPECT_TRUE(first.Out.contains(QStringLiteral("Загружено записей: 6 (доходов 1, расходов 5"))) << first.Out.toStdString();
    EXPECT_TRUE(first.Out.contains(QStringLiteral("с разбивкой на части (S/$) в файле: 2"))) << first.Out.toStdString();
    EXPECT_TRUE(first.Out.contains(QStringLiteral("(Cat: 2, Invst: 1)"))) << first.Out.toStdString();
    TSqlConnection db;
    db.Open(ConnectionString(path));
    // A split purchase lands as one expense of 300 under its combined description.
    EXPECT_EQ(Scalar(db, "select count(*) from Expenses where SumValue = 300 and Description = 'City Market — Split purchase'"), 1);
    TRun again = RunTool({"import", ExchangeFixture("household.qif"), "--db", path});
    EXPECT_TRUE(again.Out.contains(QStringLiteral("повторы уже записанных: 6"))) << again.Out.toStdString();

    // Dates that read both ways: month first unless --date-format says otherwise.
    const QString file = dir.filePath("both.qif");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // D3/7/2024 reads as 3 July under D/M/YYYY and as 7 March by default; the two imports
        // differ in date, so the file ends with one expense on each day.
        f.write("!Type:Bank\r\nD3/7/2024\r\nT-10.00\r\nPBakery\r\n^\r\n");
    }
    const QString dates = CreateEmpty(dir, "dates.mdb");
    TSqlConnection d;
    d.Open(ConnectionString(dates));
    ASSERT_EQ(RunTool({"import", file, "--db", dates, "--cash-type", "Карта", "--date-format", "D/M/YYYY"}).ExitCode, 0);
    ASSERT_EQ(RunTool({"import", file, "--db", dates, "--cash-type", "Карта"}).ExitCode, 0);
    EXPECT_EQ(Scalar(d, "select count(*) from Expenses where OperationDate = '2024-07-03'"), 1);
    EXPECT_EQ(Scalar(d, "select count(*) from Expenses where OperationDate = '2024-03-07'"), 1);
    // A date format the tool does not accept is a usage error, exit 2.
    EXPECT_EQ(RunTool({"import", file, "--db", dates, "--date-format", "D-M-Y"}).ExitCode, 2);

    // Without an !Account block the cash type must be given.
    TRun noCash = RunTool({"import", file, "--db", dates});
    // The small file has no !Account block, so without --cash-type the import is refused and the
    // message names the option.
    EXPECT_EQ(noCash.ExitCode, 1);
    EXPECT_TRUE(noCash.Err.contains("--cash-type")) << noCash.Err.toStdString();
}

// Bad statements: a message naming the fault, exit 1, nothing written.
TEST(TallysetDbTool, BadStatementsWriteNothing)
{
    QTemporaryDir dir;
    const QString path = CreateEmpty(dir, "bad.mdb");
    const QString investment = dir.filePath("investment.ofx");
    {
        QFile in(ExchangeFixture("statement-sgml.ofx"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray sgml = in.readAll();
        QFile f(investment);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The SGML fixture is kept up to its bank message set, and an investment statement is put
        // in its place, which the tool must refuse.
        f.write(sgml.left(sgml.indexOf("<BANKMSGSRSV1>")) +
                "<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>9<STATUS><CODE>0<SEVERITY>INFO</STATUS><INVSTMTRS><DTASOF>20240430"
                "<CURDEF>USD<INVACCTFROM><BROKERID>broker.example<ACCTID>77001</INVACCTFROM><INVTRANLIST><DTSTART>20240401"
                "<DTEND>20240430<INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240405<TRNAMT>1000.00<FITID>I-1"
                "<NAME>Deposit</STMTTRN><SUBACCTFUND>CASH</INVBANKTRAN></INVTRANLIST></INVSTMTRS></INVSTMTTRNRS>"
                "</INVSTMTMSGSRSV1></OFX>\r\n");
    }
    // Each spoiled file with a part of the message it must cause: a file cut at half its size,
    // OFXHEADER="200" with its two zeros made letters, the investment statement, an unknown QIF
    // section type, and an operation with its date line or its amount line removed.
    const std::pair<QString, const char *> cases[] = {
        {SpoiledCopy(dir, "statement-sgml.ofx", "cut.ofx", [](QByteArray &b) { b.truncate(b.size() / 2); }), "обрезан"},
        {SpoiledCopy(dir, "statement-xml.ofx", "header.ofx", [](QByteArray &b) { b.replace("OFXHEADER=\"200\"", "OFXHEADER=\"2OO\""); }),
         "Заголовок OFX повреждён"},
        {investment, "инвестиционного счёта"},
        {SpoiledCopy(dir, "household.qif", "unknown.qif", [](QByteArray &b) { b.replace("!Type:Cash", "!Type:Wallet"); }),
         "Строка 55: неизвестный тип раздела QIF «!Type:Wallet»"},
        {SpoiledCopy(dir, "household.qif", "nodate.qif", [](QByteArray &b) { b.replace("D1/20'24\n", ""); }),
         "строка 26: у операции нет даты (D)"},
        {SpoiledCopy(dir, "household.qif", "noamount.qif", [](QByteArray &b) { b.replace("T-12.50\n", ""); }),
         "строка 56: у операции нет суммы (T)"},
    };
    // Every case exits 1 and its message holds the expected text.
    for (const auto &[file, message] : cases) {
        TRun run = RunTool({"import", file, "--db", path});
        EXPECT_EQ(run.ExitCode, 1) << file.toStdString();
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(message))) << file.toStdString() << ": " << run.Err.toStdString();
    }
    TSqlConnection db;
    db.Open(ConnectionString(path));
    // Across all cases nothing was written to any of the five tables.
    EXPECT_EQ(Scalar(db, "select count(*) from Incomes") + Scalar(db, "select count(*) from Expenses") +
                  Scalar(db, "select count(*) from CashTypes") + Scalar(db, "select count(*) from ExpenseTypes") +
                  Scalar(db, "select count(*) from ImportedTransactions"),
              0);

    // An unknown format, --columns with an OFX file and --format on export are usage errors, exit
    // 2.
    EXPECT_EQ(RunTool({"import", ExchangeFixture("statement-sgml.ofx"), "--db", path, "--format", "xls"}).ExitCode, 2);
    EXPECT_EQ(RunTool({"import", ExchangeFixture("statement-sgml.ofx"), "--db", path, "--columns", "date,amount"}).ExitCode, 2);
    EXPECT_EQ(RunTool({"export", "incomes", dir.filePath("x.csv"), "--db", path, "--format", "csv"}).ExitCode, 2);
}
