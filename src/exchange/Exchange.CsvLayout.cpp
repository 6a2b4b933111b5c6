/*
 * Guesses how an unfamiliar statement's columns map onto operations and gives its layout a key.
 * GuessCsvMapping reads up to 50 records: a header in the program's own export format settles
 * everything; otherwise column titles are matched to roles, then per-column counts of date-like
 * and amount-like values fill the date, amount and description roles still free. CsvLayoutKey
 * names a layout by its column count and, with a header, a hash of its titles; CsvColumnsFromText
 * reads back the text ColumnsText writes.
 */
#include "exchange/Exchange.CsvLayout.h"

#include "exchange/Exchange.Values.h"

#include <QCryptographicHash>

namespace
{

// The lines the guess looks at.
constexpr int c_sampleRecords = 50;

bool ReadsAsDate(const QString &text)
{
    // A date here means FittingDateFormats finds some format for the text.
    return !text.trimmed().isEmpty() && !FittingDateFormats({text}).isEmpty();
}

bool ReadsAsAmount(const QString &text)
{
    double value = 0;
    return ReadAmount(text, value);
}

// The role a column title names, ccSkip when it names none. Cash types and kinds come before
// directions ("Вид расхода" is a kind), sums of one direction before the plain
// sum ("Сумма расхода" is an expense).
TCsvColumn RoleOfTitle(const QString &title)
{
    // Words match as substrings of the trimmed, case-folded title, and the first matching row
    // wins; so "cashtype" gives ccCashType before the ccType row's "type" is tried.
    const QString t = title.trimmed().toCaseFolded();
    struct TWords
    {
        TCsvColumn Role;
        QStringList Words;
    };
    static const TWords table[] = {
        {ccDate, {QStringLiteral("дата"), QStringLiteral("date")}},
        {ccCashType, {QStringLiteral("средств"), QStringLiteral("cashtype")}},
        {ccType, {QStringLiteral("категория"), QStringLiteral("вид дохода"), QStringLiteral("вид расхода"),
                  QStringLiteral("category"), QStringLiteral("type")}},
        {ccExpense, {QStringLiteral("расход"), QStringLiteral("списан"), QStringLiteral("expense"), QStringLiteral("withdrawal")}},
        {ccIncome, {QStringLiteral("приход"), QStringLiteral("поступлен"), QStringLiteral("зачислен"), QStringLiteral("income"),
                    QStringLiteral("deposit")}},
        {ccAmount, {QStringLiteral("сумма"), QStringLiteral("amount"), QStringLiteral("sum")}},
        {ccTags, {QStringLiteral("теги"), QStringLiteral("метки"), QStringLiteral("tags")}},
        {ccDescription, {QStringLiteral("описание"), QStringLiteral("назначение"), QStringLiteral("комментарий"),
                         QStringLiteral("контрагент"), QStringLiteral("получатель"), QStringLiteral("description"),
                         QStringLiteral("memo"), QStringLiteral("payee")}},
    };
    for (const TWords &row : table)
        for (const QString &word : row.Words)
            if (t.contains(word))
                return row.Role;
    return ccSkip;
}

} // namespace

// A header has at least one non-blank field and none that reads as a date or an amount; an empty
// list is no header.
bool LooksLikeCsvHeader(const QStringList &fields)
{
    bool anyText = false;
    for (const QString &f : fields) {
        if (ReadsAsDate(f) || ReadsAsAmount(f))
            return false;
        anyText = anyText || !f.trimmed().isEmpty();
    }
    return anyText;
}

// Gives "empty" for no records, "columnsN" when the first record is data, else "titlesNx" and 16
// hex digits of the SHA-1 of the trimmed, case-folded titles, so titles differing only in case or
// edge blanks share a key. The 0x1f joiner keeps ["ab","c"] apart from ["a","bc"].
QString CsvLayoutKey(const TCsvSource &source)
{
    const std::vector<TCsvRecord> first = source.Records(1);
    if (first.empty())
        return QStringLiteral("empty");
    const QStringList &fields = first.front().Fields;
    if (!LooksLikeCsvHeader(fields))
        return QStringLiteral("columns%1").arg(fields.size());
    QStringList titles;
    for (const QString &f : fields)
        titles << f.trimmed().toCaseFolded();
    const QByteArray hash =
        QCryptographicHash::hash(titles.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("titles%1x").arg(fields.size()) + QString::fromLatin1(hash);
}

TCsvMapping GuessCsvMapping(const TCsvSource &source)
{
    TCsvMapping mapping;
    const std::vector<TCsvRecord> records = source.Records(c_sampleRecords);
    if (records.empty())
        return mapping;
    mapping.OwnFormat = OwnFormatOf(records.front().Fields);
    if (mapping.OwnFormat) {
        mapping.DateFormat = QStringLiteral("yyyy-MM-dd");
        return mapping;
    }

    qsizetype width = 0;
    for (const TCsvRecord &r : records)
        width = qMax(width, r.Fields.size());
    // Columns span the widest sampled record, each skipped until a role is found.
    mapping.Columns.fill(ccSkip, width);
    const bool header = LooksLikeCsvHeader(records.front().Fields);
    if (header)
        for (qsizetype i = 0; i < records.front().Fields.size(); ++i) {
            const TCsvColumn role = RoleOfTitle(records.front().Fields.at(i));
            // One column per role; income and expense go with each other only.
            if (role != ccSkip && !mapping.Columns.contains(role))
                mapping.Columns[i] = role;
        }
    // An amount column is dropped beside income or expense, since ReadCsvRecord would read the
    // signed column and ignore the other two.
    if (mapping.Columns.contains(ccAmount) && (mapping.Columns.contains(ccIncome) || mapping.Columns.contains(ccExpense)))
        mapping.Columns.replace(mapping.Columns.indexOf(ccAmount), ccSkip);

    // What the values of each column read as, over the lines below the titles.
    struct TColumnStats
    {
        int Values = 0, Dates = 0, Amounts = 0, Signed = 0;
        qsizetype TextLength = 0;
    };
    QVector<TColumnStats> stats(width);
    // The header row is left out and blank values are not counted. A value read as a date is not
    // tried as an amount. Signed counts amounts with a comma, a point, a leading minus or a
    // parenthesis.
    for (size_t r = header ? 1 : 0; r < records.size(); ++r)
        for (qsizetype i = 0; i < records[r].Fields.size(); ++i) {
            const QString value = records[r].Fields.at(i).trimmed();
            if (value.isEmpty())
                continue;
            TColumnStats &s = stats[i];
            ++s.Values;
            s.TextLength += value.size();
            if (ReadsAsDate(value))
                ++s.Dates;
            else if (ReadsAsAmount(value)) {
                ++s.Amounts;
                if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('.')) ||
                    value.startsWith(QLatin1Char('-')) || value.startsWith(QLatin1Char('(')))
                    ++s.Signed;
            }
        }
    // Fills a role only if no title gave it, from columns still skipped that hold values and fit;
    // the highest score wins, ties going to the leftmost. The date's score is 0, so the leftmost
    // all-date column is taken.
    auto pick = [&](TCsvColumn role, auto &&fits, auto &&score) {
        if (mapping.Columns.contains(role))
            return;
        int best = -1;
        for (qsizetype i = 0; i < width; ++i)
            if (mapping.Columns.at(i) == ccSkip && stats[i].Values > 0 && fits(stats[i]) &&
                (best < 0 || score(stats[i]) > score(stats[best])))
                best = int(i);
        if (best >= 0)
            mapping.Columns[best] = role;
    };
    pick(ccDate, [](const TColumnStats &s) { return s.Dates == s.Values; }, [](const TColumnStats &) { return 0; });
    // An amount column must read as amounts throughout with at least one signed value; it is
    // sought only when no income or expense title was found.
    if (!mapping.Columns.contains(ccIncome) && !mapping.Columns.contains(ccExpense))
        pick(ccAmount, [](const TColumnStats &s) { return s.Amounts == s.Values && s.Signed > 0; },
             [](const TColumnStats &s) { return s.Signed; });
    // Description goes to the column with the longest average text among those holding a value
    // that is neither date nor amount.
    pick(ccDescription, [](const TColumnStats &s) { return s.Dates + s.Amounts < s.Values; },
         [](const TColumnStats &s) { return s.TextLength / qMax(1, s.Values); });

    // The date format is set only when exactly one format fits; otherwise it stays empty and
    // ReadCsvLines refuses the mapping until one is chosen.
    const QStringList formats = DetectDateFormats(source, mapping);
    if (formats.size() == 1)
        mapping.DateFormat = formats.front();
    return mapping;
}

bool CsvColumnsFromText(const QString &text, QVector<TCsvColumn> &columns)
{
    // Blank text gives an empty list; any unknown name returns false and leaves `columns` as it
    // was.
    QVector<TCsvColumn> read;
    if (!text.trimmed().isEmpty())
        for (const QString &name : text.split(QLatin1Char(','))) {
            TCsvColumn column;
            if (!CsvColumnByName(name, column))
                return false;
            read << column;
        }
    columns = read;
    return true;
}
