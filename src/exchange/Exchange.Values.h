#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The date formats of bank statements, in Qt's date letters, in the order
// they are offered.
const QStringList &KnownDateFormats();

// Reads `text` under the Qt date format `format` (day and month take one or
// two digits, "yy" two and "yyyy" four). A time of day after the date (after
// a blank or "T": "14:05", "14:05:33") is allowed and dropped. Blanks around
// are ignored. False for anything else and for days that don't exist.
bool ReadDate(const QString &text, const QString &format, QDate &date);

// The formats of KnownDateFormats under which every one of `texts` reads;
// when none reads all, those that read the most (so the lines that don't can
// be refused by name). Empty when no format reads any.
QStringList FittingDateFormats(const QStringList &texts);

// Reads an amount: "," or "." as the decimal mark (one of them, once);
// blanks, non-breaking spaces or "'" between thousands; a leading "-" or "+",
// or parentheses for a negative. False for anything else, and for an empty text.
bool ReadAmount(const QString &text, double &value);

// Amount as the export writes it: two decimals, ".", no grouping.
QString AmountText(double value);

// The description of a statement's operation from its payee (OFX NAME, QIF P)
// and memo: "payee — memo", either alone when the other is empty or repeats it.
QString OperationDescription(const QString &payee, const QString &memo);
