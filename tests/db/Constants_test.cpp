/*
 * Runs each SQL statement template of the program, completed with sample values, against a fresh
 * temporary database, and checks the result's column names and row count. StatementTest's SetUp
 * sets the shared decimal separator to a dot, connects, and seeds one entry in each list and one
 * operation in each journal. Each case's Build then completes its template, either with Format or,
 * for the reports, with named values through Fill. The test rejects any leftover text that looks
 * like an unfilled marker, runs statements without a result and opens the rest as queries;
 * TearDown restores the separator.
 */
#include "db/Constants.h"
#include "db/Constants.Import.h"
#include "db/DBEngine.Core.h"
#include "db/Utils.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

// Every statement template of the program, completed the way the program
// completes it, runs on a fresh schema and yields the columns its callers read.

namespace {

// Turns a calendar date into the date text the program writes into statements, through EncodeDate
// and MSAccessDate.
QString Date(int y, int m, int d) { return MSAccessDate(EncodeDate(y, m, d)); }

// The period the fixture data lies in.
const TStrings &PeriodParams()
{
    // Built once, on first use, by the lambda and shared by every case. The end date is the last
    // day of December, so operations on any day of that month fall inside. planned=1 goes with it.
    static const TStrings params = [] {
        TStrings p;
        p.Add(QStringLiteral("bdate=") + Date(2011, 12, 1));
        p.Add(QStringLiteral("edate=") + Date(2011, 12, 31));
        p.Add(QStringLiteral("planned=1"));
        return p;
    }();
    return params;
}

// Named values are passed as name=value lines: the period ones first, then the case's own. Passing
// period as false leaves the period out; RepExpensesCompare does this so that its planned=0 is the
// only planned value.
QString Fill(const QString &sql, std::initializer_list<const char *> extra, bool period = true)
{
    TStrings params;
    if (period)
        params = PeriodParams();
    for (const char *pair : extra)
        params.Add(QString::fromUtf8(pair));
    return SetTextValues(sql, params);
}

// One parameter of the suite: a name, a builder for the statement text, and what the result must
// look like.
struct StatementCase
{
    // Also the suffix of the test's name, so gtest needs it unique and made of letters, digits or
    // underscores.
    const char *Name;
    // Called in the test body, after SetUp has set the separator, so the Format calls inside run
    // with a dot as the decimal separator.
    std::function<QString()> Build;
    // Columns of the result in order, compared without regard to case; empty
    // for a statement without a result or with one column of any name.
    std::vector<const char *> Columns;
    // Rows expected on the fixture data; -1 for a statement without a result.
    int Rows;
};

using Cols = std::vector<const char *>;

// Each case gets its own temporary database, so a case that inserts, updates or deletes cannot
// change what another case sees.
class StatementTest : public ::testing::TestWithParam<StatementCase>
{
protected:
    void SetUp() override
    {
        // FormatSettings() is shared state. The old separator is saved here and put back in
        // TearDown, so the dot does not leak into other tests.
        FSeparator = FormatSettings().DecimalSeparator;
        FormatSettings().DecimalSeparator = QLatin1Char('.');
        FDB = TDBConnection::Create();
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(FDB->Connect(FTemp.ConnectionString()));
        // One entry per list (ID 1), a second cash type, one operation of each
        // kind in December 2011 and a tag link on the expense.
        for (const auto &[table, name] : {std::pair{c_tbCashTypes, "Карта"}, {c_tbCashTypes, "Наличные"},
                                          {c_tbIncomeTypes, "Зарплата"}, {c_tbExpenseTypes, "Продукты"},
                                          {c_tbTags, "отпуск"}})
            FDB->ExecSQL(Format(c_sqlLibNewRecord, {table, QuotedProcess(QString::fromUtf8(name))}));
        // Two cash types are seeded so that LibGetRecords finds two rows and the transfer can go
        // from one type to the other.
        FDB->ExecSQL(Format(c_sqlJrIncomesNewRecord, {1, 1, Date(2011, 12, 5), 1000.0, 0, QStringLiteral("аванс")}));
        FDB->ExecSQL(Format(c_sqlJrExpensesNewRecord, {1, 1, Date(2011, 12, 10), 250.5, 0, QStringLiteral("рынок")}));
        FDB->ExecSQL(Format(c_sqlTagsNewRecord, {1, 1}));
        FDB->ExecSQL(Format(c_sqlTagsUpdateRecord, {QStringLiteral("отпуск"), 1}));
        // The transfer gets an empty description.
        FDB->ExecSQL(Format(c_sqlJrTransfersNewRecord, {1, 2, Date(2011, 12, 15), 100.0, 0, QString()}));
    }
    void TearDown() override { FormatSettings().DecimalSeparator = FSeparator; }

    TTempDatabase FTemp;
    IDBConnectionPtr FDB;
    QChar FSeparator;
};

TEST_P(StatementTest, RunsAndYieldsItsColumns)
{
    const StatementCase &c = GetParam();
    const QString sql = c.Build();
    // No #word# marker and no %s, %d or %f may remain, since either would mean a value was never
    // filled in. The literals in the cases avoid these patterns: 50% is followed by a space, and
    // #1 has no closing hash.
    ASSERT_FALSE(sql.contains(QRegularExpression(QStringLiteral("#[A-Za-z_]+#")))) << qPrintable(sql);
    ASSERT_FALSE(sql.contains(QRegularExpression(QStringLiteral("%[sdf]")))) << qPrintable(sql);

    // Rows below zero marks a statement without a result: it only has to run without throwing.
    if (c.Rows < 0) {
        EXPECT_NO_THROW(FDB->ExecSQL(sql)) << qPrintable(sql);
        return;
    }
    IQueryPtr query = FDB->CreateQuery();
    // If the query cannot be opened, FAIL ends the test with the engine's message and the whole
    // statement.
    try {
        query->Open(sql);
    } catch (const Exception &e) {
        FAIL() << qPrintable(e.Message()) << "\n" << qPrintable(sql);
    }
    TDataSet *data = query->GetData();
    QStringList actual, expected;
    // Column names are lower-cased on both sides, so an alias may differ in case from the name
    // listed in Columns.
    for (int i = 0; i < data->FieldCount(); ++i)
        actual << data->Fields(i)->FieldName().toLower();
    for (const char *name : c.Columns)
        expected << QString::fromUtf8(name).toLower();
    // An empty Columns list accepts any single column, such as the bare value GetNewIdentity
    // yields.
    if (expected.isEmpty())
        EXPECT_EQ(actual.size(), 1) << "one unnamed column";
    else
        EXPECT_EQ(actual.join(QLatin1Char(',')).toStdString(), expected.join(QLatin1Char(',')).toStdString());
    // The row count on the seeded data. Statements marked -1 have already returned above.
    EXPECT_EQ(data->RecordCount(), c.Rows);
}

// Values are given in each template's own argument order. Texts passed through QuotedProcess hold
// double quotes and commas, while raw texts hold %, ' and #, so awkward characters reach the
// templates. Date(2012, 2, 29) is a leap day, and -3.456 is a negative sum with three decimals.
const StatementCase c_cases[] = {
    {"GetNewIdentity", [] { return c_sqlGetNewIdentity; }, {}, 1},
    {"DeleteRecordByID", [] { return Format(c_sqlDeleteRecordByID, {c_tbJrIncomes, 999}); }, {}, -1},
    {"LibNewRecord", [] { return Format(c_sqlLibNewRecord, {c_tbTags, QuotedProcess(QStringLiteral("море \"Чёрное\""))}); }, {}, -1},
    {"LibUpdateRecord", [] { return Format(c_sqlLibUpdateRecord, {c_tbCashTypes, QuotedProcess(QStringLiteral("Карта \"Мир\"")), 1}); }, {}, -1},
    {"LibGetRecords", [] { return Format(c_sqlLibGetRecords, {c_tbCashTypes}); }, Cols{"ID", "Name"}, 2},
    {"LibGetRecordID", [] { return Format(c_sqlLibGetRecordID, {c_tbCashTypes, QuotedProcess(QStringLiteral("КАРТА"))}); }, Cols{"id"}, 1},
    {"JrIncomesGetRecords", [] { return Fill(c_sqlJrIncomesGetRecords, {}); },
     Cols{"ID", "OperationDate", "TypeID", "TypeName", "CashTypeID", "CashTypeName", "Description", "SumValue", "Planned"}, 1},
    {"JrExpensesGetRecords", [] { return Fill(c_sqlJrExpensesGetRecords, {}); },
     Cols{"ID", "OperationDate", "TypeID", "TypeName", "CashTypeID", "CashTypeName", "Description", "SumValue", "Planned", "Tags"}, 1},
    {"JrTransfersGetRecords", [] { return Fill(c_sqlJrTransfersGetRecords, {}); },
     Cols{"ID", "OperationDate", "SrcCashTypeID", "SrcCashTypeName", "DstCashTypeID", "DstCashTypeName", "Description", "SumValue", "Planned"}, 1},
    {"JrIncomesNewRecord", [] { return Format(c_sqlJrIncomesNewRecord, {1, 1, Date(2012, 1, 5), 12.5, 1, QuotedProcess(QStringLiteral("\"премия\""))}); }, {}, -1},
    {"JrExpensesNewRecord", [] { return Format(c_sqlJrExpensesNewRecord, {1, 2, Date(2011, 12, 31), -3.456, 0, QStringLiteral("50% 'скидка' #1")}); }, {}, -1},
    {"JrTransfersNewRecord", [] { return Format(c_sqlJrTransfersNewRecord, {2, 1, Date(2012, 2, 29), 0.0, 0, QString()}); }, {}, -1},
    {"JrIncomesUpdateRecord", [] { return Format(c_sqlJrIncomesUpdateRecord, {1, 2, Date(2011, 12, 6), 1100.0, 0, QStringLiteral("x"), 1}); }, {}, -1},
    {"JrExpensesUpdateRecord", [] { return Format(c_sqlJrExpensesUpdateRecord, {1, 1, Date(2011, 12, 11), 99.99, 1, QStringLiteral("y"), 1}); }, {}, -1},
    {"JrTransfersUpdateRecord", [] { return Format(c_sqlJrTransfersUpdateRecord, {2, 1, Date(2011, 12, 16), 5.0, 0, QStringLiteral("z"), 1}); }, {}, -1},
    {"TagsGetRecords", [] { return Format(c_sqlTagsGetRecords, {1}); }, Cols{"ID", "Name"}, 1},
    {"TagsDeleteRecords", [] { return Format(c_sqlTagsDeleteRecords, {1}); }, {}, -1},
    {"TagsNewRecord", [] { return Format(c_sqlTagsNewRecord, {1, 1}); }, {}, -1},
    {"TagsUpdateRecord", [] { return Format(c_sqlTagsUpdateRecord, {QuotedProcess(QStringLiteral("\"отпуск море\",дача")), 1}); }, {}, -1},
    {"ImportIncomes", [] {
         // An import statement takes its rows as one text: row fragments, each formatted from the
         // row template, joined by a comma and a space.
         return Format(c_sqlImportIncomes, {Format(c_sqlImportRow, {1, 1, Date(2012, 1, 5), 12.5, 0, QuotedProcess(QStringLiteral("\"a\", b"))}) +
                                            QStringLiteral(", ") + Format(c_sqlImportRow, {1, 2, Date(2012, 1, 6), 7.0, 1, QString()})});
     }, {}, -1},
    {"ImportExpenses", [] {
         // The expense row template takes seven values to the plain row's six. The last one
         // carries tag text, as the second row shows.
         return Format(c_sqlImportExpenses, {Format(c_sqlImportExpenseRow, {1, 1, Date(2012, 1, 5), 3.5, 0, QStringLiteral("50% #1"), QString()}) +
                                             QStringLiteral(", ") +
                                             Format(c_sqlImportExpenseRow, {1, 2, Date(2012, 1, 6), 4.0, 0, QString(),
                                                                                QuotedProcess(QStringLiteral("\"отпуск\",дача"))})});
     }, {}, -1},
    {"ImportTransfers", [] {
         return Format(c_sqlImportTransfers, {Format(c_sqlImportRow, {1, 2, Date(2012, 1, 5), 100.0, 0, QStringLiteral("снял")})});
     }, {}, -1},
    {"ImportTags", [] {
         return Format(c_sqlImportTags, {Format(c_sqlImportTagRow, {1, 1})});
     }, {}, -1},
    {"ImportUndoIncomes", [] { return Format(c_sqlImportUndoIncomes, {1, 5}); },
     Cols{"ID", "TypeID", "CashTypeID", "OperationDate", "SumValue", "Planned", "Description"}, 1},
    {"ImportUndoExpenses", [] { return Format(c_sqlImportUndoExpenses, {1, 5}); },
     Cols{"ID", "TypeID", "CashTypeID", "OperationDate", "SumValue", "Planned", "Description", "Tags"}, 1},
    {"ImportUndoTransfers", [] { return Format(c_sqlImportUndoTransfers, {2, 5}); },
     Cols{"ID", "SrcCashTypeID", "DstCashTypeID", "OperationDate", "SumValue", "Planned", "Description"}, 0},
    {"ImportUndoTags", [] { return Format(c_sqlImportUndoTags, {1, 1}); }, Cols{"OwnerID", "TagID"}, 1},
    {"ImportUndoIdentities", [] { return Format(c_sqlImportUndoIdentities, {c_tbJrExpenses, 1, 5}); },
     Cols{"Journal", "RecordID", "Account", "FITID"}, 0},
    {"ImportedGetOrphans", [] { return c_sqlImportedGetOrphans; }, Cols{"Journal", "RecordID", "Account", "FITID"}, 0},
    {"ImportUndoCount", [] { return Format(c_sqlImportUndoCount, {c_tbJrIncomes, 1, 5}); }, Cols{"n"}, 1},
    {"ImportIncomeTypeUses", [] { return Format(c_sqlImportIncomeTypeUses, {1, 1}); }, Cols{"n"}, 1},
    {"ImportExpenseTypeUses", [] { return Format(c_sqlImportExpenseTypeUses, {1, 1}); }, Cols{"n"}, 1},
    {"ImportCashTypeUses", [] { return Format(c_sqlImportCashTypeUses, {1, 1, 1, 1, 1, 1, 1, 1}); }, Cols{"n"}, 1},
    {"ImportUndoDeleteIdentities", [] { return Format(c_sqlImportUndoDeleteIdentities, {c_tbJrExpenses, 7, 9}); }, {}, -1},
    {"ImportedDeleteRecord", [] { return Format(c_sqlImportedDeleteRecord, {QStringLiteral("a"), QStringLiteral("b")}); }, {}, -1},
    {"ImportUndoDeleteTags", [] { return Format(c_sqlImportUndoDeleteTags, {7, 9}); }, {}, -1},
    {"ImportUndoDeleteRecords", [] { return Format(c_sqlImportUndoDeleteRecords, {c_tbJrExpenses, 7, 9}); }, {}, -1},
    {"ImportRedoIncomes", [] {
         // Redo rows start with the record ID, 7 and 8 here, ahead of the six values of an import
         // row.
         return Format(c_sqlImportRedoIncomes, {Format(c_sqlImportRedoRow, {7, 1, 1, Date(2012, 1, 5), 12.5, 0, QStringLiteral("a")}) +
                                                QStringLiteral(", ") + Format(c_sqlImportRedoRow, {8, 1, 2, Date(2012, 1, 6), 7.0, 1, QString()})});
     }, {}, -1},
    {"ImportRedoExpenses", [] {
         return Format(c_sqlImportRedoExpenses, {Format(c_sqlImportRedoExpenseRow, {7, 1, 1, Date(2012, 1, 5), 3.5, 0, QString(),
                                                                                   QuotedProcess(QStringLiteral("\"отпуск\",дача"))})});
     }, {}, -1},
    {"ImportRedoTransfers", [] {
         return Format(c_sqlImportRedoTransfers, {Format(c_sqlImportRedoRow, {7, 1, 2, Date(2012, 1, 5), 100.0, 0, QStringLiteral("снял")})});
     }, {}, -1},
    {"RepMainReportSomeCashTypes", [] { return Fill(c_sqlRepMainReport, {"idset_condition=ct.id in (1,2)"}); },
     Cols{"Name", "ct_id", "startrem", "debet", "credit", "transferdebet", "transfercredit", "endrem"}, 2},
    {"RepMainReportAllCashTypes", [] { return Fill(c_sqlRepMainReport, {"idset_condition=ct.id > 0"}); },
     Cols{"Name", "ct_id", "startrem", "debet", "credit", "transferdebet", "transfercredit", "endrem"}, 2},
    {"RepIncomesReport", [] { return Fill(c_sqlRepIncomesReport, {}); }, Cols{"id", "Name", "fsv", "psv", "sv"}, 1},
    {"RepExpensesReport", [] { return Fill(c_sqlRepExpensesReport, {}); }, Cols{"id", "Name", "fsv", "psv", "sv"}, 1},
    {"RepExpensesByTagsReport", [] { return Fill(c_sqlRepExpensesByTagsReport, {}); }, Cols{"id", "Name", "fsv", "psv", "sv"}, 1},
    {"RepExpensesCompare", [] { return Fill(c_sqlRepExpensesCompare, {"type_id=1", "planned=0"}, false); }, Cols{"y", "m", "sv"}, 1},
    {"RepExpensesDayStat", [] { return Fill(c_sqlRepExpensesDayStat, {"cdate=#12/10/2011#"}); }, Cols{"sv"}, 3},
    {"RepCashTypeRemainders", [] { return Fill(c_sqlRepCashTypeRemainders, {"CashTypeID=1"}); }, Cols{"OperationDate", "SumValue"}, 4},
    {"RepExpensesByType", [] { return Fill(c_sqlRepExpensesByType, {"type_id=1", "cdate=#12/10/2011#"}); }, Cols{"sv"}, 3},
    {"RepExpensesByTag", [] { return Fill(c_sqlRepExpensesByTag, {"id=1"}); }, Cols{"ID", "Name", "sv"}, 1},
    // The history's and the bin's own statements (moving tag links into the bin
    // needs its expense there first: the history tests run that).
    {"HistoryGetRecord", [] { return Format(c_sqlHistoryGetRecord, {c_tbJrExpenses, 1}); },
     Cols{"ID", "OperationDate", "TypeID", "CashTypeID", "SumValue", "Planned", "Description", "Tags"}, 1},
    {"HistoryGetTagLinks", [] { return Format(c_sqlHistoryGetTagLinks, {c_tbExpensesTags, 1}); }, Cols{"TagID"}, 1},
    {"HistoryIncomesInsert", [] { return Format(c_sqlHistoryIncomesInsert, {50, 1, 1, Date(2012, 1, 5), 12.5, 1, QStringLiteral("a")}); }, {}, -1},
    {"HistoryExpensesInsert", [] { return Format(c_sqlHistoryExpensesInsert, {50, 1, 1, Date(2012, 1, 5), 1.25, 0, QStringLiteral("b"), QStringLiteral("c,d")}); }, {}, -1},
    {"HistoryTransfersInsert", [] { return Format(c_sqlHistoryTransfersInsert, {50, 1, 2, Date(2012, 1, 5), 3.0, 0, QString()}); }, {}, -1},
    {"HistoryLibInsert", [] { return Format(c_sqlHistoryLibInsert, {c_tbTags, 50, QuotedProcess(QStringLiteral("\"дача\""))}); }, {}, -1},
    {"HistoryTagUses", [] { return Format(c_sqlHistoryTagUses, {1, 1}); }, Cols{"n"}, 1},
    {"BinIncomesPut", [] { return Format(c_sqlBinIncomesPut, {QStringLiteral("2026-12-13 10:00:00"), 1}); }, {}, -1},
    {"BinExpensesPut", [] { return Format(c_sqlBinExpensesPut, {QStringLiteral("2026-12-13 10:00:00"), 1}); }, {}, -1},
    {"BinTransfersPut", [] { return Format(c_sqlBinTransfersPut, {QStringLiteral("2026-12-13 10:00:00"), 1}); }, {}, -1},
    {"BinIncomesTake", [] { return Format(c_sqlBinIncomesTake, {1}); }, {}, -1},
    {"BinExpensesTake", [] { return Format(c_sqlBinExpensesTake, {1}); }, {}, -1},
    {"BinTransfersTake", [] { return Format(c_sqlBinTransfersTake, {1}); }, {}, -1},
    {"BinTagsRecreate", [] { return Format(c_sqlBinTagsRecreate, {1}); }, {}, -1},
    {"BinTagsTake", [] { return Format(c_sqlBinTagsTake, {1}); }, {}, -1},
    {"BinGetRecords", [] { return c_sqlBinGetRecords; },
     Cols{"Kind", "ID", "OperationDate", "Link1Name", "Link2Name", "SumValue", "Planned", "Description", "Tags", "DeletedAt"}, 0},
    {"BinPurge", [] { return Format(c_sqlBinPurge, {c_tbBinExpenses, QStringLiteral("2026-11-13 10:00:00")}); }, {}, -1},
    {"BinClear", [] { return Format(c_sqlBinClear, {c_tbBinExpensesTags}); }, {}, -1},
};

// Each instance is named after its case's Name, so a failure names its template directly.
INSTANTIATE_TEST_SUITE_P(Statements, StatementTest, ::testing::ValuesIn(c_cases),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
