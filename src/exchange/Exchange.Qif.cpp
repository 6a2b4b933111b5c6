/*
 * Reads QIF text into import lines in two passes. The first walks the lines and tracks the current
 * section: !Type sections to import or skip, and !Account blocks whose name becomes the cash type.
 * It gathers each record's fields up to '^' into a TRawRecord. The second pass settles the order
 * of slash dates across all records, then turns each raw record into a TImportLine or a refused
 * line with its reason. Counts of split records, bracketed transfers and skipped sections become
 * notes; ReadQifFile decodes the file and hands it to ReadQif.
 */
#include "exchange/Exchange.Qif.h"

#include "exchange/Exchange.Csv.h"
#include "exchange/Exchange.TextCodec.h"
#include "exchange/Exchange.Values.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <cmath>

namespace
{

// Quotes text for messages, cut to 40 characters followed by an ellipsis when longer.
QString Quoted(const QString &text)
{
    return QStringLiteral("«%1»").arg(text.size() > 40 ? text.left(40) + QStringLiteral("…") : text);
}

// Section types other programs write; only the first three hold a household's operations.
const QStringList &ImportedTypes()
{
    // Matched case-insensitively through Known; this spelling is the one stored and shown in
    // notes.
    static const QStringList types = {QStringLiteral("Bank"), QStringLiteral("Cash"), QStringLiteral("CCard")};
    return types;
}
const QStringList &SkippedTypes()
{
    // Records in these sections are read but only counted by type; a !Type in neither list stops
    // the read with an error.
    static const QStringList types = {QStringLiteral("Invst"),     QStringLiteral("Oth A"),    QStringLiteral("Oth L"),
                                      QStringLiteral("Oth S"),     QStringLiteral("Cat"),      QStringLiteral("Class"),
                                      QStringLiteral("Memorized"), QStringLiteral("Security"), QStringLiteral("Prices"),
                                      QStringLiteral("Invoice"),   QStringLiteral("Bill"),     QStringLiteral("Budget"),
                                      QStringLiteral("Invitem"),   QStringLiteral("Template"), QStringLiteral("Tax")};
    return types;
}

// The spelling of `name` in `list`, or an empty text.
QString Known(const QStringList &list, const QString &name)
{
    // The first case-insensitive match wins, and an empty result means the name is in neither
    // list.
    for (const QString &item : list)
        if (item.compare(name, Qt::CaseInsensitive) == 0)
            return item;
    return QString();
}

// An operation as the file writes it, before dates are read.
struct TRawRecord
{
    // Line is the line of the record's first field. HasDate and HasAmount record that the field
    // appeared, and SplitAmounts keeps every '$' field in order.
    int Line = 0;
    QString CashType;
    QString Date, Amount, Payee, Memo, Category;
    bool HasDate = false, HasAmount = false;
    QStringList SplitAmounts;
};

// Places a two-digit year in the current century, or the one before when that would land more than
// 30 years ahead. With the current year at C*100+25, yy 55 gives C*100+55 (30 ahead, kept) and 56
// gives (C-1)*100+56. The current year is read once per process.
int TwoDigitYear(int yy)
{
    static const int thisYear = QDate::currentDate().year();
    int year = thisYear / 100 * 100 + yy;
    if (year > thisYear + 30)
        year -= 100;
    return year;
}

// Whether a "/" date's two numbers fit month first and day first.
void SlashFits(const QString &text, bool &monthFirst, bool &dayFirst)
{
    // Only dates of the n/n/yy, n/n'yy or n/n/yyyy forms vote; any other form leaves both flags
    // false. An order fits when ReadQifDate gives a valid date with it: 3/4/yy fits both orders,
    // 13/4/yy only day first.
    static const QRegularExpression slash(QStringLiteral("^(\\d{1,2})/(\\d{1,2})['/](\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = slash.match(QString(text).remove(QLatin1Char(' ')));
    monthFirst = dayFirst = false;
    if (!m.hasMatch())
        return;
    QDate date;
    monthFirst = ReadQifDate(text, qdMonthFirst, date);
    dayFirst = ReadQifDate(text, qdDayFirst, date);
}

} // namespace

// Accepts a format name such as D/M/YYYY or MM/DD/YY and sets the slash order from its first
// letter. A name repeating a letter, such as D/D/YY, is refused. Dotted and ISO names return true
// with order reset, since their forms have a fixed order; anything else returns false and leaves
// order untouched.
bool QifDateOrderByName(const QString &name, std::optional<TQifDateOrder> &order)
{
    static const QRegularExpression slash(QStringLiteral("^(d{1,2}|m{1,2})/(d{1,2}|m{1,2})['/](y{2}|y{4})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression other(QStringLiteral("^(d{1,2}\\.m{1,2}\\.(y{2}|y{4})|y{4}-m{1,2}-d{1,2})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString text = name.trimmed();
    const QRegularExpressionMatch m = slash.match(text);
    if (m.hasMatch()) {
        const QChar first = m.captured(1).front().toLower();
        const QChar second = m.captured(2).front().toLower();
        if (first == second)
            return false;
        order = first == QLatin1Char('m') ? qdMonthFirst : qdDayFirst;
        return true;
    }
    if (other.match(text).hasMatch()) {
        order.reset();
        return true;
    }
    return false;
}

bool ReadQifDate(const QString &text, TQifDateOrder order, QDate &date)
{
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    static const QRegularExpression slashed(QStringLiteral("^(\\d{1,2})/(\\d{1,2})(['/])(\\d{2}|\\d{4})$"));
    // Spaces are removed first, so "1 / 2 / 99" reads like "1/2/99".
    const QString s = QString(text).remove(QLatin1Char(' '));
    int y = 0, m = 0, d = 0;
    QRegularExpressionMatch r;
    if ((r = iso.match(s)).hasMatch()) {
        y = r.captured(1).toInt();
        m = r.captured(2).toInt();
        d = r.captured(3).toInt();
    } else if ((r = dotted.match(s)).hasMatch()) {
        d = r.captured(1).toInt();
        m = r.captured(2).toInt();
        y = r.captured(3).size() == 2 ? TwoDigitYear(r.captured(3).toInt()) : r.captured(3).toInt();
    } else if ((r = slashed.match(s)).hasMatch()) {
        const int a = r.captured(1).toInt(), b = r.captured(2).toInt();
        // Only slash dates depend on the order; ISO forms are always year-month-day and dotted
        // forms day.month.year.
        m = order == qdMonthFirst ? a : b;
        d = order == qdMonthFirst ? b : a;
        const QString year = r.captured(4);
        // An apostrophe before a two-digit year places it in the 2000s, so 1/2'05 gives 2000 + 5.
        // With a slash, the same two digits go through TwoDigitYear.
        if (year.size() == 4)
            y = year.toInt();
        else
            y = r.captured(3) == QLatin1String("'") ? 2000 + year.toInt() : TwoDigitYear(year.toInt());
    } else
        return false;
    // QDate rejects impossible values, so a 31st of February or a month of 13 returns false.
    date = QDate(y, m, d);
    return date.isValid();
}

bool ReadQifAmount(const QString &text, double &value)
{
    // Accepts an optional sign, digits that are plain or grouped by commas in threes, and a '.'
    // fraction. At least one digit is required, so "-" or "." alone fail. Commas are stripped
    // before conversion, so "1,234.50" gives 1234.5, while "1,23" and a decimal comma fail.
    static const QRegularExpression amount(QStringLiteral("^[+-]?(\\d{1,3}(,\\d{3})+|\\d+)?(\\.\\d*)?$"));
    const QString s = text.trimmed();
    if (!amount.match(s).hasMatch() || !std::any_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    bool ok = false;
    value = QString(s).remove(QLatin1Char(',')).toDouble(&ok);
    return ok && std::isfinite(value);
}

bool LooksLikeQif(const QByteArray &head)
{
    // After a BOM and surrounding whitespace, the text must begin with one of the four headers the
    // reader accepts, in any case.
    QByteArray text = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
    text = text.trimmed();
    for (const char *start : {"!Type:", "!Account", "!Option:", "!Clear:"})
        if (text.left(qstrlen(start)).compare(start, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TQifStatement ReadQif(const QByteArray &utf8, const QString &cashType, std::optional<TQifDateOrder> order)
{
    TQifStatement result;
    std::vector<TRawRecord> records;
    QMap<QString, int> skipped;     // section type -> records
    int splits = 0, transfers = 0;

    // None is the state before any header, Account is inside an !Account block, and Imported or
    // Skipped follow a !Type in the matching list.
    enum { None, Account, Imported, Skipped } section = None;
    QString sectionType, accountName, blockName;
    TRawRecord record;
    bool open = false;              // the record has fields
    // Ends the open record: an imported one is counted for splits and bracketed transfers and gets
    // its cash type, which is the given one or else the last !Account name. A skipped one is
    // counted under its type. It is called at '^', at each header and at the end, so a last record
    // without '^' is still kept.
    const auto finish = [&] {
        if (!open)
            return;
        if (section == Imported) {
            if (!record.SplitAmounts.isEmpty())
                ++splits;
            if (record.Category.startsWith(QLatin1Char('[')))
                ++transfers;
            record.CashType = cashType.trimmed().isEmpty() ? accountName : cashType.trimmed();
            records.push_back(record);
        } else if (section == Skipped)
            ++skipped[sectionType];
        record = TRawRecord();
        open = false;
    };

    // Lines split on CRLF, CR or LF alike, so line numbers match the file under any line-end
    // convention.
    const QStringList lines = QString::fromUtf8(utf8).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString line = lines.at(i);
        // Blank lines are skipped but still counted in line numbers.
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('!'))) {
            finish();
            const QString header = line.trimmed();
            if (header.startsWith(QLatin1String("!Type:"), Qt::CaseInsensitive)) {
                const QString type = header.mid(6).trimmed();
                if (!Known(ImportedTypes(), type).isEmpty())
                    section = Imported;
                else if (!Known(SkippedTypes(), type).isEmpty())
                    section = Skipped;
                else
                    throw EExchangeError(QStringLiteral("Строка %1: неизвестный тип раздела QIF %2. Загружаются "
                                                        "разделы Bank, Cash и CCard; Invst, Oth A, Oth L, Cat, Class, "
                                                        "Memorized и другие известные пропускаются.")
                                             .arg(lineNo)
                                             .arg(Quoted(header)));
                // The section type is kept in the list's spelling, so notes group "bank" and
                // "Bank" together.
                sectionType = section == Skipped ? Known(SkippedTypes(), type) : Known(ImportedTypes(), type);
            } else if (header.compare(QLatin1String("!Account"), Qt::CaseInsensitive) == 0) {
                section = Account;
                // Cleared so that an !Account block without N gives an empty account name.
                blockName.clear();
            } else if (!header.startsWith(QLatin1String("!Option:"), Qt::CaseInsensitive) &&
                       !header.startsWith(QLatin1String("!Clear:"), Qt::CaseInsensitive))
                throw EExchangeError(
                    QStringLiteral("Строка %1: неизвестный заголовок QIF %2.").arg(lineNo).arg(Quoted(header)));
            continue;
        }
        // The first character is the field code and the trimmed rest is its value.
        const QChar code = line.front();
        const QString value = line.mid(1).trimmed();
        // A field before any header means the text is not QIF, so the read stops.
        if (section == None)
            throw EExchangeError(QStringLiteral("Строка %1: запись QIF до заголовка раздела (!Type:Bank и т. п.); "
                                                "файл не в формате QIF или повреждён.")
                                     .arg(lineNo));
        // In an !Account block only N (the name) and '^' matter; '^' makes the name the cash type
        // of the records that follow.
        if (section == Account) {
            if (code == QLatin1Char('N'))
                blockName = value;
            else if (code == QLatin1Char('^'))
                accountName = blockName;
            continue;
        }
        if (code == QLatin1Char('^')) {
            finish();
            continue;
        }
        // A record's line number is that of its first field, not of its '^'.
        if (!open)
            record.Line = lineNo;
        open = true;
        // Records of skipped sections are marked open so finish counts them, but their fields are
        // not stored.
        if (section != Imported)
            continue;
        switch (code.unicode()) {
        case 'D': record.Date = value; record.HasDate = true; break;
        case 'T': record.Amount = value; record.HasAmount = true; break;
        // U is used only when no T came before it, and a later T replaces it.
        case 'U':
            if (!record.HasAmount) {
                record.Amount = value;
                record.HasAmount = true;
            }
            break;
        case 'P': record.Payee = value; break;
        case 'M': record.Memo = value; break;
        case 'L': record.Category = value; break;
        case '$': record.SplitAmounts << value; break;
        default: break;    // N, S, E, %, C, A and the rest: read, not kept
        }
    }
    finish();

    // The order of "/" dates: the one every date fits, else the one given, else month first.
    bool allMonthFirst = true, allDayFirst = true, anySlash = false;
    // Records whose date has no slash form, or fits neither order, don't affect the choice.
    for (const TRawRecord &r : records) {
        bool mf = false, df = false;
        SlashFits(r.Date, mf, df);
        if (!mf && !df)
            continue;
        anySlash = true;
        allMonthFirst = allMonthFirst && mf;
        allDayFirst = allDayFirst && df;
    }
    // Ambiguous when at least one slash date exists and every slash date fits both orders.
    result.AmbiguousDates = anySlash && allMonthFirst && allDayFirst;
    // With 3/4/yy and 13/4/yy the second fits only day first, so day first is used unless an order
    // was given. If one date fits only month first and another only day first, month first is used
    // and the day-first-only dates are refused.
    TQifDateOrder used = qdMonthFirst;
    if (order)
        used = *order;
    else if (anySlash && allDayFirst && !allMonthFirst)
        used = qdDayFirst;
    // The note appears only when the order was guessed, not when the caller gave one.
    if (result.AmbiguousDates && !order)
        result.Notes << QStringLiteral("Даты файла читаются и как месяц/день/год, и как день/месяц/год; прочитаны как "
                                       "месяц/день/год (другой порядок: --date-format D/M/YYYY).");

    for (const TRawRecord &r : records) {
        const auto refuse = [&](const QString &reason) { result.Refused.append({r.Line, reason}); };
        // A D field present but empty is refused like a missing one.
        if (!r.HasDate || r.Date.isEmpty()) {
            refuse(QStringLiteral("у операции нет даты (D)"));
            continue;
        }
        TImportLine line;
        line.Line = r.Line;
        if (!ReadQifDate(r.Date, used, line.Date)) {
            refuse(QStringLiteral("неверная дата %1").arg(Quoted(r.Date)));
            continue;
        }
        double amount = 0;
        // A T or U amount takes precedence; split amounts are summed only without one, and any
        // unreadable part refuses the record.
        if (r.HasAmount && !r.Amount.isEmpty()) {
            if (!ReadQifAmount(r.Amount, amount)) {
                refuse(QStringLiteral("неверная сумма %1").arg(Quoted(r.Amount)));
                continue;
            }
        } else if (!r.SplitAmounts.isEmpty()) {
            bool ok = true;
            for (const QString &part : r.SplitAmounts) {
                double v = 0;
                ok = ok && ReadQifAmount(part, v);
                amount += v;
            }
            if (!ok) {
                refuse(QStringLiteral("у операции нет суммы (T), а суммы частей не читаются"));
                continue;
            }
        } else {
            refuse(QStringLiteral("у операции нет суммы (T)"));
            continue;
        }
        // Zero is judged in cents, so a total that rounds to 0.00 is refused, not imported.
        if (std::llround(amount * 100) == 0) {
            refuse(QStringLiteral("сумма равна нулю"));
            continue;
        }
        line.Kind = amount < 0 ? jkExpenses : jkIncomes;
        line.Sum = std::fabs(amount);
        line.Description = OperationDescription(r.Payee, r.Memo);
        // A category in brackets names a transfer account and gives no type. Otherwise the type is
        // the text before '/', so "Food/Home" gives "Food". An empty category leaves TypeName
        // empty for the importer's default.
        if (!r.Category.startsWith(QLatin1Char('[')))
            line.TypeName = r.Category.section(QLatin1Char('/'), 0, 0).trimmed();
        line.CashTypeName = r.CashType;
        result.Lines.push_back(std::move(line));
    }

    if (splits > 0)
        result.Notes << QStringLiteral("Операций с разбивкой на части (S/$) в файле: %1; каждая загружается одной записью "
                                       "на всю сумму.").arg(splits);
    if (transfers > 0)
        result.Notes << QStringLiteral("Переводов между счетами ([счёт] в поле L) в файле: %1; они загружаются как "
                                       "прочие доходы и расходы.").arg(transfers);
    if (!skipped.isEmpty()) {
        QStringList parts;
        // QMap iterates by key, so the skipped types are listed in sorted order.
        for (auto it = skipped.cbegin(); it != skipped.cend(); ++it)
            parts << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
        result.Notes << QStringLiteral("Пропущены записи разделов, которые не загружаются (%1).").arg(parts.join(QStringLiteral(", ")));
    }
    return result;
}

TQifStatement ReadQifFile(const QString &path, const QString &encoding, const QString &cashType,
                          std::optional<TQifDateOrder> order)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EExchangeError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    // The whole file is decoded to UTF-8 with the given encoding before the text is parsed.
    return ReadQif(DecodeText(file.readAll(), encoding).Utf8, cashType, order);
}
