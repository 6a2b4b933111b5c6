#pragma once

#include "db/Constants.h"
#include "db/DBEngine.Interfaces.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

// Header of a journal's export file: date, the cash type (from and to for a
// transfer), the kind, the description, tags (expenses only), amount,
// planned and id. The header tells the journal when the file comes back.
QStringList JournalExportHeader(TJournalKind kind);

struct TJournalExport
{
    TJournalKind Kind = jkExpenses;
    QDate From;        // invalid: from the first record
    QDate Until;       // invalid: to the last record
    QChar Delimiter = QLatin1Char(',');
    bool Planned = true;  // planned records too
};

// Writes every record of the journal within the dates (planned ones as asked), in
// date order, one per line under JournalExportHeader, as UTF-8 CSV: dates
// ISO, amounts with "." and two decimals, planned 0 or 1. The file is
// replaced only when all of it is written. Returns the number of records.
// Raises EExchangeError when the file cannot be written, the engine's error
// when the journal cannot be read.
int ExportJournal(IDBConnection &db, const TJournalExport &what, const QString &path);

// Writes `rows` under `header` as UTF-8 CSV to `path`, replacing the file
// only when all of it is written. Raises EExchangeError naming the file.
void WriteCsvFile(const QString &path, const QStringList &header, const QList<QStringList> &rows, QChar delimiter);
