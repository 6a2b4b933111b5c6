// Undo and redo of journal records and list entries, and the bin, on a real file.
#include "ModelFixture.h"

#include "db/Classes.TallysetManager.h"
#include "db/Constants.h"
#include "model/Classes.Bin.h"
#include "model/Classes.History.h"
#include "model/Classes.Journals.h"
#include "model/Classes.Libs.h"
#include "platform/Format.h"
#include "platform/SqlEngine.h"

#include <QDateTime>
#include <map>
#include <random>

namespace
{

using TTableDump = std::map<QString, QStringList>;

class HistoryTest : public TModelTest
{
protected:
    HistoryTest()
    {
        FHistory = std::make_unique<THistory>(FDB);
        FCard = AddName(c_tbCashTypes, QStringLiteral("Карта"));
        FCash = AddName(c_tbCashTypes, QStringLiteral("Наличные"));
        FSalary = AddName(c_tbIncomeTypes, QStringLiteral("Зарплата"));
        FFood = AddName(c_tbExpenseTypes, QStringLiteral("Еда"));
        FManager = TTallysetManager::Create(FDB);
        FCashTypes = std::make_shared<TCashTypesLib>(FDB);
        FIncomeTypes = std::make_shared<TIncomeTypesLib>(FDB);
        FExpenseTypes = std::make_shared<TExpenseTypesLib>(FDB);
        FJournals[jkIncomes] = TIncomesJournal::New(FDB, FManager->AddQuery());
        FJournals[jkExpenses] = TExpensesJournal::New(FDB, FManager->AddQuery());
        FJournals[jkTransfers] = TTransfersJournal::New(FDB, FManager->AddQuery());
        FJournals[jkIncomes]->SetLib(FCashTypes, FIncomeTypes);
        FJournals[jkExpenses]->SetLib(FCashTypes, FExpenseTypes);
        FJournals[jkTransfers]->SetLib(FCashTypes, FCashTypes);
        FManager->SetBDate(D(2026, 1, 1));
        FManager->SetEDate(D(2026, 12, 31));
        FManager->SetPlannedInclude(true);
        FManager->SetIDSet(QString());
        FManager->Refresh();
    }

    TJournalRecord Expense(double sum, const QString &tags, TDateTime date = 0)
    {
        TJournalRecord rec = TJournalRecord::Create(date ? date : D(2026, 12, 11));
        rec.ExpenseCashType() = TLink::Create(FCard, QString());
        rec.ExpenseType() = TLink::Create(FFood, QString());
        rec.Sum = sum;
        rec.Description = QStringLiteral("Рынок \"у дома\"");
        rec.Tags = tags;
        return rec;
    }

    // Every table of the file as sorted row texts. The bin's DeletedAt is left
    // out (a redo deletes again, later) and so is sqlite_sequence: identities
    // are never reused, so counters only grow.
    TTableDump Dump(TSqlConnection &db)
    {
        TTableDump dump;
        auto tables = db.Select(QStringLiteral(
            "select name from sqlite_master where type = 'table' and name not like 'sqlite_%' order by name"));
        for (const auto &row : tables->Rows) {
            const QString table = row[0].toString();
            auto rows = db.Select(QStringLiteral("select * from ") + table);
            QStringList lines;
            for (const auto &r : rows->Rows) {
                QStringList cells;
                for (int c = 0; c < r.size(); ++c)
                    if (rows->ColumnNames[c] != QLatin1String("DeletedAt"))
                        cells << rows->ColumnNames[c] + QLatin1Char('=') + r[c].toString();
                lines << cells.join(QLatin1Char('|'));
            }
            lines.sort();
            dump[table] = lines;
        }
        return dump;
    }
    TTableDump Dump() { return Dump(FDB->Engine()); }

    static void ExpectSameFile(const TTableDump &expected, const TTableDump &actual)
    {
        ASSERT_EQ(expected.size(), actual.size());
        for (const auto &[table, rows] : expected)
            EXPECT_EQ(rows, actual.at(table)) << "table " << table.toStdString();
    }

    std::unique_ptr<THistory> FHistory;
    int FCard = 0, FCash = 0, FSalary = 0, FFood = 0;
    std::shared_ptr<TTallysetManager> FManager;
    ITallysetLibPtr FCashTypes, FIncomeTypes, FExpenseTypes;
    std::shared_ptr<TCommonJournal> FJournals[3];
};

// A long seeded run of adds, edits and deletes over the three journals and the
// lists: undone to the start and redone to the end, the file matches table by
// table; after a restart the bin still holds the deleted records, restorable.
TEST_F(HistoryTest, RandomRunUndoneToTheStartAndRedoneToTheEnd)
{
    std::mt19937 random(20261213);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    const QStringList tagPool = {QStringLiteral("еда"), QStringLiteral("Дети"), QStringLiteral("рынок"),
                                 QStringLiteral("\"отпуск море\""), QStringLiteral("кафе")};
    const ITallysetLibPtr libs[] = {FCashTypes, FIncomeTypes, FExpenseTypes};
    auto ids = [&](const QString &table) {
        QList<int> result;
        const auto rows = FDB->Engine().Select(QStringLiteral("select ID from ") + table);
        for (const auto &row : rows->Rows)
            result << row[0].toInt();
        return result;
    };
    auto randomRecord = [&](TJournalKind kind) {
        TJournalRecord rec = TJournalRecord::Create(D(2026, 1 + pick(12), 1 + pick(28)));
        const QList<int> cash = ids(c_tbCashTypes);
        const QList<int> kinds = ids(kind == jkIncomes ? c_tbIncomeTypes : c_tbExpenseTypes);
        rec.Link1 = TLink::Create(cash[pick(cash.size())], QString());
        rec.Link2 = TLink::Create(kind == jkTransfers ? cash[pick(cash.size())] : kinds[pick(kinds.size())], QString());
        rec.Sum = pick(100000) / 100.0;
        rec.Planned = pick(4) == 0;
        rec.Description = QStringLiteral("запись %1 \"кавычки\"").arg(pick(1000));
        if (kind == jkExpenses) {
            QStringList tags;
            for (int i = pick(4); i > 0; --i)
                tags << tagPool[pick(tagPool.size())] + (pick(3) == 0 ? QString::number(pick(50)) : QString());
            rec.Tags = tags.join(QLatin1Char(','));
        }
        return rec;
    };

    const TTableDump start = Dump();
    int changes = 0;
    for (int step = 0; step < 400; ++step) {
        const TJournalKind kind = TJournalKind(pick(3));
        const QList<int> records = ids(JournalTable(kind));
        const int action = pick(10);
        try {
            if (action < 4 || records.isEmpty()) {
                FJournals[kind]->AddRecord(randomRecord(kind));
            } else if (action < 6) {
                TJournalRecord rec = randomRecord(kind);
                rec.ID = records[pick(records.size())];
                FJournals[kind]->UpdateRecord(rec);
            } else if (action < 8) {
                FJournals[kind]->DeleteRecord(records[pick(records.size())]);
            } else {
                const ITallysetLibPtr &lib = libs[pick(3)];
                const QList<int> entries = ids(lib->GetLibAlias());
                TLibRecord entry = TLibRecord::Create(QStringLiteral("Вид %1").arg(step), entries[pick(entries.size())]);
                if (action == 8)
                    lib->AddLibRecord(entry);
                else if (pick(2) == 0)
                    lib->EditLibRecord(entry);
                else if (entries.size() > 1)
                    lib->DeleteRecord(entry.ID);
            }
        } catch (const Exception &e) {
            // Deleting a list entry in use is refused and records nothing.
            ASSERT_EQ(e.Message(), c_msgRecordInUse);
        }
        changes = FHistory->UndoCount();
    }
    ASSERT_GT(changes, 300);
    EXPECT_GT(Count(QStringLiteral("BinExpenses")), 0);
    EXPECT_GT(Count(QStringLiteral("Tags")), 0);
    const TTableDump end = Dump();

    while (FHistory->CanUndo())
        FHistory->Undo();
    EXPECT_EQ(FHistory->RedoCount(), changes);
    ExpectSameFile(start, Dump());

    while (FHistory->CanRedo())
        FHistory->Redo();
    ExpectSameFile(end, Dump());

    // A restart: a new connection without this run's history still has the bin.
    FHistory.reset();
    FJournals[0] = FJournals[1] = FJournals[2] = nullptr;
    FDB = TDBConnection::Create();
    FDB->Connect(FTemp.ConnectionString());
    ExpectSameFile(end, Dump());
    TBin bin(FDB);
    const QVector<TBinEntry> entries = bin.Entries();
    ASSERT_FALSE(entries.isEmpty());
    const int binned = entries.size();
    const int stored = Count(QStringLiteral("Expenses")) + Count(QStringLiteral("Incomes")) + Count(QStringLiteral("Transfers"));
    int restored = 0;
    for (const TBinEntry &entry : entries) {
        try {
            bin.Restore(entry.Kind, entry.ID);
            ++restored;
            EXPECT_EQ(Count(JournalTable(entry.Kind) + QStringLiteral(" where ID = ") + QString::number(entry.ID)), 1);
        } catch (const EHistoryConflict &e) {
            // Only a record whose list entry was deleted after it stays in the bin.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Запись нельзя восстановить"))) << e.what();
        }
    }
    EXPECT_GT(restored, 0);
    EXPECT_EQ(Count(QStringLiteral("Expenses")) + Count(QStringLiteral("Incomes")) + Count(QStringLiteral("Transfers")),
              stored + restored);
    EXPECT_EQ(bin.Entries().size(), binned - restored);
}

// Undo and redo of one delete put back and take away exactly the same row, its
// links and its tag text; the hint names the change as the grid shows it.
TEST_F(HistoryTest, DeleteUndoneAndRedoneWithItsTags)
{
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    FormatSettings().ThousandSeparator = QLatin1Char(' ');
    FormatSettings().ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    const TJournalRecord saved = FJournals[jkExpenses]->AddRecord(Expense(123.45, QStringLiteral("еда, \"отпуск море\"")));
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    const TTableDump withRecord = Dump();
    FJournals[jkExpenses]->DeleteRecord(saved.ID);
    EXPECT_EQ(FHistory->UndoText(), QStringLiteral("удаление расхода 123,45 от 11.12.2026"));
    EXPECT_EQ(Count(QStringLiteral("BinExpensesTags")), 2);
    const TTableDump deleted = Dump();

    const THistoryTarget target = FHistory->Undo();
    EXPECT_EQ(target.Kind, jkExpenses);
    EXPECT_EQ(target.ID, saved.ID);
    ExpectSameFile(withRecord, Dump());
    EXPECT_EQ(FHistory->RedoText(), QStringLiteral("удаление расхода 123,45 от 11.12.2026"));
    FHistory->Redo();
    ExpectSameFile(deleted, Dump());
    FHistory->Undo();
    FHistory->Undo();
    // Undoing the add removes the tags it created, as nothing else uses them.
    EXPECT_EQ(Count(QStringLiteral("Tags")), 0);
    EXPECT_EQ(Count(QStringLiteral("Expenses")), 0);
    FHistory->Redo();
    ExpectSameFile(withRecord, Dump());
}

// A new change clears the redo side; with nothing to do, undo and redo say so.
TEST_F(HistoryTest, NothingToUndoAndNewChangeClearsRedo)
{
    EXPECT_FALSE(FHistory->CanUndo());
    try {
        FHistory->Undo();
        FAIL() << "undo with nothing to undo";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), c_msgNothingToUndo);
    }
    EXPECT_THROW(FHistory->Redo(), Exception);
    FJournals[jkExpenses]->AddRecord(Expense(10, QString()));
    const TJournalRecord second = FJournals[jkExpenses]->AddRecord(Expense(20, QString()));
    // Saving a record unchanged records nothing.
    FJournals[jkExpenses]->UpdateRecord(second);
    EXPECT_EQ(FHistory->UndoCount(), 2);
    FHistory->Undo();
    EXPECT_TRUE(FHistory->CanRedo());
    TLibRecord entry = TLibRecord::Create(QStringLiteral("Кафе"), -1);
    FExpenseTypes->AddLibRecord(entry);
    EXPECT_FALSE(FHistory->CanRedo());
    EXPECT_EQ(FHistory->UndoText(), QStringLiteral("добавление \"Кафе\" в справочник \"Виды расходов\""));
    EXPECT_EQ(FHistory->UndoCount(), 2);
}

// A record changed by another running copy after the change is not undone over:
// the message names the change, nothing is written, the change stays to undo.
TEST_F(HistoryTest, RecordChangedByAnotherCopyIsNotUndoneOver)
{
    TJournalRecord rec = FJournals[jkExpenses]->AddRecord(Expense(50, QStringLiteral("еда")));
    rec.Sum = 75;
    FJournals[jkExpenses]->UpdateRecord(rec);
    auto other = FTemp.OpenConnection();
    other->Execute(QStringLiteral("update Expenses set SumValue = 99 where ID = %1").arg(rec.ID));
    const TTableDump before = Dump();
    try {
        FHistory->Undo();
        FAIL() << "undo over another copy's change";
    } catch (const EHistoryConflict &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("изменение расхода 75")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("другой запущенной копии")));
    }
    ExpectSameFile(before, Dump());
    EXPECT_EQ(FHistory->UndoCount(), 2);

    // The same for a delete whose record another copy restored meanwhile.
    other->Execute(QStringLiteral("update Expenses set SumValue = 75 where ID = %1").arg(rec.ID));
    FJournals[jkExpenses]->DeleteRecord(rec.ID);
    other->Execute(QStringLiteral("delete from BinExpenses where ID = %1").arg(rec.ID));
    EXPECT_THROW(FHistory->Undo(), EHistoryConflict);
    EXPECT_EQ(Count(QStringLiteral("Expenses")), 0);
}

// A list entry: added, renamed, deleted, each undone and redone with its ID.
TEST_F(HistoryTest, ListEntriesUndoneWithTheirIDs)
{
    const TTableDump start = Dump();
    TLibRecord entry = TLibRecord::Create(QStringLiteral("Вклад"), -1);
    FCashTypes->AddLibRecord(entry);
    FCashTypes->EditLibRecord(TLibRecord::Create(QStringLiteral("Вклад \"Надёжный\""), entry.ID));
    EXPECT_EQ(FHistory->UndoText(), QStringLiteral("переименование \"Вклад\" в \"Вклад \"Надёжный\"\""));
    FCashTypes->DeleteRecord(entry.ID);
    const TTableDump end = Dump();
    FHistory->Undo();
    EXPECT_EQ(Scalar(QStringLiteral("select Name from CashTypes where ID = %1").arg(entry.ID)).toString(),
              QStringLiteral("Вклад \"Надёжный\""));
    FHistory->Undo();
    FHistory->Undo();
    ExpectSameFile(start, Dump());
    while (FHistory->CanRedo())
        FHistory->Redo();
    ExpectSameFile(end, Dump());
}

// AUTOINCREMENT never hands out an ID twice, so a record in the bin never finds
// its ID taken by a new record; only a copy put back by hand takes it.
TEST_F(HistoryTest, RestoreOfATakenIDIsRefused)
{
    const TJournalRecord first = FJournals[jkIncomes]->AddRecord([&] {
        TJournalRecord rec = TJournalRecord::Create(D(2026, 12, 1));
        rec.IncomeCashType() = TLink::Create(FCard, QString());
        rec.IncomeType() = TLink::Create(FSalary, QString());
        rec.Sum = 1000;
        return rec;
    }());
    FJournals[jkIncomes]->DeleteRecord(first.ID);
    TJournalRecord next = first;
    next.ID = -1;
    const TJournalRecord added = FJournals[jkIncomes]->AddRecord(next);
    EXPECT_GT(added.ID, first.ID);

    ExecNative(QStringLiteral("insert into Incomes(ID, TypeID, CashTypeID, OperationDate, SumValue) values(%1, %2, %3, '2026-12-02', 5)")
                   .arg(first.ID).arg(FSalary).arg(FCard).toUtf8().constData());
    TBin bin(FDB);
    try {
        bin.Restore(jkIncomes, first.ID);
        FAIL() << "restore over a taken ID";
    } catch (const EHistoryConflict &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("тем же номером"))) << e.what();
    }
    EXPECT_EQ(bin.Entries().size(), 1);
}

// A bin row written by hand whose cash type does not exist is refused, naming it.
TEST_F(HistoryTest, BinRowWithAMissingCashTypeIsRefusedNamingIt)
{
    ExecNative("insert into BinTransfers(ID, OperationDate, SrcCashTypeID, SrcCashTypeName, DstCashTypeID, "
               "DstCashTypeName, SumValue, Planned, Description, DeletedAt) "
               "values(77, '2026-12-05', 999, 'Сейф', 1, 'Карта', 10, 0, 'руками', '2026-12-06 10:00:00')");
    TBin bin(FDB);
    try {
        bin.Restore(jkTransfers, 77);
        FAIL() << "restore with a missing cash type";
    } catch (const EHistoryConflict &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Запись нельзя восстановить: в справочнике \"Виды денежных средств\" "
                                              "больше нет записи \"Сейф\"."));
    }
    EXPECT_EQ(Count(QStringLiteral("Transfers")), 0);
    EXPECT_EQ(Count(QStringLiteral("BinTransfers")), 1);
    EXPECT_FALSE(FHistory->CanUndo());
}

// Purge removes what was deleted before the moment; Clear empties the bin.
TEST_F(HistoryTest, PurgeAndClear)
{
    const TJournalRecord a = FJournals[jkExpenses]->AddRecord(Expense(1, QStringLiteral("x")));
    const TJournalRecord b = FJournals[jkExpenses]->AddRecord(Expense(2, QString()));
    FJournals[jkExpenses]->DeleteRecord(a.ID);
    FJournals[jkExpenses]->DeleteRecord(b.ID);
    ExecNative(QStringLiteral("update BinExpenses set DeletedAt = '2026-01-01 00:00:00' where ID = %1").arg(a.ID).toUtf8().constData());
    TBin bin(FDB);
    EXPECT_EQ(bin.Purge(QDateTime(QDate(2026, 1, 31), QTime(0, 0))), 1);
    ASSERT_EQ(bin.Entries().size(), 1);
    EXPECT_EQ(bin.Entries()[0].ID, b.ID);
    EXPECT_EQ(Count(QStringLiteral("BinExpensesTags")), 0);
    bin.Clear();
    EXPECT_TRUE(bin.Entries().isEmpty());
}

} // namespace
