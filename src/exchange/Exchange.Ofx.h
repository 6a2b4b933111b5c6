#pragma once

#include "exchange/Exchange.Import.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// An account of an OFX statement.
struct TOfxAccount
{
    QString ID;         // the bank's identity of the account (bank, branch and account number)
    QString Name;       // the cash type it becomes unless one is chosen: "Счёт 4001234567", "Карта 4111..."
    bool Investment = false;
    int Transactions = 0;
};

// An OFX or QFX statement read into operations.
struct TOfxStatement
{
    // Incomes (positive amounts) and expenses, in the file's order, each with
    // CashTypeName, Account and FITID set; Line is the operation's number in
    // the file.
    std::vector<TImportLine> Lines;
    QList<TOfxAccount> Accounts;
    QStringList Notes;  // operations not read, for the summary
};

// Reads an OFX or QFX file (1.x SGML or 2.x XML) through libofx. Every bank
// and credit card account's operations become lines whose cash type is the
// account's name, or `cashType` when it is not empty; a line's description
// is the operation's NAME and MEMO. Dates are the days the file writes
// (libofx's instants read in UTC). Operations of investment accounts and
// those of a zero amount are left out and noted.
// Raises EExchangeError, nothing read, for a missing or empty file, a file
// without a well-formed OFX header, a truncated file, markup libofx cannot
// read, a date or amount that is not one, an operation without a date or
// amount, and a file with no bank or card account (an investment account's
// statement says so).
TOfxStatement ReadOfxFile(const QString &path, const QString &cashType = QString());

// Whether the first bytes of a file are those of an OFX statement (a header
// of either version or the <OFX> element).
bool LooksLikeOfx(const QByteArray &head);
