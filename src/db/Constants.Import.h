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

// Taking an import back and writing it again: the records of an identity
// range (%d first, %d last) in identity order, column for column as the
// inserts below write them.
inline const QString c_sqlImportUndoIncomes = QStringLiteral(R"q(select ID, TypeID, CashTypeID, OperationDate, SumValue, Planned, Description from Incomes where ID between %d and %d order by ID)q");
inline const QString c_sqlImportUndoExpenses = QStringLiteral(R"q(select ID, TypeID, CashTypeID, OperationDate, SumValue, Planned, Description, Tags from Expenses where ID between %d and %d order by ID)q");
inline const QString c_sqlImportUndoTransfers = QStringLiteral(R"q(select ID, SrcCashTypeID, DstCashTypeID, OperationDate, SumValue, Planned, Description from Transfers where ID between %d and %d order by ID)q");
inline const QString c_sqlImportUndoTags = QStringLiteral(R"q(select OwnerID, TagID from ExpensesTags where OwnerID between %d and %d order by rowid)q");
// The FITIDs kept with records of a journal (%s its table) in an identity range.
inline const QString c_sqlImportUndoIdentities = QStringLiteral(R"q(select Journal, RecordID, Account, FITID from ImportedTransactions where Journal = "%s" and RecordID between %d and %d order by rowid)q");
inline const QString c_sqlImportUndoDeleteIdentities = QStringLiteral(R"q(delete from ImportedTransactions where Journal = "%s" and RecordID between %d and %d)q");
inline const QString c_sqlImportUndoDeleteTags = QStringLiteral(R"q(delete from ExpensesTags where OwnerID between %d and %d)q");
inline const QString c_sqlImportUndoDeleteRecords = QStringLiteral(R"q(delete from %s where ID between %d and %d)q");
inline const QString c_sqlImportUndoCount = QStringLiteral(R"q(select count(*) as n from %s where ID between %d and %d)q");
// FITID rows whose record is gone, as an import finds and drops them.
inline const QString c_sqlImportedGetOrphans = QStringLiteral(R"q(select Journal, RecordID, Account, FITID from ImportedTransactions where not exists (select 1 from Incomes as o where ImportedTransactions.Journal = "Incomes" and o.ID = ImportedTransactions.RecordID) and not exists (select 1 from Expenses as o where ImportedTransactions.Journal = "Expenses" and o.ID = ImportedTransactions.RecordID) and not exists (select 1 from Transfers as o where ImportedTransactions.Journal = "Transfers" and o.ID = ImportedTransactions.RecordID) order by rowid)q");
inline const QString c_sqlImportedDeleteRecord = QStringLiteral(R"q(delete from ImportedTransactions where Account = "%s" and FITID = "%s")q");
// Inserts with the records' own identities: a head completed with rows joined by ", ".
inline const QString c_sqlImportRedoIncomes = QStringLiteral(R"q(insert into Incomes(ID, TypeID, CashTypeID, OperationDate, SumValue, Planned, Description) values %s)q");
inline const QString c_sqlImportRedoExpenses = QStringLiteral(R"q(insert into Expenses(ID, TypeID, CashTypeID, OperationDate, SumValue, Planned, Description, Tags) values %s)q");
inline const QString c_sqlImportRedoTransfers = QStringLiteral(R"q(insert into Transfers(ID, SrcCashTypeID, DstCashTypeID, OperationDate, SumValue, Planned, Description) values %s)q");
inline const QString c_sqlImportRedoRow = QStringLiteral(R"q((%d, %d, %d, %s, %f, %d, "%s"))q");
inline const QString c_sqlImportRedoExpenseRow = QStringLiteral(R"q((%d, %d, %d, %s, %f, %d, "%s", "%s"))q");
// How many records, stored or in the bin, use a list entry (%d its ID, each time).
inline const QString c_sqlImportIncomeTypeUses = QStringLiteral(R"q(select (select count(*) from Incomes where TypeID = %d) + (select count(*) from BinIncomes where TypeID = %d) as n)q");
inline const QString c_sqlImportExpenseTypeUses = QStringLiteral(R"q(select (select count(*) from Expenses where TypeID = %d) + (select count(*) from BinExpenses where TypeID = %d) as n)q");
inline const QString c_sqlImportCashTypeUses = QStringLiteral(R"q(select (select count(*) from Incomes where CashTypeID = %d) + (select count(*) from Expenses where CashTypeID = %d) + (select count(*) from Transfers where SrcCashTypeID = %d or DstCashTypeID = %d) + (select count(*) from BinIncomes where CashTypeID = %d) + (select count(*) from BinExpenses where CashTypeID = %d) + (select count(*) from BinTransfers where SrcCashTypeID = %d or DstCashTypeID = %d) as n)q");

// The history's name of an import: "импорт выписки (123 операции)".
inline const QString c_intfHistoryImport = QStringLiteral("импорт выписки (%d %s)");
// "операция" after 1, 21, ...; "операции" after 2-4, 22-24, ...; "операций" otherwise.
inline const QString c_intfOperationForms[3] = {QStringLiteral("операция"), QStringLiteral("операции"),
                                                 QStringLiteral("операций")};
