/*
 * Tests the general value readers used for bank statements: ReadDate with a given format,
 * FittingDateFormats for guessing a format from sample values, ReadAmount for the number forms
 * banks write, and AmountText for the text an amount is written as. Each parameterised test starts
 * with a sentinel value in the output variable, so a refused input must leave the variable
 * unchanged.
 */
#include "exchange/Exchange.Values.h"

#include <gtest/gtest.h>

namespace
{

// An invalid Expected date marks a text that must be refused.
struct DateCase
{
    const char *Text;
    const char *Format;
    QDate Expected; // invalid: refused
};

class DateReading : public ::testing::TestWithParam<DateCase>
{
};

struct AmountCase
{
    const char *Text;
    bool Ok;
    double Expected;
};

class AmountReading : public ::testing::TestWithParam<AmountCase>
{
};

} // namespace

TEST_P(DateReading, ReadsTheFormatOrRefuses)
{
    const DateCase &c = GetParam();
    // The sentinel date shows whether a failed read wrote to the output.
    QDate date(1999, 9, 9);
    const bool ok = ReadDate(QString::fromUtf8(c.Text), QString::fromUtf8(c.Format), date);
    EXPECT_EQ(ok, c.Expected.isValid()) << c.Text << " / " << c.Format;
    if (c.Expected.isValid())
        EXPECT_EQ(date, c.Expected) << c.Text;
    else
        EXPECT_EQ(date, QDate(1999, 9, 9)) << "changed on failure";
}

// Single-digit day and month fit a two-letter pattern, but the year length is strict: yy refuses
// four digits and yyyy refuses two. A time after the date is accepted only when it looks like a
// time, so a trailing word, a bare number or a glued character is refused, as are impossible days
// and a header word.
INSTANTIATE_TEST_SUITE_P(
    Formats, DateReading,
    ::testing::Values(DateCase{"31.01.2024", "dd.MM.yyyy", QDate(2024, 1, 31)},
                      DateCase{"1.2.2024", "dd.MM.yyyy", QDate(2024, 2, 1)},
                      DateCase{"31.01.24", "dd.MM.yy", QDate(2024, 1, 31)},
                      DateCase{"31.01.2024", "dd.MM.yy", QDate()},
                      DateCase{"31.01.24", "dd.MM.yyyy", QDate()},
                      DateCase{"2024-02-29", "yyyy-MM-dd", QDate(2024, 2, 29)},
                      DateCase{"2023-02-29", "yyyy-MM-dd", QDate()},
                      DateCase{"31.02.2024", "dd.MM.yyyy", QDate()},
                      DateCase{"13/05/2024", "dd/MM/yyyy", QDate(2024, 5, 13)},
                      DateCase{"05/13/2024", "MM/dd/yyyy", QDate(2024, 5, 13)},
                      DateCase{"13/05/2024", "MM/dd/yyyy", QDate()},
                      // A time of day after the date reads as that date.
                      DateCase{"01.03.2024 10:15:00", "dd.MM.yyyy", QDate(2024, 3, 1)},
                      DateCase{"01.03.2024 9:05", "dd.MM.yyyy", QDate(2024, 3, 1)},
                      DateCase{"2024-03-01T23:59:59.123", "yyyy-MM-dd", QDate(2024, 3, 1)},
                      DateCase{"  01.03.2024  ", "dd.MM.yyyy", QDate(2024, 3, 1)},
                      DateCase{"01.03.2024 утром", "dd.MM.yyyy", QDate()},
                      DateCase{"01.03.2024 25", "dd.MM.yyyy", QDate()},
                      DateCase{"01.03.2024x", "dd.MM.yyyy", QDate()},
                      DateCase{"", "dd.MM.yyyy", QDate()},
                      DateCase{"Дата", "dd.MM.yyyy", QDate()},
                      // Other Qt letters go to Qt's reader.
                      DateCase{"1 Mar 2024", "d MMM yyyy", QDate(2024, 3, 1)}));

TEST(DateFormats, OneFitsAllOrTheChoiceIsLeftOpen)
{
    // The result is every format the values fit, and an empty list when none fit.
    EXPECT_EQ(FittingDateFormats({"13.05.2024", "01.06.2024"}), QStringList{"dd.MM.yyyy"});
    EXPECT_EQ(FittingDateFormats({"2024-05-13"}), QStringList{"yyyy-MM-dd"});
    // 13 can be a day only.
    EXPECT_EQ(FittingDateFormats({"01/02/2024", "13/02/2024"}), QStringList{"dd/MM/yyyy"});
    EXPECT_EQ(FittingDateFormats({"01/02/2024", "02/13/2024"}), QStringList{"MM/dd/yyyy"});
    // When every value fits both orders, both formats are returned with day first listed first,
    // and the choice is left to the user.
    EXPECT_EQ(FittingDateFormats({"01/02/2024", "03/04/2024"}), (QStringList{"dd/MM/yyyy", "MM/dd/yyyy"}));
    // A bad day doesn't hide the format the other lines share.
    EXPECT_EQ(FittingDateFormats({"31.01.2024", "31.02.2024", "01.03.2024"}), QStringList{"dd.MM.yyyy"});
    // Text that fits no format gives an empty list.
    EXPECT_TRUE(FittingDateFormats({"вчера", "abc"}).isEmpty());
}

TEST_P(AmountReading, ReadsBankFormsOrRefuses)
{
    const AmountCase &c = GetParam();
    // 777 is the sentinel that a refused amount must leave in place.
    double value = 777;
    EXPECT_EQ(ReadAmount(QString::fromUtf8(c.Text), value), c.Ok) << c.Text;
    EXPECT_DOUBLE_EQ(value, c.Ok ? c.Expected : 777.0) << c.Text;
}

// Either a comma or a dot is the decimal mark. Spaces, the escaped space characters and an
// apostrophe group thousands, and parentheses make an amount negative. Refused are two decimal
// marks, a dot used for thousands before a comma, groups not of three digits, a mark without
// digits on both sides, currency words, exponents, doubled signs and an unclosed parenthesis. A
// trailing space after a full group is trimmed.
INSTANTIATE_TEST_SUITE_P(
    Forms, AmountReading,
    ::testing::Values(AmountCase{"1234.56", true, 1234.56}, AmountCase{"1234,56", true, 1234.56},
                      AmountCase{"-1 234,56", true, -1234.56}, AmountCase{"1\xC2\xA0" "234\xC2\xA0" "567,8", true, 1234567.8},
                      AmountCase{"1\xE2\x80\xAF" "234,00", true, 1234.0}, AmountCase{"1'234.50", true, 1234.5},
                      AmountCase{"(1 099,00)", true, -1099.0}, AmountCase{"+15", true, 15.0},
                      AmountCase{" 42 ", true, 42.0}, AmountCase{"0,5", true, 0.5},
                      AmountCase{"abc", false, 0}, AmountCase{"", false, 0}, AmountCase{"-", false, 0},
                      AmountCase{"12,5.3", false, 0}, AmountCase{"1.234,56", false, 0}, AmountCase{"12 34", false, 0},
                      AmountCase{"1 2345", false, 0}, AmountCase{"1 234 ", true, 1234.0}, AmountCase{"12.", false, 0},
                      AmountCase{",5", false, 0}, AmountCase{"12 руб.", false, 0}, AmountCase{"1e5", false, 0},
                      AmountCase{"--5", false, 0}, AmountCase{"(5", false, 0}));

TEST(AmountText, TwoDecimalsWithADot)
{
    EXPECT_EQ(AmountText(1234.5), QStringLiteral("1234.50"));
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(AmountText(-0.001), QStringLiteral("0.00"));
    // The nearest double to 2.675 lies just below it, yet 2.68 is expected, so a plain two-decimal
    // print of the stored value (2.67) would fail here.
    EXPECT_EQ(AmountText(2.675), QStringLiteral("2.68"));
    // Large amounts are written in full, without an exponent or grouping.
    EXPECT_EQ(AmountText(1e7), QStringLiteral("10000000.00"));
}
