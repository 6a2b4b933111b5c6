/*
 * Tests the TDateTime functions, where a value is a double counting days from 30 December 1899 and
 * its fraction is the time of day. DateTimeTest saves the global FormatSettings and the default
 * QLocale and resets the settings to a default TFormatSettings, whose dd.MM.yyyy form the expected
 * texts assume. Parameterised suites check encoding and decoding round trips, strict reading of
 * local date and date-time text, ISO reading from both QString and UTF-8 bytes, and settings taken
 * from several locales that must read back what they print. StrToDateCases and LocaleCases carry
 * their own save and restore, because they do not derive from DateTimeTest.
 */
#include "platform/DateTime.h"
#include "platform/Exception.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Restores FormatSettings and the default locale after each test.
class DateTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSavedSettings = FormatSettings();
        FSavedLocale = QLocale();
        // Starting from default settings keeps the expected texts from depending on the machine's
        // locale.
        FormatSettings() = TFormatSettings();
    }
    void TearDown() override
    {
        QLocale::setDefault(FSavedLocale);
        FormatSettings() = FSavedSettings;
    }
    TFormatSettings FSavedSettings;
    QLocale FSavedLocale;
};

struct TDateCase
{
    int Year, Month, Day;
    // The day number of that date at midnight, a whole number held exactly in a double.
    double DayNumber;
};

class EncodeDateCases : public ::testing::TestWithParam<TDateCase>
{
};

TEST_P(EncodeDateCases, GivesDayNumberAndBack)
{
    const TDateCase &c = GetParam();
    // Exact equality holds because day numbers are whole numbers.
    EXPECT_EQ(EncodeDate(c.Year, c.Month, c.Day), c.DayNumber);
    int y = 0, m = 0, d = 0;
    DecodeDate(c.DayNumber, y, m, d);
    EXPECT_EQ(y, c.Year);
    EXPECT_EQ(m, c.Month);
    EXPECT_EQ(d, c.Day);
}

// Trace: 1 January 1900 is day 2, and 1 March 1900 is 2 + 31 + 28 = 61, because the Gregorian 1900
// has no 29 February; years range from 1 to 9999.
INSTANTIATE_TEST_SUITE_P(Days, EncodeDateCases,
                         ::testing::Values(TDateCase{1899, 12, 30, 0}, TDateCase{1899, 12, 29, -1},
                                           TDateCase{1900, 1, 1, 2}, TDateCase{1900, 3, 1, 61},
                                           TDateCase{2000, 1, 1, 36526}, TDateCase{2012, 2, 29, 40968},
                                           TDateCase{2012, 5, 12, 41041}, TDateCase{1, 1, 1, -693593},
                                           TDateCase{9999, 12, 31, 2958465}));

TEST_F(DateTimeTest, ImpossibleDatesAreRefused)
{
    // Each case breaks one rule: 30 February, 29 February in a non-leap year, month 13 or 0, 31
    // April, year 0 or 10000.
    const int cases[][3] = {{2012, 2, 30}, {2011, 2, 29}, {2012, 13, 1}, {2012, 0, 1}, {2012, 4, 31}, {0, 1, 1}, {10000, 1, 1}};
    for (const auto &c : cases)
    {
        // A refused TryEncodeDate must leave its output alone, checked with the sentinel 123.
        TDateTime value = 123;
        EXPECT_FALSE(TryEncodeDate(c[0], c[1], c[2], value)) << c[0] << "-" << c[1] << "-" << c[2];
        EXPECT_EQ(value, 123);
        EXPECT_THROW(EncodeDate(c[0], c[1], c[2]), EConvertError);
    }
    // Each call is one past its range: hour 24, minute 60, millisecond 1000.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST_F(DateTimeTest, TimeOfDayIsTheFraction)
{
    TDateTime value = EncodeDate(2012, 5, 12) + EncodeTime(18, 30, 15, 250);
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(value, h, m, s, ms);
    EXPECT_EQ(h, 18);
    EXPECT_EQ(m, 30);
    EXPECT_EQ(s, 15);
    EXPECT_EQ(ms, 250);
    // Noon is exactly half a day.
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(ToQDateTime(value), QDateTime(QDate(2012, 5, 12), QTime(18, 30, 15, 250)));
    EXPECT_EQ(FromQDateTime(QDateTime(QDate(2012, 5, 12), QTime(18, 30, 15, 250))), value);
    EXPECT_EQ(FromQDate(QDate(2012, 5, 12)), 41041);
    EXPECT_EQ(ToQDate(value), QDate(2012, 5, 12));

    // Before day 0 the sign is on the day only: -1.25 is 29 December 1899, 06:00.
    EXPECT_EQ(ToQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST_F(DateTimeTest, AlmostMidnightRoundsIntoTheNextDay)
{
    // Half a millisecond before midnight: date and time decode consistently.
    TDateTime value = EncodeDate(2012, 5, 12) + (86400000.0 - 0.4) / 86400000.0;
    EXPECT_EQ(ToQDate(value), QDate(2012, 5, 13));
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(value, h, m, s, ms);
    EXPECT_EQ(h * 3600000 + m * 60000 + s * 1000 + ms, 0);
    // After the carry the value is midnight, so no time is shown.
    EXPECT_EQ(DateTimeToStr(value), "13.05.2012");
}

TEST_F(DateTimeTest, ValuesNoDateCanHaveStayDefined)
{
    // NaN is shown as day 0, and values far outside the year range still give a valid QDate.
    EXPECT_EQ(DateTimeToStr(std::nan("")), "30.12.1899");
    EXPECT_TRUE(ToQDate(1e300).isValid());
    EXPECT_TRUE(ToQDate(-1e300).isValid());
}

TEST_F(DateTimeTest, IncMonthClampsAndKeepsTime)
{
    TDateTime time = EncodeTime(10, 0, 0, 0);
    // 31 January plus a month clamps to the last day of February (29 in 2012, 28 in 2011) and
    // keeps the 10:00 fraction; with no count given, one month is added.
    EXPECT_EQ(IncMonth(EncodeDate(2012, 1, 31) + time), EncodeDate(2012, 2, 29) + time);
    EXPECT_EQ(IncMonth(EncodeDate(2011, 1, 31)), EncodeDate(2011, 2, 28));
    EXPECT_EQ(IncMonth(EncodeDate(2012, 3, 31), -1), EncodeDate(2012, 2, 29));
    EXPECT_EQ(IncMonth(EncodeDate(2011, 12, 15), 1), EncodeDate(2012, 1, 15));
    // Minus 13 months from January 2012 crosses two year boundaries to December 2010.
    EXPECT_EQ(IncMonth(EncodeDate(2012, 1, 15), -13), EncodeDate(2010, 12, 15));
    EXPECT_EQ(IncMonth(EncodeDate(2012, 5, 12), 0), EncodeDate(2012, 5, 12));
}

TEST_F(DateTimeTest, MonthBoundsDropTheTime)
{
    // 0.75 is 18:00; both month bounds come back at midnight.
    TDateTime value = EncodeDate(2012, 2, 10) + 0.75;
    EXPECT_EQ(StartOfTheMonth(value), EncodeDate(2012, 2, 1));
    EXPECT_EQ(EndOfTheMonth(value), EncodeDate(2012, 2, 29));
    EXPECT_EQ(EndOfTheMonth(EncodeDate(2011, 12, 1)), EncodeDate(2011, 12, 31));
}

TEST_F(DateTimeTest, NowAndDateAreToday)
{
    TDateTime now = Now();
    TDateTime today = Date();
    // Date() has no fraction, so it equals its own truncation.
    EXPECT_EQ(today, static_cast<double>(static_cast<long long>(today)));
    EXPECT_GE(now, today);
    EXPECT_LT(now, today + 1.001); // a run across midnight may see tomorrow's Now
}

TEST_F(DateTimeTest, DateTimeToStrShowsTimeOnlyWhenNotMidnight)
{
    // The time shows only when it is not midnight; the year 987 is padded to four digits.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2012, 5, 2)), "02.05.2012");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2012, 5, 2) + EncodeTime(8, 5, 7, 0)), "02.05.2012 08:05:07");
    EXPECT_EQ(DateToStr(EncodeDate(2012, 5, 2) + 0.5), "02.05.2012");
    EXPECT_EQ(TimeToStr(EncodeDate(2012, 5, 2) + 0.5), "12:00:00");
    EXPECT_EQ(DateToStr(EncodeDate(987, 1, 3)), "03.01.0987");

    // The date order of the output follows ShortDateFormat.
    FormatSettings().ShortDateFormat = "MM/dd/yyyy";
    EXPECT_EQ(DateTimeToStr(EncodeDate(2012, 5, 2)), "05/02/2012");
}

struct TParseCase
{
    const char *Text;
    bool Ok;
    double Value;
};

// Lets gtest print a failing case as its text rather than raw bytes.
void PrintTo(const TParseCase &c, std::ostream *os) { *os << '"' << c.Text << '"'; }

class StrToDateCases : public ::testing::TestWithParam<TParseCase>
{
protected:
    void SetUp() override
    {
        FSaved = FormatSettings();
        FormatSettings() = TFormatSettings();
    }
    void TearDown() override { FormatSettings() = FSaved; }
    TFormatSettings FSaved;
};

TEST_P(StrToDateCases, ReadsStrictly)
{
    // The sentinel -7 must survive every refused text.
    TDateTime value = -7;
    EXPECT_EQ(TryStrToDate(QString::fromUtf8(GetParam().Text), value), GetParam().Ok);
    EXPECT_EQ(value, GetParam().Ok ? GetParam().Value : -7);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StrToDateCases,
    ::testing::Values(TParseCase{"12.05.2012", true, 41041}, TParseCase{"1.5.2012", true, 41030},
                      TParseCase{" 12.05.2012 ", true, 41041}, TParseCase{"29.02.2012", true, 40968},
                      TParseCase{"31.02.2012", false, 0}, TParseCase{"29.02.2011", false, 0},
                      TParseCase{"__.__.____", false, 0}, TParseCase{"12.05.", false, 0},
                      TParseCase{"12.05", false, 0}, TParseCase{"", false, 0}, TParseCase{"12.05.12", false, 0},
                      TParseCase{"12/05/2012", false, 0}, TParseCase{"12.05.2012x", false, 0},
                      TParseCase{"12.05.2012 10:00", false, 0}, TParseCase{"123.05.2012", false, 0},
                      TParseCase{"12.05.20123", false, 0}, TParseCase{"-1.05.2012", false, 0},
                      TParseCase{"00.05.2012", false, 0}, TParseCase{"12.00.2012", false, 0}));

// Reuses the fixture's setting reset under a separate suite name.
class StrToDateTimeCases : public StrToDateCases
{
};

TEST_P(StrToDateTimeCases, ReadsStrictly)
{
    TDateTime value = -7;
    EXPECT_EQ(TryStrToDateTime(QString::fromUtf8(GetParam().Text), value), GetParam().Ok);
    // Times add a fraction to the day, so values are compared within a few ULPs.
    EXPECT_DOUBLE_EQ(value, GetParam().Ok ? GetParam().Value : -7);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StrToDateTimeCases,
    ::testing::Values(TParseCase{"12.05.2012", true, 41041}, TParseCase{"12.05.2012 18:00:00", true, 41041.75},
                      TParseCase{"12.05.2012 18:00", true, 41041.75}, TParseCase{"12.05.2012   6:00:00", true, 41041.25},
                      TParseCase{"12.05.2012 00:00:00", true, 41041}, TParseCase{"12.05.2012 25:00:00", false, 0},
                      TParseCase{"12.05.2012 13:60", false, 0}, TParseCase{"12.05.2012 13:5", false, 0},
                      TParseCase{"12.05.2012 13:05:07 xyz", false, 0}, TParseCase{"12.05.201213:05", false, 0},
                      TParseCase{"12.05.2012 ", true, 41041}, TParseCase{"31.02.2012 10:00", false, 0},
                      TParseCase{"12.05.2012 13:", false, 0}, TParseCase{"12.05.2012 6:00 PM", true, 41041.75},
                      TParseCase{"12.05.2012 12:00 am", true, 41041}, TParseCase{"12.05.2012 13:00 PM", false, 0}));

struct TIsoCase
{
    const char *Text;
    bool Ok;
    double Value;
};

class IsoToDateTimeCases : public ::testing::TestWithParam<TIsoCase>
{
};

// Both readers, of UTF-16 and of the engine's UTF-8 bytes, read alike.
TEST_P(IsoToDateTimeCases, ReadsTheStoredForms)
{
    // Both readers are checked against one expectation, so they must agree on every case.
    const TIsoCase &c = GetParam();
    TDateTime fromText = -7, fromBytes = -7;
    EXPECT_EQ(TryIsoToDateTime(QString::fromUtf8(c.Text), fromText), c.Ok);
    const QByteArray bytes(c.Text);
    EXPECT_EQ(TryIsoToDateTime(bytes.constData(), bytes.size(), fromBytes), c.Ok);
    EXPECT_DOUBLE_EQ(fromText, c.Ok ? c.Value : -7);
    EXPECT_DOUBLE_EQ(fromBytes, c.Ok ? c.Value : -7);
}

// One second as a fraction of a day.
constexpr double c_second = 1.0 / 86400;

// A 'T' or a blank may separate date and time and the fraction may use a comma; .0004 s rounds
// away and 23:59:59.9996 rounds into 41042; 24:00 means the next midnight; a zone suffix is
// accepted but not applied, so 18:00+03:00 stays 0.75.
INSTANTIATE_TEST_SUITE_P(
    Accepted, IsoToDateTimeCases,
    ::testing::Values(TIsoCase{"2012-05-12", true, 41041}, TIsoCase{"2012-02-29", true, 40968},
                      TIsoCase{"2012-05-12 18:00:00", true, 41041.75}, TIsoCase{"2012-05-12T18:00:00", true, 41041.75},
                      TIsoCase{"2012-05-12 18:00", true, 41041.75},
                      TIsoCase{"2012-05-12 06:00:00.5", true, 41041.25 + 0.5 * c_second},
                      TIsoCase{"2012-05-12 06:00:00,250", true, 41041.25 + 0.25 * c_second},
                      TIsoCase{"2012-05-12 06:00:00.0004", true, 41041.25},
                      TIsoCase{"2012-05-12 23:59:59.9996", true, 41042},
                      TIsoCase{"2012-05-12 24:00:00", true, 41042}, TIsoCase{"2012-05-12 24:00", true, 41042},
                      TIsoCase{"2012-05-12 18:00:00Z", true, 41041.75}, TIsoCase{"2012-05-12T18:00:00+03:00", true, 41041.75},
                      TIsoCase{"2012-05-12 18:00:00.5-0530", true, 41041.75 + 0.5 * c_second},
                      TIsoCase{"2012-05-12 18:00+03", true, 41041.75}, TIsoCase{"1899-12-30 12:00:00", true, 0.5},
                      TIsoCase{"1899-12-29 06:00:00", true, -1.25}, TIsoCase{"0001-01-01", true, -693593},
                      TIsoCase{"9999-12-31 23:59:59", true, 2958465 + 86399 * c_second}));

// Fields need their full digit counts and no outer blanks; 24:00 allows no seconds or fraction
// past zero; a fraction needs digits and follows the seconds; a zone must follow directly with
// two-digit in-range hours and minutes and no seconds; a lowercase z, non-ASCII digits and a
// trailing non-ASCII character are refused.
INSTANTIATE_TEST_SUITE_P(
    Refused, IsoToDateTimeCases,
    ::testing::Values(TIsoCase{"", false, 0}, TIsoCase{"12.05.2012", false, 0}, TIsoCase{"2012-5-12", false, 0},
                      TIsoCase{"2012/05/12", false, 0}, TIsoCase{"2012-02-30", false, 0}, TIsoCase{"2011-02-29", false, 0},
                      TIsoCase{"0000-01-01", false, 0}, TIsoCase{"2012-13-01", false, 0}, TIsoCase{"2012-00-10", false, 0},
                      TIsoCase{"+012-05-12", false, 0}, TIsoCase{" 2012-05-12", false, 0}, TIsoCase{"2012-05-12 ", false, 0},
                      TIsoCase{"2012-05-12 18", false, 0}, TIsoCase{"2012-05-12 18:0", false, 0},
                      TIsoCase{"2012-05-12 8:00:00", false, 0}, TIsoCase{"2012-05-12x18:00:00", false, 0},
                      TIsoCase{"2012-05-12 25:00:00", false, 0}, TIsoCase{"2012-05-12 24:00:01", false, 0},
                      TIsoCase{"2012-05-12 24:00:00.5", false, 0}, TIsoCase{"2012-05-12 18:60", false, 0},
                      TIsoCase{"2012-05-12 18:00:60", false, 0}, TIsoCase{"2012-05-12 18:00:00.", false, 0},
                      TIsoCase{"2012-05-12 18:00.5", false, 0}, TIsoCase{"2012-05-12 18:00:00 +03:00", false, 0},
                      TIsoCase{"2012-05-12 18:00:00+3", false, 0}, TIsoCase{"2012-05-12 18:00:00+24:00", false, 0},
                      TIsoCase{"2012-05-12 18:00:00+03:60", false, 0}, TIsoCase{"2012-05-12 18:00:00+03:00:00", false, 0},
                      TIsoCase{"2012-05-12 18:00:00z", false, 0}, TIsoCase{"2012-05-12 18:00:00x", false, 0},
                      TIsoCase{"２０１２-05-12", false, 0}, TIsoCase{"2012-05-12 18:00:00\xc2\xa0", false, 0}));

TEST_F(DateTimeTest, StrToDateTimeRaisesForBadText)
{
    // The throwing form returns the same value as the Try form and raises EConvertError where that
    // one returns false.
    EXPECT_EQ(StrToDateTime("12.05.2012 06:00:00"), 41041.25);
    EXPECT_THROW(StrToDateTime("31.02.2012"), EConvertError);
}

TEST_F(DateTimeTest, FormatOrderFollowsShortDateFormat)
{
    FormatSettings().ShortDateFormat = "MM/dd/yyyy";
    TDateTime value = 0;
    // Under MM/dd/yyyy "05/12/2012" is 12 May, and "13/05/2012" fails on month 13.
    ASSERT_TRUE(TryStrToDate("05/12/2012", value));
    EXPECT_EQ(value, EncodeDate(2012, 5, 12));
    EXPECT_FALSE(TryStrToDate("13/05/2012", value));
    FormatSettings().ShortDateFormat = "yyyy-MM-dd";
    ASSERT_TRUE(TryStrToDate("2012-05-12", value));
    EXPECT_EQ(value, EncodeDate(2012, 5, 12));
}

struct TLocaleCase
{
    const char *Locale;
    QChar DecimalSeparator;
    QString ShortDateFormat;
    QString Shown; // DateTimeToStr of 2 May 2012, 18:30:05
};

void PrintTo(const TLocaleCase &c, std::ostream *os) { *os << c.Locale; }

class LocaleCases : public ::testing::TestWithParam<TLocaleCase>
{
protected:
    // There is no reset here, because InitFormatSettingsFromLocale supplies every setting the test
    // checks.
    void SetUp() override
    {
        FSavedSettings = FormatSettings();
        FSavedLocale = QLocale();
    }
    void TearDown() override
    {
        QLocale::setDefault(FSavedLocale);
        FormatSettings() = FSavedSettings;
    }
    TFormatSettings FSavedSettings;
    QLocale FSavedLocale;
};

TEST_P(LocaleCases, SettingsComeFromTheLocaleAndReadBack)
{
    // setDefault changes QLocale() for the whole process, so TearDown must restore it.
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().Locale)));
    InitFormatSettingsFromLocale();
    EXPECT_EQ(FormatSettings().DecimalSeparator, GetParam().DecimalSeparator);
    EXPECT_EQ(FormatSettings().ShortDateFormat, GetParam().ShortDateFormat);
    TDateTime value = EncodeDate(2012, 5, 2) + EncodeTime(18, 30, 5, 0);
    QString shown = DateTimeToStr(value);
    EXPECT_EQ(shown, GetParam().Shown);
    TDateTime back = 0;
    // The shown text, including the en_US 12-hour PM form, must read back to the same value.
    ASSERT_TRUE(TryStrToDateTime(shown, back)) << shown.toStdString();
    EXPECT_DOUBLE_EQ(back, value);
    ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(EncodeDate(2012, 5, 2)), back));
    EXPECT_EQ(back, EncodeDate(2012, 5, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleCases,
    ::testing::Values(TLocaleCase{"ru_RU", QLatin1Char(','), "dd.MM.yyyy", "02.05.2012 18:30:05"},
                      TLocaleCase{"en_US", QLatin1Char('.'), "MM/dd/yyyy", "05/02/2012 6:30:05 PM"},
                      TLocaleCase{"de_DE", QLatin1Char(','), "dd.MM.yyyy", "02.05.2012 18:30:05"},
                      TLocaleCase{"sv_SE", QLatin1Char(','), "yyyy-MM-dd", "2012-05-02 18:30:05"},
                      // C has no numeric short date ("d MMM yyyy"): day, month and year with dots.
                      TLocaleCase{"C", QLatin1Char('.'), "dd.MM.yyyy", "02.05.2012 18:30:05"}));

TEST_F(DateTimeTest, RussianLocaleSeparators)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    InitFormatSettingsFromLocale();
    EXPECT_EQ(FormatSettings().DateSeparator, QLatin1Char('.'));
    // The thousand separator is the first character of the locale's group separator.
    EXPECT_EQ(FormatSettings().ThousandSeparator, QLocale().groupSeparator().at(0));
    EXPECT_FALSE(FormatSettings().LongTimeFormat.contains('t')); // no time zone in the long time
}
} // namespace
