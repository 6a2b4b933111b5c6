#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

// Raised by reading and writing exchange files; the text names the file's
// line and the reason, in Russian, ready to show.
class EExchangeError : public Exception
{
public:
    using Exception::Exception;
};

// One field of a CSV line (RFC 4180): quoted when it holds a delimiter of any
// kind (",", ";", tab), a quote, a line break or blanks at either end, with
// inner quotes doubled; otherwise as it is.
QString CsvField(const QString &text);
// Fields joined by `delimiter`, each through CsvField, ended by CR LF.
QString CsvLine(const QStringList &fields, QChar delimiter);

// One record of a CSV text: its fields and the line of the file it starts on.
struct TCsvRecord
{
    int Line = 0;
    QStringList Fields;
    // The record was longer than the reader's limit; Fields is then empty.
    bool TooLong = false;
};

// Reads UTF-8 CSV text with libcsv: quoted fields may hold delimiters, doubled
// quotes and line breaks; blanks are kept; empty lines are skipped; CR LF, LF
// and CR end lines. `onRecord` gets every record in order and may return false
// to stop. Records longer than `maxRecordBytes` arrive flagged TooLong.
// Raises EExchangeError for a quote left open at the end of the text (naming
// the line the field starts on).
void ReadCsv(const QByteArray &utf8, char delimiter, const std::function<bool(TCsvRecord &)> &onRecord,
             qsizetype maxRecordBytes = 1 << 20);

// The delimiter (";", "," or tab) under which the first lines of `utf8` split
// into the most fields of one count; ";" when none splits them.
char DetectCsvDelimiter(const QByteArray &utf8);
