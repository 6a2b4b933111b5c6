#pragma once

#include "exchange/Exchange.Import.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// How a QIF date written with "/" is read: month first (M/D/YYYY, M/D'YY, the
// form most writers use) or day first (D/M/YYYY). Dates with "." are always
// D.M.YYYY and dates with "-" and a four-digit year first YYYY-MM-DD.
enum TQifDateOrder
{
    qdMonthFirst,
    qdDayFirst,
};

// The order a date format names: "M/D/YYYY", "MM/dd/yyyy" and the like are
// month first, "D/M/YYYY", "dd/MM/yyyy" day first; the forms with "." or
// "-" are accepted and leave `order` unset. False for anything else.
bool QifDateOrderByName(const QString &name, std::optional<TQifDateOrder> &order);

// Reads a QIF date: blanks inside are dropped; a two-digit year after "'" is
// 20YY, after "/" or "." 20YY below 50 and 19YY from 50. False for anything
// else and for days that don't exist.
bool ReadQifDate(const QString &text, TQifDateOrder order, QDate &date);

// Reads a QIF amount: "." as the decimal mark, "," only between groups of
// three digits, a leading sign. False for anything else.
bool ReadQifAmount(const QString &text, double &value);

// A QIF file read into operations.
struct TQifStatement
{
    // Operations of the !Type:Bank, Cash and CCard sections, in the file's
    // order; Line is the line of the operation's first field.
    std::vector<TImportLine> Lines;
    QList<TRefusedLine> Refused;  // operations without a date or amount, or with one that doesn't read
    QStringList Notes;            // sections skipped, split operations joined, the date order guessed
    // Every "/" date reads both month first and day first; the order given
    // (or month first) was used.
    bool AmbiguousDates = false;
};

// Reads QIF text in UTF-8. Fields: D date, T or U amount (negative is an
// expense), P payee and M memo (the description), L category ("Category:Sub"
// as one type name; "/Class" dropped; "[Account]", a transfer, gets the
// default type), N number (read, not kept), S/E/$/% split lines (one record
// with the total; without T the splits' sum), ^ the record's end; other
// letters are ignored. !Account blocks name the cash type of the sections
// after them; `cashType`, when not empty, is every line's cash type. Other
// known sections (Invst, Oth A, Oth L, Cat, Class, Memorized, ...) are
// skipped and counted in Notes. Without `order`, "/" dates are read in the
// one order all of them fit, else month first.
// Raises EExchangeError (naming the line) for an unknown section type or
// header and for operations before any section header.
TQifStatement ReadQif(const QByteArray &utf8, const QString &cashType = QString(),
                      std::optional<TQifDateOrder> order = std::nullopt);

// Reads a QIF file in `encoding` (detected when empty) through ReadQif.
// Raises EExchangeError as DecodeText and ReadQif, and for a missing file.
TQifStatement ReadQifFile(const QString &path, const QString &encoding = QString(), const QString &cashType = QString(),
                          std::optional<TQifDateOrder> order = std::nullopt);

// Whether the first line of a text is a QIF header (!Type:, !Account, !Option:).
bool LooksLikeQif(const QByteArray &head);
