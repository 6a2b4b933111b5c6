#pragma once

#include <QString>

// Statements of the import, which writes many records a statement: a head
// completed with its rows joined by ", ", each row completed as the single
// inserts are (two link identities, MSAccessDate(Date), Sum, Planned 0/1,
// QuotedProcess(Description); expenses also QuotedProcess(Tags), "" for none).
inline const QString c_sqlImportIncomes = QStringLiteral(R"q(insert into   Incomes(TypeID, CashTypeID, OperationDate, SumValue, Planned, Description) values %s)q");
inline const QString c_sqlImportExpenses = QStringLiteral(R"q(insert into   Expenses(TypeID, CashTypeID, OperationDate, SumValue, Planned, Description, Tags) values %s)q");
inline const QString c_sqlImportTransfers = QStringLiteral(R"q(insert into   Transfers(SrcCashTypeID, DstCashTypeID, OperationDate, SumValue, Planned, Description) values %s)q");
inline const QString c_sqlImportRow = QStringLiteral(R"q((%d, %d, %s, %f, %d, "%s"))q");
inline const QString c_sqlImportExpenseRow = QStringLiteral(R"q((%d, %d, %s, %f, %d, "%s", "%s"))q");
// Tag links: rows of OwnerID, TagID.
inline const QString c_sqlImportTags = QStringLiteral(R"q(insert into ExpensesTags(OwnerID, TagID) values %s)q");
inline const QString c_sqlImportTagRow = QStringLiteral(R"q((%d, %d))q");
