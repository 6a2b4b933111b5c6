/*
 * Tests reading OFX and QFX bank statements into import lines, and importing those lines into a
 * temporary database. The reader tests pass fixture files to ReadOfxFile, sometimes after changing
 * their bytes and writing them to a temporary directory. They compare one pipe-joined text per
 * line, and malformed files must throw EExchangeError with an expected fragment in its message.
 * The import tests pass the read lines and notes through TImporter into a fresh database for each
 * test, then count rows to show that a repeated import adds nothing and that FITIDs or record
 * content decide what is a duplicate.
 */
#include "db/DBEngine.Core.h"
#include "db/Utils.h"
#include "exchange/Exchange.Csv.h"
#include "exchange/Exchange.Import.h"
#include "exchange/Exchange.Ofx.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Googletest calls this overload to print QString values in failed EXPECT_EQ messages as quoted
// UTF-8 text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace
{

// Joins the exchange subfolder of the TALLYSET_FIXTURES directory with the name, so
// "statement-sgml.ofx" becomes <fixtures>/exchange/statement-sgml.ofx.
QString Fixture(const char *name) { return QStringLiteral(TALLYSET_FIXTURES "/exchange/") + QLatin1String(name); }

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    // A failed open is recorded as a test failure naming the path but does not stop the test;
    // readAll then returns an empty array, so later checks fail instead of crashing.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// "date|kind|sum|description|cash type|account|FITID" of each line.
QStringList Texts(const std::vector<TImportLine> &lines)
{
    QStringList out;
    // Account goes through simplified(), so runs of whitespace compare as one space; sums get two
    // decimals (2500 reads "2500.00"), and any kind other than jkIncomes prints as "-".
    for (const TImportLine &l : lines)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(l.Date.toString(Qt::ISODate), l.Kind == jkIncomes ? "+" : "-", QString::number(l.Sum, 'f', 2),
                        l.Description, l.CashTypeName, l.Account.simplified(), l.FITID);
    return out;
}

// The process's time zone for the life of the object.
class TTimeZone
{
public:
    // Records whether TZ was set and its old value before overwriting it; tzset makes the C
    // library re-read TZ so local-time conversions use the new zone at once.
    explicit TTimeZone(const char *zone) : FSaved(qgetenv("TZ")), FHad(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TTimeZone()
    {
        // Restores the exact earlier state: TZ is unset again if it was unset, rather than being
        // left with an empty value.
        if (FHad)
            qputenv("TZ", FSaved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray FSaved;
    bool FHad;
};

} // namespace

// Dates are the days the file writes in any time zone: a date without a time,
// one with a time of day and one late in the day with no zone.
TEST(OfxReader, ReadsSgmlStatementsWithTheirDaysInAnyTimeZone)
{
    // The same five lines are expected in every zone, so no date may move by a day through
    // local-time conversion.
    const QStringList expected = {
        "2024-03-01|+|2500.00|ACME PAYROLL — Salary March|Счёт 4001234567|121000248 4001234567|202403010001",
        "2024-03-02|-|45.67|CORNER GROCERY|Счёт 4001234567|121000248 4001234567|202403020001",
        "2024-03-02|-|45.67|CORNER GROCERY|Счёт 4001234567|121000248 4001234567|202403020002",
        "2024-03-15|-|1200.00|RENT — Apartment, April|Счёт 4001234567|121000248 4001234567|202403150001",
        "2024-03-31|+|0.42|Interest paid|Счёт 4001234567|121000248 4001234567|202403310001",
    };
    // The zones lie far ahead of UTC (Kiritimati, +14) and far behind it (Pago Pago, −11), so a
    // date parsed through local time would move by a day in at least one of them.
    for (const char *zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "Europe/Moscow"}) {
        TTimeZone tz(zone);
        // The file is read anew inside each TTimeZone scope, so the zone then in force applies to
        // the parse.
        const TOfxStatement read = ReadOfxFile(Fixture("statement-sgml.ofx"));
        EXPECT_EQ(Texts(read.Lines), expected) << zone;
        // An empty Notes means nothing in the statement was left out.
        EXPECT_TRUE(read.Notes.isEmpty());
    }
}

TEST(OfxReader, ReadsXmlStatementsOfSeveralAccountsAndQfx)
{
    const TOfxStatement xml = ReadOfxFile(Fixture("statement-xml.ofx"));
    // Both accounts of the XML file are read, and the FITID A-0001 occurs under each of them,
    // which is allowed because the accounts differ.
    EXPECT_EQ(Texts(xml.Lines),
              (QStringList{"2024-04-02|+|150.00|Müller & Söhne GmbH — Rückzahlung|Счёт DE0012345678|30020900 DE0012345678|A-0001",
                           "2024-04-10|-|89.90|Стройматериалы — Краска, кисти|Счёт DE0012345678|30020900 DE0012345678|A-0002",
                           "2024-04-12|-|23.50|Cinema|Карта 4111000011112222|4111000011112222|A-0001"}));
    ASSERT_EQ(xml.Accounts.size(), 2);
    EXPECT_EQ(xml.Accounts.at(1).Name, QStringLiteral("Карта 4111000011112222"));

    // Intuit's own elements in a QFX are passed over; a chosen cash type takes every account.
    const TOfxStatement qfx = ReadOfxFile(Fixture("statement.qfx"), QStringLiteral("Основной счёт"));
    // The QFX still yields all five of its operations, so nothing in it is treated as a
    // transaction by mistake.
    ASSERT_EQ(qfx.Lines.size(), 5u);
    EXPECT_EQ(Texts(qfx.Lines).first(),
              "2024-03-01|-|75.10|CITY UTILITIES — Water, March|Основной счёт|121000248 4009876543|202403010001");
    // The cash type given to ReadOfxFile replaces the per-account names on every line.
    for (const TImportLine &l : qfx.Lines)
        EXPECT_EQ(l.CashTypeName, QStringLiteral("Основной счёт"));
}

// libofx reads Windows-1252 and UTF-8 only; a Russian bank's CHARSET:1251 is read here.
TEST(OfxReader, ReadsCodePagesLibofxDoesNotKnow)
{
    // QTemporaryDir deletes its directory and files when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("cp1251.ofx");
    {
        QByteArray bytes = ReadBytes(Fixture("statement-sgml.ofx"));
        // Only the header's code page is changed; the bytes put in next are single-byte text in
        // that page.
        bytes.replace("CHARSET:1252", "CHARSET:1251");
        bytes.replace("ACME PAYROLL", "\xC7\xE0\xF0\xEF\xEB\xE0\xF2\xE0"); // "Зарплата"
        // The QFile is closed at the closing brace, so the bytes are on disk before ReadOfxFile
        // opens the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const TOfxStatement read = ReadOfxFile(path);
    ASSERT_EQ(read.Lines.size(), 5u);
    // The replaced bytes come out as Unicode text in the description, and the FITID beside them is
    // unaffected.
    EXPECT_EQ(read.Lines.front().Description, QStringLiteral("Зарплата — Salary March"));
    EXPECT_EQ(read.Lines.front().FITID, QStringLiteral("202403010001"));
}

TEST(OfxReader, LeavesOutInvestmentAccountsAndZeroAmountsAndSaysSo)
{
    QTemporaryDir dir;
    // An SGML investment statement holding one bank-style transaction inside INVBANKTRAN, to be
    // put beside or in place of the fixture's bank statement.
    const QString investment = QStringLiteral(
        "<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>9<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
        "<INVSTMTRS><DTASOF>20240430<CURDEF>USD<INVACCTFROM><BROKERID>broker.example<ACCTID>77001</INVACCTFROM>"
        "<INVTRANLIST><DTSTART>20240401<DTEND>20240430"
        "<INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240405<TRNAMT>1000.00<FITID>I-1<NAME>Deposit</STMTTRN>"
        "<SUBACCTFUND>CASH</INVBANKTRAN>"
        "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>");
    QByteArray sgml = ReadBytes(Fixture("statement-sgml.ofx"));
    // Keeps everything before the bank message set (the header and the opening tags), so the
    // investment block can stand in for the bank block.
    const QByteArray head = sgml.left(sgml.indexOf("<BANKMSGSRSV1>"));

    // Only an investment account: nothing to import, and the message says why.
    const QString onlyInvestment = dir.filePath("investment.ofx");
    {
        QFile f(onlyInvestment);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The closing OFX tag was cut off with the bank block, so it is appended again here.
        f.write(head + investment.toLatin1() + "</OFX>\r\n");
    }
    // The read must throw; if it returns, ADD_FAILURE records the failure and the test goes on.
    try {
        ReadOfxFile(onlyInvestment);
        ADD_FAILURE() << "an investment statement was read";
    } catch (const EExchangeError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("инвестиционного счёта"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("банковских операций"))) << e.what();
    }

    // Beside a bank account: the bank's operations are read, the rest noted.
    const QString mixed = dir.filePath("mixed.ofx");
    {
        QByteArray text = sgml;
        // Zeroing the interest amount turns one of the five lines into a zero-sum line that must
        // be left out.
        text.replace("<TRNAMT>0.42", "<TRNAMT>0.00");
        // The investment block goes in just before the closing OFX tag, so one file holds both
        // kinds of account.
        text.insert(text.lastIndexOf("</OFX>"), investment.toLatin1());
        QFile f(mixed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const TOfxStatement read = ReadOfxFile(mixed);
    // Five bank lines minus the zero-sum one leave 4; the investment transaction is not among
    // them.
    EXPECT_EQ(read.Lines.size(), 4u);
    // Notes are compared in order: the skipped investment operations with broker and account id
    // and their count, then the count of zero-sum operations.
    EXPECT_EQ(read.Notes, (QStringList{QStringLiteral("Пропущены операции инвестиционного счёта (broker.example 77001): 1."),
                                       QStringLiteral("Пропущены операции с нулевой суммой: 1.")}));
}

namespace
{

struct BadOfxCase
{
    // Name also becomes the generated test name, so each one must be unique and a valid
    // identifier.
    const char *Name;
    const char *Fixture;
    // Applied to the fixture's bytes.
    std::function<void(QByteArray &)> Spoil;
    // Only a fragment: the test checks that the error message contains it, not that it matches
    // exactly.
    const char *Message;
};

// Has no body; it only binds BadOfxCase as the parameter type of the suite.
class BadOfx : public ::testing::TestWithParam<BadOfxCase>
{
};

} // namespace

TEST_P(BadOfx, IsRefusedWithAMessageNamingTheFault)
{
    const BadOfxCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.ofx");
    QByteArray bytes = ReadBytes(Fixture(c.Fixture));
    // Each case spoils the fixture's bytes in memory before they are written to a fresh temporary
    // file.
    c.Spoil(bytes);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    try {
        ReadOfxFile(path);
        ADD_FAILURE() << c.Name << ": read without an error";
    } catch (const EExchangeError &e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << c.Name << ": " << e.what();
    }
}

// The last argument names each instantiated case after its Name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadOfx,
    ::testing::Values(
        BadOfxCase{"sgml_cut_in_a_transaction", "statement-sgml.ofx", [](QByteArray &b) { b.truncate(b.indexOf("<NAME>RENT")); },
                   "обрезан"},
        BadOfxCase{"sgml_cut_after_the_transactions", "statement-sgml.ofx",
                   [](QByteArray &b) { b.truncate(b.indexOf("</BANKTRANLIST>")); }, "обрезан"},
        BadOfxCase{"xml_cut", "statement-xml.ofx", [](QByteArray &b) { b.truncate(b.indexOf("</STMTRS>")); }, "обрезан"},
        BadOfxCase{"header_only", "statement-sgml.ofx", [](QByteArray &b) { b.truncate(b.indexOf("<OFX>")); }, "обрезан"},
        BadOfxCase{"garbled_header_line", "statement-sgml.ofx",
                   [](QByteArray &b) { b.replace("DATA:OFXSGML", "DATA OFXSGML"); }, "строка 2 «DATA OFXSGML»"},
        BadOfxCase{"header_without_data", "statement-sgml.ofx", [](QByteArray &b) { b.replace("DATA:OFXSGML\r\n", ""); },
                   "нет строки DATA:OFXSGML"},
        BadOfxCase{"header_of_another_kind", "statement-sgml.ofx",
                   [](QByteArray &b) { b.replace("DATA:OFXSGML", "DATA:OFXXML"); }, "DATA:OFXXML, а нужно DATA:OFXSGML"},
        BadOfxCase{"no_header", "statement-sgml.ofx", [](QByteArray &b) { b.replace("OFXHEADER:100", "OFXHEADR100"); },
                   "Заголовок OFX повреждён или его нет"},
        BadOfxCase{"xml_without_ofx_instruction", "statement-xml.ofx",
                   [](QByteArray &b) { b.replace("<?OFX OFXHEADER=\"200\"", "<?OFZ OFXHEADER=\"200\""); }, "нет указания <?OFX"},
        BadOfxCase{"xml_of_another_version", "statement-xml.ofx", [](QByteArray &b) { b.replace("VERSION=\"211\"", "VERSION=\"1\""); },
                   "нет версии 2xx"},
        BadOfxCase{"unreadable_markup", "statement-sgml.ofx", [](QByteArray &b) { b.replace("</BANKTRANLIST>", "</BANKTRANLST>"); },
                   "не читается"},
        BadOfxCase{"date_that_is_not_one", "statement-sgml.ofx", [](QByteArray &b) { b.replace("<DTPOSTED>20240315", "<DTPOSTED>2024xx15"); },
                   "неверная дата «2024xx15» в DTPOSTED"},
        BadOfxCase{"amount_that_is_not_one", "statement-sgml.ofx", [](QByteArray &b) { b.replace("<TRNAMT>-1200.00", "<TRNAMT>abc"); },
                   "неверная сумма «abc» в TRNAMT"},
        BadOfxCase{"transaction_without_a_date", "statement-xml.ofx",
                   [](QByteArray &b) { b.replace("<DTPOSTED>20240410</DTPOSTED>", ""); }, "строка 33: у операции нет даты (DTPOSTED)"},
        BadOfxCase{"transaction_without_an_amount", "statement-sgml.ofx",
                   [](QByteArray &b) { b.replace("<TRNAMT>-1200.00\r\n", ""); }, "строка 61: у операции нет суммы (TRNAMT)"},
        BadOfxCase{"empty", "statement-sgml.ofx", [](QByteArray &b) { b = "\r\n"; }, "пуст"}),
    [](const ::testing::TestParamInfo<BadOfxCase> &info) { return std::string(info.param.Name); });

namespace
{

class OfxImport : public ::testing::Test
{
protected:
    // Each test gets its own temporary database, and FDB is connected to it before the test body
    // runs.
    OfxImport()
    {
        FDB = TDBConnection::Create();
        FDB->Connect(FTemp.ConnectionString());
    }

    // Reads the fixture, gives its lines (with an empty second argument) and its notes to a new
    // TImporter, and returns the summary of Run; with dryRun set, nothing is written.
    TImportSummary Import(const char *fixture, bool dryRun = false)
    {
        TOfxStatement read = ReadOfxFile(Fixture(fixture));
        TImporter importer(*FDB);
        importer.SetLines(std::move(read.Lines), {});
        importer.SetNotes(read.Notes);
        return importer.Run(false, dryRun);
    }
    // Returns a null QVariant when the query has no rows, so toInt then gives 0.
    QVariant Scalar(const QString &sql)
    {
        IQueryPtr q = FDB->CreateQuery();
        q->Open(sql);
        return q->IsEmpty() ? QVariant() : q->GetData()->Fields(0)->Value();
    }
    int Count(const char *table) { return Scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt(); }

    // Members are destroyed in reverse order, so the connection in FDB is released before FTemp
    // goes away.
    TTempDatabase FTemp;
    IDBConnectionPtr FDB;
};

} // namespace

// The same statement twice adds nothing, also once its records were edited;
// a deleted record's operation comes back with the next import.
TEST_F(OfxImport, EachStatementImportedTwiceAddsNothing)
{
    // A dry run still counts the five lines it would import.
    const TImportSummary dry = Import("statement-sgml.ofx", true);
    EXPECT_EQ(dry.ImportedTotal(), 5);
    EXPECT_EQ(Scalar("select count(*) from ImportedTransactions").toInt() + Scalar("select count(*) from Incomes").toInt() +
                  Scalar("select count(*) from Expenses").toInt(),
              0)
        << "a dry run leaves the file as it was";

    // Each fixture is imported twice: the first run must add lines, and the second must report all
    // of them as duplicates.
    for (const char *fixture : {"statement-sgml.ofx", "statement-xml.ofx", "statement.qfx"}) {
        const TImportSummary first = Import(fixture);
        EXPECT_GT(first.ImportedTotal(), 0) << fixture;
        EXPECT_EQ(first.Duplicates, 0) << fixture << " shares no FITID of another account";
        const TImportSummary again = Import(fixture);
        EXPECT_EQ(again.ImportedTotal(), 0) << fixture;
        EXPECT_EQ(again.Duplicates, first.ImportedTotal()) << fixture;
    }
    // 5 SGML lines, 3 XML lines and 5 QFX lines give 13 records, each with one identity row.
    EXPECT_EQ(Count("Incomes") + Count("Expenses"), 13);
    EXPECT_EQ(Count("ImportedTransactions"), 13);
    // One account each for the SGML and QFX files plus two for the XML file give 4 cash types.
    EXPECT_EQ(Count("CashTypes"), 4);

    UseDotDecimalSeparator();
    // Changes the sum, text and date of both grocery records; they must still count as duplicates,
    // because their FITIDs are unchanged.
    FDB->ExecSQL(QStringLiteral("update Expenses set SumValue = 46.5, Description = \"Продукты\", OperationDate = #3/3/2024# "
                                "where Description = \"CORNER GROCERY\""));
    // Deletes the lower-ID rent, which is the one from the SGML import, since that file was
    // imported before the QFX.
    FDB->ExecSQL(QStringLiteral("delete from Expenses where ID = (select min(ID) from Expenses where Description = \"RENT — Apartment, April\")"));
    const TImportSummary afterEdits = Import("statement-sgml.ofx");
    EXPECT_EQ(afterEdits.Imported[jkExpenses], 1) << "the deleted rent only";
    EXPECT_EQ(afterEdits.Duplicates, 4);
    EXPECT_EQ(Scalar("select count(*) from Expenses where Description = \"RENT — Apartment, April\"").toInt(), 2)
        << "the QFX's rent and the one brought back";
    // The count stays at 13: the deleted record's identity row is replaced by the re-imported one,
    // not kept beside it.
    EXPECT_EQ(Count("ImportedTransactions"), 13) << "the deleted record's row gave way to the new one";
    EXPECT_EQ(Import("statement-sgml.ofx").ImportedTotal(), 0);
}

// A FITID decides for the lines that have one: an equal operation with a new
// FITID is imported beside a record of another FITID, but it repeats a record
// entered by hand.
TEST_F(OfxImport, FitidsDecideAndRecordsWithoutThemMatchByContent)
{
    QTemporaryDir dir;
    // Writes the bytes, returns the path, and closes the file when the lambda returns, so it can
    // be read at once.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // A FITID that comes twice in one file is one operation.
    {
        // The second grocery line is given the first one's FITID.
        TOfxStatement read = ReadOfxFile(write("repeat.ofx", ReadBytes(Fixture("statement-sgml.ofx"))
                                                                .replace("<FITID>202403020002", "<FITID>202403020001")));
        TImporter importer(*FDB);
        importer.SetLines(std::move(read.Lines), {});
        // Only the later of the two lines with the same FITID is marked, and nothing is written to
        // the database.
        EXPECT_EQ(importer.FindDuplicates(), (std::vector<bool>{false, false, true, false, false}));
    }
    ASSERT_EQ(Import("statement-sgml.ofx").ImportedTotal(), 5);
    QByteArray text = ReadBytes(Fixture("statement-sgml.ofx"));
    // A new FITID makes the second grocery a new operation, although its date, sum and text repeat
    // the first.
    text.replace("<FITID>202403020002", "<FITID>202403020003");
    const QString next = write("next.ofx", text);
    UseDotDecimalSeparator();
    // Reads the first ID returned; after one SGML import these tables hold the rows that import
    // created.
    const int cash = Scalar("select ID from CashTypes").toInt();
    const int type = Scalar("select ID from IncomeTypes").toInt();
    // Adds a salary by hand with the same date, sum and description as the statement's first line,
    // but with no identity row.
    FDB->ExecSQL(Format(c_sqlJrIncomesNewRecord, {type, cash, MSAccessDate(EncodeDate(2024, 3, 1)), 2500.0, 0,
                                                  QStringLiteral("ACME PAYROLL — Salary March")}));
    // Removes the imported salary, so the hand-made record is the only one the first line can
    // match, and only by content.
    FDB->ExecSQL(QStringLiteral("delete from Incomes where ID = 1"));

    TOfxStatement read = ReadOfxFile(next);
    TImporter importer(*FDB);
    importer.SetLines(std::move(read.Lines), {});
    // Salary is matched by content, the first grocery, rent and interest by FITID; only the
    // grocery with the new FITID is new.
    EXPECT_EQ(importer.FindDuplicates(), (std::vector<bool>{true, true, false, true, true}));
    const TImportSummary s = importer.Run(false, false);
    EXPECT_EQ(s.Imported[jkExpenses], 1);
    // Two groceries from the first import plus the new one make 3.
    EXPECT_EQ(Scalar("select count(*) from Expenses where Description = \"CORNER GROCERY\"").toInt(), 3);
}

// The table holds nothing of the program's own, so any SQLite tool reads the file.
TEST_F(OfxImport, TheIdentityTableIsPlainSqlite)
{
    Import("statement-xml.ofx");
    // sqlite_master stores the table's CREATE statement; checking for collate shows that reading
    // the table needs no custom collation.
    const QString sql = Scalar("select sql from sqlite_master where name = \"ImportedTransactions\"").toString();
    EXPECT_TRUE(sql.startsWith(QStringLiteral("CREATE TABLE ImportedTransactions"), Qt::CaseInsensitive)) << sql.toStdString();
    EXPECT_FALSE(sql.contains(QStringLiteral("collate"), Qt::CaseInsensitive));
    sqlite3 *raw = nullptr;
    // Opens the database file read-only through the plain SQLite API, apart from the program's
    // connection.
    ASSERT_EQ(sqlite3_open_v2(FTemp.Path().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    // Rows are ordered by FITID, then Account, so the two A-0001 rows come by account text, "3…"
    // before "4…".
    ASSERT_EQ(sqlite3_prepare_v2(raw, "select Journal, Account, FITID from ImportedTransactions order by FITID, Account", -1,
                                 &stmt, nullptr),
              SQLITE_OK);
    QStringList rows;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        rows << QStringLiteral("%1|%2|%3").arg(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                               QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))).simplified(),
                                               reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    EXPECT_EQ(rows, (QStringList{"Incomes|30020900 DE0012345678|A-0001", "Expenses|4111000011112222|A-0001",
                                 "Expenses|30020900 DE0012345678|A-0002"}));
}
