#pragma once

#include "exchange/Exchange.CsvImport.h"
#include "exchange/Exchange.Import.h"
#include "exchange/Exchange.Qif.h"

#include <optional>

// The formats a statement is imported from.
enum TImportFormat
{
    ifCsv,
    ifOfx,  // OFX and QFX
    ifQif,
};

// "csv", "ofx", "qif"; ByName also takes "qfx" for OFX, letter case aside.
QString ImportFormatName(TImportFormat format);
bool ImportFormatByName(const QString &name, TImportFormat &format);

// The format of a file told by its first bytes (an OFX header or <OFX>, a
// QIF "!Type:" line), else by its extension (.ofx, .qfx, .qif); CSV
// otherwise. Raises EExchangeError when the file cannot be read.
TImportFormat DetectImportFormat(const QString &path);

// How a statement file is read.
struct TStatementOptions
{
    // OFX: the cash type of every account (empty: each account's name); QIF:
    // of every operation (empty: the !Account block's name, if any). CSV
    // lines keep their own cash type; give this to TImporter::SetLines as the
    // file's cash type in every format.
    QString CashType;
    QString Encoding;                         // CSV and QIF; empty: detected
    char Delimiter = 0;                       // CSV; 0: detected
    TCsvMapping Csv;                          // CSV: the columns and date format
    std::optional<TQifDateOrder> DateOrder;   // QIF: the order of "/" dates; empty: detected
};

// A statement read into the lines an importer takes.
struct TStatementLines
{
    TImportFormat Format = ifCsv;
    std::vector<TImportLine> Lines;
    QList<TRefusedLine> Refused;
    QStringList Notes;             // for TImporter::SetNotes
    // The cash types the file's accounts become when none is chosen (OFX
    // accounts, QIF !Account blocks), for the dialog to map.
    QStringList Accounts;
    bool AmbiguousDates = false;   // QIF: the "/" dates fit both orders
};

// Reads a statement of any format into operations, the same for the dialog
// and the command line: hand the result to TImporter::SetLines (with
// options.CashType) and SetNotes. Raises EExchangeError for a file that is
// unreadable as a whole (see ReadOfxFile, ReadQif, TCsvSource and
// ReadCsvLines); lines that don't read are in Refused.
TStatementLines ReadStatementFile(const QString &path, TImportFormat format, const TStatementOptions &options);
