#pragma once

#include "exchange/Exchange.Csv.h"
#include "exchange/Exchange.Import.h"

#include <QVector>
#include <optional>

// What a column of a statement holds.
enum TCsvColumn
{
    ccSkip,
    ccDate,
    ccAmount,       // signed: negative is an expense
    ccIncome,       // amount received
    ccExpense,      // amount spent
    ccDescription,
    ccType,
    ccCashType,
    ccTags,
};

// The names of --columns: skip, date, amount, income, expense, description,
// type, cashtype, tags.
QString CsvColumnName(TCsvColumn column);
bool CsvColumnByName(const QString &name, TCsvColumn &column);
// The user-interface name of a column role ("Дата", "Сумма", ...).
QString CsvColumnTitle(TCsvColumn column);

// How the columns of a file map onto operations.
struct TCsvMapping
{
    QVector<TCsvColumn> Columns;  // by position; columns beyond are skipped
    QString DateFormat;           // Qt date letters
    bool ReverseSign = false;     // a negative amount is an income
    // A file in the program's own export format, of this journal; Columns is
    // then unused.
    std::optional<TJournalKind> OwnFormat;
    // The roles as a comma text of column names ("date,amount,skip,...").
    QString ColumnsText() const;
};

// A CSV file read into UTF-8 text, with its encoding and delimiter.
class TCsvSource
{
public:
    // Reads and decodes `path`; an empty `encoding` or a zero `delimiter` is
    // detected. Raises EExchangeError (file missing or unreadable, empty,
    // binary, undecodable).
    static TCsvSource FromFile(const QString &path, const QString &encoding = QString(), char delimiter = 0);
    static TCsvSource FromBytes(const QByteArray &raw, const QString &encoding = QString(), char delimiter = 0);

    const QString &Encoding() const { return FEncoding; }
    char Delimiter() const { return FDelimiter; }
    // The first `count` records (all for a negative count). Raises as ReadCsv.
    std::vector<TCsvRecord> Records(int count = -1) const;
    // Every record in order; `onRecord` returns false to stop. Raises as ReadCsv.
    void ForEach(const std::function<bool(TCsvRecord &)> &onRecord) const;

private:
    QByteArray FUtf8;
    QString FEncoding;
    char FDelimiter = ';';
};

// The journal whose export header `fields` are, if they are one.
std::optional<TJournalKind> OwnFormatOf(const QStringList &fields);

// The formats of KnownDateFormats that read the mapping's date column best
// (see FittingDateFormats); empty without a date column.
QStringList DetectDateFormats(const TCsvSource &source, const TCsvMapping &mapping);

// The file's lines read under the mapping: operations and refused lines.
// A first line that doesn't read is the header and is neither.
struct TCsvLines
{
    std::vector<TImportLine> Lines;
    QList<TRefusedLine> Refused;
    bool HasHeader = false;
};

// One record read under the mapping: the line, or the reason it is refused.
// A record of blanks only gives neither (std::nullopt and an empty reason).
std::optional<TImportLine> ReadCsvRecord(const TCsvRecord &record, const TCsvMapping &mapping, QString &reason);

// Reads every record of `source` under `mapping`. Raises EExchangeError when
// the mapping has no date column or no amount, or is missing DateFormat.
TCsvLines ReadCsvLines(const TCsvSource &source, const TCsvMapping &mapping);
