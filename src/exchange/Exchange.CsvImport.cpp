/*
 * Turns a decoded CSV statement into import lines. TCsvSource holds the text as UTF-8 with its
 * encoding and delimiter and replays it through ReadCsv as often as asked. ReadCsvRecord reads one
 * record either by the program's own export header or by the mapping's column roles, giving a line
 * or a refusal reason. ReadCsvLines checks the mapping, then runs every record through
 * ReadCsvRecord, treating a first unreadable record as the header; DetectDateFormats offers date
 * formats from the mapped date column.
 */
#include "exchange/Exchange.CsvImport.h"

#include "exchange/Exchange.Export.h"
#include "exchange/Exchange.TextCodec.h"
#include "exchange/Exchange.Values.h"

#include <QFile>
#include <cmath>

namespace
{

// Indexed by TCsvColumn, so the order must follow the enum's; CsvColumnByName scans it up to
// ccTags, and the titles in CsvColumnTitle keep the same order.
const char *const c_columnNames[] = {"skip", "date", "amount", "income", "expense", "description", "type", "cashtype", "tags"};

// Records beyond this size are refused, not read.
constexpr qsizetype c_maxRecordBytes = 1 << 20;

QString Quoted(const QString &text)
{
    // Texts over 40 characters are cut to 40 plus an ellipsis, inside guillemets.
    return QStringLiteral("«%1»").arg(text.size() > 40 ? text.left(40) + QStringLiteral("…") : text);
}

bool IsBlank(const TCsvRecord &record)
{
    for (const QString &f : record.Fields)
        if (!f.trimmed().isEmpty())
            return false;
    // A TooLong record has no fields and would pass as blank; it does not, so ReadCsvRecord
    // refuses it instead of skipping it.
    return !record.TooLong;
}

// Each value is taken at its column name's position in the journal's export header, so the record
// needs at least the header's field count. The date must be yyyy-MM-dd and the planned mark
// exactly 0 or 1 after trimming. The kind comes from the mapping, not from the sum's sign;
// transfers take the from/to cash types, and only expenses keep tags.
std::optional<TImportLine> ReadOwnRecord(const TCsvRecord &record, TJournalKind kind, QString &reason)
{
    const QStringList header = JournalExportHeader(kind);
    const QStringList &f = record.Fields;
    if (f.size() < header.size()) {
        reason = QStringLiteral("полей %1, а нужно %2").arg(f.size()).arg(header.size());
        return std::nullopt;
    }
    auto field = [&](const char *name) { return f.at(header.indexOf(QLatin1String(name))); };
    TImportLine line;
    line.Line = record.Line;
    line.Kind = kind;
    if (!ReadDate(field("date"), QStringLiteral("yyyy-MM-dd"), line.Date)) {
        reason = QStringLiteral("неверная дата %1").arg(Quoted(field("date")));
        return std::nullopt;
    }
    if (!ReadAmount(field("amount"), line.Sum)) {
        reason = QStringLiteral("неверная сумма %1").arg(Quoted(field("amount")));
        return std::nullopt;
    }
    const QString planned = field("planned").trimmed();
    if (planned != QLatin1String("0") && planned != QLatin1String("1")) {
        reason = QStringLiteral("признак плановой операции %1 не 0 и не 1").arg(Quoted(planned));
        return std::nullopt;
    }
    line.Planned = planned == QLatin1String("1");
    line.Description = field("description");
    if (kind == jkTransfers) {
        line.CashTypeName = field("from").trimmed();
        line.DstCashTypeName = field("to").trimmed();
    } else {
        line.CashTypeName = field("cashtype").trimmed();
        line.TypeName = field("type").trimmed();
    }
    if (kind == jkExpenses)
        line.Tags = field("tags");
    return line;
}

} // namespace

QString CsvColumnName(TCsvColumn column) { return QString::fromLatin1(c_columnNames[column]); }

bool CsvColumnByName(const QString &name, TCsvColumn &column)
{
    for (int i = 0; i <= ccTags; ++i)
        if (name.trimmed().compare(QLatin1String(c_columnNames[i]), Qt::CaseInsensitive) == 0) {
            column = TCsvColumn(i);
            return true;
        }
    return false;
}

QString CsvColumnTitle(TCsvColumn column)
{
    static const QString titles[] = {QStringLiteral("Пропустить"), QStringLiteral("Дата"), QStringLiteral("Сумма (±)"),
                                     QStringLiteral("Приход"), QStringLiteral("Расход"), QStringLiteral("Описание"),
                                     QStringLiteral("Вид дохода/расхода"), QStringLiteral("Вид средств"),
                                     QStringLiteral("Теги")};
    return titles[column];
}

QString TCsvMapping::ColumnsText() const
{
    QStringList names;
    for (TCsvColumn c : Columns)
        names << CsvColumnName(c);
    return names.join(QLatin1Char(','));
}

TCsvSource TCsvSource::FromFile(const QString &path, const QString &encoding, char delimiter)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EExchangeError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    return FromBytes(file.readAll(), encoding, delimiter);
}

TCsvSource TCsvSource::FromBytes(const QByteArray &raw, const QString &encoding, char delimiter)
{
    TDecodedText text = DecodeText(raw, encoding);
    TCsvSource source;
    source.FUtf8 = std::move(text.Utf8);
    source.FEncoding = text.Encoding;
    source.FDelimiter = delimiter ? delimiter : DetectCsvDelimiter(source.FUtf8);
    return source;
}

std::vector<TCsvRecord> TCsvSource::Records(int count) const
{
    std::vector<TCsvRecord> records;
    // A zero count returns without parsing, since the callback below pushes a record before it
    // tests the count. Example: count 1 pushes one record, 1 < 1 fails, and reading stops.
    if (count == 0)
        return records;
    ForEach([&](TCsvRecord &r) {
        records.push_back(r);
        return count < 0 || int(records.size()) < count;
    });
    return records;
}

void TCsvSource::ForEach(const std::function<bool(TCsvRecord &)> &onRecord) const
{
    ReadCsv(FUtf8, FDelimiter, onRecord, c_maxRecordBytes);
}

std::optional<TJournalKind> OwnFormatOf(const QStringList &fields)
{
    // A match needs the same field count and each field equal to its title after trimming, case
    // aside; the first matching kind is returned.
    for (int kind = jkIncomes; kind <= jkTransfers; ++kind) {
        const QStringList header = JournalExportHeader(TJournalKind(kind));
        if (fields.size() != header.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; i < header.size() && same; ++i)
            same = fields.at(i).trimmed().compare(header.at(i), Qt::CaseInsensitive) == 0;
        if (same)
            return TJournalKind(kind);
    }
    return std::nullopt;
}

QStringList DetectDateFormats(const TCsvSource &source, const TCsvMapping &mapping)
{
    if (mapping.OwnFormat)
        return {QStringLiteral("yyyy-MM-dd")};
    const int column = int(mapping.Columns.indexOf(ccDate));
    if (column < 0)
        return {};
    QStringList dates;
    bool first = true;
    // Every non-blank value of the date column is gathered, except a first-record value that no
    // format reads, which is taken for a column title. The first record is passed once, blank or
    // not.
    source.ForEach([&](TCsvRecord &r) {
        // The first line may be the header; it counts only when it reads.
        if (column < r.Fields.size() && !r.Fields.at(column).trimmed().isEmpty()) {
            if (!first || !FittingDateFormats({r.Fields.at(column)}).isEmpty())
                dates << r.Fields.at(column);
        }
        first = false;
        return true;
    });
    return FittingDateFormats(dates);
}

std::optional<TImportLine> ReadCsvRecord(const TCsvRecord &record, const TCsvMapping &mapping, QString &reason)
{
    // Cleared first, so the caller can tell a blank record (no line, empty reason) from a refused
    // one.
    reason.clear();
    if (IsBlank(record))
        return std::nullopt;
    if (record.TooLong) {
        reason = QStringLiteral("строка длиннее %1 МБ").arg(c_maxRecordBytes >> 20);
        return std::nullopt;
    }
    if (mapping.OwnFormat)
        return ReadOwnRecord(record, *mapping.OwnFormat, reason);

    // Only fields up to the last mapped column are required. Example: roles date, skip, amount,
    // skip give 3, so a record of 3 fields reads and one of 2 is refused.
    int needed = 0;
    for (int i = 0; i < mapping.Columns.size(); ++i)
        if (mapping.Columns.at(i) != ccSkip)
            needed = i + 1;
    if (record.Fields.size() < needed) {
        reason = QStringLiteral("полей %1, а нужно не меньше %2").arg(record.Fields.size()).arg(needed);
        return std::nullopt;
    }
    TImportLine line;
    line.Line = record.Line;
    QString dateText;
    bool hasAmount = false, hasIncome = false, hasExpense = false;
    QString amountText, incomeText, expenseText;
    for (int i = 0; i < needed; ++i) {
        const QString &value = record.Fields.at(i);
        switch (mapping.Columns.at(i)) {
        case ccSkip: break;
        case ccDate: dateText = value.trimmed(); break;
        case ccAmount: hasAmount = true; amountText = value.trimmed(); break;
        case ccIncome: hasIncome = true; incomeText = value.trimmed(); break;
        case ccExpense: hasExpense = true; expenseText = value.trimmed(); break;
        // Several description columns are joined with a space; for the other roles the last such
        // column wins.
        case ccDescription:
            line.Description = line.Description.isEmpty() ? value.trimmed() : line.Description + QLatin1Char(' ') + value.trimmed();
            break;
        case ccType: line.TypeName = value.trimmed(); break;
        case ccCashType: line.CashTypeName = value.trimmed(); break;
        case ccTags: line.Tags = value.trimmed(); break;
        }
    }
    if (dateText.isEmpty()) {
        reason = QStringLiteral("не указана дата");
        return std::nullopt;
    }
    if (!ReadDate(dateText, mapping.DateFormat, line.Date)) {
        reason = QStringLiteral("неверная дата %1 (формат %2)").arg(Quoted(dateText), mapping.DateFormat);
        return std::nullopt;
    }
    double amount = 0;
    if (hasAmount) {
        if (amountText.isEmpty()) {
            reason = QStringLiteral("не указана сумма");
            return std::nullopt;
        }
        if (!ReadAmount(amountText, amount)) {
            reason = QStringLiteral("неверная сумма %1").arg(Quoted(amountText));
            return std::nullopt;
        }
        if (mapping.ReverseSign)
            amount = -amount;
    } else {
        // Without a signed column, an empty income or expense counts as 0 and signs are dropped:
        // income gives a positive amount, expense a negative one. Example: empty income and
        // expense "150" give -150, an expense of 150. Both non-zero is refused.
        double income = 0, expense = 0;
        if (hasIncome && !incomeText.isEmpty() && !ReadAmount(incomeText, income)) {
            reason = QStringLiteral("неверная сумма прихода %1").arg(Quoted(incomeText));
            return std::nullopt;
        }
        if (hasExpense && !expenseText.isEmpty() && !ReadAmount(expenseText, expense)) {
            reason = QStringLiteral("неверная сумма расхода %1").arg(Quoted(expenseText));
            return std::nullopt;
        }
        if (income != 0 && expense != 0) {
            reason = QStringLiteral("указаны и приход, и расход");
            return std::nullopt;
        }
        amount = income != 0 ? std::fabs(income) : -std::fabs(expense);
    }
    // Compared in whole cents, so 0.004 rounds to 0 and is refused. With only income and expense
    // columns, both empty leave the amount at zero here, hence the missing-sum reason.
    if (std::llround(amount * 100) == 0) {
        reason = hasAmount ? QStringLiteral("сумма равна нулю") : QStringLiteral("не указана сумма");
        return std::nullopt;
    }
    // The sign chooses the journal; Sum is kept positive, and incomes drop tags.
    line.Kind = amount < 0 ? jkExpenses : jkIncomes;
    line.Sum = std::fabs(amount);
    if (line.Kind != jkExpenses)
        line.Tags.clear();
    return line;
}

TCsvLines ReadCsvLines(const TCsvSource &source, const TCsvMapping &mapping)
{
    // Checked up front, so a mapping with no date, no sum or no date format fails once instead of
    // on every record.
    if (!mapping.OwnFormat) {
        if (!mapping.Columns.contains(ccDate))
            throw EExchangeError(QStringLiteral("Не указано, в каком столбце дата."));
        if (!mapping.Columns.contains(ccAmount) && !mapping.Columns.contains(ccIncome) && !mapping.Columns.contains(ccExpense))
            throw EExchangeError(QStringLiteral("Не указано, в каком столбце сумма (или приход и расход)."));
        if (mapping.DateFormat.isEmpty())
            throw EExchangeError(QStringLiteral("Не выбран формат даты."));
    }
    TCsvLines result;
    bool first = true;
    QString reason;
    // first stays set through blank records, so only the first non-blank record can be the header:
    // refused, it sets HasHeader and is not listed. Later refusals are listed with their line;
    // blank records are neither.
    source.ForEach([&](TCsvRecord &record) {
        std::optional<TImportLine> line = ReadCsvRecord(record, mapping, reason);
        if (line)
            result.Lines.push_back(std::move(*line));
        else if (first && !reason.isEmpty())
            result.HasHeader = true;
        else if (!reason.isEmpty())
            result.Refused.append({record.Line, reason});
        if (line || !reason.isEmpty())
            first = false;
        return true;
    });
    return result;
}
