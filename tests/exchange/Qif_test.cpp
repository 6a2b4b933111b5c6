/*
 * Tests the QIF reader, its date and amount parsers, and the statement-file entry point that
 * detects a format and reads OFX, QIF or CSV into import lines. ReadQif and ReadQifFile return a
 * TQifStatement whose Lines, Refused, Notes and AmbiguousDates are checked. A bad record goes into
 * Refused under its line number, while a bad section header throws EExchangeError for the whole
 * file. The helpers in the anonymous namespace flatten lines and refusals into one string each, so
 * a whole result compares as a single string list.
 */
#include "exchange/Exchange.Csv.h"
#include "exchange/Exchange.Qif.h"
#include "exchange/Exchange.Statement.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Lets googletest print a failing QString as quoted UTF-8 text in its messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace
{

// Builds the path of a file under the exchange fixtures directory given by the TALLYSET_FIXTURES
// macro.
QString Fixture(const char *name) { return QStringLiteral(TALLYSET_FIXTURES "/exchange/") + QLatin1String(name); }

// "line|date|kind|sum|description|type|cash type" of each line.
QStringList Texts(const std::vector<TImportLine> &lines)
{
    QStringList out;
    // The sign goes in the kind column and the sum is always printed positive with two decimals.
    // An expense of 1234.56 reads "-|1234.56"; any kind other than jkIncomes prints "-".
    for (const TImportLine &l : lines)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(l.Line)
                   .arg(l.Date.toString(Qt::ISODate), l.Kind == jkIncomes ? "+" : "-", QString::number(l.Sum, 'f', 2),
                        l.Description, l.TypeName, l.CashTypeName);
    return out;
}

// One "line: reason" string per refused record, in the order the reader refused them.
QStringList Refused(const QList<TRefusedLine> &refused)
{
    QStringList out;
    for (const TRefusedLine &r : refused)
        out << QStringLiteral("%1: %2").arg(r.Line).arg(r.Reason);
    return out;
}

} // namespace

TEST(QifReader, ReadsBankAndCashSectionsWithSplitsAndSkipsTheRest)
{
    const TQifStatement read = ReadQifFile(Fixture("household.qif"));
    // Each operation in a split is loaded once for its full sum, and a transfer keeps an empty
    // type. Lines come only from the Bank and Cash sections, and each takes its section's account
    // as the cash type.
    EXPECT_EQ(Texts(read.Lines),
              (QStringList{"13|2024-01-05|-|1234.56|SuperMart — Weekly shopping|Groceries:Food|Checking",
                           "20|2024-01-15|+|2500.00|Employer Inc.|Salary|Checking",
                           "26|2024-01-20|-|300.00|City Market — Split purchase|Household|Checking",
                           "38|2024-01-25|-|50.00|Transfer to savings||Checking",
                           "56|2024-02-01|-|12.50|Coffee|Dining|Wallet",
                           "61|2024-02-03|-|25.25|Farmers market||Wallet"}));
    EXPECT_TRUE(read.Refused.isEmpty());
    EXPECT_FALSE(read.AmbiguousDates);
    // The notes count what was simplified or skipped: 2 split operations, 1 transfer between
    // accounts, and 2 Cat records plus 1 Invst record left unloaded.
    EXPECT_EQ(read.Notes,
              (QStringList{"Операций с разбивкой на части (S/$) в файле: 2; каждая загружается одной записью на всю сумму.",
                           "Переводов между счетами ([счёт] в поле L) в файле: 1; они загружаются как прочие доходы и расходы.",
                           "Пропущены записи разделов, которые не загружаются (Cat: 2, Invst: 1)."}));

    // A cash type name given by the caller replaces every section's account name, so both Checking
    // and Wallet lines come out under it.
    const TQifStatement chosen = ReadQifFile(Fixture("household.qif"), QString(), QStringLiteral("Кошелёк"));
    for (const TImportLine &l : chosen.Lines)
        EXPECT_EQ(l.CashTypeName, QStringLiteral("Кошелёк"));
}

namespace
{

// One row of the parameterised date test: the text, the order used when the text fits both orders,
// and the expected result.
struct DateCase
{
    const char *Text;
    TQifDateOrder Order;
    const char *Expected; // ISO, or "" when the text is refused
};

class QifDate : public ::testing::TestWithParam<DateCase>
{
};

} // namespace

TEST_P(QifDate, ReadsTheFormsOtherProgramsWrite)
{
    const DateCase &c = GetParam();
    QDate date;
    const bool read = ReadQifDate(QString::fromUtf8(c.Text), c.Order, date);
    // An empty Expected string means the text must be refused, so the date is compared only when
    // reading succeeds.
    EXPECT_EQ(read, *c.Expected != 0) << c.Text;
    if (read)
        EXPECT_EQ(date.toString(Qt::ISODate), QString::fromLatin1(c.Expected)) << c.Text;
}

// Slash dates follow the given order, and an impossible month such as 31 is refused. An apostrophe
// before a two-digit year puts it in the 2000s ('99 gives 2099), while a slash gives 99 as 1999
// and 24 as 2024. Dotted dates are always day first, ISO dates are checked for leap years, and
// bare digit runs, month names and empty text are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, QifDate,
    ::testing::Values(DateCase{"3/7/2024", qdMonthFirst, "2024-03-07"}, DateCase{"3/7/2024", qdDayFirst, "2024-07-03"},
                      DateCase{"12/31/2023", qdMonthFirst, "2023-12-31"}, DateCase{"12/31/2023", qdDayFirst, ""},
                      DateCase{" 1/ 5'24", qdMonthFirst, "2024-01-05"}, DateCase{"1/5'99", qdMonthFirst, "2099-01-05"},
                      DateCase{"1/5/99", qdMonthFirst, "1999-01-05"}, DateCase{"1/5/24", qdMonthFirst, "2024-01-05"},
                      DateCase{"31.12.2023", qdMonthFirst, "2023-12-31"}, DateCase{"5.1.24", qdMonthFirst, "2024-01-05"},
                      DateCase{"2024-02-29", qdMonthFirst, "2024-02-29"}, DateCase{"2023-02-29", qdMonthFirst, ""},
                      DateCase{"2/30/2024", qdMonthFirst, ""}, DateCase{"20240105", qdMonthFirst, ""},
                      DateCase{"Jan 5 2024", qdMonthFirst, ""}, DateCase{"", qdMonthFirst, ""}));

TEST(QifAmount, ReadsCommasBetweenThousandsOnly)
{
    // A leading plus sign, a missing integer part ("-.5") and surrounding spaces are all accepted.
    // Commas are accepted only between groups of exactly three digits.
    const std::pair<const char *, double> good[] = {{"-1,234.56", -1234.56}, {"2,500.00", 2500}, {"1,234,567.8", 1234567.8},
                                                    {"12.5", 12.5},          {"+7", 7},           {"-.5", -0.5},
                                                    {" 100 ", 100}};
    for (const auto &[text, expected] : good) {
        double value = 0;
        EXPECT_TRUE(ReadQifAmount(QString::fromLatin1(text), value)) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
    }
    // A comma that is not a thousands separator would change the amount a hundredfold: refused.
    for (const char *text : {"1234,56", "1,23.00", "12,3456", "abc", "", "-", "1.2.3", "$5.00", "1e5"}) {
        double value = 0;
        EXPECT_FALSE(ReadQifAmount(QString::fromLatin1(text), value)) << text;
    }
}

TEST(QifReader, DatesThatFitBothOrdersAreReadMonthFirstUnlessChosen)
{
    // Both records fit either order (3/7 and 4/8), so the file is ambiguous and is read month
    // first.
    const QByteArray both = "!Type:Bank\nD3/7/2024\nT-10\n^\nD4/8/2024\nT-20\n^\n";
    const TQifStatement guessed = ReadQif(both);
    EXPECT_TRUE(guessed.AmbiguousDates);
    EXPECT_EQ(guessed.Lines.at(0).Date, QDate(2024, 3, 7));
    // The note tells the user which date-format option reads the file day first.
    EXPECT_TRUE(guessed.Notes.join("\n").contains(QStringLiteral("--date-format D/M/YYYY"))) << guessed.Notes.join("\n").toStdString();
    const TQifStatement chosen = ReadQif(both, QString(), qdDayFirst);
    EXPECT_EQ(chosen.Lines.at(0).Date, QDate(2024, 7, 3));
    // Once the order is chosen, the ambiguity note is dropped.
    EXPECT_TRUE(chosen.Notes.isEmpty());

    // A day above 12 first tells the order by itself.
    const TQifStatement dayFirst = ReadQif("!Type:Cash\nD3/7/2024\nT-10\n^\nD25/8/2024\nT-20\n^\n");
    // The order is decided over the whole file: the 25 in the second record makes the first
    // record, 3/7, read as 3 July.
    EXPECT_FALSE(dayFirst.AmbiguousDates);
    EXPECT_EQ(dayFirst.Lines.at(0).Date, QDate(2024, 7, 3));

    std::optional<TQifDateOrder> order;
    EXPECT_TRUE(QifDateOrderByName(QStringLiteral("D/M/YYYY"), order));
    EXPECT_EQ(order, qdDayFirst);
    // Letter case in the name does not matter; MM/dd/yyyy still selects month first.
    EXPECT_TRUE(QifDateOrderByName(QStringLiteral("MM/dd/yyyy"), order));
    EXPECT_EQ(order, qdMonthFirst);
    EXPECT_TRUE(QifDateOrderByName(QStringLiteral("dd.MM.yyyy"), order));
    // A dotted format is accepted but resets the order to none, clearing the qdMonthFirst left by
    // the previous call.
    EXPECT_FALSE(order.has_value());
    EXPECT_FALSE(QifDateOrderByName(QStringLiteral("D/D/YYYY"), order));
    EXPECT_FALSE(QifDateOrderByName(QStringLiteral("yesterday"), order));
}

TEST(QifReader, OperationsWithoutADateOrAmountAreRefusedByLine)
{
    // Each record is reported by the number of its first line, as the trailing comments count
    // them. The last record ends at the end of input without a closing ^ and is still kept.
    const TQifStatement read = ReadQif("!Type:CCard\n"
                                       "D1/2/2024\nT-5\nPok\n^\n"       // 2
                                       "T-6\nPno date\n^\n"             // 6
                                       "D1/3/2024\nPno amount\n^\n"     // 9
                                       "D2/30/2024\nT-7\n^\n"           // 12
                                       "D1/4/2024\nT1234,56\n^\n"       // 15
                                       "D1/5/2024\nT0.00\n^\n"          // 18
                                       "D1/6/2024\nT-8\n");             // 21, no closing ^
    // A CCard section has no account name here, so the type and cash type columns stay empty, and
    // the P field becomes the description.
    EXPECT_EQ(Texts(read.Lines), (QStringList{"2|2024-01-02|-|5.00|ok||", "21|2024-01-06|-|8.00|||"}));
    EXPECT_EQ(Refused(read.Refused), (QStringList{"6: у операции нет даты (D)", "9: у операции нет суммы (T)",
                                                  "12: неверная дата «2/30/2024»", "15: неверная сумма «1234,56»",
                                                  "18: сумма равна нулю"}));
}

TEST(QifReader, UnknownSectionsAndHeaderlessFilesAreRefusedAsAWhole)
{
    // A valid first section does not save the file: an unknown section later still throws. Only
    // the start of each message is compared, and it names the offending line.
    const std::pair<QByteArray, const char *> cases[] = {
        {"!Type:Bank\nD1/2/2024\nT-5\n^\n!Type:Crypto\nD1/3/2024\nT-6\n^\n", "Строка 5: неизвестный тип раздела QIF «!Type:Crypto»"},
        {"!Typo:Bank\nD1/2/2024\n", "Строка 1: неизвестный заголовок QIF «!Typo:Bank»"},
        {"D1/2/2024\nT-5\n^\n", "Строка 1: запись QIF до заголовка раздела"},
    };
    for (const auto &[text, message] : cases) {
        try {
            ReadQif(text);
            // Reached only when ReadQif returns instead of throwing.
            ADD_FAILURE() << text.constData();
        } catch (const EExchangeError &e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(message))) << e.what();
        }
    }
}

TEST(StatementFile, FormatIsToldByFirstBytesThenExtension)
{
    QTemporaryDir dir;
    // Writes a temporary file and returns its path. The QFile closes when the lambda returns, so
    // the detector sees the full content.
    const auto write = [&](const char *name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    // Content decides first: a byte-order mark before the OFX header or a blank line before !Type
    // still gives OFX or QIF, whatever the extension. Unrecognised content falls back to the
    // extension, compared without regard to case, and a file with neither becomes CSV.
    const std::pair<QString, TImportFormat> cases[] = {
        {Fixture("statement-sgml.ofx"), ifOfx},
        {Fixture("statement-xml.ofx"), ifOfx},
        {Fixture("household.qif"), ifQif},
        {Fixture("bank-statement-1251.csv"), ifCsv},
        {write("bank.txt", "\xEF\xBB\xBFOFXHEADER:100\r\nDATA:OFXSGML\r\n"), ifOfx},
        {write("old.dat", "\r\n!Type:Bank\r\nD1/2/2024\r\n"), ifQif},
        {write("broken.qfx", "garbage"), ifOfx},
        {write("broken.QIF", "garbage"), ifQif},
        {write("plain", "date;amount\n"), ifCsv},
    };
    for (const auto &[path, format] : cases)
        EXPECT_EQ(DetectImportFormat(path), format) << path.toStdString();
    // A file that cannot be opened throws rather than being guessed from its name.
    EXPECT_THROW(DetectImportFormat(dir.filePath("missing.ofx")), EExchangeError);

    TImportFormat format;
    // QFX is accepted as a name for the OFX format.
    EXPECT_TRUE(ImportFormatByName(QStringLiteral("QFX"), format));
    EXPECT_EQ(format, ifOfx);
    EXPECT_FALSE(ImportFormatByName(QStringLiteral("xls"), format));
}

// One entry reads every format into the lines the importer takes.
TEST(StatementFile, ReadsEveryFormatIntoImportLines)
{
    TStatementOptions options;
    const TStatementLines ofx = ReadStatementFile(Fixture("statement-xml.ofx"), ifOfx, options);
    EXPECT_EQ(ofx.Lines.size(), 3u);
    // OFX accounts are named from the statement's bank account and card, in file order.
    EXPECT_EQ(ofx.Accounts, (QStringList{"Счёт DE0012345678", "Карта 4111000011112222"}));

    const TStatementLines qif = ReadStatementFile(Fixture("household.qif"), ifQif, options);
    EXPECT_EQ(qif.Lines.size(), 6u);
    EXPECT_EQ(qif.Accounts, (QStringList{"Checking", "Wallet"}));
    EXPECT_EQ(qif.Notes.size(), 3);

    // CSV needs its column layout and date format from the caller; the fifth column of the fixture
    // is skipped.
    options.Csv.Columns = {ccDate, ccDescription, ccType, ccAmount, ccSkip};
    options.Csv.DateFormat = QStringLiteral("dd.MM.yyyy");
    const TStatementLines csv = ReadStatementFile(Fixture("bank-statement-1251.csv"), ifCsv, options);
    EXPECT_EQ(csv.Lines.size(), 8u);
    EXPECT_TRUE(csv.Refused.isEmpty());
}
