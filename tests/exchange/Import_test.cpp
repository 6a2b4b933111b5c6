/*
 * Checks that journal records go out and come back in through CSV, and how the importer treats
 * them. ExportJournal writes a journal to a file, TCsvSource and ReadCsvLines turn a file into
 * TImportLine values under a TCsvMapping, and TImporter matches names to list entries, finds
 * duplicates and writes the lines as one change that THistory can undo and redo. ImportTest gives
 * each test an empty temporary database reached through the program's connection. ImportUndoTest
 * adds a history and a prepared file, and dumps every table to show that undo and redo restore it
 * exactly. Further cases cover bad input, sign handling and the plural form of the change's text.
 */
#include "DemoData.h"

#include "db/DBEngine.Core.h"
#include "db/Utils.h"
#include "exchange/Exchange.CsvImport.h"
#include "exchange/Exchange.Export.h"
#include "exchange/Exchange.Import.h"
#include "model/Classes.History.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

// Lets GoogleTest print a QString in failure messages as quoted UTF-8 text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace
{

QString Fixture(const char *name) { return QStringLiteral(TALLYSET_FIXTURES "/exchange/") + QLatin1String(name); }

class ImportTest : public ::testing::Test
{
protected:
    // All members, FTemp among them, are built before this body runs, so the temporary file exists
    // when FDB connects to it.
    ImportTest()
    {
        FDB = TDBConnection::Create();
        FDB->Connect(FTemp.ConnectionString());
    }
    // Puts back the format settings saved in FSavedFormat, so a test's change to them does not
    // reach later tests.
    ~ImportTest() override { FormatSettings() = FSavedFormat; }

    // Adds a list entry by name, with the name quoted for SQL, and returns the new entry's ID from
    // the connection's last identity.
    int AddName(const QString &table, const QString &name)
    {
        FDB->ExecSQL(Format(c_sqlLibNewRecord, {table, QuotedProcess(name)}));
        return FDB->GetLastIdentity();
    }
    // The first field of the first row, or an invalid QVariant when the query returns no row.
    QVariant Scalar(IDBConnection &db, const QString &sql)
    {
        IQueryPtr q = db.CreateQuery();
        q->Open(sql);
        return q->IsEmpty() ? QVariant() : q->GetData()->Fields(0)->Value();
    }
    int Count(const QString &table) { return Scalar(*FDB, QStringLiteral("select count(*) from ") + table).toInt(); }
    // Rows of `sql` as "a|b|c" texts.
    static QStringList Rows(IDBConnection &db, const QString &sql)
    {
        IQueryPtr q = db.CreateQuery();
        q->Open(sql);
        QStringList rows;
        TDataSet *d = q->GetData();
        for (int r = 0; r < d->RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < d->FieldCount(); ++c) {
                const QVariant v = d->ValueAt(r, c);
                cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
            }
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Reads the file as UTF-8. A failed open is reported as a test failure, and the text is then
    // empty.
    static QString ReadAll(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
    TSqlConnection &Engine() { return FDB->Engine(); }

    TTempDatabase FTemp;
    IDBConnectionPtr FDB;
    QTemporaryDir FDir;
    TFormatSettings FSavedFormat = FormatSettings();
};

// These are the fixed column roles of the bank fixture. DetectDateFormats must find exactly
// dd.MM.yyyy; an empty list would leave DateFormat empty through value(0).
TCsvMapping BankMapping(const TCsvSource &source)
{
    TCsvMapping m;
    m.Columns = {ccDate, ccDescription, ccType, ccAmount, ccSkip};
    const QStringList formats = DetectDateFormats(source, m);
    EXPECT_EQ(formats, QStringList{"dd.MM.yyyy"});
    m.DateFormat = formats.value(0);
    return m;
}

} // namespace

// The export writes a header of role names, rows ordered by date, two-decimal amounts, CRLF record
// ends and quoted texts. Importing those files into an empty database gives back the same rows.
TEST_F(ImportTest, ExportWritesTheJournalsColumnsAndTextsExactly)
{
    const int card = AddName(c_tbCashTypes, QStringLiteral("Карта"));
    const int cash = AddName(c_tbCashTypes, QStringLiteral("Наличные"));
    const int food = AddName(c_tbExpenseTypes, QStringLiteral("Продукты"));
    UseDotDecimalSeparator();
    FDB->ExecSQL(Format(c_sqlJrExpensesNewRecord, {food, card, MSAccessDate(EncodeDate(2024, 3, 2)), 1234.5, 1,
                                                   QuotedProcess(QStringLiteral("ООО \"Ёлка\"; склад, ряд 5\nвторая строка"))}));
    // Sets the tag text of record 1. The quotes around the two-word tag come out doubled inside a
    // quoted field.
    FDB->ExecSQL(Format(c_sqlTagsUpdateRecord, {QuotedProcess(QStringLiteral("еда,\"день рождения\"")), 1}));
    FDB->ExecSQL(Format(c_sqlJrExpensesNewRecord, {food, cash, MSAccessDate(EncodeDate(2024, 2, 28)), 7.0, 0, QString()}));
    FDB->ExecSQL(Format(c_sqlJrTransfersNewRecord, {card, cash, MSAccessDate(EncodeDate(2024, 3, 1)), 500.0, 0,
                                                    QStringLiteral("  снял  ")}));

    const QString expenses = FDir.filePath("expenses.csv");
    EXPECT_EQ(ExportJournal(*FDB, {jkExpenses, QDate(), QDate(), QLatin1Char(',')}, expenses), 2);
    // Rows are written by date, so the record with ID 2 comes first. The line break inside the
    // description stays within its quoted field, and only record ends are \r\n.
    EXPECT_EQ(ReadAll(expenses),
              QStringLiteral("date,cashtype,type,description,tags,amount,planned,id\r\n"
                             "2024-02-28,Наличные,Продукты,,,7.00,0,2\r\n"
                             "2024-03-02,Карта,Продукты,\"ООО \"\"Ёлка\"\"; склад, ряд 5\nвторая строка\","
                             "\"еда,\"\"день рождения\"\"\",1234.50,1,1\r\n"));

    const QString march = FDir.filePath("march.csv");
    // Only the record inside the date range is written, and the call returns that count, 1.
    EXPECT_EQ(ExportJournal(*FDB, {jkExpenses, QDate(2024, 3, 1), QDate(2024, 3, 31), QLatin1Char(';')}, march), 1);
    EXPECT_TRUE(ReadAll(march).startsWith(QStringLiteral("date;cashtype;type;description;tags;amount;planned;id\r\n2024-03-02;")));

    const QString transfers = FDir.filePath("transfers.csv");
    EXPECT_EQ(ExportJournal(*FDB, {jkTransfers, QDate(), QDate(), QLatin1Char(';')}, transfers), 1);
    // The leading and trailing blanks make the field quoted, and they come back unchanged on
    // import.
    EXPECT_EQ(ReadAll(transfers), QStringLiteral("date;from;to;description;amount;planned;id\r\n"
                                                 "2024-03-01;Карта;Наличные;\"  снял  \";500.00;0;1\r\n"));

    // Back into an empty file: the same texts, tags, flags and amounts.
    TTempDatabase other;
    IDBConnectionPtr db = TDBConnection::Create();
    db->Connect(other.ConnectionString());
    for (const QString &file : {expenses, transfers}) {
        const TCsvSource source = TCsvSource::FromFile(file);
        TCsvMapping mapping;
        // The header row alone tells OwnFormatOf which journal the file holds.
        mapping.OwnFormat = OwnFormatOf(source.Records(1).front().Fields);
        ASSERT_TRUE(mapping.OwnFormat.has_value());
        TCsvLines read = ReadCsvLines(source, mapping);
        EXPECT_TRUE(read.HasHeader);
        TImporter importer(*db);
        importer.SetLines(std::move(read.Lines), read.Refused);
        EXPECT_TRUE(importer.Refused().isEmpty());
        // Run's first flag admits duplicates and the second makes a dry run, as later tests show.
        // Both are off here.
        importer.Run(false, false);
    }
    const QString expenseRows = QStringLiteral(
        "select e.OperationDate, c.Name, t.Name, e.Description, e.Tags, e.SumValue, e.Planned "
        "from Expenses e, CashTypes c, ExpenseTypes t where c.ID = e.CashTypeID and t.ID = e.TypeID order by e.OperationDate");
    // Rows are compared by names, not IDs, because the new file numbers its lists afresh.
    EXPECT_EQ(Rows(*db, expenseRows), Rows(*FDB, expenseRows));
    EXPECT_EQ(Rows(*db, "select Description, SumValue from Transfers"), QStringList{"  снял  |500.00"});
    // The tag text's items are linked as the record editor links them.
    EXPECT_EQ(Rows(*db, "select t.Name from ExpensesTags et, Tags t where t.ID = et.TagID order by t.Name"),
              (QStringList{"день рождения", "еда"}));
}

// The demo year, each journal exported and imported into an empty file, gives the same reports.
TEST_F(ImportTest, DemoYearRoundTripGivesTheSameReports)
{
    // The demo data is built around today, and the report bounds below span the whole demo year
    // around it.
    const QDate today(2024, 6, 15);
    DemoData::FillDemoYear(Engine(), today);
    TTempDatabase other;
    IDBConnectionPtr db = TDBConnection::Create();
    db->Connect(other.ConnectionString());
    for (TJournalKind kind : {jkIncomes, jkExpenses, jkTransfers}) {
        // Each journal goes to its own file, named after the journal's number.
        const QString file = FDir.filePath(QStringLiteral("j%1.csv").arg(int(kind)));
        ExportJournal(*FDB, {kind, QDate(), QDate(), QLatin1Char(';')}, file);
        const TCsvSource source = TCsvSource::FromFile(file);
        TCsvMapping mapping;
        mapping.OwnFormat = OwnFormatOf(source.Records(1).front().Fields);
        // The header must name the journal that was exported.
        ASSERT_EQ(mapping.OwnFormat, kind);
        TCsvLines read = ReadCsvLines(source, mapping);
        TImporter importer(*db);
        importer.SetLines(std::move(read.Lines), read.Refused);
        ASSERT_TRUE(importer.Refused().isEmpty());
        const TImportSummary summary = importer.Run(false, false);
        // The target starts empty, so no line can repeat a stored record.
        EXPECT_EQ(summary.Duplicates, 0);
        EXPECT_GT(summary.Imported[kind], 0);
    }
    TStrings params;
    params.Add(QStringLiteral("bdate=") + MSAccessDate(EncodeDate(2023, 7, 1)));
    params.Add(QStringLiteral("edate=") + MSAccessDate(EncodeDate(2024, 8, 31)));
    params.Add(QStringLiteral("planned=1"));
    params.Add(QStringLiteral("idset_condition=ct.id > 0"));
    // Reports keyed by names: list identities may differ between the files.
    const QStringList reports = {
        QStringLiteral("select Name, fsv, psv, sv from (") + c_sqlRepIncomesReport + QStringLiteral(") order by Name"),
        QStringLiteral("select Name, fsv, psv, sv from (") + c_sqlRepExpensesReport + QStringLiteral(") order by Name"),
        QStringLiteral("select Name, fsv, psv, sv from (") + c_sqlRepExpensesByTagsReport + QStringLiteral(") order by Name"),
    };
    for (const QString &report : reports) {
        const QString sql = SetTextValues(report, params);
        const QStringList original = Rows(*FDB, sql);
        EXPECT_FALSE(original.isEmpty());
        EXPECT_EQ(Rows(*db, sql), original) << sql.toStdString();
    }
    // Balance per cash type by name: incomes add, expenses subtract, and a transfer adds to its
    // destination and subtracts from its source.
    const QString balances = QStringLiteral(
        "select ct.Name, sum(x.s) from (select CashTypeID as c, SumValue as s from Incomes "
        "union all select CashTypeID, -SumValue from Expenses union all select DstCashTypeID, SumValue from Transfers "
        "union all select SrcCashTypeID, -SumValue from Transfers) x, CashTypes ct where ct.ID = x.c group by ct.Name order by ct.Name");
    EXPECT_EQ(Rows(*db, balances), Rows(*FDB, balances));
    EXPECT_EQ(Scalar(*db, "select count(*) from Expenses where Planned = 1"),
              Scalar(*FDB, "select count(*) from Expenses where Planned = 1"));
}

// The fixture holds 8 operations, 2 incomes and 6 expenses. The first import adds them all and
// lists the missing list entries, and a second import finds all 8 as duplicates and adds nothing.
TEST_F(ImportTest, BankStatementImportsOnceAndAgainAddsNothing)
{
    const int card = AddName(c_tbCashTypes, QStringLiteral("Дебетовая карта"));
    AddName(c_tbExpenseTypes, QStringLiteral("продукты")); // another letter case: the same entry
    const TCsvSource source = TCsvSource::FromFile(Fixture("bank-statement-1251.csv"));
    // The encoding and the delimiter are found from the bytes of the file.
    EXPECT_EQ(source.Encoding(), QStringLiteral("windows-1251"));
    EXPECT_EQ(source.Delimiter(), ';');
    const TCsvMapping mapping = BankMapping(source);

    auto importOnce = [&] {
        TCsvLines read = ReadCsvLines(source, mapping);
        EXPECT_TRUE(read.HasHeader);
        EXPECT_TRUE(read.Refused.isEmpty());
        TImporter importer(*FDB);
        // The third argument supplies the cash type for lines that have none. The bank file has no
        // cash type column, and every expense gets the card's ID.
        importer.SetLines(std::move(read.Lines), read.Refused, QStringLiteral("Дебетовая карта"));
        return std::make_pair(importer.MissingNames(), importer.Run(false, false));
    };
    const auto [missing, first] = importOnce();
    QStringList names;
    for (const TMissingName &m : missing)
        names << QStringLiteral("%1:%2:%3").arg(int(m.List)).arg(m.Name).arg(m.Lines);
    // Each missing name is shown as list:name:lines. List 0 holds income types and list 1 expense
    // types, and "Транспорт" is used on two lines. "продукты" is not missing because the stored
    // entry matches it despite its letter case.
    EXPECT_EQ(names, (QStringList{"0:Зарплата:1", "1:Кафе и рестораны:1", "0:Прочие доходы:1", "1:Здоровье:1",
                                  "1:Транспорт:2", "1:Книги:1"}));
    EXPECT_EQ(first.Imported[jkIncomes], 2);
    EXPECT_EQ(first.Imported[jkExpenses], 6) << "the two equal taxi lines are both imported";
    EXPECT_EQ(first.Duplicates, 0);
    // The first expense gets type ID 1, the stored "продукты" entry, and its text keeps its quotes
    // and semicolon.
    EXPECT_EQ(Rows(*FDB, "select CashTypeID, TypeID, SumValue, Description from Expenses order by ID").first(),
              QStringLiteral("%1|1|1234.56|Магазин \"Ромашка\"; Москва").arg(card));
    EXPECT_EQ(Scalar(*FDB, "select count(*) from Expenses where OperationDate = #3/1/2024# and SumValue = 1234.56").toInt(), 1);
    EXPECT_EQ(Rows(*FDB, "select SumValue, Description from Expenses where SumValue > 1000 order by ID"),
              (QStringList{"1234.56|Магазин \"Ромашка\"; Москва", "1099.00|Книжный \"Чтение\""}));
    EXPECT_EQ(Rows(*FDB, "select i.SumValue, t.Name from Incomes i, IncomeTypes t where t.ID = i.TypeID order by i.ID"),
              (QStringList{"85000.00|Зарплата", "5000.00|Прочие доходы"}));

    const auto [again, second] = importOnce();
    EXPECT_TRUE(again.empty());
    EXPECT_EQ(second.ImportedTotal(), 0);
    // All 8 lines are duplicates, the two equal taxi lines included, because two such records are
    // now stored.
    EXPECT_EQ(second.Duplicates, 8);
    EXPECT_EQ(Count("Expenses"), 6);
    EXPECT_EQ(Count("Incomes"), 2);
}

// Each stored record answers for one line: one stored, two in the file.
TEST_F(ImportTest, DuplicatesAreCountedRecordForRecord)
{
    const int cash = AddName(c_tbCashTypes, QStringLiteral("Наличные"));
    const int taxi = AddName(c_tbExpenseTypes, QStringLiteral("Транспорт"));
    UseDotDecimalSeparator();
    FDB->ExecSQL(Format(c_sqlJrExpensesNewRecord, {taxi, cash, MSAccessDate(EncodeDate(2024, 3, 7)), 450.0, 0, QStringLiteral("Такси")}));
    // Two identical lines and a third whose description differs only in letter case. A fresh set
    // is built for each importer.
    auto lines = [] {
        TImportLine l;
        l.Kind = jkExpenses;
        l.Date = QDate(2024, 3, 7);
        l.Sum = 450;
        l.Description = QStringLiteral("Такси");
        l.TypeName = QStringLiteral("Транспорт");
        std::vector<TImportLine> v{l, l};
        v[1].Line = 2;
        TImportLine other = l;
        other.Description = QStringLiteral("такси"); // another text: not the same record
        v.push_back(other);
        return v;
    };
    TImporter importer(*FDB);
    importer.SetLines(lines(), {}, QStringLiteral("Наличные"));
    // Only the first line is a duplicate, because the one stored record answers for one line and
    // the third line's text differs.
    EXPECT_EQ(importer.FindDuplicates(), (std::vector<bool>{true, false, false}));
    const TImportSummary s = importer.Run(false, false);
    EXPECT_EQ(s.Duplicates, 1);
    EXPECT_EQ(s.Imported[jkExpenses], 2);

    TImporter allowing(*FDB);
    allowing.SetLines(lines(), {}, QStringLiteral("Наличные"));
    // After the first run stored two more, three stored records answer for the three lines: two
    // with "Такси" and one with "такси".
    EXPECT_EQ(allowing.FindDuplicates(), (std::vector<bool>{true, true, true}));
    const TImportSummary all = allowing.Run(true, false);
    EXPECT_EQ(all.Imported[jkExpenses], 3);
    // 1 record stored at the start + 2 from the first run + 3 from the second = 6.
    EXPECT_EQ(Count("Expenses"), 6);
}

// Four names are unknown: the type "Еда", the cash type "Кошелёк" and the tags "базар" and
// "выходные". Three are mapped to existing IDs through MapToID, so only the unmapped tag is added
// and listed in Added.
TEST_F(ImportTest, MissingNamesAreMappedOrAdded)
{
    const int cash = AddName(c_tbCashTypes, QStringLiteral("Наличные"));
    const int food = AddName(c_tbExpenseTypes, QStringLiteral("Продукты"));
    const int market = AddName(c_tbTags, QStringLiteral("рынок"));
    TImportLine l;
    l.Kind = jkExpenses;
    l.Date = QDate(2024, 3, 7);
    l.Sum = 99.9;
    l.TypeName = QStringLiteral("Еда");
    l.CashTypeName = QStringLiteral("Кошелёк");
    l.Tags = QStringLiteral("базар,выходные");
    TImporter importer(*FDB);
    importer.SetLines({l}, {});
    // A reference: Run reads the MapToID values set here.
    std::vector<TMissingName> &missing = importer.MissingNames();
    ASSERT_EQ(missing.size(), 4u);
    for (TMissingName &m : missing) {
        if (m.Name == QStringLiteral("Еда"))
            m.MapToID = food;
        if (m.Name == QStringLiteral("Кошелёк"))
            m.MapToID = cash;
        if (m.Name == QStringLiteral("базар"))
            m.MapToID = market;
    }
    const TImportSummary s = importer.Run(false, false);
    EXPECT_EQ(s.Added, QStringList{"Теги: выходные"});
    // The tag text is rewritten with the mapped entry's name, so "базар" becomes "рынок".
    EXPECT_EQ(Rows(*FDB, "select TypeID, CashTypeID, Tags from Expenses"),
              QStringList{QStringLiteral("%1|%2|рынок,выходные").arg(food).arg(cash)});
    // One link is stored for each tag item.
    EXPECT_EQ(Count("ExpensesTags"), 2);
    EXPECT_EQ(Count("ExpenseTypes"), 1);
    EXPECT_EQ(Count("CashTypes"), 1);
}

// 700 lines come in long runs of one journal, with a tag on every third expense. Each tag link
// must point at its own record even though identities do not start at 1.
TEST_F(ImportTest, TagsLinkToTheirOwnRecordsAcrossLongRunsOfOneJournal)
{
    const int card = AddName(c_tbCashTypes, QStringLiteral("Карта"));
    const int food = AddName(c_tbExpenseTypes, QStringLiteral("Еда"));
    UseDotDecimalSeparator();
    // A stored record and a deleted one, so identities don't start at 1.
    FDB->ExecSQL(Format(c_sqlJrExpensesNewRecord, {food, card, MSAccessDate(EncodeDate(2023, 1, 1)), 1.0, 0, QString()}));
    FDB->ExecSQL(Format(c_sqlJrExpensesNewRecord, {food, card, MSAccessDate(EncodeDate(2023, 1, 2)), 2.0, 0, QString()}));
    FDB->ExecSQL(Format(c_sqlDeleteRecordByID, {c_tbJrExpenses, 2}));
    std::vector<TImportLine> lines;
    int tagged = 0;
    for (int i = 0; i < 700; ++i) {
        TImportLine l;
        l.Line = i + 1;
        // Long runs of expenses with one income between them.
        l.Kind = i % 350 == 100 ? jkIncomes : jkExpenses;
        l.Date = QDate(2024, 1, 1).addDays(i % 300);
        l.Sum = 10 + i;
        l.Description = QStringLiteral("строка %1").arg(i + 1);
        l.CashTypeName = QStringLiteral("Карта");
        if (l.Kind == jkExpenses && i % 3 == 0) {
            l.Tags = QStringLiteral("t%1").arg(i % 7);
            ++tagged;
        }
        lines.push_back(l);
    }
    TImporter importer(*FDB);
    importer.SetLines(lines, {});
    EXPECT_EQ(importer.Run(false, false).ImportedTotal(), 700);
    // tagged ends at 233: there are 234 multiples of 3 below 700, less i = 450, which is an
    // income.
    EXPECT_EQ(Count("ExpensesTags"), tagged);
    // The join matches each tag's name against its record's tag text, so a link to the wrong
    // record is not counted.
    EXPECT_EQ(Rows(*FDB, "select count(*) from Expenses e join ExpensesTags et on et.OwnerID = e.ID "
                         "join Tags t on t.ID = et.TagID where t.Name = e.Tags"),
              QStringList{QString::number(tagged)});
    EXPECT_EQ(Rows(*FDB, "select Tags from Expenses where Description = 'строка 4'"), QStringList{QStringLiteral("t3")});
    // Untagged expenses: 700 lines less the 2 incomes less 233 tagged, plus the stored record with
    // no tags, giving 466. The deleted record is not counted.
    EXPECT_EQ(Rows(*FDB, "select count(*) from Expenses where Tags = ''"), QStringList{QString::number(700 - 2 - tagged + 1)});
}

// 1500 lines alternate between expenses and incomes, with one new cash type and a two-word tag. A
// cancel at the fourth progress call must leave every table empty, a dry run must write nothing
// yet report the totals, and a real run afterwards must still import everything.
TEST_F(ImportTest, CancelAndDryRunLeaveNothing)
{
    std::vector<TImportLine> lines;
    for (int i = 0; i < 1500; ++i) {
        TImportLine l;
        l.Line = i + 1;
        l.Kind = i % 2 ? jkIncomes : jkExpenses;
        l.Date = QDate(2024, 1, 1).addDays(i % 300);
        l.Sum = 10 + i;
        l.CashTypeName = QStringLiteral("Карта");
        l.Tags = QStringLiteral("новый тег");
        lines.push_back(l);
    }
    TImporter importer(*FDB);
    importer.SetLines(lines, {});
    int calls = 0;
    // The callback returns false on its fourth call, and Run then throws EImportCancelled.
    EXPECT_THROW(importer.Run(false, false, [&](int done, int total) {
        EXPECT_EQ(total, 1500);
        return ++calls < 4 && done < total;
    }), EImportCancelled);
    EXPECT_EQ(calls, 4);
    for (const char *table : {"Expenses", "Incomes", "CashTypes", "ExpenseTypes", "IncomeTypes", "Tags", "ExpensesTags"})
        EXPECT_EQ(Count(QString::fromLatin1(table)), 0) << table;

    const TImportSummary dry = importer.Run(false, true);
    EXPECT_TRUE(dry.DryRun);
    EXPECT_EQ(dry.ImportedTotal(), 1500);
    // The dry run still reports five new entries as added, although nothing is written.
    EXPECT_EQ(dry.Added.size(), 5);
    for (const char *table : {"Expenses", "Incomes", "CashTypes", "Tags", "ExpensesTags"})
        EXPECT_EQ(Count(QString::fromLatin1(table)), 0) << table;
    // The importer still works after both: the lists it read are intact.
    EXPECT_EQ(importer.Run(false, false).ImportedTotal(), 1500);
    // Half of the 1500 lines are expenses.
    EXPECT_EQ(Count("Expenses"), 750);
    EXPECT_EQ(Count("Tags"), 2) << "\"новый\" and \"тег\": blanks separate tag items";
}

namespace
{

// A file with records, tags, a FITID whose record is gone, and a history; an
// import of lines of every journal using existing and new list entries, tags
// and FITIDs.
class ImportUndoTest : public ImportTest
{
protected:
    // The history is created before any change, and then the file described above is built. Record
    // 1 is tagged "дача" both through a link and through its tag text. Record 2 gets a FITID row
    // and is then deleted, which leaves that row orphaned.
    ImportUndoTest()
    {
        FHistory = std::make_unique<THistory>(FDB);
        FCard = AddName(c_tbCashTypes, QStringLiteral("Карта"));
        FFood = AddName(c_tbExpenseTypes, QStringLiteral("Еда"));
        FSalary = AddName(c_tbIncomeTypes, QStringLiteral("Зарплата"));
        const int tag = AddName(c_tbTags, QStringLiteral("дача"));
        UseDotDecimalSeparator();
        FDB->ExecSQL(Format(c_sqlJrExpensesNewRecord, {FFood, FCard, MSAccessDate(EncodeDate(2024, 2, 1)), 12.5, 0,
                                                       QStringLiteral("старый")}));
        FDB->ExecSQL(Format(c_sqlTagsNewRecord, {1, tag}));
        FDB->ExecSQL(Format(c_sqlTagsUpdateRecord, {QStringLiteral("дача"), 1}));
        FDB->ExecSQL(Format(c_sqlJrIncomesNewRecord, {FSalary, FCard, MSAccessDate(EncodeDate(2024, 2, 5)), 900.0, 0, QString()}));
        FDB->ExecSQL(Format(c_sqlJrExpensesNewRecord, {FFood, FCard, MSAccessDate(EncodeDate(2024, 2, 2)), 3.0, 0, QString()}));
        FDB->ExecSQL(Format(c_sqlImportedNewRecord, {c_tbJrExpenses, 2, QStringLiteral("40817"), QStringLiteral("OLD-1")}));
        FDB->ExecSQL(Format(c_sqlDeleteRecordByID, {c_tbJrExpenses, 2}));
    }
    ~ImportUndoTest() override { FHistory.reset(); }

    // 450 lines: i % 9 == 4 gives an income, i % 9 == 7 a transfer and the rest expenses. Every
    // 11th line is planned. Odd i use "карта", which matches the stored entry despite its letter
    // case, and even i use a new "Вклад". Every fourth expense is tagged, and every fifth line has
    // a FITID. For example, i = 0 is a planned expense of 10.25 of type "Кафе" with the tag
    // "рынок" and FITID F0.
    static std::vector<TImportLine> Lines()
    {
        std::vector<TImportLine> lines;
        for (int i = 0; i < 450; ++i) {
            TImportLine l;
            l.Line = i + 1;
            l.Kind = i % 9 == 4 ? jkIncomes : i % 9 == 7 ? jkTransfers : jkExpenses;
            l.Date = QDate(2024, 3, 1).addDays(i % 40);
            l.Sum = 10.25 + i;
            l.Planned = i % 11 == 0;
            l.Description = QStringLiteral("операция \"%1\"; ряд").arg(i);
            l.CashTypeName = i % 2 ? QStringLiteral("карта") : QStringLiteral("Вклад");
            l.DstCashTypeName = QStringLiteral("Наличные");
            l.TypeName = l.Kind == jkIncomes ? (i % 2 ? QStringLiteral("Зарплата") : QStringLiteral("Подарки"))
                                             : (i % 3 ? QStringLiteral("Еда") : QStringLiteral("Кафе"));
            if (l.Kind == jkExpenses && i % 4 == 0)
                l.Tags = i % 8 ? QStringLiteral("дача,\"отпуск море\"") : QStringLiteral("рынок");
            l.Account = QStringLiteral("40817");
            if (i % 5 == 0)
                l.FITID = QStringLiteral("F%1").arg(i);
            lines.push_back(l);
        }
        return lines;
    }
    TImportSummary Import()
    {
        TImporter importer(*FDB);
        importer.SetLines(Lines(), {});
        return importer.Run(false, false);
    }

    // Every table of the file as sorted row texts; sqlite_sequence left out:
    // identities are never reused, so counters only grow.
    std::map<QString, QStringList> Dump()
    {
        std::map<QString, QStringList> dump;
        for (const QString &table : Rows(*FDB, QStringLiteral("select name from sqlite_master where type = 'table' "
                                                               "and name not like 'sqlite_%' order by name"))) {
            IQueryPtr q = FDB->CreateQuery();
            q->Open(QStringLiteral("select * from ") + table);
            TDataSet *d = q->GetData();
            QStringList rows;
            for (int r = 0; r < d->RecordCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < d->FieldCount(); ++c)
                    cells << d->Fields(c)->FieldName() + QLatin1Char('=') + d->ValueAt(r, c).toString() +
                                 QLatin1Char(':') + QString::number(d->ValueAt(r, c).typeId());
                rows << cells.join(QLatin1Char('|'));
            }
            // Sorted, so that only the contents of a table matter and not the order of its rows.
            rows.sort();
            dump[table] = rows;
        }
        return dump;
    }
    // The tables must match first, then each table's sorted rows.
    static void ExpectSame(const std::map<QString, QStringList> &expected, const std::map<QString, QStringList> &actual)
    {
        ASSERT_EQ(expected.size(), actual.size());
        for (const auto &[table, rows] : expected)
            EXPECT_EQ(rows, actual.at(table)) << "table " << table.toStdString();
    }

    std::unique_ptr<THistory> FHistory;
    int FCard = 0, FFood = 0, FSalary = 0;
};

} // namespace

// Undo takes the import away table by table, the orphan FITID it dropped back
// and the entries it added gone; redo writes it again with the same IDs.
TEST_F(ImportUndoTest, UndoLeavesEveryTableAsBeforeAndRedoAsAfter)
{
    const auto before = Dump();
    const TImportSummary summary = Import();
    ASSERT_EQ(summary.ImportedTotal(), 450);
    ASSERT_FALSE(summary.Added.isEmpty());
    const auto after = Dump();
    ASSERT_EQ(FHistory->UndoCount(), 1);
    EXPECT_EQ(FHistory->UndoText(), QStringLiteral("импорт выписки (450 операций)"));
    // 90 of the 450 lines carry a FITID (those with i % 5 == 0), and the orphan row stays, so the
    // count is above 80.
    EXPECT_GT(Count("ImportedTransactions"), 80);

    FHistory->Undo();
    ExpectSame(before, Dump());
    EXPECT_EQ(FHistory->RedoText(), QStringLiteral("импорт выписки (450 операций)"));
    EXPECT_EQ(Count("Tags"), 1) << "the tags the import made go; дача stays";
    EXPECT_EQ(Count("BinExpenses"), 0) << "imported records are not put in the bin";

    // Redo and undo are repeated to show that each of them can be done again.
    FHistory->Redo();
    ExpectSame(after, Dump());
    FHistory->Undo();
    ExpectSame(before, Dump());
    FHistory->Redo();
    ExpectSame(after, Dump());
}

// A record of the import changed by another running copy: the undo is refused
// with the change named and nothing is written; the change stays undoable.
class ImportUndoConflict : public ImportUndoTest, public ::testing::WithParamInterface<const char *>
{
};

// Another connection makes one change to a record the import wrote. Undo must throw
// EHistoryConflict naming the import, write nothing, keep the import undoable and leave redo
// empty.
TEST_P(ImportUndoConflict, UndoIsRefusedAndWritesNothing)
{
    Import();
    // first is the lowest ID among the imported expenses, filled into each change that holds %1.
    const int first = Scalar(*FDB, "select min(ID) from Expenses where Description like 'операция%'").toInt();
    IDBConnectionPtr other = TDBConnection::Create();
    other->Connect(FTemp.ConnectionString());
    QString change = QString::fromLatin1(GetParam());
    if (change.contains(QLatin1String("%1")))
        change = change.arg(first);
    other->ExecSQL(change);
    const auto changed = Dump();
    try {
        FHistory->Undo();
        ADD_FAILURE() << "undone over the change";
    } catch (const EHistoryConflict &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("импорт выписки (450 операций)"))) << e.what();
    }
    ExpectSame(changed, Dump());
    EXPECT_TRUE(FHistory->CanUndo());
    EXPECT_FALSE(FHistory->CanRedo());
}

// The changes touch a value, a deleted record, a tag link, a FITID row, and the newest transfer
// and income.
INSTANTIATE_TEST_SUITE_P(Changes, ImportUndoConflict,
                         ::testing::Values("update Expenses set SumValue = 11 where ID = %1",
                                           "delete from Expenses where ID = %1",
                                           "delete from ExpensesTags where OwnerID = %1",
                                           "update ImportedTransactions set FITID = 'X' where RecordID = %1 and Journal = 'Expenses'",
                                           "update Transfers set Planned = 1 - Planned where ID = (select max(ID) from Transfers)",
                                           "update Incomes set Description = 'x' where ID = (select max(ID) from Incomes)"));

// A later change of this run to an imported record is undone first, then the
// import; a dry run and an import that writes nothing record no change.
TEST_F(ImportUndoTest, LaterChangesComeFirstAndEmptyImportsAreNotChanges)
{
    const auto before = Dump();
    TImporter dry(*FDB);
    dry.SetLines(Lines(), {});
    // A dry run adds no history entry.
    EXPECT_EQ(dry.Run(false, true).ImportedTotal(), 450);
    EXPECT_FALSE(FHistory->CanUndo());

    Import();
    const int id = Scalar(*FDB, "select max(ID) from Expenses").toInt();
    const std::optional<TRecordImage> image = ReadRecordImage(*FDB, jkExpenses, id);
    ASSERT_TRUE(image);
    // Deletes the newest imported expense and records it as a second change after the import.
    THistory::Perform(FDB, std::make_shared<TRecordStep>(jkExpenses, image, std::nullopt, true),
                      RecordChangeText(c_intfHistoryDelete, *image), THistoryTarget{jkExpenses, id, QString()});
    ASSERT_EQ(FHistory->UndoCount(), 2);
    // The delete is undone first, then the import.
    FHistory->Undo();
    FHistory->Undo();
    ExpectSame(before, Dump());

    // Everything repeats stored records: nothing is written, no change is
    // recorded, and the redo side (the delete) stays.
    FHistory->Redo();
    ASSERT_EQ(FHistory->UndoCount(), 1);
    EXPECT_EQ(Import().ImportedTotal(), 0);
    EXPECT_EQ(FHistory->UndoCount(), 1);
    EXPECT_EQ(FHistory->RedoCount(), 1);
}

// Russian plural forms follow the last two digits: 1 and 21 take the singular, 2 to 4, 22 and 123
// the "few" form, and 5, 11 to 14, 111 and 1000 the "many" form.
TEST(ImportChangeText, NamesTheCountInItsPluralForm)
{
    const std::pair<int, const char *> cases[] = {
        {1, "импорт выписки (1 операция)"},     {2, "импорт выписки (2 операции)"},
        {4, "импорт выписки (4 операции)"},     {5, "импорт выписки (5 операций)"},
        {11, "импорт выписки (11 операций)"},   {12, "импорт выписки (12 операций)"},
        {14, "импорт выписки (14 операций)"},   {21, "импорт выписки (21 операция)"},
        {22, "импорт выписки (22 операции)"},   {111, "импорт выписки (111 операций)"},
        {123, "импорт выписки (123 операции)"}, {1000, "импорт выписки (1000 операций)"},
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(ImportChangeText(count), QString::fromUtf8(text)) << count;
}

namespace
{

struct BadInputCase
{
    const char *Name;
    QByteArray Text;
    // A refused line: its number and a part of the reason; 0 for an error of the whole file.
    int Line;
    const char *Reason;
};

class BadInput : public ::testing::TestWithParam<BadInputCase>
{
};

} // namespace

// Either the read succeeds with exactly one refused line and the other two kept, or it throws an
// error for the whole file. The case's Line value says which of the two is expected.
TEST_P(BadInput, NamesTheLineAndTheReason)
{
    const BadInputCase &c = GetParam();
    const QString reason = QString::fromUtf8(c.Reason);
    try {
        // A fixed ';' delimiter and the three roles date, amount and description, so only the
        // content of each case is tested.
        const TCsvSource source = TCsvSource::FromBytes(c.Text, QString(), ';');
        TCsvMapping mapping;
        mapping.Columns = {ccDate, ccAmount, ccDescription};
        mapping.DateFormat = QStringLiteral("dd.MM.yyyy");
        const TCsvLines read = ReadCsvLines(source, mapping);
        ASSERT_NE(c.Line, 0) << "no error for the file";
        ASSERT_EQ(read.Refused.size(), 1) << c.Name;
        EXPECT_EQ(read.Refused.front().Line, c.Line);
        EXPECT_TRUE(read.Refused.front().Reason.contains(reason)) << read.Refused.front().Reason.toStdString();
        EXPECT_EQ(read.Lines.size(), 2u) << "the good lines still read";
    } catch (const EExchangeError &e) {
        EXPECT_EQ(c.Line, 0) << c.Name << ": " << e.what();
        EXPECT_TRUE(e.Message().contains(reason)) << e.what();
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Строка ")) || e.Message().startsWith(QStringLiteral("Файл")))
            << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(
        BadInputCase{"empty", QByteArray(), 0, "пуст"},
        BadInputCase{"binary", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10), 0, "не текстовый"},
        BadInputCase{"too few columns", "Дата;Сумма;Описание\n01.03.2024;-5;a\n02.03.2024\n03.03.2024;-6;b\n", 3,
                     "полей 1, а нужно не меньше 3"},
        BadInputCase{"no such day", "01.03.2024;-5;a\n31.02.2024;-5;b\n03.03.2024;-6;c\n", 2, "неверная дата «31.02.2024»"},
        BadInputCase{"not an amount", "01.03.2024;-5;a\n02.03.2024;abc;b\n03.03.2024;-6;c\n", 2, "неверная сумма «abc»"},
        BadInputCase{"a 10 MB line", "01.03.2024;-5;a\n02.03.2024;-5;" + QByteArray(10 << 20, 'x') + "\n03.03.2024;-6;c\n", 2,
                     "длиннее"},
        BadInputCase{"unclosed quote", "01.03.2024;-5;a\n02.03.2024;-6;b\n03.03.2024;-7;\"c\n04.03.2024;-8;d\n", 0,
                     "Строка 3: кавычка"}),
    [](const ::testing::TestParamInfo<BadInputCase> &info) {
        // GoogleTest parameter names may hold only letters, digits and underscores, so every other
        // character becomes '_'. For example, "a 10 MB line" becomes a_10_MB_line.
        std::string name = info.param.Name;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(CsvLines, SeparateIncomeAndExpenseColumnsAndTheReverseSwitch)
{
    const TCsvSource source = TCsvSource::FromBytes("02.03.2024;;500,00;Возврат\n03.03.2024;120,50;;Кофе\n04.03.2024;1;2;Оба\n",
                                                    QString(), ';');
    TCsvMapping mapping;
    mapping.Columns = {ccDate, ccExpense, ccIncome, ccDescription};
    mapping.DateFormat = QStringLiteral("dd.MM.yyyy");
    TCsvLines read = ReadCsvLines(source, mapping);
    ASSERT_EQ(read.Lines.size(), 2u);
    EXPECT_EQ(read.Lines[0].Kind, jkIncomes);
    EXPECT_EQ(read.Lines[0].Sum, 500.0);
    EXPECT_EQ(read.Lines[1].Kind, jkExpenses);
    EXPECT_EQ(read.Lines[1].Sum, 120.5);
    ASSERT_EQ(read.Refused.size(), 1);
    EXPECT_EQ(read.Refused.front().Line, 3);

    const TCsvSource signed_ = TCsvSource::FromBytes("02.03.2024;-500\n03.03.2024;120\n", QString(), ';');
    mapping.Columns = {ccDate, ccAmount};
    // With ReverseSign set, -500 reads as an income and 120 as an expense.
    mapping.ReverseSign = true;
    read = ReadCsvLines(signed_, mapping);
    ASSERT_EQ(read.Lines.size(), 2u);
    // The first line holds values, not titles, so it is not taken as a header.
    EXPECT_FALSE(read.HasHeader);
    EXPECT_EQ(read.Lines[0].Kind, jkIncomes);
    EXPECT_EQ(read.Lines[1].Kind, jkExpenses);
}
