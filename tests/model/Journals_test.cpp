/*
 * Tests the income, expense and transfer journals against a fixture database. Each test builds a
 * journal on a query from a TTallysetManager, opens a period through that manager, then adds,
 * updates or deletes records. It checks both the stored table rows and what the journal's current
 * record and listed IDs show. Stored rows are read with direct SQL through the fixture's Scalar,
 * Count and Column helpers, and some tests use a second connection, which sees only committed
 * data. Failure cases inject errors through a denied column read, a commit hook or a second
 * connection's delete, then check that no transaction is left open and that the journal lists what
 * the file holds.
 */
#include "ModelFixture.h"
#include "support/DeniedColumnRead.h"

#include "db/Classes.TallysetManager.h"
#include "db/Constants.h"
#include "model/Classes.Journals.h"
#include "platform/Format.h"

#include <cmath>
#include <memory>

namespace
{

// Seeds two cash types, one income type and one expense type, and keeps one period manager whose
// queries back every journal made by NewJournal.
class JournalsTest : public TModelTest
{
protected:
    JournalsTest()
    {
        // The IDs from AddName are kept so records can link to them and the link columns can be
        // compared against them.
        FCard = AddName(QStringLiteral("CashTypes"), QStringLiteral("Карта"));
        FCash = AddName(QStringLiteral("CashTypes"), QStringLiteral("Наличные"));
        FSalary = AddName(QStringLiteral("IncomeTypes"), QStringLiteral("Зарплата"));
        FFood = AddName(QStringLiteral("ExpenseTypes"), QStringLiteral("Еда"));
        // The manager is created after the names exist, and the period set on it decides which
        // rows the journals list.
        FManager = TTallysetManager::Create(FDB);
    }

    std::shared_ptr<TCommonJournal> NewJournal(TJournalClass journalClass)
    {
        // Each call adds a new query to the shared manager, so the journal follows OpenPeriod and
        // SetPlannedInclude on FManager rather than a period of its own.
        return journalClass(FDB, FManager->AddQuery());
    }
    // The working period of December 2011 (by default), opened like the main window does.
    void OpenPeriod(TDateTime bdate = D(2011, 12, 1), TDateTime edate = D(2011, 12, 31), bool planned = false)
    {
        FManager->SetBDate(bdate);
        FManager->SetEDate(edate);
        FManager->SetPlannedInclude(planned);
        FManager->SetIDSet(QString());
        // Refresh comes last so the query reopens with the dates, the planned flag and the ID set
        // all in place.
        FManager->Refresh();
    }
    // Builds an unsaved income record on the card cash type and the salary income type. The
    // expense tests reuse it and overwrite only ExpenseType.
    TJournalRecord Income(TDateTime date, double sum, bool planned = false)
    {
        TJournalRecord rec = TJournalRecord::Create(date);
        rec.IncomeCashType() = TLink::Create(FCard, QString());
        rec.IncomeType() = TLink::Create(FSalary, QString());
        rec.Sum = sum;
        rec.Planned = planned;
        return rec;
    }
    static QStringList IDs(const std::shared_ptr<TCommonJournal> &journal)
    {
        // Reads the ID column of the rows the journal's query holds, in query order, which is how
        // the tests see what the journal lists.
        return Column(journal->GetQuery()->GetQuery(), QStringLiteral("ID"));
    }

    // IDs of the seeded names, zero until the constructor sets them.
    int FCard = 0, FCash = 0, FSalary = 0, FFood = 0;
    std::shared_ptr<TTallysetManager> FManager;
};

// Every journal kind stores its links in its own columns and reads them back.
struct TKindCase
{
    // Factory that builds the journal under test from the database and a manager query.
    TJournalClass Class;
    TJournalKind Kind;
    // Table the journal writes to, and the columns that must receive Link1 and Link2 for that
    // kind.
    const char *Table;
    const char *Link1Column;
    const char *Link2Column;
};

// Names each parameterized case by its table, so a failure shows which journal kind broke.
void PrintTo(const TKindCase &c, std::ostream *os)
{
    *os << c.Table;
}

class JournalKindsTest : public JournalsTest, public ::testing::WithParamInterface<TKindCase>
{
};

// The record is given ID 777 to check that AddRecord ignores it and returns the ID the database
// gave the new row.
TEST_P(JournalKindsTest, AddStoresEveryFieldAndReadsItBack)
{
    const TKindCase c = GetParam();
    std::shared_ptr<TCommonJournal> journal = NewJournal(c.Class);
    EXPECT_EQ(journal->GetKind(), c.Kind);
    OpenPeriod();

    // Link2 must point into the kind's second list: the salary type for incomes, the food type for
    // expenses, and the cash type for transfers, whose second link is the destination cash type.
    const int link2 = c.Kind == jkIncomes ? FSalary : c.Kind == jkExpenses ? FFood : FCash;
    const QString link2Name = c.Kind == jkIncomes   ? QStringLiteral("Зарплата")
                              : c.Kind == jkExpenses ? QStringLiteral("Еда")
                                                     : QStringLiteral("Наличные");
    TJournalRecord rec = TJournalRecord::Create(D(2011, 12, 5));
    rec.Link1 = TLink::Create(FCard, QString());
    rec.Link2 = TLink::Create(link2, QString());
    rec.Sum = 12.5;
    // Double quotes and a percent sign check that the description reaches the column unchanged by
    // quoting or by argument substitution.
    rec.Description = QStringLiteral("Сказал \"да\", 100%");
    rec.ID = 777;

    const TJournalRecord added = journal->AddRecord(rec);
    ASSERT_GT(added.ID, 0);
    EXPECT_NE(added.ID, 777);

    // Shared tail of the column checks, e.g. " from Incomes where ID = 5" for an income saved with
    // ID 5.
    const QString where = QStringLiteral(" from %1 where ID = %2").arg(QLatin1String(c.Table)).arg(added.ID);
    EXPECT_EQ(Scalar(QStringLiteral("select %1").arg(QLatin1String(c.Link1Column)) + where).toInt(), FCard);
    EXPECT_EQ(Scalar(QStringLiteral("select %1").arg(QLatin1String(c.Link2Column)) + where).toInt(), link2);
    // The date must be stored as SQLite text in year-month-day form, so its storage type is
    // checked along with the value.
    EXPECT_EQ(Scalar(QStringLiteral("select typeof(OperationDate) || ' ' || OperationDate") + where).toString(),
              QStringLiteral("text 2011-12-05"));
    EXPECT_EQ(Scalar(QStringLiteral("select SumValue") + where).toDouble(), 12.5);
    EXPECT_EQ(Scalar(QStringLiteral("select Planned") + where).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select Description") + where).toString(), rec.Description);

    // The journal is positioned on the new row. The link names come back filled from the database,
    // although the record was saved with empty names.
    const TJournalRecord read = journal->GetCurrentRecord();
    EXPECT_EQ(read.ID, added.ID);
    EXPECT_EQ(read.Date, D(2011, 12, 5));
    EXPECT_FALSE(read.Planned);
    EXPECT_EQ(read.Sum, 12.5);
    EXPECT_EQ(read.Description, rec.Description);
    EXPECT_EQ(read.Link1.ID, FCard);
    EXPECT_EQ(read.Link1.Name, QStringLiteral("Карта"));
    EXPECT_EQ(read.Link2.ID, link2);
    EXPECT_EQ(read.Link2.Name, link2Name);
}

// Transfers link two cash types, so their columns are SrcCashTypeID and DstCashTypeID instead of
// CashTypeID and TypeID.
INSTANTIATE_TEST_SUITE_P(Kinds, JournalKindsTest,
                         ::testing::Values(TKindCase{&TIncomesJournal::New, jkIncomes, "Incomes", "CashTypeID", "TypeID"},
                                           TKindCase{&TExpensesJournal::New, jkExpenses, "Expenses", "CashTypeID", "TypeID"},
                                           TKindCase{&TTransfersJournal::New, jkTransfers, "Transfers", "SrcCashTypeID",
                                                     "DstCashTypeID"}));

// The period ends on 30 December, so a record on the 31st is stored but not listed. A planned
// record is stored but hidden while planned records are excluded. In both cases the current record
// becomes the first listed row instead of the new one.
TEST_F(JournalsTest, AddPositionsOnTheNewRecordOnlyWhenItIsListed)
{
    std::shared_ptr<TCommonJournal> journal = NewJournal(&TIncomesJournal::New);
    const int first = AddIncome(D(2011, 12, 2), FSalary, FCard, 10);
    const int second = AddIncome(D(2011, 12, 3), FSalary, FCard, 20);
    OpenPeriod(D(2011, 12, 1), D(2011, 12, 30));

    const int inside = journal->AddRecord(Income(D(2011, 12, 10), 30)).ID;
    EXPECT_EQ(journal->GetCurrentRecord().ID, inside);

    const int after = journal->AddRecord(Income(D(2011, 12, 31), 40)).ID;
    EXPECT_EQ(Count(QStringLiteral("Incomes where ID = %1").arg(after)), 1);
    EXPECT_EQ(journal->GetCurrentRecord().ID, first);

    const int planned = journal->AddRecord(Income(D(2011, 12, 20), 50, true)).ID;
    EXPECT_EQ(Scalar(QStringLiteral("select Planned from Incomes where ID = %1").arg(planned)).toInt(), 1);
    EXPECT_EQ(journal->GetCurrentRecord().ID, first);
    EXPECT_EQ(IDs(journal), (QStringList{QString::number(first), QString::number(second), QString::number(inside)}));

    // Setting the planned flag on the manager alone, with no Refresh, changes the journal's list;
    // the record dated the 31st stays out.
    FManager->SetPlannedInclude(true);
    EXPECT_EQ(IDs(journal), (QStringList{QString::number(first), QString::number(second), QString::number(inside),
                                         QString::number(planned)}));
}

// Moves the second expense to another cash type, expense type and date while the journal stays on
// it. The sum 99.999 reads back as 100.0 because amounts are written with two decimals, and the
// first expense keeps its sum of 10.
TEST_F(JournalsTest, UpdateRewritesTheRecordAndStaysOnIt)
{
    std::shared_ptr<TCommonJournal> journal = NewJournal(&TExpensesJournal::New);
    const int cafe = AddName(QStringLiteral("ExpenseTypes"), QStringLiteral("Кафе"));
    const int first = AddExpense(D(2011, 12, 2), FFood, FCard, 10);
    const int second = AddExpense(D(2011, 12, 3), FFood, FCard, 20);
    OpenPeriod();

    TJournalRecord rec = TJournalRecord::Create(D(2011, 12, 4));
    rec.ID = second;
    rec.ExpenseCashType() = TLink::Create(FCash, QString());
    rec.ExpenseType() = TLink::Create(cafe, QString());
    rec.Sum = 99.999;
    rec.Planned = false;
    rec.Description = QStringLiteral("обед");
    journal->UpdateRecord(rec);

    const TJournalRecord read = journal->GetCurrentRecord();
    EXPECT_EQ(read.ID, second);
    EXPECT_EQ(read.Link1.Name, QStringLiteral("Наличные"));
    EXPECT_EQ(read.Link2.Name, QStringLiteral("Кафе"));
    EXPECT_EQ(read.Sum, 100.0);
    EXPECT_EQ(read.Date, D(2011, 12, 4));
    EXPECT_EQ(read.Description, QStringLiteral("обед"));
    EXPECT_EQ(Scalar(QStringLiteral("select SumValue from Expenses where ID = %1").arg(first)).toDouble(), 10.0);
}

// Another running copy deletes a record while this one edits it.
TEST_F(JournalsTest, UpdatingARecordDeletedMeanwhileSaysSoWritesNothingAndRefreshes)
{
    // Runs for incomes and expenses. Only expenses carry tags, so the tag tables must stay empty
    // when the update is refused.
    const TJournalClass classes[] = {&TIncomesJournal::New, &TExpensesJournal::New};
    for (TJournalClass journalClass : classes) {
        std::shared_ptr<TCommonJournal> journal = NewJournal(journalClass);
        const bool expenses = journal->GetKind() == jkExpenses;
        const QString table = journal->TableName();
        SCOPED_TRACE(table.toStdString());
        OpenPeriod();
        TJournalRecord rec = Income(D(2011, 12, 2), 10);
        if (expenses)
            rec.ExpenseType() = TLink::Create(FFood, QString());
        rec.Tags = expenses ? QStringLiteral("старый") : QString();
        rec = journal->AddRecord(rec);
        ASSERT_EQ(IDs(journal), QStringList{QString::number(rec.ID)});

        // The delete runs on a second connection, so this journal's query still lists the row when
        // UpdateRecord runs.
        FTemp.OpenConnection()->Execute(QStringLiteral("delete from %1 where ID = %2").arg(table).arg(rec.ID));
        rec.Sum = 20;
        rec.Tags = expenses ? QStringLiteral("новый") : QString();
        try {
            // UpdateRecord must throw with c_msgRecordNoLongerExists; reaching the next line means
            // the update went through.
            journal->UpdateRecord(rec);
            ADD_FAILURE() << "the update went through";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c_msgRecordNoLongerExists);
        }
        // Nothing is written: no row is recreated, and no tag link or new tag is added. The
        // journal has refreshed to an empty list, and no transaction stays open.
        EXPECT_EQ(Count(table), 0);
        EXPECT_EQ(Count(QStringLiteral("ExpensesTags")), 0);
        EXPECT_EQ(Count(QStringLiteral("Tags where Name = \"новый\"")), 0);
        EXPECT_EQ(IDs(journal), QStringList{});
        EXPECT_EQ(FDB->Engine().TransactionDepth(), 0);
    }
}

// The save is committed before the journal reopens: a reopen that fails leaves
// the record stored and says so; a commit that fails leaves the journal showing
// what the file holds.
TEST_F(JournalsTest, AFailedReopenAfterASaveKeepsTheSavedRecordAndSaysSo)
{
    std::shared_ptr<TCommonJournal> journal = NewJournal(&TExpensesJournal::New);
    OpenPeriod();
    // The journal's list reads the cash types' names; the save itself does not.
    auto denied = std::make_unique<TDeniedColumnRead>(FDB->Engine().Handle(), "CashTypes", "Name");
    TJournalRecord rec = Income(D(2011, 12, 2), 10);
    rec.ExpenseType() = TLink::Create(FFood, QString());
    rec.Tags = QStringLiteral("море");
    // Only the text before the message's first percent sign is compared, so whatever fills it from
    // that sign on does not matter.
    const QString prefix = c_msgSavedButNotShown.left(c_msgSavedButNotShown.indexOf(QLatin1Char('%')));
    try {
        journal->AddRecord(rec);
        ADD_FAILURE() << "the reopen went through";
    } catch (const ESavedNotShown &e) {
        EXPECT_TRUE(e.Message().startsWith(prefix)) << e.Message().toStdString();
    }
    // The journal could not show the new row, so its ID is taken as the highest ID in Expenses.
    const int id = Scalar(QStringLiteral("select max(ID) from Expenses")).toInt();
    EXPECT_EQ(Count(QStringLiteral("ExpensesTags where OwnerID = %1").arg(id)), 1);

    rec.ID = id;
    rec.Sum = 20;
    // With the read still denied, an update and a SaveTags on the saved record both commit and
    // then throw ESavedNotShown.
    EXPECT_THROW(journal->UpdateRecord(rec), ESavedNotShown);
    EXPECT_THROW(journal->GetTagsManager()->SaveTags(QStringLiteral("отпуск"), id), ESavedNotShown);
    EXPECT_EQ(FDB->Engine().TransactionDepth(), 0);
    // Ends the denied read on the fixture's connection.
    denied.reset();

    // A separate connection sees only committed data, so the sum of 20 and the tag text it reads
    // prove both later saves were committed.
    auto other = FTemp.OpenConnection();
    EXPECT_EQ(other->Select(QStringLiteral("select SumValue from Expenses where ID = %1").arg(id))->Rows.at(0).at(0).toDouble(), 20.0);
    EXPECT_EQ(other->Select(QStringLiteral("select Tags from Expenses where ID = %1").arg(id))->Rows.at(0).at(0).toString(),
              QStringLiteral("отпуск"));
}

TEST_F(JournalsTest, AFailedCommitRaisesAndTheJournalShowsWhatTheFileHolds)
{
    std::shared_ptr<TCommonJournal> journal = NewJournal(&TExpensesJournal::New);
    OpenPeriod();
    TJournalRecord rec = Income(D(2011, 12, 2), 10);
    rec.ExpenseType() = TLink::Create(FFood, QString());
    rec = journal->AddRecord(rec);

    // A commit hook returning nonzero makes SQLite turn each commit into a rollback, so both the
    // add and the update throw EDatabaseError.
    sqlite3_commit_hook(FDB->Engine().Handle(), [](void *) { return 1; }, nullptr);
    TJournalRecord second = rec;
    second.Tags = QStringLiteral("море");
    EXPECT_THROW(journal->AddRecord(second), EDatabaseError);
    TJournalRecord changed = rec;
    changed.Sum = 99;
    EXPECT_THROW(journal->UpdateRecord(changed), EDatabaseError);
    sqlite3_commit_hook(FDB->Engine().Handle(), nullptr, nullptr);

    EXPECT_EQ(FDB->Engine().TransactionDepth(), 0);
    // Only the first record is listed, and no tag from the failed add exists.
    EXPECT_EQ(IDs(journal), QStringList{QString::number(rec.ID)});
    // Comparing the journal's sums with a fresh query shows the failed update's 99 was not left in
    // the journal's list.
    EXPECT_EQ(Column(journal->GetQuery()->GetQuery(), QStringLiteral("SumValue")),
              Column(QStringLiteral("select SumValue from Expenses order by ID"), QStringLiteral("SumValue")));
    EXPECT_EQ(Count(QStringLiteral("Tags")), 0);
}

// After a delete the journal moves to the row that followed. When no row follows, it moves to a
// remaining row, and deleting from an empty list removes nothing.
TEST_F(JournalsTest, DeleteMovesToTheRowThatFollowed)
{
    std::shared_ptr<TCommonJournal> journal = NewJournal(&TTransfersJournal::New);
    journal->SetLib(std::make_shared<TCashTypesLib>(FDB), std::make_shared<TCashTypesLib>(FDB));
    const int a = AddTransfer(D(2011, 12, 1), FCard, FCash, 1);
    const int b = AddTransfer(D(2011, 12, 2), FCard, FCash, 2);
    const int c = AddTransfer(D(2011, 12, 3), FCash, FCard, 3);
    OpenPeriod();
    ASSERT_EQ(journal->GetCurrentRecord().ID, a);

    journal->DeleteCurrentRecord();
    EXPECT_EQ(Count(QStringLiteral("Transfers where ID = %1").arg(a)), 0);
    EXPECT_EQ(journal->GetCurrentRecord().ID, b);

    // Deleting the last row leaves the journal on one of the remaining rows.
    journal->GetQuery()->GetQuery()->LocateByID(c);
    journal->DeleteRecord(c);
    EXPECT_EQ(journal->GetCurrentRecord().ID, b);

    journal->DeleteCurrentRecord();
    EXPECT_TRUE(journal->GetQuery()->GetQuery()->IsEmpty());
    // On an empty journal the delete runs for identity -1 and matches nothing.
    AddTransfer(D(2012, 1, 5), FCard, FCash, 4);
    EXPECT_NO_THROW(journal->DeleteCurrentRecord());
    // The January transfer lies outside the opened December period, so it is not listed and stays
    // stored.
    EXPECT_EQ(Count(QStringLiteral("Transfers")), 1);
}

// Both before any period is opened and on an empty period, GetCurrentRecord gives a fresh record:
// ID and link IDs of -1, zero sum, not planned, no tags, and a date of about now.
TEST_F(JournalsTest, CurrentRecordOfAnEmptyJournalIsFresh)
{
    std::shared_ptr<TCommonJournal> journal = NewJournal(&TExpensesJournal::New);
    const TJournalRecord closed = journal->GetCurrentRecord();
    EXPECT_EQ(closed.ID, -1);
    OpenPeriod();
    const TDateTime before = Now();
    const TJournalRecord rec = journal->GetCurrentRecord();
    EXPECT_EQ(rec.ID, -1);
    EXPECT_EQ(rec.Link1.ID, -1);
    EXPECT_EQ(rec.Link2.ID, -1);
    EXPECT_EQ(rec.Sum, 0.0);
    EXPECT_FALSE(rec.Planned);
    EXPECT_TRUE(rec.Tags.isEmpty());
    // 1.0 / 24 / 60 of a day is one minute, so the fresh date must fall within a minute of the
    // time taken before the call.
    EXPECT_LE(std::fabs(rec.Date - before), 1.0 / 24 / 60);
}

// A comma decimal separator is set before saving, and a point is expected afterwards. Stored sums
// are rounded to two decimals, e.g. 1234.567 to 1234.57 and -5.004 to -5.0.
TEST_F(JournalsTest, SavingSwitchesTheDecimalSeparatorAndWritesAmountsWithTwoDecimals)
{
    std::shared_ptr<TCommonJournal> journal = NewJournal(&TIncomesJournal::New);
    OpenPeriod();
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    const struct
    {
        double Sum;
        double Stored;
    } cases[] = {{1234.567, 1234.57}, {12.5, 12.5}, {-5.004, -5.0}};
    for (const auto &c : cases)
    {
        const int id = journal->AddRecord(Income(D(2011, 12, 1), c.Sum)).ID;
        EXPECT_EQ(Scalar(QStringLiteral("select SumValue from Incomes where ID = %1").arg(id)).toDouble(), c.Stored)
            << c.Sum;
    }
    EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char('.'));
}

// For each separator pair, both AddRecord and UpdateRecord leave a point as the decimal separator
// and a different thousands separator. A point thousands separator becomes a no-break space, a
// no-break space stays, and a comma beside a point decimal stays.
TEST_F(JournalsTest, SavingNeverLeavesTheThousandsSeparatorEqualToTheDecimalOne)
{
    std::shared_ptr<TCommonJournal> journal = NewJournal(&TIncomesJournal::New);
    OpenPeriod();
    const QChar nbsp(0x00A0);
    const struct
    {
        QChar Decimal, Thousand; // before the save, as the locale gave them
        QString Shown;           // 1234567.891 with ",0.00" after the save
    } cases[] = {
        {QLatin1Char(','), QLatin1Char('.'), QStringLiteral("1\u00A0234\u00A0567.89")}, // de_DE
        {QLatin1Char(','), nbsp, QStringLiteral("1\u00A0234\u00A0567.89")},             // ru_RU
        {QLatin1Char('.'), QLatin1Char(','), QStringLiteral("1,234,567.89")},             // en_US
    };
    for (const auto &c : cases)
    {
        for (bool update : {false, true})
        {
            // Labels each run with both separators and the add-or-update flag.
            SCOPED_TRACE(QStringLiteral("%1%2 %3").arg(c.Decimal, c.Thousand).arg(update).toStdString());
            FormatSettings().DecimalSeparator = c.Decimal;
            FormatSettings().ThousandSeparator = c.Thousand;
            TJournalRecord rec = Income(D(2011, 12, 1), 1234567.891);
            if (update)
            {
                // The update case first stores a row with sum 1 directly, then rewrites it through
                // the journal with the large sum.
                rec.ID = AddIncome(D(2011, 12, 1), FSalary, FCard, 1);
                journal->UpdateRecord(rec);
            }
            else
                journal->AddRecord(rec);
            EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char('.'));
            EXPECT_EQ(FormatFloat(QStringLiteral(",0.00"), 1234567.891), c.Shown);
        }
    }
}

// GetLib takes 0 for the first list and 1 for the second as passed to SetLib; any other index,
// negative included, throws Exception.
TEST_F(JournalsTest, ListsAreHeldByIndex)
{
    std::shared_ptr<TCommonJournal> journal = NewJournal(&TIncomesJournal::New);
    auto cash = std::make_shared<TCashTypesLib>(FDB);
    auto kinds = std::make_shared<TIncomeTypesLib>(FDB);
    journal->SetLib(cash, kinds);
    EXPECT_EQ(journal->GetLib(0), cash);
    EXPECT_EQ(journal->GetLib(1), kinds);
    EXPECT_THROW(journal->GetLib(2), Exception);
    EXPECT_THROW(journal->GetLib(-1), Exception);
}

// A journal without a period manager follows the period set on itself.
TEST_F(JournalsTest, OwnQueryFollowsItsOwnPeriod)
{
    // Created without a manager query, so the period setters on the journal itself decide its
    // rows.
    std::shared_ptr<TCommonJournal> journal = TIncomesJournal::New(FDB);
    const int nov = AddIncome(D(2011, 11, 30), FSalary, FCard, 1);
    const int dec = AddIncome(D(2011, 12, 1), FSalary, FCard, 2);
    const int planned = AddIncome(D(2011, 12, 2), FSalary, FCard, 3, true);
    journal->SetBDate(D(2011, 12, 1));
    journal->SetEDate(D(2011, 12, 31));
    journal->SetIncludePlanned(false);
    journal->Refresh();
    EXPECT_EQ(IDs(journal), QStringList{QString::number(dec)});
    // After the first Refresh, changing the planned flag or the start date updates the list with
    // no further Refresh call.
    journal->SetIncludePlanned(true);
    EXPECT_EQ(IDs(journal), (QStringList{QString::number(dec), QString::number(planned)}));
    journal->SetBDate(D(2011, 11, 1));
    EXPECT_EQ(IDs(journal), (QStringList{QString::number(nov), QString::number(dec), QString::number(planned)}));
}

} // namespace
