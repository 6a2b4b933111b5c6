/*
 * Reads the dates and amounts of imported statements and builds text for an operation's amount and
 * description. ReadDate reads all-numeric formats itself through ReadNumericDate and passes
 * formats with other letters to QDate::fromString; in both cases a trailing time is accepted once
 * IsTimeOfDay checks it. FittingDateFormats runs ReadDate over KnownDateFormats and keeps the
 * formats that read the most texts. ReadAmount reads a signed amount with either decimal mark, and
 * AmountText writes one back with '.'.
 */
#include "exchange/Exchange.Values.h"

#include "platform/DateTime.h"
#include "platform/Format.h"

#include <cmath>

namespace
{

// Nothing may follow the time, and only ASCII digits count. For example, "9:05:30,5" passes, while
// "9:5" fails on the minutes.
bool IsTimeOfDay(QStringView text)
{
    // h:mm, hh:mm, hh:mm:ss, with optional fractions of a second.
    int i = 0;
    // Takes up to `most` ASCII digits at i and reports whether at least `least` were taken; i
    // stays moved forward either way.
    auto digits = [&](int least, int most) {
        int n = 0;
        while (i < text.size() && n < most && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++n;
        }
        return n >= least;
    };
    if (!digits(1, 2) || i >= text.size() || text[i] != QLatin1Char(':'))
        return false;
    ++i;
    if (!digits(2, 2))
        return false;
    if (i < text.size() && text[i] == QLatin1Char(':')) {
        ++i;
        if (!digits(2, 2))
            return false;
        if (i < text.size() && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(','))) {
            ++i;
            if (!digits(1, 9))
                return false;
        }
    }
    return i == text.size();
}

// Reads the date at the start of `text` under a format of the letters d, M, y
// and literal characters; returns how many characters it took, or -1.
// -2 when the format holds other letters (left to QDate::fromString).
qsizetype ReadNumericDate(QStringView text, QStringView format, int &y, int &m, int &d)
{
    qsizetype i = 0, f = 0;
    y = m = d = -1;
    // Each run of one letter is one field: d and M take one or two digits, yy exactly two and yyyy
    // exactly four. Any other letter or run length returns -2.
    while (f < format.size()) {
        const QChar fc = format[f];
        if (fc.isLetter()) {
            qsizetype run = 1;
            while (f + run < format.size() && format[f + run] == fc)
                ++run;
            int least = 1, most = 2;
            int *target = nullptr;
            if (fc == QLatin1Char('d') && run <= 2)
                target = &d;
            else if (fc == QLatin1Char('M') && run <= 2)
                target = &m;
            else if (fc == QLatin1Char('y') && (run == 2 || run == 4)) {
                target = &y;
                least = most = int(run);
            } else
                return -2;
            int value = 0, n = 0;
            // Only ASCII digits count, and a field stops at its maximum. So "dd" on the text "123"
            // takes "12" and leaves "3" for the next literal to reject.
            while (i < text.size() && n < most && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
                value = value * 10 + (text[i].unicode() - '0');
                ++i;
                ++n;
            }
            if (n < least)
                return -1;
            if (fc == QLatin1Char('y') && run == 2) {
                // Two-digit years: this century unless that lies far ahead.
                static const int thisYear = QDate::currentDate().year();
                value += thisYear / 100 * 100;
                if (value > thisYear + 30)
                    value -= 100;
            }
            *target = value;
            f += run;
        } else {
            // Each literal character of the format must match the text exactly, one for one.
            if (i >= text.size() || text[i] != fc)
                return -1;
            ++i;
            ++f;
        }
    }
    // A format without any one of d, M or y fails. The count returned lets the caller check what
    // follows the date.
    return (y < 0 || m < 0 || d < 0) ? -1 : i;
}

} // namespace

const QStringList &KnownDateFormats()
{
    // The order matters: FittingDateFormats returns ties in this order, so dd/MM/yyyy comes before
    // MM/dd/yyyy.
    static const QStringList formats = {QStringLiteral("dd.MM.yyyy"), QStringLiteral("dd.MM.yy"),
                                        QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy"),
                                        QStringLiteral("MM/dd/yyyy")};
    return formats;
}

bool ReadDate(const QString &text, const QString &format, QDate &date)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty() || format.isEmpty())
        return false;
    int y, m, d;
    const qsizetype used = ReadNumericDate(t, format, y, m, d);
    QStringView rest;
    QDate result;
    if (used == -2) {
        // Month names and other letters: Qt reads the date part before a time.
        qsizetype cut = t.size();
        // A 'T' or a blank becomes the cut only when a time of day follows it. Letters inside a
        // month name, or a blank between date parts, are left alone.
        for (qsizetype i = 0; i < t.size(); ++i)
            if (t[i] == QLatin1Char('T') || t[i].isSpace()) {
                if (IsTimeOfDay(t.mid(i + 1).trimmed())) {
                    cut = i;
                    break;
                }
            }
        result = QDate::fromString(t.left(cut).toString(), format);
        if (!result.isValid())
            return false;
    } else {
        // QDate::isValid rejects days that don't exist, such as the 31st of a 30-day month.
        if (used < 0 || !QDate::isValid(y, m, d))
            return false;
        result = QDate(y, m, d);
        rest = t.mid(used);
        // After the date only a 'T' or a blank followed by a time of day may stand; anything else
        // rejects the text.
        if (!rest.isEmpty()) {
            if (rest[0] != QLatin1Char('T') && !rest[0].isSpace())
                return false;
            if (!IsTimeOfDay(rest.mid(1).trimmed()))
                return false;
        }
    }
    date = result;
    return true;
}

QStringList FittingDateFormats(const QStringList &texts)
{
    QStringList best;
    int bestCount = 0;
    // A format joins the result when it reads as many texts as the best so far, and replaces the
    // result when it reads more; a format that reads none is never kept. For example, 10 texts
    // read by both dd/MM/yyyy and MM/dd/yyyy and by no other format give both, in that order.
    for (const QString &format : KnownDateFormats()) {
        int count = 0;
        QDate d;
        for (const QString &t : texts)
            if (ReadDate(t, format, d))
                ++count;
        if (count == 0 || count < bestCount)
            continue;
        if (count > bestCount)
            best.clear();
        best << format;
        bestCount = count;
    }
    return best;
}

bool ReadAmount(const QString &text, double &value)
{
    QStringView t = QStringView(text).trimmed();
    bool negative = false;
    // The sign comes from parentheses around the amount, a leading hyphen or minus sign, or a
    // leading plus. Only one of these is taken before the digits are read.
    if (t.size() >= 2 && t.front() == QLatin1Char('(') && t.back() == QLatin1Char(')')) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    } else if (!t.isEmpty() && (t.front() == QLatin1Char('-') || t.front() == QChar(0x2212))) {
        negative = true;
        t = t.mid(1).trimmed();
    } else if (!t.isEmpty() && t.front() == QLatin1Char('+')) {
        t = t.mid(1).trimmed();
    }
    QByteArray plain;
    plain.reserve(t.size() + 1);
    bool mark = false, digits = false, lastWasGroup = false, grouped = false;
    int run = 0; // digits since the last thousands separator
    // A thousands separator is followed by exactly three digits.
    auto groupClosed = [&] { return !grouped || run == 3; };
    // Both ',' and '.' act as the decimal mark, at most once. Blanks, narrow and no-break spaces
    // and apostrophes only group thousands. For example, "1 234,56" gives 1234.56: the blank after
    // one digit starts grouping, "234" closes the group with run 3, and the comma becomes '.'.
    // "1,234" reads as 1.234.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= '0' && c <= '9') {
            plain.append(char(c));
            digits = true;
            lastWasGroup = false;
            ++run;
        } else if (c == ',' || c == '.') {
            if (mark || !digits || !groupClosed())
                return false;
            mark = true;
            plain.append('.');
            lastWasGroup = false;
        } else if (c == ' ' || c == 0x00A0 || c == 0x202F || c == 0x2009 || c == '\'') {
            // Between thousands only: after a digit of the whole part.
            if (!digits || mark || lastWasGroup || !groupClosed() || (!grouped && run > 3))
                return false;
            // The first group may hold one to three digits and each later group exactly three. So
            // "12 34" fails at the end, and "1234 567" fails at the blank.
            lastWasGroup = grouped = true;
            run = 0;
        } else {
            return false;
        }
    }
    // The text must end on a digit, and with no decimal mark the last group must also be complete.
    if (!digits || lastWasGroup || plain.endsWith('.') || (!mark && !groupClosed()))
        return false;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    // Values that overflow to infinity are refused.
    if (!ok || !std::isfinite(v))
        return false;
    value = negative ? -v : v;
    return true;
}

QString AmountText(double value)
{
    // Rounded as amounts are written into SQL; only the separator differs.
    QString text = Format(QStringLiteral("%f"), {value});
    // Swaps the decimal separator from FormatSettings for '.'.
    text.replace(FormatSettings().DecimalSeparator, QLatin1Char('.'));
    return text;
}

QString OperationDescription(const QString &payee, const QString &memo)
{
    // An empty payee gives the memo, which may itself be empty, and a memo equal to the payee
    // isn't repeated. For example, payee "Shop" with memo "card" gives "Shop — card".
    if (payee.isEmpty())
        return memo;
    if (memo.isEmpty() || memo == payee)
        return payee;
    return payee + QStringLiteral(" — ") + memo;
}
