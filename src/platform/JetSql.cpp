/*
 * Translates one Jet SQL statement into SQLite text in a single left-to-right scan by TTranslator.
 * Run skips blanks and comments, classifies each significant token, records its kind in FPrev and
 * keeps the last four in FTokens for look-behind. Output is built lazily: Flush copies untouched
 * source up to a position and Replace substitutes a range, so when nothing changes the input
 * string itself is returned. A stack of open parentheses carries each level's ORDER BY state and
 * pending work: DatePart's cast tail for its matching ")", or the output position where "select *
 * from " is inserted once a set operator follows a parenthesised first member.
 */
#include "platform/JetSql.h"

#include "platform/Exception.h"

#include <QDate>
#include <vector>

namespace
{

inline bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Any code unit from 0x80 up counts as a letter, so non-ASCII names scan as whole words.
inline bool IsIdentStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}

// Digits and '$' may continue a word but not start one, so "1abc" is scanned as a number.
inline bool IsIdentChar(char16_t c)
{
    return IsIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

inline bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Characters of comparison and concatenation operators; a run of them is one token.
inline bool IsOperatorChar(char16_t c)
{
    // The set holds '|' and '!' as well as the comparison characters, so "||", "<>", "!=" and "<="
    // each come out as one token.
    return c == u'<' || c == u'>' || c == u'=' || c == u'!' || c == u'|';
}

// Case-insensitive comparison of an ASCII word with a piece of the text.
bool SameWord(const char16_t *s, qsizetype n, const char *lower)
{
    // Only ASCII capitals are folded; `lower` must already be lowercase.
    qsizetype i = 0;
    for (; i < n && lower[i]; ++i) {
        char16_t c = s[i];
        if (c >= u'A' && c <= u'Z')
            c += 32;
        if (c != char16_t(lower[i]))
            return false;
    }
    // The piece must be exactly the word: SameWord("Unions", 6, "union") stops at i == 5 with
    // lower[5] == 0, and since 5 != 6 the result is false.
    return i == n && lower[i] == 0;
}

const QString &NameCollationClause()
{
    // Built once on first use and shared; Word inserts it right after a matching `Name`.
    static const QString clause = QStringLiteral(" COLLATE ") + QLatin1String(c_NameCollation);
    return clause;
}

[[noreturn]] void Refuse(const QString &text)
{
    throw EDatabaseError(text);
}

// A run of decimal digits at p[i..]; advances i. -1 when there is none.
int ReadNumber(const char16_t *p, qsizetype n, qsizetype &i, int maxDigits)
{
    int v = 0, digits = 0;
    while (i < n && IsDigit(p[i]) && digits < maxDigits) {
        v = v * 10 + (p[i] - u'0');
        ++i;
        ++digits;
    }
    // A digit still following means the number is longer than allowed: "12345" with maxDigits 4
    // reads 1234, sees '5' and gives -1.
    if (i < n && IsDigit(p[i]))
        return -1;
    // Zero digits give -1, while a written "0" gives 0, which the caller's range checks then
    // judge.
    return digits ? v : -1;
}

// The inside of a Jet date literal: "m/d/yyyy" or "yyyy-m-d", optionally
// followed by a time "h:mm[:ss]" with an optional AM/PM. Gives the SQLite
// text 'yyyy-mm-dd' with ' HH:MM:SS' when the time is not midnight.
bool DateLiteral(const char16_t *p, qsizetype n, QString &out)
{
    qsizetype i = 0;
    while (i < n && IsSpace(p[i]))
        ++i;
    int year, month, day;
    const int first = ReadNumber(p, n, i, 4);
    if (first < 0 || i >= n)
        return false;
    // The first separator fixes the field order: '/' means month/day/year, '-' means
    // year-month-day.
    if (p[i] == u'/') {
        ++i;
        month = first;
        day = ReadNumber(p, n, i, 2);
        if (day < 0 || i >= n || p[i] != u'/')
            return false;
        ++i;
        year = ReadNumber(p, n, i, 4);
    } else if (p[i] == u'-') {
        ++i;
        year = first;
        month = ReadNumber(p, n, i, 2);
        if (month < 0 || i >= n || p[i] != u'-')
            return false;
        ++i;
        day = ReadNumber(p, n, i, 2);
    } else {
        return false;
    }
    // QDate::isValid checks the month and the day against that month and year (29 February only in
    // leap years); years below 1 are refused as well.
    if (year < 1 || !QDate::isValid(year, month, day))
        return false;

    int hour = 0, minute = 0, second = 0;
    while (i < n && IsSpace(p[i]))
        ++i;
    // A time is read only when anything but blanks remains after the date.
    if (i < n) {
        hour = ReadNumber(p, n, i, 2);
        if (hour < 0 || i >= n || p[i] != u':')
            return false;
        ++i;
        minute = ReadNumber(p, n, i, 2);
        if (minute < 0 || minute > 59)
            return false;
        if (i < n && p[i] == u':') {
            ++i;
            second = ReadNumber(p, n, i, 2);
            if (second < 0 || second > 59)
                return false;
        }
        while (i < n && IsSpace(p[i]))
            ++i;
        // AM/PM is recognised by an 'M' or 'm' in the second position, after which the first
        // letter must be A or P.
        if (i + 1 < n && (p[i + 1] == u'M' || p[i + 1] == u'm')) {
            const bool pm = p[i] == u'P' || p[i] == u'p';
            if (!pm && p[i] != u'A' && p[i] != u'a')
                return false;
            if (hour < 1 || hour > 12)
                return false;
            // A 12-hour clock maps onto 0 to 23: 12 AM gives 0, 12 PM gives 12, 3 PM gives 15.
            hour = hour % 12 + (pm ? 12 : 0);
            i += 2;
            while (i < n && IsSpace(p[i]))
                ++i;
        }
        // Nothing may follow the time, and without AM/PM an hour such as 25 is refused here.
        if (i != n || hour > 23)
            return false;
    }
    // At most 21 units are written: two quotes, a ten-unit date and a nine-unit time with its
    // blank.
    char16_t buf[24];
    int k = 0;
    // Writes `value` zero-padded to `digits` digits, right to left; callers pass values that fit,
    // since the year is at most 9999.
    auto put = [&](int value, int digits) {
        for (int d = digits - 1; d >= 0; --d) {
            buf[k + d] = char16_t(u'0' + value % 10);
            value /= 10;
        }
        k += digits;
    };
    buf[k++] = u'\'';
    put(year, 4);
    buf[k++] = u'-';
    put(month, 2);
    buf[k++] = u'-';
    put(day, 2);
    // Example: "3/5/2012 2:07 PM" gives '2012-03-05 14:07:00', while "3/5/2012" alone gives
    // '2012-03-05'.
    if (hour || minute || second) {
        buf[k++] = u' ';
        put(hour, 2);
        buf[k++] = u':';
        put(minute, 2);
        buf[k++] = u':';
        put(second, 2);
    }
    buf[k++] = u'\'';
    out = QString(reinterpret_cast<const QChar *>(buf), k);
    return true;
}

class TTranslator
{
public:
    // Only a reference to the text and a raw pointer into its UTF-16 data are kept, so the text
    // must outlive the translator.
    explicit TTranslator(const QString &text)
        : FText(text), P(reinterpret_cast<const char16_t *>(text.utf16())), N(text.size())
    {
    }

    QString Run()
    {
        qsizetype i = 0;
        while (i < N) {
            const char16_t c = P[i];
            if (IsSpace(c)) {
                ++i;
                continue;
            }
            // A "--" comment runs to the line end; the newline itself is then skipped as a blank.
            if (c == u'-' && i + 1 < N && P[i + 1] == u'-') {
                i = SkipLineComment(i);
                continue;
            }
            if (c == u'/' && i + 1 < N && P[i + 1] == u'*') {
                i = SkipBlockComment(i);
                continue;
            }
            // After the first ';' only further ';', blanks and comments may follow; any token
            // there is a second statement.
            if (FEnded) {
                if (c == u';') {
                    ++i;
                    continue;
                }
                Refuse(QStringLiteral("The SQL text holds more than one statement"));
            }
            if (c == u';') {
                FEnded = true;
                ++i;
                continue;
            }
            // Comments and ';' never reach here, so they are neither remembered nor change FPrev.
            const qsizetype start = i;
            if (c == u'\'') {
                i = SkipQuoted(i, u'\'');
                Significant(pvOther);
            } else if (c == u'"') {
                i = DoubleQuoted(i);
                Significant(pvOther);
            } else if (c == u'[') {
                i = SkipQuoted(i, u']');
                Significant(pvOther);
            } else if (c == u'`') {
                i = SkipQuoted(i, u'`');
                Significant(pvOther);
            } else if (c == u'#') {
                i = DateHash(i);
                Significant(pvOther);
            } else if (c == u'@' && i + 1 < N && P[i + 1] == u'@') {
                i = Identity(i);
                Significant(pvOther);
            } else if (c == u'(') {
                // OpenParen and Word set FPrev themselves, because their kind depends on the
                // token's context.
                i = OpenParen(i);
            } else if (c == u')') {
                i = CloseParen(i);
                Significant(pvOther);
            } else if (IsIdentStart(c)) {
                i = Word(i);
            } else if (IsDigit(c) || (c == u'.' && i + 1 < N && IsDigit(P[i + 1]))) {
                i = SkipNumber(i);
                Significant(pvOther);
            } else if (IsOperatorChar(c)) {
                while (i < N && IsOperatorChar(P[i]))
                    ++i;
                Significant(pvOther);
            } else {
                ++i;
                Significant(pvOther);
            }
            // Remembered after the handler runs, so while Word judges `Name`, TokenBack(0) is
            // still the token before it.
            Remember(start, i);
        }
        // No change means the caller gets the input string back without any copy being made.
        if (!FChanged)
            return FText;
        Flush(N);
        return FOut;
    }

private:
    // pvUnion is a bare UNION that may still take ALL; pvSetOp is UNION ALL, EXCEPT or INTERSECT.
    enum TPrev { pvStart, pvLParen, pvSetOp, pvUnion, pvOther };
    enum TParen { prPlain, prSubquery, prFirstMember, prDatePart };
    struct TOpen
    {
        TParen kind;
        qsizetype outPos;   // where "(" stands in the output
        QString closing;    // replacement for the matching ")"
        bool orderBy = false; // inside the ORDER BY clause of this level
    };
    // A significant token of the source text.
    struct TToken
    {
        qsizetype start = 0;
        qsizetype end = 0;
    };
    // Four tokens cover the deepest look-behind, "min ( t ." before a `Name`, which reads
    // TokenBack(3).
    static constexpr int c_Remembered = 4;

    // Copies the unchanged text up to `to` into the output.
    void Flush(qsizetype to)
    {
        if (FOut.isEmpty() && FCopied == 0)
            FOut.reserve(N + 64);
        // FCopied is the source position up to which output has been written; each call continues
        // from there.
        FOut.append(QStringView(P + FCopied, to - FCopied));
        FCopied = to;
    }
    void Replace(qsizetype from, qsizetype to, QStringView with)
    {
        // With from == to this inserts `with` without dropping any source text.
        Flush(from);
        FOut.append(with);
        FCopied = to;
        FChanged = true;
    }

    void Significant(TPrev kind) { FPrev = kind; }

    void Remember(qsizetype start, qsizetype end)
    {
        // The first significant token alone decides whether the statement is a schema definition.
        if (FTokenCount == 0 && (WordAt(start, "create") || WordAt(start, "alter") || WordAt(start, "drop")))
            FDefinition = true;
        for (int k = c_Remembered - 1; k > 0; --k)
            FTokens[k] = FTokens[k - 1];
        FTokens[0] = {start, end};
        ++FTokenCount;
    }
    // The k-th significant token before the current one (0: the last); empty past the start.
    QStringView TokenBack(int k) const
    {
        // Past the start, or beyond the four kept tokens, the result is an empty view that matches
        // no word or operator.
        if (k >= c_Remembered || k >= FTokenCount)
            return {};
        return QStringView(P + FTokens[k].start, FTokens[k].end - FTokens[k].start);
    }
    static bool IsWord(QStringView token, const char *lower)
    {
        return !token.isEmpty() && IsIdentStart(token.front().unicode()) &&
               SameWord(reinterpret_cast<const char16_t *>(token.utf16()), token.size(), lower);
    }
    static bool IsRangeOperator(QStringView token)
    {
        // "<>" and "=" are left out, because equality under the name collation is exact anyway.
        return token == u"<" || token == u"<=" || token == u">" || token == u">=";
    }
    // Inside parentheses the flag belongs to the innermost open level, so a subquery's ORDER BY
    // does not leak outward.
    bool &OrderByHere() { return FParens.empty() ? FOrderBy : FParens.back().orderBy; }

    // Whether the word `Name` ending at `end` is a column reference whose order matters: a whole ORDER BY term, an operand of <, <=, >, >=
    // or the left one of BETWEEN, or the sole argument of min() or max().
    bool NameNeedsCollation(qsizetype end)
    {
        if (FDefinition)
            return false;
        const qsizetype next = NextToken(end);
        // The end of the text is treated like a ';', so a trailing "order by Name" still counts as
        // a whole term.
        const char16_t after = next < N ? P[next] : u';';
        if (after == u'(' || after == u'.')
            return false; // a function or a qualifier, not the column
        // The token before the reference, past a qualifier "t.".
        int before = 0;
        // For "t.Name" the last tokens are "." then "t", so the token that decides is the one
        // before the qualifier.
        if (TokenBack(0) == u".")
            before = 2;
        const QStringView prev = TokenBack(before);
        // "x AS Name" is an alias, not a reference.
        if (IsWord(prev, "as"))
            return false;
        QStringView following;
        // The operator after the name is read as a whole run, so "Name<=x" yields "<=" and
        // "Name<>x" yields "<>", which IsRangeOperator refuses.
        if (next < N && IsOperatorChar(after)) {
            qsizetype k = next;
            while (k < N && IsOperatorChar(P[k]))
                ++k;
            following = QStringView(P + next, k - next);
        }
        if (IsRangeOperator(prev) || IsRangeOperator(following) || WordAt(next, "between"))
            return true;
        const bool termEnds = after == u',' || after == u')' || after == u';' || WordAt(next, "asc") ||
                              WordAt(next, "desc") || WordAt(next, "nulls") || WordAt(next, "limit");
        // An ORDER BY term must start right after BY or a comma and end at once: "order by t.Name
        // desc" qualifies, "order by Name + 1" does not.
        if (OrderByHere() && termEnds && (IsWord(prev, "by") || prev == u","))
            return true;
        // Only min(Name) or max(t.Name) with nothing else inside qualifies.
        return after == u')' && prev == u"(" && (IsWord(TokenBack(before + 1), "min") || IsWord(TokenBack(before + 1), "max"));
    }

    qsizetype SkipLineComment(qsizetype i) const
    {
        while (i < N && P[i] != u'\n')
            ++i;
        return i;
    }
    qsizetype SkipBlockComment(qsizetype i) const
    {
        i += 2;
        while (i + 1 < N && !(P[i] == u'*' && P[i + 1] == u'/'))
            ++i;
        // An unterminated block comment swallows the rest of the text.
        return i + 1 < N ? i + 2 : N;
    }
    // A quoted piece closed by `close`, a doubled `close` standing for one.
    qsizetype SkipQuoted(qsizetype i, char16_t close) const
    {
        ++i;
        while (i < N) {
            if (P[i] == close) {
                // A doubled ']' is not treated as an escape, so the first ']' always closes a
                // bracketed name.
                if (close != u']' && i + 1 < N && P[i + 1] == close) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        // An unterminated quote runs to the end of the text unchanged, for the engine to reject.
        return N;
    }
    qsizetype SkipNumber(qsizetype i) const
    {
        while (i < N) {
            const char16_t c = P[i];
            // Letters are consumed along with digits and dots, so "1e10" and "0x1F" stay one
            // token; a sign is taken only right after e or E, as in "1.5e-3".
            if (IsIdentChar(c) || c == u'.')
                ++i;
            else if ((c == u'+' || c == u'-') && (P[i - 1] == u'e' || P[i - 1] == u'E'))
                ++i;
            else
                break;
        }
        return i;
    }
    // Next significant position after i (spaces and comments skipped).
    qsizetype NextToken(qsizetype i) const
    {
        while (i < N) {
            if (IsSpace(P[i]))
                ++i;
            else if (P[i] == u'-' && i + 1 < N && P[i + 1] == u'-')
                i = SkipLineComment(i);
            else if (P[i] == u'/' && i + 1 < N && P[i + 1] == u'*')
                i = SkipBlockComment(i);
            else
                break;
        }
        return i;
    }
    qsizetype WordEnd(qsizetype i) const
    {
        while (i < N && IsIdentChar(P[i]))
            ++i;
        return i;
    }
    bool WordAt(qsizetype i, const char *lower) const
    {
        if (i >= N || !IsIdentStart(P[i]))
            return false;
        return SameWord(P + i, WordEnd(i) - i, lower);
    }

    // "text" becomes 'text': "" inside stands for one ", a ' is doubled.
    qsizetype DoubleQuoted(qsizetype i)
    {
        // Example: "it's ""ok""" becomes 'it''s "ok"'.
        const qsizetype start = i;
        QString literal;
        literal.reserve(32);
        literal.append(QLatin1Char('\''));
        ++i;
        bool closed = false;
        while (i < N) {
            const char16_t c = P[i];
            if (c == u'"') {
                if (i + 1 < N && P[i + 1] == u'"') {
                    literal.append(QLatin1Char('"'));
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            if (c == u'\'')
                literal.append(QLatin1Char('\''));
            literal.append(QChar(c));
            ++i;
        }
        if (!closed)
            Refuse(QStringLiteral("Unterminated text literal in the SQL text"));
        literal.append(QLatin1Char('\''));
        Replace(start, i, literal);
        return i;
    }

    qsizetype DateHash(qsizetype i)
    {
        qsizetype close = i + 1;
        // The search for the closing '#' stops at a newline or after about 40 units, so a stray
        // '#' cannot swallow the rest of the statement.
        while (close < N && P[close] != u'#' && P[close] != u'\n' && close - i <= 40)
            ++close;
        QString literal;
        if (close >= N || P[close] != u'#' || !DateLiteral(P + i + 1, close - i - 1, literal)) {
            // The error text shows the literal up to its closing '#' when there is one, otherwise
            // up to where the search stopped.
            const qsizetype end = close < N && P[close] == u'#' ? close + 1 : std::min(close, N);
            Refuse(QStringLiteral("Invalid date literal %1").arg(QStringView(P + i, end - i)));
        }
        Replace(i, close + 1, literal);
        return close + 1;
    }

    qsizetype Identity(qsizetype i)
    {
        // Any other @@ word, such as @@rowcount, passes unchanged; "identity" matches in any
        // letter case.
        const qsizetype end = WordEnd(i + 2);
        if (SameWord(P + i + 2, end - i - 2, "identity"))
            Replace(i, end, u"last_insert_rowid()");
        return end;
    }

    qsizetype Word(qsizetype i)
    {
        const qsizetype end = WordEnd(i);
        const qsizetype len = end - i;
        TPrev kind = pvOther;
        if (len == 5 && SameWord(P + i, len, "union")) {
            kind = pvUnion;
            // A set operator starts a new select of the same level, so an ORDER BY seen earlier
            // there no longer applies.
            OrderByHere() = false;
        } else if (len == 3 && SameWord(P + i, len, "all")) {
            // ALL becomes a set operator only directly after UNION, so a following "(select" is
            // seen as a compound member.
            kind = FPrev == pvUnion ? pvSetOp : pvOther;
        } else if ((len == 6 && SameWord(P + i, len, "except")) || (len == 9 && SameWord(P + i, len, "intersect"))) {
            kind = pvSetOp;
            OrderByHere() = false;
        } else if (FPrev == pvStart && len == 6 && SameWord(P + i, len, "pragma")) {
            // It would put SQLite's ASCII-only like() back in place of ours.
            const qsizetype next = NextToken(end);
            if (WordAt(next, "case_sensitive_like"))
                Refuse(QStringLiteral("PRAGMA case_sensitive_like is not allowed"));
        } else if (len == 2 && SameWord(P + i, len, "by")) {
            if (IsWord(TokenBack(0), "order"))
                OrderByHere() = true;
        } else if (len == 4 && SameWord(P + i, len, "name")) {
            // The clause is inserted right after the word, so "order by Name desc" becomes "order
            // by Name COLLATE NAMECASE desc".
            if (NameNeedsCollation(end))
                Replace(end, end, NameCollationClause());
        } else if (EndsOrderBy(P + i, len)) {
            OrderByHere() = false;
        } else if (len == 8 && SameWord(P + i, len, "datepart")) {
            // On success everything through the interval's comma has been consumed and is
            // remembered as one token.
            const qsizetype next = DatePart(i, end);
            if (next != end) {
                Significant(pvOther);
                return next;
            }
        }
        Significant(kind);
        return end;
    }

    // DatePart("yyyy"|"q"|"m"|"d"|"h"|"n"|"s", x) becomes CAST(strftime(...,
    // x) AS INTEGER); the rest of the call is translated as usual and its
    // closing parenthesis completes the cast. Returns `end` when the call is
    // not of that form (left for the engine to judge).
    qsizetype DatePart(qsizetype start, qsizetype end)
    {
        // Each check falls back to `end`, leaving the text as written, whenever the call is not
        // exactly DatePart(quoted interval, ...).
        qsizetype i = NextToken(end);
        if (i >= N || P[i] != u'(')
            return end;
        i = NextToken(i + 1);
        if (i >= N || (P[i] != u'"' && P[i] != u'\''))
            return end;
        const char16_t quote = P[i];
        const qsizetype litStart = i + 1;
        // SkipQuoted returns the position after the closing quote, so one less is that quote; an
        // empty "" or an unterminated literal fails the test below.
        const qsizetype litEnd = SkipQuoted(i, quote) - 1;
        if (litEnd <= litStart || P[litEnd] != quote)
            return end;
        i = NextToken(litEnd + 1);
        if (i >= N || P[i] != u',')
            return end;
        const qsizetype afterComma = i + 1;

        const QStringView code(P + litStart, litEnd - litStart);
        const char *format = nullptr;
        bool quarter = false;
        if (code.compare(u"yyyy", Qt::CaseInsensitive) == 0)
            format = "%Y";
        else if (code.compare(u"q", Qt::CaseInsensitive) == 0)
            format = "%m", quarter = true;
        else if (code.compare(u"m", Qt::CaseInsensitive) == 0)
            format = "%m";
        else if (code.compare(u"d", Qt::CaseInsensitive) == 0)
            format = "%d";
        else if (code.compare(u"h", Qt::CaseInsensitive) == 0)
            format = "%H";
        else if (code.compare(u"n", Qt::CaseInsensitive) == 0)
            format = "%M";
        else if (code.compare(u"s", Qt::CaseInsensitive) == 0)
            format = "%S";
        else
            Refuse(QStringLiteral("DatePart: unsupported interval \"%1\"").arg(code));

        // For "q" the head gains two extra opening parentheses that the quarter tail closes.
        const QString head = QStringLiteral("%1CAST(strftime('%2',").arg(quarter ? QStringLiteral("((") : QString(),
                                                                          QLatin1String(format));
        Replace(start, afterComma, head);
        // The tail replaces the call's own ")", found when the stack unwinds to this entry;
        // parentheses nested inside x are matched first.
        FParens.push_back({prDatePart, FOut.size(), quarter ? QStringLiteral(") AS INTEGER) + 2) / 3)")
                                                           : QStringLiteral(") AS INTEGER)")});
        return afterComma;
    }

    // A parenthesised select that is a member of a compound select becomes
    // select * from (select ...), which SQLite accepts, own order by included.
    qsizetype OpenParen(qsizetype i)
    {
        const TPrev prev = FPrev;
        Significant(pvLParen);
        // A parenthesis that does not open a select is tracked only so its ")" pops the right
        // stack entry.
        if (!WordAt(NextToken(i + 1), "select")) {
            FParens.push_back({prPlain, -1, QString()});
            return i + 1;
        }
        // After a set operator the member is known at once, so the prefix goes straight in.
        if (prev == pvSetOp || prev == pvUnion) {
            Replace(i, i, u"select * from ");
            FParens.push_back({prSubquery, -1, QString()});
        } else if (prev == pvStart || prev == pvLParen) {
            Flush(i);
            FParens.push_back({prFirstMember, FOut.size(), QString()});
        } else {
            // Any other select in parentheses, as after FROM or IN, is an ordinary subquery and
            // stays as written.
            FParens.push_back({prSubquery, -1, QString()});
        }
        return i + 1;
    }

    qsizetype CloseParen(qsizetype i)
    {
        if (FParens.empty())
            return i + 1; // unbalanced: the engine reports it
        // Popping also discards that level's ORDER BY flag.
        TOpen open = std::move(FParens.back());
        FParens.pop_back();
        if (open.kind == prDatePart) {
            Replace(i, i + 1, open.closing);
        } else if (open.kind == prFirstMember) {
            const qsizetype next = NextToken(i + 1);
            if (WordAt(next, "union") || WordAt(next, "except") || WordAt(next, "intersect")) {
                // Flushing first puts the whole member into the output, so the recorded position
                // lies inside FOut when the prefix is inserted.
                Flush(i);
                FOut.insert(open.outPos, QLatin1String("select * from "));
                FChanged = true;
                // Positions recorded after this one moved along with the text.
                for (TOpen &o : FParens)
                    if (o.outPos > open.outPos)
                        o.outPos += 14;
            }
        }
        return i + 1;
    }

    // Words that end an ORDER BY clause of the same level.
    static bool EndsOrderBy(const char16_t *word, qsizetype len)
    {
        // LIMIT and OFFSET end the clause, and so do the clause words of a new select at the same
        // level.
        for (const char *end : {"limit", "select", "from", "where", "group", "having", "window", "offset"})
            if (SameWord(word, len, end))
                return true;
        return false;
    }

    const QString &FText;
    const char16_t *P;
    const qsizetype N;
    QString FOut;
    qsizetype FCopied = 0;
    bool FChanged = false;
    bool FEnded = false;
    // The kind of the last significant token; parentheses, words and set operators read it to
    // judge what follows.
    TPrev FPrev = pvStart;
    // One entry per open parenthesis, innermost last.
    std::vector<TOpen> FParens;
    bool FOrderBy = false;    // inside the ORDER BY clause of the outermost level
    bool FDefinition = false; // a CREATE, ALTER or DROP statement: the schema takes no collation of ours
    // The newest token is at index 0.
    TToken FTokens[c_Remembered];
    // Counts every significant token so far, so TokenBack knows when it runs past the start.
    int FTokenCount = 0;
};

} // namespace

QString TranslateJetSql(const QString &jetSql)
{
    // A fresh translator per call, so nothing is carried over between statements.
    return TTranslator(jetSql).Run();
}
