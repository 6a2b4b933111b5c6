/*
 * Converts between TDateTime and Qt's date types, and formats and parses date text. A TDateTime is
 * a double whose whole part counts days from day zero and whose fraction is the time of day.
 * Almost every conversion goes through SplitDateTime and ComposeDateTime, which turn a value into
 * a day and milliseconds and back; for a negative day the time fraction is subtracted. Formatting
 * and the locale-based parser read the shared FormatSettings at each call, so
 * InitFormatSettingsFromLocale or UseDotDecimalSeparator must run before text is produced for
 * their settings to apply. The ISO reader works on ASCII bytes with its own calendar arithmetic
 * and ignores those settings.
 */
#include "platform/DateTime.h"

#include "platform/Exception.h"

#include <QLocale>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Subtracting this from QDate::toJulianDay gives a TDateTime day number, so the following day
// becomes 1 and the day before becomes -1.
constexpr qint64 c_julianDayOfZero = 2415019; // 30 December 1899
constexpr qint64 c_msecsPerDay = 86400000;

// Splits a day number into its day and its time of day in milliseconds.
// The integer part carries the sign, the fraction is the time of day.
void SplitDateTime(TDateTime value, qint64 &day, qint64 &msecs)
{
    // Values no date can have (NaN, far beyond year 9999) are kept from overflowing.
    if (!std::isfinite(value))
        value = 0;
    // Clamping to a billion days keeps the truncated value inside qint64, so the cast below stays
    // defined.
    value = std::clamp(value, -1e9, 1e9);
    double whole = std::trunc(value);
    day = static_cast<qint64>(whole);
    // The fraction is taken by absolute value, so -1.25 and 1.25 both give 6 hours; rounding to
    // the nearest millisecond can produce a full day, which the next step carries over.
    msecs = static_cast<qint64>(std::llround(std::fabs(value - whole) * c_msecsPerDay));
    if (msecs >= c_msecsPerDay)
    {
        msecs -= c_msecsPerDay;
        // The next calendar day: one up for positive numbers, one up for negative ones too
        // (day -1 is 29 December 1899, day 0 the day after).
        day += 1;
    }
}

// Reverse of SplitDateTime: for a negative day the time is subtracted, so day -1 with 21600000 ms
// gives -1.25, which splits back to -1 and 6 hours.
TDateTime ComposeDateTime(qint64 day, qint64 msecs)
{
    double time = static_cast<double>(msecs) / c_msecsPerDay;
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

// One element of a Qt date or time format: a run of one pattern letter, or literal text.
struct TFormatToken
{
    QChar Letter; // null for literal text
    // Length of the letter run, e.g. 4 for "yyyy"; 0 for literal text.
    int Count = 0;
    QString Literal;
};

// Splits a format into letter runs and literal text, merging adjacent literals; a quoted section
// is literal, with '' inside standing for one quote. "dd.MM.yyyy" gives a d run of 2, ".", an M
// run of 2, "." and a y run of 4.
QVector<TFormatToken> TokenizeFormat(const QString &format)
{
    QVector<TFormatToken> tokens;
    auto appendLiteral = [&tokens](const QString &text) {
        if (text.isEmpty())
            return;
        if (!tokens.isEmpty() && tokens.last().Letter.isNull())
            tokens.last().Literal += text;
        else
            tokens.append({QChar(), 0, text});
    };
    for (int i = 0; i < format.size();)
    {
        QChar c = format.at(i);
        if (c == QLatin1Char('\''))
        {
            int j = i + 1;
            QString literal;
            while (j < format.size())
            {
                if (format.at(j) == QLatin1Char('\''))
                {
                    if (j + 1 < format.size() && format.at(j + 1) == QLatin1Char('\''))
                    {
                        literal += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += format.at(j++);
            }
            if (j == i + 1 && j < format.size())
                literal = QStringLiteral("'"); // '' outside quotes is one quote
            appendLiteral(literal);
            // Steps past the closing quote; with an unclosed quote j already equals the size, so
            // the rest of the format became literal and the loop ends.
            i = j + 1;
        }
        else if (c.isLetter() && c.unicode() < 128)
        {
            // Only ASCII letters start a run; other letters, such as Cyrillic ones, fall to the
            // literal branch below.
            int j = i;
            while (j < format.size() && format.at(j) == c)
                ++j;
            tokens.append({c, j - i, QString()});
            i = j;
        }
        else
        {
            appendLiteral(QString(c));
            ++i;
        }
    }
    return tokens;
}

// Wraps text for a Qt format: text without letters or quotes, such as "." or ", ", is returned
// unchanged; anything else is put in quotes with inner quotes doubled, so Qt prints it as is.
QString QuoteLiteral(const QString &text)
{
    bool plain = true;
    for (QChar c : text)
        if (c.isLetter() || c == QLatin1Char('\''))
            plain = false;
    if (plain)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The locale's short date as a format with two-digit day and month and a four-digit year.
// A format that is not a numeric day, month and year (the C locale's "d MMM yyyy", a
// month name, a missing part) gives "dd.MM.yyyy".
QString NormalizeShortDateFormat(const QString &format)
{
    const QString fallback = QStringLiteral("dd.MM.yyyy");
    int days = 0, months = 0, years = 0;
    QString result;
    // Each part is rewritten to a fixed width, e.g. "d/M/yy" becomes "dd/MM/yyyy"; a month name or
    // any other pattern letter gives the fallback at once.
    for (const TFormatToken &token : TokenizeFormat(format))
    {
        if (token.Letter.isNull())
            result += QuoteLiteral(token.Literal);
        else if (token.Letter == QLatin1Char('d') && token.Count > 2)
            continue; // a day name has no place in a numeric date
        else if (token.Letter == QLatin1Char('d'))
            ++days, result += QStringLiteral("dd");
        else if (token.Letter == QLatin1Char('M') && token.Count <= 2)
            ++months, result += QStringLiteral("MM");
        else if (token.Letter == QLatin1Char('y'))
            ++years, result += QStringLiteral("yyyy");
        else
            return fallback;
    }
    // Day, month and year must each appear exactly once; a second day run, for instance, gives the
    // fallback.
    if (days != 1 || months != 1 || years != 1)
        return fallback;
    // Literals left around a dropped day name.
    return result.trimmed();
}

// Drops time zone runs ('t') from the locale's long time format and trims the blanks this leaves
// at its ends, so "HH:mm:ss t" becomes "HH:mm:ss"; a format made only of a zone comes out empty.
QString NormalizeLongTimeFormat(const QString &format)
{
    QVector<TFormatToken> tokens;
    for (const TFormatToken &token : TokenizeFormat(format))
        if (token.Letter != QLatin1Char('t')) // no time zone
            tokens.append(token);
    // Blanks left at either end by the dropped zone.
    if (!tokens.isEmpty() && tokens.first().Letter.isNull())
    {
        QString &literal = tokens.first().Literal;
        while (!literal.isEmpty() && literal.front().isSpace())
            literal.remove(0, 1);
    }
    if (!tokens.isEmpty() && tokens.last().Letter.isNull())
    {
        QString &literal = tokens.last().Literal;
        while (!literal.isEmpty() && literal.back().isSpace())
            literal.chop(1);
    }
    QString result;
    for (const TFormatToken &token : tokens)
        result += token.Letter.isNull() ? QuoteLiteral(token.Literal) : QString(token.Count, token.Letter);
    return result;
}

// Literal text that ends the long time format ("ч." in "H:mm:ss' ч.'"), trimmed.
QString TrailingTimeLiteral()
{
    // Reads the current settings at each call, so a change of LongTimeFormat applies at once; a
    // format that ends in a pattern letter gives an empty string.
    QVector<TFormatToken> tokens = TokenizeFormat(FormatSettings().LongTimeFormat);
    if (tokens.isEmpty() || !tokens.last().Letter.isNull())
        return QString();
    return tokens.last().Literal.trimmed();
}

// Used for the date separator: the first non-blank literal character, '/' for "dd/MM/yyyy", or '.'
// when the format has none.
QChar FirstSeparator(const QString &format)
{
    for (const TFormatToken &token : TokenizeFormat(format))
        if (token.Letter.isNull())
        {
            QString literal = token.Literal.trimmed();
            if (!literal.isEmpty())
                return literal.at(0);
        }
    return QLatin1Char('.');
}

// Reads at most maxDigits ASCII digits and advances pos even when it then fails; succeeds when at
// least minDigits were read.
bool ReadDigits(const QString &text, int &pos, int minDigits, int maxDigits, int &value)
{
    int start = pos;
    value = 0;
    while (pos < text.size() && pos - start < maxDigits && text.at(pos) >= QLatin1Char('0') &&
           text.at(pos) <= QLatin1Char('9'))
    {
        value = value * 10 + (text.at(pos).unicode() - '0');
        ++pos;
    }
    return pos - start >= minDigits;
}

// Reads a date by the short date format from `pos`; day and month take one or two
// digits, the year exactly four.
bool ParseDate(const QString &text, int &pos, TDateTime &result)
{
    int year = -1, month = -1, day = -1;
    // The format decides the order of the parts; literal characters must match exactly, while a
    // blank in the format skips any run of blanks in the text, including none.
    for (const TFormatToken &token : TokenizeFormat(FormatSettings().ShortDateFormat))
    {
        if (token.Letter.isNull())
        {
            for (QChar c : token.Literal)
            {
                if (c.isSpace())
                {
                    while (pos < text.size() && text.at(pos).isSpace())
                        ++pos;
                    continue;
                }
                if (pos >= text.size() || text.at(pos) != c)
                    return false;
                ++pos;
            }
            continue;
        }
        bool ok = false;
        // Each part may be read once; a repeated run, or a letter other than d, M or y, leaves ok
        // false and fails the parse.
        if (token.Letter == QLatin1Char('d'))
            ok = day < 0 && ReadDigits(text, pos, 1, 2, day);
        else if (token.Letter == QLatin1Char('M'))
            ok = month < 0 && ReadDigits(text, pos, 1, 2, month);
        else if (token.Letter == QLatin1Char('y'))
            ok = year < 0 && ReadDigits(text, pos, 4, 4, year);
        if (!ok)
            return false;
    }
    // Missing parts fail here, and TryEncodeDate rejects impossible days and years outside 1 to
    // 9999.
    return year >= 0 && month >= 0 && day >= 0 && TryEncodeDate(year, month, day, result);
}

// Reads "h:mm[:ss[.zzz]]" with an optional AM/PM mark from `pos` to the end of `text`.
bool ParseTime(const QString &text, int &pos, TDateTime &result)
{
    int hour = 0, min = 0, sec = 0, msec = 0;
    // The time layout is fixed and does not follow LongTimeFormat: hours take one or two digits,
    // minutes and seconds exactly two.
    if (!ReadDigits(text, pos, 1, 2, hour))
        return false;
    if (pos >= text.size() || text.at(pos) != QLatin1Char(':'))
        return false;
    ++pos;
    if (!ReadDigits(text, pos, 2, 2, min))
        return false;
    if (pos < text.size() && text.at(pos) == QLatin1Char(':'))
    {
        ++pos;
        if (!ReadDigits(text, pos, 2, 2, sec))
            return false;
        if (pos < text.size() && (text.at(pos) == QLatin1Char('.') || text.at(pos) == QLatin1Char(',')))
        {
            ++pos;
            int start = pos;
            if (!ReadDigits(text, pos, 1, 3, msec))
                return false;
            // Scales the fraction to milliseconds by its digit count: ".5" gives 500, ".25" gives
            // 250, ".125" stays 125.
            for (int digits = pos - start; digits < 3; ++digits)
                msec *= 10;
        }
    }
    // What follows: an AM/PM mark, the format's closing literal, or nothing.
    QString rest = text.mid(pos).trimmed();
    QString trailing = TrailingTimeLiteral();
    // The format's closing literal is removed first, so a time written with it, even after an
    // AM/PM mark, still parses.
    if (!trailing.isEmpty() && rest.endsWith(trailing))
        rest = rest.chopped(trailing.size()).trimmed();
    if (rest.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0 ||
        rest.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0)
    {
        if (hour < 1 || hour > 12)
            return false;
        bool pm = rest.at(0).toUpper() == QLatin1Char('P');
        // With a mark only hours 1 to 12 are allowed: 12 AM becomes 0, 12 PM stays 12 and 3 PM
        // becomes 15.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    else if (!rest.isEmpty())
        return false;
    // The rest was checked to its end, so the whole text counts as consumed; the caller's check of
    // pos relies on this.
    pos = text.size();
    // Hours above 23 and minutes or seconds above 59 fail here instead of making EncodeTime throw.
    if (hour > 23 || min > 59 || sec > 59)
        return false;
    result = EncodeTime(hour, min, sec, msec);
    return true;
}
} // namespace

TFormatSettings &FormatSettings()
{
    // One instance shared by the whole process, created on first call; the locale-based formatting
    // and parsing here read it.
    static TFormatSettings settings;
    return settings;
}

void UseDotDecimalSeparator()
{
    TFormatSettings &fs = FormatSettings();
    fs.DecimalSeparator = QLatin1Char('.');
    // Keeps the two separators apart: a locale that groups with '.' gets a no-break space instead.
    if (fs.ThousandSeparator == QLatin1Char('.'))
        fs.ThousandSeparator = QChar(0x00A0);
}

void InitFormatSettingsFromLocale()
{
    QLocale locale;
    TFormatSettings &fs = FormatSettings();
    // Only the first character of Qt's separator strings is kept, with '.' and a no-break space
    // when the locale gives none.
    fs.DecimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    fs.ThousandSeparator =
        locale.groupSeparator().isEmpty() ? QChar(0x00A0) : locale.groupSeparator().at(0);
    fs.ShortDateFormat = NormalizeShortDateFormat(locale.dateFormat(QLocale::ShortFormat));
    fs.DateSeparator = FirstSeparator(fs.ShortDateFormat);
    fs.LongTimeFormat = NormalizeLongTimeFormat(locale.timeFormat(QLocale::LongFormat));
    // An empty result, as from a format made only of a zone, falls back to a fixed 24-hour format.
    if (fs.LongTimeFormat.isEmpty())
        fs.LongTimeFormat = QStringLiteral("hh:mm:ss");
}

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    // Days are counted from day zero through Julian day numbers, so the result is whole, with no
    // time part.
    result = static_cast<double>(QDate(year, month, day).toJulianDay() - c_julianDayOfZero);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid date: %1-%2-%3").arg(year).arg(month).arg(day));
    return result;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        throw EConvertError(
            QStringLiteral("Invalid time: %1:%2:%3.%4").arg(hour).arg(min).arg(sec).arg(msec));
    // The fraction of a day: 6:00:00.000 gives 21600000 / 86400000 = 0.25; the largest input,
    // 86399999 ms, fits in int.
    return static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / c_msecsPerDay;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    QDate date = ToQDate(value);
    year = date.year();
    month = date.month();
    day = date.day();
}

void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec)
{
    qint64 day = 0, ms = 0;
    SplitDateTime(value, day, ms);
    // Only the time part is used; e.g. 0.75 gives 64800000 ms, split into 18 h, 0 min, 0 s, 0 ms.
    // The date part and the sign are ignored.
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

// Local time as Qt reports it, to the millisecond.
TDateTime Now() { return FromQDateTime(QDateTime::currentDateTime()); }

TDateTime Date() { return FromQDate(QDate::currentDate()); }

TDateTime IncMonth(TDateTime value, int months)
{
    qint64 day = 0, ms = 0;
    SplitDateTime(value, day, ms);
    // Only the day moves; the time of day is put back by ComposeDateTime with the sign rule for
    // negative days. A negative count moves backwards.
    QDate date = QDate::fromJulianDay(day + c_julianDayOfZero);
    // QDate::addMonths clamps to the last day of a shorter month.
    QDate moved = date.addMonths(months);
    return ComposeDateTime(moved.toJulianDay() - c_julianDayOfZero, ms);
}

TDateTime StartOfTheMonth(TDateTime value)
{
    QDate date = ToQDate(value);
    // The time of day is dropped, so the result is midnight of the first; EndOfTheMonth likewise
    // gives midnight of the last day, not its end.
    return FromQDate(QDate(date.year(), date.month(), 1));
}

TDateTime EndOfTheMonth(TDateTime value)
{
    QDate date = ToQDate(value);
    return FromQDate(QDate(date.year(), date.month(), date.daysInMonth()));
}

QDate ToQDate(TDateTime value)
{
    qint64 day = 0, ms = 0;
    SplitDateTime(value, day, ms);
    // Drops the time of day; NaN becomes day zero, as SplitDateTime maps it to 0.
    return QDate::fromJulianDay(day + c_julianDayOfZero);
}

QDateTime ToQDateTime(TDateTime value)
{
    qint64 day = 0, ms = 0;
    SplitDateTime(value, day, ms);
    return QDateTime(QDate::fromJulianDay(day + c_julianDayOfZero),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

TDateTime FromQDate(const QDate &date)
{
    // An invalid date maps to 0, which is day zero, not an error.
    if (!date.isValid())
        return 0;
    return static_cast<double>(date.toJulianDay() - c_julianDayOfZero);
}

TDateTime FromQDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0;
    return ComposeDateTime(dateTime.date().toJulianDay() - c_julianDayOfZero,
                           dateTime.time().msecsSinceStartOfDay());
}

QString DateToStr(TDateTime value)
{
    // The C locale keeps anything locale-specific beyond the format itself out of the text; the
    // normalized format makes it purely numeric.
    return QLocale::c().toString(ToQDate(value), FormatSettings().ShortDateFormat);
}

QString TimeToStr(TDateTime value)
{
    qint64 day = 0, ms = 0;
    SplitDateTime(value, day, ms);
    // The date part is ignored.
    return QLocale::c().toString(QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)),
                                 FormatSettings().LongTimeFormat);
}

QString DateTimeToStr(TDateTime value)
{
    qint64 day = 0, ms = 0;
    SplitDateTime(value, day, ms);
    // A value that rounds to exactly midnight prints as the date alone, so a whole day number
    // shows no time.
    if (ms == 0)
        return DateToStr(value);
    return DateToStr(value) + QLatin1Char(' ') + TimeToStr(value);
}

bool TryStrToDate(const QString &text, TDateTime &result)
{
    QString trimmed = text.trimmed();
    int pos = 0;
    TDateTime value = 0;
    // Unlike TryStrToDateTime, any trailing text, a time included, fails; result is left unchanged
    // on failure.
    if (!ParseDate(trimmed, pos, value) || pos != trimmed.size())
        return false;
    result = value;
    return true;
}

bool TryStrToDateTime(const QString &text, TDateTime &result)
{
    QString trimmed = text.trimmed();
    int pos = 0;
    TDateTime date = 0;
    if (!ParseDate(trimmed, pos, date))
        return false;
    if (pos == trimmed.size())
    {
        result = date;
        return true;
    }
    // Date and time must be separated by at least one blank; a 'T' right after the date fails
    // here.
    if (!trimmed.at(pos).isSpace())
        return false;
    while (pos < trimmed.size() && trimmed.at(pos).isSpace())
        ++pos;
    TDateTime time = 0;
    if (!ParseTime(trimmed, pos, time) || pos != trimmed.size())
        return false;
    // Combined by the same sign rule as ComposeDateTime, so a time on a negative day moves the
    // value further below zero.
    result = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime StrToDateTime(const QString &text)
{
    TDateTime result = 0;
    if (!TryStrToDateTime(text, result))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return result;
}

namespace
{
// The value of `count` decimal digits at `s`; -1 when one of them is no digit.
int IsoDigits(const char *s, int count)
{
    // Reads exactly count characters; callers check the length first.
    int value = 0;
    for (int i = 0; i < count; ++i)
    {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// Days since 1 January 1970 of a proleptic Gregorian day.
qint64 DaysFromCivil(int y, int m, int d)
{
    // Counts years from March so that a leap day falls at the end of the year; era is a 400-year
    // cycle of 146097 days, rounded downward for negative years.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Day zero in this count; subtracting it turns days since 1970 into TDateTime day numbers.
const qint64 c_epochFromCivil = DaysFromCivil(1899, 12, 30);

// A zone after the time: Z, +HH, +HHMM, +HH:MM or the same with '-'.
bool IsIsoZone(const char *s, qsizetype n)
{
    // The form is told by the length alone: 1 is Z, 3 is ±HH, 5 is ±HHMM and 6 with a colon is
    // ±HH:MM.
    if (n == 1)
        return s[0] == 'Z';
    if (n < 3 || (s[0] != '+' && s[0] != '-'))
        return false;
    const int hh = IsoDigits(s + 1, 2);
    if (hh < 0 || hh > 23)
        return false;
    if (n == 3)
        return true;
    const char *minutes = s + 3;
    if (n == 6 && s[3] == ':')
        ++minutes;
    else if (n != 5)
        return false;
    const int mm = IsoDigits(minutes, 2);
    return mm >= 0 && mm <= 59;
}
}

bool TryIsoToDateTime(const char *s, qsizetype n, TDateTime &result)
{
    // The length is checked before s[4] and s[7] are read; IsoDigits gives -1 for a non-digit,
    // which the range checks below reject.
    if (n < 10 || s[4] != '-' || s[7] != '-')
        return false;
    const int y = IsoDigits(s, 4), m = IsoDigits(s + 5, 2), d = IsoDigits(s + 8, 2);
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return false;
    static const int c_monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Calendar check by table and the Gregorian leap rule: February has 29 days only in leap
    // years.
    if (d > c_monthDays[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    qint64 day = DaysFromCivil(y, m, d) - c_epochFromCivil;
    qint64 msecs = 0;
    if (n > 10)
    {
        // After the date comes ' ' or 'T' and "HH:MM"; seconds, a fraction and a zone may follow,
        // in that order.
        if (n < 16 || (s[10] != ' ' && s[10] != 'T') || s[13] != ':')
            return false;
        const int hh = IsoDigits(s + 11, 2), mi = IsoDigits(s + 14, 2);
        if (hh < 0 || hh > 24 || mi < 0 || mi > 59)
            return false;
        int ss = 0;
        qsizetype pos = 16;
        if (pos < n && s[pos] == ':')
        {
            if (n < 19 || (ss = IsoDigits(s + 17, 2)) < 0 || ss > 59)
                return false;
            pos = 19;
        }
        qint64 fraction = 0; // milliseconds, rounded
        if (pos < n && (s[pos] == '.' || s[pos] == ','))
        {
            // A fraction is accepted only after seconds, at offset 19.
            if (pos != 19)
                return false;
            const qsizetype first = ++pos;
            double scale = 100;
            double value = 0;
            while (pos < n && s[pos] >= '0' && s[pos] <= '9')
            {
                // Digits are weighted 100, 10, 1, 0.1 and so on, so ".5" gives 500 ms and ".1234"
                // gives 123.4, rounded to 123.
                value += (s[pos] - '0') * scale;
                scale /= 10;
                ++pos;
            }
            if (pos == first)
                return false;
            fraction = std::llround(value);
        }
        // The zone is checked for form only; its offset is not applied to the result.
        if (pos < n && !IsIsoZone(s + pos, n - pos))
            return false;
        // Only the end of a day may be written as hour 24.
        if (hh == 24 && (mi != 0 || ss != 0 || fraction != 0))
            return false;
        // Hour 24 gives exactly 86400000, and ".9996" at 23:59:59 rounds up to 86400000 as well;
        // both become midnight of the next day.
        msecs = ((hh * 60 + mi) * 60 + ss) * qint64(1000) + fraction;
        if (msecs >= c_msecsPerDay)
        {
            msecs -= c_msecsPerDay;
            ++day;
        }
    }
    result = ComposeDateTime(day, msecs);
    return true;
}

bool TryIsoToDateTime(QStringView text, TDateTime &result)
{
    // Any non-ASCII character rejects the text; the ASCII copy is handed to the byte overload.
    QVarLengthArray<char, 64> bytes(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x80)
            return false;
        bytes[i] = char(c);
    }
    return TryIsoToDateTime(bytes.constData(), bytes.size(), result);
}
