// The real program, started offscreen on a sandboxed data folder; it closes
// its main window itself (TALLYSET_AUTOCLOSE_MS) and must leave a whole
// settings file and an untouched database behind.
#include "db/Schema.h"
#include "platform/SqlEngine.h"
#include "support/SavedDatabase.h"
#include "support/TempDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Starts the program offscreen on the data folder `dataHome`, closing itself
// after `autoCloseMs`; `extra` adds environment variables.
std::unique_ptr<QProcess> StartProgram(const QString &dataHome, const QString &runtime, int autoCloseMs,
                                       const QProcessEnvironment &extra = {})
{
    // Points XDG_DATA_HOME at the sandbox, so the program looks for its data folder there. It also
    // uses a private runtime directory and the offscreen platform, so no display is needed, and
    // asks the program to close itself after the given time. The extra variables are inserted
    // last, so they override any of the same name.
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TALLYSET_AUTOCLOSE_MS"), QString::number(autoCloseMs));
    for (const QString &name : extra.keys())
        env.insert(name, extra.value(name));
    process->setProcessEnvironment(env);
    // The program is taken from the build directory, so the test runs the binary that was just
    // built.
    process->setProgram(QStringLiteral(TALLYSET_BINARY_DIR "/tallyset"));
    process->start();
    // EXPECT and not ASSERT, because gtest's ASSERT cannot be used in a function that returns a
    // value; the process is returned even when it failed to start.
    EXPECT_TRUE(process->waitForStarted(10000)) << process->errorString().toStdString();
    return process;
}

class MainProgramTest : public ::testing::Test
{
protected:
    // Places the database at the path the program looks for under its data folder. Db.Folder() is
    // then handed to it as XDG_DATA_HOME.
    MainProgramTest() : Db(QStringLiteral("Orvanta/Tallyset/db/tallyset.mdb")) {}

    void SetUp() override
    {
        TSqlConnection &c = Db.Connection();
        // Seeds one cash type, one expense type and one expense that refers to both by ID 1, which
        // these fresh tables assign to their first rows.
        c.Execute(QStringLiteral("insert into CashTypes(Name) values(\"Карта\")"));
        c.Execute(QStringLiteral("insert into ExpenseTypes(Name) values(\"Еда\")"));
        c.Execute(QStringLiteral("insert into Expenses(OperationDate, CashTypeID, TypeID, SumValue, Planned, "
                                 "Description) values(#5/3/2012#, 1, 1, 40, 0, \"хлеб\")"));
        // Closes the test's connection before any program copy opens the same file.
        Db.Connection().Close();
    }

    std::unique_ptr<QProcess> Start(int autoCloseMs) { return StartProgram(Db.Folder(), Runtime.path(), autoCloseMs); }

    // Waits up to 30 seconds for the self-close. It then requires a normal exit with code 0 and
    // prints the program's standard error when the code differs.
    static void ExpectCleanExit(QProcess &process)
    {
        ASSERT_TRUE(process.waitForFinished(30000)) << "the program did not close itself";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    QString Ini() const
    {
        // The settings file lies next to the db folder. A missing file gives an empty string, so
        // the section counts fail instead of the test stopping.
        QFile file(Db.Folder() + QStringLiteral("/Orvanta/Tallyset/tallyset.ini"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TTempDatabase Db;
    QTemporaryDir Runtime;
};

TEST_F(MainProgramTest, ClosesItselfAndWritesTheSettings)
{
    // With 400 ms before the self-close, the window finishes starting and then saves its settings
    // on the way out.
    auto program = Start(400);
    ExpectCleanExit(*program);
    const QString ini = Ini();
    // Each section must appear exactly once: a section written twice or left out fails here, and
    // the message shows the whole file.
    for (const char *section : {"main_form", "FrameBar", "gridIncomes", "gridExpenses", "gridTransfers",
                                "gridReportMain", "gridReportIncomes", "gridReportExpenses", "main"})
        EXPECT_EQ(ini.count(QStringLiteral("[%1]\n").arg(QLatin1String(section))), 1) << section << "\n"
                                                                                      << ini.toStdString();
    for (const char *key : {"WindowState=0", "page_index=0", "planned=0", "Height=197", "Width=329", "col_5=80"})
        EXPECT_TRUE(ini.contains(QLatin1String(key))) << key;
    // The period's start must be saved with a value, not left empty.
    EXPECT_TRUE(ini.contains(QRegularExpression(QStringLiteral("\nbdate=\\S")))) << ini.toStdString();
}

TEST_F(MainProgramTest, ASecondCopyWhileOneRunsCorruptsNeither)
{
    // The first copy stays open for 2.5 s and the second closes after 0.6 s, so the second starts
    // and finishes while the first is still running.
    auto first = Start(2500);
    auto second = Start(600);
    ExpectCleanExit(*second);
    ExpectCleanExit(*first);

    TSqlConnection &c = Db.Connection();
    // After both copies have exited, the database must pass SQLite's integrity check and still
    // hold exactly the one seeded expense.
    EXPECT_EQ(c.Select(QStringLiteral("pragma integrity_check"))->Rows.value(0).value(0).toString(),
              QStringLiteral("ok"));
    EXPECT_EQ(c.Select(QStringLiteral("select count(*) from Expenses"))->Rows.value(0).value(0).toInt(), 1);
    const QString ini = Ini();
    // The settings file written by the two copies must still hold single sections, with no keys or
    // blocks left doubled.
    EXPECT_EQ(ini.count(QLatin1String("[main]\n")), 1) << ini.toStdString();
    EXPECT_EQ(ini.count(QLatin1String("page_index=")), 1);
    EXPECT_EQ(ini.count(QLatin1String("[gridExpenses]\n")), 1);
}

// The dialogs the program showed, as its test answers write them to the standard
// error: "question (yes): ...", "message: ...".
QStringList Dialogs(const QString &stderrText)
{
    QStringList lines;
    // Keeps only the lines of the scripted dialogs (questions, messages and inputs), in the order
    // they were printed; the program's other standard-error output is dropped.
    for (const QString &line : stderrText.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("question")) || line.startsWith(QLatin1String("message")) ||
            line.startsWith(QLatin1String("input")))
            lines << line;
    return lines;
}

// What a database file holds: schema objects, schema version, rows of every table.
QStringList Contents(const QString &path)
{
    TSqlConnection c;
    c.Open(TTempDatabase::ConnectionStringFor(path));
    QStringList contents;
    // Ordering by type and name makes the list independent of the order in which the objects were
    // created, so two files made the same way compare equal.
    const auto schema = c.Select(QStringLiteral("select type, name, tbl_name, sql from sqlite_master order by type, name"));
    for (const QVariantList &row : schema->Rows) {
        QStringList fields;
        for (const QVariant &v : row)
            fields << v.toString();
        contents << fields.join(QLatin1Char('|'));
        // Adds a row count for each table of the file itself, skipping SQLite's internal tables,
        // whose names start with sqlite_.
        if (row.value(0).toString() == QLatin1String("table") && !row.value(1).toString().startsWith(QLatin1String("sqlite_")))
            contents << QStringLiteral("%1 rows: %2").arg(row.value(1).toString(),
                                                           c.Select(QStringLiteral("select count(*) from ") + row.value(1).toString())
                                                               ->Rows.value(0).value(0).toString());
    }
    // The schema version is always the last entry; the upgrade test reads it with last().
    contents << QStringLiteral("user_version %1").arg(c.Select(QStringLiteral("pragma user_version"))->Rows.value(0).value(0).toInt());
    return contents;
}

TEST(MainProgramFirstStart, WithoutADatabaseItAsksAndOnYesMakesTheToolsEmptyDatabaseAndStartsOnIt)
{
    QTemporaryDir home, runtime, reference;
    const QString path = home.path() + QStringLiteral("/Orvanta/Tallyset/db/tallyset.mdb");
    // The exact question expected when the database file is missing; it names the full path.
    const QString question =
        QStringLiteral("Файл базы данных %1 не найден. Создать новую пустую базу данных?").arg(path);
    // Starts the program with the given answers to its dialogs, waits for the self-close and
    // returns the dialog lines it printed.
    auto answered = [&](const char *answers) {
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("TALLYSET_TEST_ANSWERS"), QLatin1String(answers));
        auto program = StartProgram(home.path(), runtime.path(), 800, extra);
        EXPECT_TRUE(program->waitForFinished(30000)) << "the program did not close itself";
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        return Dialogs(QString::fromUtf8(program->readAllStandardError()));
    };

    // No: the error of the missing file, once; nothing is made.
    const QStringList refused = answered("no");
    // On no, the question is followed by exactly one error message.
    ASSERT_EQ(refused.size(), 2) << refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(refused[0], QStringLiteral("question (no): ") + question);
    EXPECT_TRUE(refused[1].startsWith(QLatin1String("message: ")));
    // Refusing creates nothing, not even the db folder.
    EXPECT_FALSE(QDir(QFileInfo(path).absolutePath()).exists());

    // Yes: the folder and the empty database, nothing else shown.
    EXPECT_EQ(answered("yes"), QStringList{QStringLiteral("question (yes): ") + question});
    ASSERT_TRUE(QFile::exists(path));

    // The same file as the tool makes.
    QProcess tool;
    const QString made = reference.filePath(QStringLiteral("tallyset.mdb"));
    // The separate database tool creates a reference file with its create command.
    tool.start(QStringLiteral(TALLYSET_BINARY_DIR "/tallyset-db"), {QStringLiteral("create"), made});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // The program's new file must match the tool's file in schema, row counts and version; both
    // start with no expenses.
    EXPECT_EQ(Contents(path), Contents(made));
    EXPECT_TRUE(Contents(path).contains(QStringLiteral("Expenses rows: 0")));

    // The next start finds it and asks nothing.
    EXPECT_EQ(answered(""), QStringList());
    EXPECT_EQ(Contents(path), Contents(made));
}

TEST(MainProgramStart, UpgradesAFileOfAnOlderSchemaAndRefusesANewerOne)
{
    QTemporaryDir home, runtime;
    const QString path = home.path() + QStringLiteral("/Orvanta/Tallyset/db/tallyset.mdb");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // Builds a file of the first schema version, and the row snapshot taken next is the data that
    // the upgrade must keep.
    CreateSchemaV1Database(path);
    const QStringList rows = EveryRow(path);
    const auto start = [&] {
        QProcessEnvironment extra;
        // An empty answer list is set, and the checks that follow expect that no dialog is shown
        // at all.
        extra.insert(QStringLiteral("TALLYSET_TEST_ANSWERS"), QString());
        auto program = StartProgram(home.path(), runtime.path(), 800, extra);
        EXPECT_TRUE(program->waitForFinished(30000)) << "the program did not close itself";
        EXPECT_EQ(program->exitCode(), 0);
        return Dialogs(QString::fromUtf8(program->readAllStandardError()));
    };

    EXPECT_EQ(start(), QStringList());
    // After one start the file carries the current schema version and still holds exactly the same
    // rows.
    EXPECT_EQ(Contents(path).last(), QStringLiteral("user_version %1").arg(c_SchemaVersion));
    EXPECT_EQ(EveryRow(path), rows);
    // The upgrade's own copy, of the file as it was, and the day's copy (its
    // snapshot may be taken before or after the upgrade on its worker thread).
    const QDir backups(QFileInfo(path).absolutePath() + QStringLiteral("/backups"));
    const QStringList copies = backups.entryList({QStringLiteral("tallyset-*.mdb")}, QDir::Files);
    // Exactly two backup copies are expected in the backups folder next to the database.
    ASSERT_EQ(copies.size(), 2);
    int asItWas = 0;
    for (const QString &copy : copies) {
        EXPECT_EQ(EveryRow(backups.filePath(copy)), rows) << copy.toStdString();
        // At least one copy must still be at version 1, the file as it was before the upgrade.
        if (Contents(backups.filePath(copy)).last() == QStringLiteral("user_version 1"))
            ++asItWas;
    }
    EXPECT_GE(asItWas, 1);

    {
        TSqlConnection c;
        c.Open(TTempDatabase::ConnectionStringFor(path));
        // Marks the file as one version newer than the program knows; the connection closes when
        // the block ends, before the next start.
        c.Execute(QStringLiteral("pragma user_version = %1").arg(c_SchemaVersion + 1));
    }
    const QStringList newer = Contents(path);
    const QStringList refused = start();
    ASSERT_EQ(refused.size(), 1) << refused.join(QLatin1Char('\n')).toStdString();
    // A newer file is refused with a single message and no question, and the file is left exactly
    // as it was.
    EXPECT_TRUE(refused[0].startsWith(QLatin1String("message: ")) && refused[0].contains(QStringLiteral("более новой версией")))
        << refused[0].toStdString();
    EXPECT_EQ(Contents(path), newer);
}

} // namespace
