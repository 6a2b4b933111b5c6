/*
 * Tests the database layer against a temporary database file: connecting, statements and identity
 * values, query cursors (locate, save and restore position, sort, filter, listing into TStrings),
 * transaction guards with nested savepoints, noticing a restore, and counting changes. Most tests
 * use the DBEngineTest fixture, whose SetUp opens one connection on its own TTempDatabase. Its
 * helpers insert named rows through the library SQL templates and read the ID and Name of the
 * current row. CommittedCashTypes reads through a second connection, so it shows only what the
 * file really holds, not what the fixture's connection sees inside a transaction.
 */
#include "db/Classes.Backups.h"
#include "db/Constants.h"
#include "db/DBEngine.Core.h"
#include "db/Utils.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

namespace {

// gtest builds a new fixture for each test, so every test starts with an empty temporary database
// and its own connection.
class DBEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT_TRUE in SetUp is a fatal failure, and gtest then skips the test body instead of
        // running it without a connection.
        FDB = TDBConnection::Create();
        ASSERT_TRUE(FDB->Connect(FTemp.ConnectionString()));
    }

    int AddEntry(const QString &table, const QString &name)
    {
        // The name goes through QuotedProcess before it is put into the template. GetLastIdentity
        // then gives the ID the engine assigned to this insert on FDB.
        FDB->ExecSQL(Format(c_sqlLibNewRecord, {table, QuotedProcess(name)}));
        return FDB->GetLastIdentity();
    }
    // "А" (1), "В" (2), "Б" (3), "Г" (4) in CashTypes; by name: А, Б, В, Г.
    IQueryPtr OpenCashTypes()
    {
        // In a fresh table the inserts get IDs 1 to 4, so ID order differs from name order. This
        // lets the tests tell a row found by ID from a row reached by row number. The tests expect
        // c_sqlLibGetRecords to return the rows in name order.
        for (const char *name : {"А", "В", "Б", "Г"})
            AddEntry(c_tbCashTypes, QString::fromUtf8(name));
        IQueryPtr q = FDB->CreateQuery();
        q->Open(Format(c_sqlLibGetRecords, {c_tbCashTypes}));
        return q;
    }
    // Reads the field from the query's current row, so callers must first make sure the query is
    // open and on a row.
    static QString Name(const IQueryPtr &q) { return q->GetData()->FieldByName(c_fldName)->AsString(); }
    static int ID(const IQueryPtr &q) { return q->GetData()->FieldByName(c_fldID)->AsInteger(); }

    // Members are destroyed in reverse order of declaration, so the connection goes before the
    // temporary database.
    TTempDatabase FTemp;
    IDBConnectionPtr FDB;
};

// Calling Connect again on an active connection must succeed and keep it active.
TEST(DBConnection, ConnectsReconnectsAndRefusesMissingFile)
{
    TTempDatabase temp;
    IDBConnectionPtr db = TDBConnection::Create();
    EXPECT_FALSE(db->IsActive());
    EXPECT_TRUE(db->Connect(temp.ConnectionString()));
    EXPECT_TRUE(db->IsActive());
    EXPECT_TRUE(db->Connect(temp.ConnectionString()));
    EXPECT_TRUE(db->IsActive());

    // This path is in a folder of the temporary area that is never created. The test expects
    // Connect to throw and to create no file there.
    const QString missing = temp.Folder() + QStringLiteral("/db/tallyset.mdb");
    IDBConnectionPtr other = TDBConnection::Create();
    EXPECT_THROW(other->Connect(TTempDatabase::ConnectionStringFor(missing)), EDatabaseError);
    EXPECT_FALSE(other->IsActive());
    EXPECT_FALSE(QFile::exists(missing));
}

// Identity is per connection, not per table: after inserts into two tables it returns the last
// one, c. For example, a = 1 and b = 2 in IncomeTypes, and c = 1 in CashTypes.
TEST_F(DBEngineTest, GetLastIdentityIsTheLastInsertOnTheConnection)
{
    const int a = AddEntry(c_tbIncomeTypes, QStringLiteral("Зарплата"));
    const int b = AddEntry(c_tbIncomeTypes, QStringLiteral("Премия"));
    const int c = AddEntry(c_tbCashTypes, QStringLiteral("Карта"));
    EXPECT_EQ(FDB->GetLastIdentity(), c);
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1);

    IQueryPtr q = FDB->CreateQuery();
    q->Open(Format(c_sqlLibGetRecordID, {c_tbIncomeTypes, QStringLiteral("Премия")}));
    EXPECT_EQ(q->GetData()->Fields(0)->AsInteger(), b);

    // Deleting b does not free its ID. The next insert gets b + 1 (3 in the example), so IDs are
    // never reused after a delete.
    FDB->ExecSQL(Format(c_sqlDeleteRecordByID, {c_tbIncomeTypes, b}));
    EXPECT_EQ(AddEntry(c_tbIncomeTypes, QStringLiteral("Подарок")), b + 1);
}

// The second statement holds two commands joined by ';'. It must throw as a whole, and the count
// checks show that neither half ran: CashTypes keeps its one row and Tags stays empty.
TEST_F(DBEngineTest, ExecSQLRaisesTheEngineErrorAndRunsNoSecondStatement)
{
    AddEntry(c_tbCashTypes, QStringLiteral("Карта"));
    EXPECT_THROW(FDB->ExecSQL(QStringLiteral("insert into NoSuchTable(Name) values(\"x\")")), EDatabaseError);
    EXPECT_THROW(FDB->ExecSQL(QStringLiteral("insert into Tags(Name) values(\"x\"); delete from CashTypes")),
                 EDatabaseError);
    IQueryPtr q = FDB->CreateQuery();
    q->Open(Format(c_sqlLibGetRecords, {c_tbCashTypes}));
    EXPECT_EQ(q->GetData()->RecordCount(), 1);
    q->Open(Format(c_sqlLibGetRecords, {c_tbTags}));
    EXPECT_TRUE(q->IsEmpty());
}

// A failed Open must close the query, not leave it on the old result. Calls on the closed query
// must not throw, and a later Open works again.
TEST_F(DBEngineTest, FailedOpenLeavesTheQueryClosed)
{
    IQueryPtr q = OpenCashTypes();
    ASSERT_TRUE(q->Active());
    EXPECT_THROW(q->Open(QStringLiteral("select * from NoSuchTable")), EDatabaseError);
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(q->IsEmpty());
    q->LocateByID(1); // a closed query ignores it
    q->Open(Format(c_sqlLibGetRecords, {c_tbCashTypes}));
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(Name(q), QStringLiteral("А"));
}

// Each CreateQuery gives its own cursor, so moving a leaves b on its first row.
TEST_F(DBEngineTest, QueriesOfOneConnectionAreIndependent)
{
    IQueryPtr a = OpenCashTypes();
    IQueryPtr b = FDB->CreateQuery();
    EXPECT_FALSE(b->Active());
    b->Open(Format(c_sqlLibGetRecords, {c_tbCashTypes}));
    a->LocateByID(4);
    EXPECT_EQ(Name(a), QStringLiteral("Г"));
    EXPECT_EQ(Name(b), QStringLiteral("А"));
}

// One row of the LocateByIDTest table. Name becomes the suffix of the generated test name.
struct LocateCase
{
    const char *Name;
    int ID;
    const char *Expected; // the row standing on "В" before the call
};

class LocateByIDTest : public DBEngineTest, public ::testing::WithParamInterface<LocateCase>
{
};

// The test first moves to ID 2, so a locate that finds nothing shows up as staying on "В", not as
// a jump to row 1. For example, ID 99 leaves "В".
TEST_P(LocateByIDTest, MovesOnlyToAnExistingID)
{
    IQueryPtr q = OpenCashTypes();
    q->LocateByID(2);
    ASSERT_EQ(Name(q), QStringLiteral("В"));
    q->LocateByID(GetParam().ID);
    EXPECT_EQ(Name(q), QString::fromUtf8(GetParam().Expected));
}

// gtest needs each generated name to be unique and made only of letters, digits and underscores.
// The lambda takes it from LocateCase::Name.
INSTANTIATE_TEST_SUITE_P(IDs, LocateByIDTest, ::testing::Values(
    LocateCase{"Existing", 3, "Б"},
    LocateCase{"Last", 4, "Г"},
    LocateCase{"Missing", 99, "В"},
    LocateCase{"Zero", 0, "В"},
    LocateCase{"Negative", -1, "В"}),
    [](const auto &info) { return std::string(info.param.Name); });

// A TDBQuery is built straight on the engine so that KeyID can be read. -1 means there is no
// position to remember (closed, or no ID column), and 0 stands for an empty result.
TEST_F(DBEngineTest, SavePositionRemembersIDOrNothing)
{
    TDBQuery q(FDB->Engine());
    q.SavePosition();
    EXPECT_EQ(q.KeyID(), -1) << "closed";

    q.Open(Format(c_sqlLibGetRecords, {c_tbTags}));
    q.SavePosition();
    EXPECT_EQ(q.KeyID(), 0) << "empty result";
    // Restoring a saved empty position on an empty result must not throw and leaves the query
    // empty.
    q.RestorePosition();
    EXPECT_TRUE(q.IsEmpty());

    AddEntry(c_tbTags, QStringLiteral("море"));
    q.Open(QStringLiteral("select Name from Tags"));
    q.SavePosition();
    EXPECT_EQ(q.KeyID(), -1) << "no ID column";

    // The aliases rename both columns in other letter cases, and SavePosition still finds the ID
    // column.
    q.Open(QStringLiteral("select name as NAME, id as id from Tags"));
    q.SavePosition();
    EXPECT_EQ(q.KeyID(), 1) << "ID found in any letter case";
}

// Restoring finds the row by ID, not by row number. Adding "Аа" (ID 5) makes the name order А, Аа,
// Б, В, Г, so "В" moves from row 3 to row 4, and RestorePosition must land on row 4.
TEST_F(DBEngineTest, RestorePositionFindsTheRowAfterReopen)
{
    IQueryPtr q = OpenCashTypes();
    q->LocateByID(2); // "В", third by name
    q->SavePosition();
    AddEntry(c_tbCashTypes, QStringLiteral("Аа")); // sorts before "Б"
    q->Open(Format(c_sqlLibGetRecords, {c_tbCashTypes}));
    ASSERT_EQ(Name(q), QStringLiteral("А"));
    q->RestorePosition();
    EXPECT_EQ(ID(q), 2);
    EXPECT_EQ(q->GetData()->RecNo(), 4);

    // Once ID 2 is deleted, the saved ID matches no row, and the query must stay on row 1, where
    // Open left it.
    FDB->ExecSQL(Format(c_sqlDeleteRecordByID, {c_tbCashTypes, 2}));
    q->Open(Format(c_sqlLibGetRecords, {c_tbCashTypes}));
    q->RestorePosition();
    EXPECT_EQ(q->GetData()->RecNo(), 1) << "a vanished row leaves the query on its first row";
}

// The old entry in dst must be cleared. The objects carry the IDs in name order: А 1, Б 3, В 2, Г
// 4. Walking the rows leaves the cursor at Eof, not where LocateByID put it.
TEST_F(DBEngineTest, ToStringsListsNamesWithIDsAndClearsFirst)
{
    IQueryPtr q = OpenCashTypes();
    q->LocateByID(4);
    TStrings dst;
    dst.AddObject(QStringLiteral("старое"), 77);
    q->ToStrings(c_fldID, c_fldName, dst);
    EXPECT_EQ(dst.ToStringList(), (QStringList{"А", "Б", "В", "Г"}));
    ASSERT_EQ(dst.Count(), 4);
    EXPECT_EQ(dst.Objects(0), 1);
    EXPECT_EQ(dst.Objects(1), 3);
    EXPECT_EQ(dst.Objects(2), 2);
    EXPECT_EQ(dst.Objects(3), 4);
    EXPECT_TRUE(q->GetData()->Eof());

    q->Open(Format(c_sqlLibGetRecords, {c_tbTags}));
    q->ToStrings(c_fldID, c_fldName, dst);
    EXPECT_EQ(dst.Count(), 0);
}

// "Name DESC" gives the order Г, В, Б, А. The current row "Б" is kept and is now row 3.
TEST_F(DBEngineTest, SortKeepsTheCurrentRowAndOpenForgetsIt)
{
    IQueryPtr q = OpenCashTypes();
    q->LocateByID(3); // "Б"
    q->Sort(QStringLiteral("Name DESC"));
    EXPECT_EQ(Name(q), QStringLiteral("Б"));
    EXPECT_EQ(q->GetData()->RecNo(), 3);
    q->GetData()->First();
    EXPECT_EQ(Name(q), QStringLiteral("Г"));

    // An empty sort returns to the order of the SQL and still keeps the current row ("Г").
    q->Sort(QString());
    EXPECT_EQ(Name(q), QStringLiteral("Г"));
    q->GetData()->First();
    EXPECT_EQ(Name(q), QStringLiteral("А"));

    q->Sort(QStringLiteral("ID DESC"));
    q->Open(Format(c_sqlLibGetRecords, {c_tbCashTypes}));
    EXPECT_EQ(Name(q), QStringLiteral("А")) << "Open returns to the order of the SQL";

    // Sort on a query that was never opened throws, unlike LocateByID, which does nothing on a
    // closed query.
    IQueryPtr closed = FDB->CreateQuery();
    EXPECT_THROW(closed->Sort(QStringLiteral("Name ASC")), EDatabaseError);
}

// An empty filter when no filter is set must not move the cursor. The filter Name = 'Б' then
// leaves one row, ID 3.
TEST_F(DBEngineTest, FilterShowsMatchingRowsAndSurvivesOpen)
{
    IQueryPtr q = OpenCashTypes();
    q->LocateByID(2);
    q->Filter(QString());
    EXPECT_EQ(ID(q), 2) << "clearing no filter moves nothing";

    q->Filter(QStringLiteral("Name = 'Б'"));
    EXPECT_EQ(q->GetData()->RecordCount(), 1);
    EXPECT_EQ(ID(q), 3);

    AddEntry(c_tbCashTypes, QStringLiteral("Б"));
    AddEntry(c_tbCashTypes, QStringLiteral("O'Key"));
    // The filter stays after Open. With the second "Б" added, 2 rows match.
    q->Open(Format(c_sqlLibGetRecords, {c_tbCashTypes}));
    EXPECT_EQ(q->GetData()->RecordCount(), 2);

    // A quote inside the value is written twice in the filter expression.
    q->Filter(QStringLiteral("Name = 'O''Key'"));
    EXPECT_EQ(q->GetData()->RecordCount(), 1);
    EXPECT_EQ(Name(q), QStringLiteral("O'Key"));

    q->Filter(QStringLiteral("Name = 'нет такого'"));
    EXPECT_TRUE(q->IsEmpty());

    // Clearing the filter shows all 6 rows (4 + "Б" + "O'Key") and goes back to row 1.
    q->Filter(QString());
    EXPECT_EQ(q->GetData()->RecordCount(), 6);
    EXPECT_EQ(q->GetData()->RecNo(), 1);
}

// Names in CashTypes as another running program reads them from the file.
QStringList CommittedCashTypes(const TTempDatabase &temp)
{
    // Ordering by ID lists the names in the order they were inserted.
    const std::shared_ptr<TRowSet> rows = temp.OpenConnection()->Select("select Name from CashTypes order by ID");
    QStringList names;
    for (const QVector<QVariant> &row : rows->Rows)
        names << row[0].toString();
    return names;
}

// The guard's destructor rolls back when the exception leaves the block, so neither insert reaches
// the file.
TEST_F(DBEngineTest, TransactionGuardLeavesNothingOfAFailedSave)
{
    // Any exception, not only the engine's, rolls back everything since Begin.
    EXPECT_THROW(
        {
            TDBTransaction transaction(*FDB);
            AddEntry(c_tbCashTypes, QStringLiteral("Наличные"));
            AddEntry(c_tbCashTypes, QStringLiteral("Карта"));
            throw Exception(QStringLiteral("сбой посреди сохранения"));
        },
        Exception);
    EXPECT_EQ(CommittedCashTypes(FTemp), QStringList());
    // TransactionDepth back at 0 shows the guard ended its transaction; it did not just leave it
    // open.
    EXPECT_EQ(FDB->Engine().TransactionDepth(), 0);

    // A guard without Commit rolls back too, and the connection writes on afterwards.
    {
        TDBTransaction transaction(*FDB);
        AddEntry(c_tbCashTypes, QStringLiteral("Наличные"));
    }
    // Only the second connection proves the rollback. FDB would see its own uncommitted row.
    EXPECT_EQ(CommittedCashTypes(FTemp), QStringList());
    AddEntry(c_tbCashTypes, QStringLiteral("Вне транзакции"));
    EXPECT_EQ(CommittedCashTypes(FTemp), QStringList{QStringLiteral("Вне транзакции")});
}

// An inner guard that fails rolls back only its own part, like a savepoint. An inner Commit hands
// its rows to the outer transaction, so the file ends with "Наличные" and "Карта" but not
// "Отменённая".
TEST_F(DBEngineTest, TransactionGuardCommitKeepsTheSaveAndNestsAsSavepoints)
{
    {
        TDBTransaction outer(*FDB);
        AddEntry(c_tbCashTypes, QStringLiteral("Наличные"));
        try {
            TDBTransaction inner(*FDB);
            AddEntry(c_tbCashTypes, QStringLiteral("Отменённая"));
            throw Exception(QStringLiteral("сбой внутренней части"));
        } catch (const Exception &) {
        }
        {
            TDBTransaction inner(*FDB);
            AddEntry(c_tbCashTypes, QStringLiteral("Карта"));
            inner.Commit();
        }
        EXPECT_EQ(CommittedCashTypes(FTemp), QStringList()) << "nothing is kept before the outermost commit";
        outer.Commit();
        // A guard can commit only once. A second Commit throws EDatabaseError.
        EXPECT_THROW(outer.Commit(), EDatabaseError);
    }
    EXPECT_EQ(CommittedCashTypes(FTemp), (QStringList{QStringLiteral("Наличные"), QStringLiteral("Карта")}));
    EXPECT_EQ(FDB->Engine().TransactionDepth(), 0);
    // Without an open transaction, a direct Commit or Rollback on the connection throws.
    EXPECT_THROW(FDB->CommitTransaction(), EDatabaseError);
    EXPECT_THROW(FDB->RollbackTransaction(), EDatabaseError);
}

} // namespace

// Two running programs on one file: a restore by one (or by the tool) is
// noticed by the other at its next statement, which writes nothing.
TEST_F(DBEngineTest, AStatementAfterARestoreBySomeoneElseIsRefusedOnce)
{
    // The backup is taken after this first row only, so "Карта" and everything written later are
    // lost by the restore.
    const int kept = AddEntry(c_tbCashTypes, QStringLiteral("Наличные"));
    const QString backup = MakeBackup(FTemp.Path(), QDateTime(QDate(2024, 5, 14), QTime(9, 0)));
    AddEntry(c_tbCashTypes, QStringLiteral("Карта"));

    IDBConnectionPtr other = TDBConnection::Create();
    ASSERT_TRUE(other->Connect(FTemp.ConnectionString()));
    // A second connection writes to the same file. The next statement on FDB must not count this
    // as a restore.
    other->ExecSQL(Format(c_sqlLibNewRecord, {c_tbCashTypes, QuotedProcess(QStringLiteral("Вклад"))}));
    int noticed = 0;
    static_cast<TDBConnection &>(*FDB).SetRestoredHandler([&] { ++noticed; });
    // The handler stays at 0 here, and the first ID 1 in IncomeTypes shows the insert ran
    // normally.
    EXPECT_EQ(AddEntry(c_tbIncomeTypes, QStringLiteral("Зарплата")), 1) << "another program's writes are no restore";

    RestoreDatabase(backup, FTemp.Path(), QDateTime(QDate(2024, 5, 15), QTime(9, 0)));

    // A write and a read, each the first statement after a restore.
    using TStatement = std::function<void(IDBConnection &)>;
    // One write and one read, so both kinds of statement are checked as the first one after a
    // restore.
    const TStatement statements[] = {
        [](IDBConnection &db) { db.ExecSQL(Format(c_sqlLibNewRecord, {c_tbCashTypes, QuotedProcess(QStringLiteral("Новая"))})); },
        [](IDBConnection &db) { db.CreateQuery()->Open(Format(c_sqlLibGetRecords, {c_tbCashTypes})); },
    };
    for (const TStatement &statement : statements) {
        noticed = 0;
        // The second run restores again, so that the read is also the first statement after a
        // restore.
        if (&statement != &statements[0])
            RestoreDatabase(backup, FTemp.Path(), QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        try {
            // The statement must throw EDatabaseRestored and call the handler exactly once. The
            // restored file must not receive its row.
            statement(*FDB);
            ADD_FAILURE() << "the statement after a restore ran";
        } catch (const EDatabaseRestored &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("восстановили"))) << e.Message().toStdString();
        }
        EXPECT_EQ(noticed, 1);
    }

    // The file holds the copy, nothing of the refused statements; work goes on with it.
    noticed = 0;
    // The refusal happens only once: the next statement runs on the restored copy, which holds
    // just the kept row.
    IQueryPtr q = FDB->CreateQuery();
    q->Open(Format(c_sqlLibGetRecords, {c_tbCashTypes}));
    ASSERT_EQ(q->GetData()->RecordCount(), 1);
    EXPECT_EQ(ID(q), kept);
    // The restored copy gives the next ID as kept + 1 again, the same ID the lost "Карта" had. The
    // handler stays silent.
    EXPECT_EQ(AddEntry(c_tbCashTypes, QStringLiteral("Карта")), kept + 1);
    EXPECT_EQ(noticed, 0);
}

// ChangeCount counts rows written, not statements, and a reconnect does not reset it: two inserts
// and one delete give 3.
TEST_F(DBEngineTest, ChangeCountCountsWrittenRowsOverReconnections)
{
    auto &connection = static_cast<TDBConnection &>(*FDB);
    EXPECT_EQ(connection.ChangeCount(), 0);
    IQueryPtr q = FDB->CreateQuery();
    q->Open(Format(c_sqlLibGetRecords, {c_tbCashTypes}));
    EXPECT_EQ(connection.ChangeCount(), 0) << "reading changes nothing";
    AddEntry(c_tbCashTypes, QStringLiteral("Карта"));
    AddEntry(c_tbCashTypes, QStringLiteral("Вклад"));
    ASSERT_TRUE(FDB->Connect(FTemp.ConnectionString()));
    FDB->ExecSQL(Format(c_sqlDeleteRecordByID, {c_tbCashTypes, 1}));
    EXPECT_EQ(connection.ChangeCount(), 3);
}

