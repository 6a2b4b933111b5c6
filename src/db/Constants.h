/*
 * Collects the program's fixed texts in one header: SQL templates for the reference lists, the
 * three journals, expense tags, imported statement lines, reports, side-panel charts, undo history
 * and the bin, followed by table and column names, messages, captions, settings keys, file paths
 * and window-message codes. A template is filled in two passes: positional %s, %d and %f arguments
 * first, then #name# placeholders. The caller has to pass arguments in exactly the order they
 * appear in the text. Several arrays have three entries and are indexed by TJournalKind, so the
 * enum values 0, 1 and 2 and the order of those arrays must stay in step. Each constant is
 * declared inline, so every file that includes the header shares one definition.
 */
#pragma once

#include <QString>

// Kinds of journal and modes of the record editor.
enum TJournalKind { jkIncomes = 0, jkExpenses = 1, jkTransfers = 2 };
// The explicit values keep emNew at 0 and emEdit at 1 whatever order the names are declared in.
enum TEditorMode { emNew = 0, emEdit = 1 };

// Statement templates are one-line Jet SQL texts: %s, %d, %f are filled by
// Format (texts through QuotedProcess, dates through MSAccessDate), #name#
// placeholders by SetTextValues. Runs of blanks and trailing blanks are part
// of the texts.

// --- c_sql: connection and shared statements
inline const QString c_sqlGetNewIdentity = QStringLiteral(R"q(select @@identity)q");
// The table name is written into the text as is, without quotes, so it has to be one of the c_tb
// names below; for example, c_tbJrIncomes and 42 give "delete from Incomes where ID = 42".
inline const QString c_sqlDeleteRecordByID = QStringLiteral(R"q(delete from %s where ID = %d)q");

// --- c_sql: reference lists; %s takes the table name first
inline const QString c_sqlLibGetRecords = QStringLiteral(R"q(select * from %s order by Name)q");
// Takes two %s: the table name first, then the entry name inside double quotes. The entry name
// therefore goes through QuotedProcess, as the note at the top of the header requires.
inline const QString c_sqlLibGetRecordID = QStringLiteral(R"q(select id from %s where Name like "%s")q");
// Only the name is given, so the new entry's identity has to be read afterwards with
// c_sqlGetNewIdentity. Jet answers @@identity per connection, so both statements must run on the
// same connection with no other insert between them.
inline const QString c_sqlLibNewRecord = QStringLiteral(R"q(insert into %s(Name) values("%s"))q");
// Arguments are the table, the new name and the identity, in that order; for example, c_tbTags,
// "Food" and 7 give "update Tags set Name = "Food" where ID = 7".
inline const QString c_sqlLibUpdateRecord = QStringLiteral(R"q(update %s set Name = "%s" where ID = %d)q");

// --- c_sql: journals; lists with #bdate#, #edate#, #planned#
inline const QString c_sqlJrIncomesGetRecords = QStringLiteral(R"q(select   o.ID as ID,  o.OperationDate as OperationDate,   o.TypeID as TypeID,   ot.Name as TypeName,   o.CashTypeID as CashTypeID,   ct.Name as CashTypeName,   o.Description as Description,   o.SumValue as SumValue,   o.Planned as Planned from   Incomes as o,   IncomeTypes as ot,   CashTypes as ct where   ot.id = o.TypeID   and ct.id = o.CashTypeID   and o.OperationDate >= #bdate#   and o.OperationDate <= #edate#   and o.Planned <= #planned# order by   o.OperationDate, o.ID)q");
// As with the incomes list, the joins are written in the where clause, so they act as inner joins:
// a record whose TypeID or CashTypeID points to a missing list entry drops out of the list.
// Planned is compared with #planned# using <=. Since Planned holds 0 or 1, substituting 0 lists
// only actual records and 1 lists both. Records of one date are ordered by ID. Compared with the
// incomes list, this statement also returns the expense's Tags text.
inline const QString c_sqlJrExpensesGetRecords = QStringLiteral(R"q(select     o.ID as ID,     o.OperationDate as OperationDate,     o.TypeID as TypeID,     ot.Name as TypeName,     o.CashTypeID as CashTypeID,     ct.Name as CashTypeName,     o.Description as Description,     o.SumValue as SumValue,     o.Planned as Planned,     o.Tags from     Expenses as o,     ExpenseTypes as ot,     CashTypes as ct where     ot.id = o.TypeID and     ct.id = o.CashTypeID     and o.OperationDate >= #bdate#     and o.OperationDate <= #edate#     and o.Planned <= #planned# order by     o.OperationDate, o.ID)q");
// CashTypes is joined twice, as ot for the source and as ct for the destination, so a row carries
// both cash kind names under the Src and Dst aliases that the c_fld names use.
inline const QString c_sqlJrTransfersGetRecords = QStringLiteral(R"q(select     o.ID as ID,     o.OperationDate as OperationDate,     o.SrcCashTypeID as SrcCashTypeID,     ot.Name as SrcCashTypeName,     o.DstCashTypeID as DstCashTypeID,     ct.Name as DstCashTypeName,     o.Description as Description,     o.SumValue as SumValue,     o.Planned as Planned from     Transfers as o,     CashTypes as ot,     CashTypes as ct where     ot.id = o.SrcCashTypeID and     ct.id = o.DstCashTypeID     and o.OperationDate >= #bdate#     and o.OperationDate <= #edate#     and o.Planned <= #planned# order by     o.OperationDate, o.ID)q");
// Inserts: two link identities, MSAccessDate(Date), Sum, Planned 0/1, QuotedProcess(Description).
inline const QString c_sqlJrIncomesNewRecord = QStringLiteral(R"q(insert into     Incomes(TypeID, CashTypeID, OperationDate, SumValue, Planned, Description) values     (%d, %d, %s, %f, %d, "%s"))q");
// The Tags column is not set here; it can be written afterwards with c_sqlTagsUpdateRecord. The
// first %d is TypeID, not the cash kind, even though the editor labels its first link as the cash
// kind.
inline const QString c_sqlJrExpensesNewRecord = QStringLiteral(R"q(insert into   Expenses(TypeID, CashTypeID, OperationDate, SumValue, Planned, Description) values   (%d, %d, %s, %f, %d, "%s"))q");
// Takes the source cash kind first and the destination second. Swapping them reverses the transfer
// in the reports, which add a transfer to DstCashTypeID and subtract it from SrcCashTypeID.
inline const QString c_sqlJrTransfersNewRecord = QStringLiteral(R"q(insert into   Transfers(SrcCashTypeID, DstCashTypeID, OperationDate, SumValue, Planned, Description) values   (%d, %d, %s, %f, %d, "%s"))q");
// Updates: the insert arguments followed by the record identity.
inline const QString c_sqlJrIncomesUpdateRecord = QStringLiteral(R"q(update   Incomes set   TypeID = %d,  CashTypeID = %d,   OperationDate = %s,   SumValue = %f,   Planned = %d,   Description = "%s" where   ID = %d)q");
// Tags is not in the set list, so an update keeps the expense's Tags text and its ExpensesTags
// links as they were.
inline const QString c_sqlJrExpensesUpdateRecord = QStringLiteral(R"q(update   Expenses set   TypeID = %d,  CashTypeID = %d,   OperationDate = %s,   SumValue = %f,   Planned = %d,   Description = "%s" where   ID = %d)q");
// Takes seven arguments: the six of the insert, then the identity. If no row has that ID, the
// update changes nothing and raises no error.
inline const QString c_sqlJrTransfersUpdateRecord = QStringLiteral(R"q(update   Transfers set   SrcCashTypeID = %d,  DstCashTypeID = %d,   OperationDate = %s,   SumValue = %f,   Planned = %d,   Description = "%s" where   ID = %d)q");

// --- c_sql: expense tags
inline const QString c_sqlTagsGetRecords = QStringLiteral(R"q(select     tg.TagID as ID,     Tags.Name as Name from     (     select distinct         et.TagID as TagID     from         (         select             e.id as id         from             Expenses e         where             e.TypeID = %d         ) t         inner join ExpensesTags et on et.OwnerID = t.id     ) tg     left join Tags on Tags.ID = tg.TagID order by     Tags.Name )q");
// Removes every tag link of expense %d. Together with c_sqlTagsNewRecord, this lets an expense's
// tag set be rewritten by deleting its links and then inserting them again.
inline const QString c_sqlTagsDeleteRecords = QStringLiteral(R"q(delete from ExpensesTags where OwnerID = %d)q");
// Adds one link per statement, with the expense identity (OwnerID) first and the tag identity
// second.
inline const QString c_sqlTagsNewRecord = QStringLiteral(R"q(insert into ExpensesTags(OwnerID, TagID) values(%d, %d))q");
// Writes the expense's Tags text beside its ExpensesTags links. The text sits inside double
// quotes, so it goes through QuotedProcess; the identity comes last.
inline const QString c_sqlTagsUpdateRecord = QStringLiteral(R"q(update Expenses set Tags = "%s" where ID = %d)q");

// --- c_sql: identities of imported statement lines, in a table beside the
// journals (plain SQLite types, nothing of the program's own). The import
// makes the table when a file lacks it; a row counts only while its record
// exists.
inline const QString c_sqlImportedCreateTable = QStringLiteral(R"q(create table if not exists ImportedTransactions (Journal text not null, RecordID integer not null, Account text not null, FITID text not null, unique (Account, FITID)))q");
// Counts entries of that name in sqlite_master, so the result is 1 when the table exists and 0
// when it does not.
inline const QString c_sqlImportedTableExists = QStringLiteral(R"q(select count(*) from sqlite_master where type = "table" and name = "ImportedTransactions")q");
// Keeps an import row only while the journal named by its Journal text still holds RecordID.
// Journal must be exactly Incomes, Expenses or Transfers; a row with any other text is never
// returned.
inline const QString c_sqlImportedGetLive = QStringLiteral(R"q(select i.Journal as Journal, i.RecordID as RecordID, i.Account as Account, i.FITID as FITID from ImportedTransactions as i where exists (select 1 from Incomes as o where i.Journal = "Incomes" and o.ID = i.RecordID) or exists (select 1 from Expenses as o where i.Journal = "Expenses" and o.ID = i.RecordID) or exists (select 1 from Transfers as o where i.Journal = "Transfers" and o.ID = i.RecordID))q");
// Deletes exactly the rows that c_sqlImportedGetLive leaves out. The table's unique (Account,
// FITID) constraint together with "insert or ignore" makes a second insert of a known line do
// nothing, so deleting an orphan row is what lets its statement line be imported again.
inline const QString c_sqlImportedDeleteOrphans = QStringLiteral(R"q(delete from ImportedTransactions where not exists (select 1 from Incomes as o where ImportedTransactions.Journal = "Incomes" and o.ID = ImportedTransactions.RecordID) and not exists (select 1 from Expenses as o where ImportedTransactions.Journal = "Expenses" and o.ID = ImportedTransactions.RecordID) and not exists (select 1 from Transfers as o where ImportedTransactions.Journal = "Transfers" and o.ID = ImportedTransactions.RecordID))q");
// Journal table name, record identity, QuotedProcess(Account), QuotedProcess(FITID).
inline const QString c_sqlImportedNewRecord = QStringLiteral(R"q(insert or ignore into ImportedTransactions(Journal, RecordID, Account, FITID) values("%s", %d, "%s", "%s"))q");

// --- c_sql: reports; #bdate#, #edate#, #planned#, and #idset_condition# for the balances
inline const QString c_sqlRepMainReport = QStringLiteral(R"q(select     ct.Name,     r.* from     (     select         t1.ct_id,         SUM(IIF(od < #bdate#, sm, 0)) as startrem,         SUM(IIF((od between #bdate# and #edate#) and (t = 1), sm, 0)) as debet,         SUM(IIF((od between #bdate# and #edate#) and (t = 2), -sm, 0)) as credit,         SUM(IIF((od between #bdate# and #edate#) and (t = 3), sm, 0)) as transferdebet,         SUM(IIF((od between #bdate# and #edate#) and (t = 4), -sm, 0)) as transfercredit,         SUM(IIF(od <= #edate#, sm, 0)) as endrem     from         (select              1 as t,              OperationDate as od,              Planned as f,              CashTypeID as ct_id,              SumValue as sm          from              Incomes          where              OperationDate <= #edate#          union all          select              2 as t,              OperationDate as od,              Planned as f,              CashTypeID as ct_id,              - SumValue as sm          from              Expenses          where              OperationDate <= #edate#          union all          select              3 as t,              OperationDate as od,              Planned as f,              DstCashTypeID as ct_id,              SumValue as sm          from              Transfers          where              OperationDate <= #edate#          union all          select              4 as t,              OperationDate as od,              Planned as f,              SrcCashTypeID as ct_id,              - SumValue as sm          from              Transfers          where              OperationDate <= #edate#) t1     where         t1.f <= #planned#     group by         t1.ct_id     ) r     left join CashTypes ct on ct.ID = r.ct_id where     #idset_condition# order by     ct.Name )q");
// Groups the period's incomes by kind and splits each sum into actual (fsv, Planned = 0) and
// planned (psv, Planned = 1), with sv as their total. When #planned# is 0, psv is 0 on every row.
// The left join keeps a kind whose list entry is gone, with a null id and Name.
inline const QString c_sqlRepIncomesReport = QStringLiteral(R"q(select     it.id,     it.Name,     i.fsv,     i.psv,     (i.fsv + i.psv) as sv from     (     select         TypeID,         SUM(IIF(Planned = 0, SumValue, 0)) as fsv,         SUM(IIF(Planned = 1, SumValue, 0)) as psv     from         Incomes     where         (OperationDate between #bdate# and #edate#)         and (Planned <= #planned#)     group by         TypeID     ) i     left join IncomeTypes it on it.id = i.TypeID order by     it.Name )q");
// Same as the incomes report over Expenses and ExpenseTypes. For example, actual expenses of 100
// and planned ones of 40 for one kind give fsv 100, psv 40 and sv 140.
inline const QString c_sqlRepExpensesReport = QStringLiteral(R"q(select     it.id,     it.Name,     i.fsv,     i.psv,     (i.fsv + i.psv) as sv from     (     select         TypeID,         SUM(IIF(Planned = 0, SumValue, 0)) as fsv,         SUM(IIF(Planned = 1, SumValue, 0)) as psv     from         Expenses     where         (OperationDate between #bdate# and #edate#)         and (Planned <= #planned#)     group by         TypeID     ) i     left join ExpenseTypes it on it.id = i.TypeID order by     it.Name )q");
// The left join to the tag links puts an expense without tags into a group with a null TagID. An
// expense with two tags counts in both tag groups, so the rows can add up to more than the
// period's total expenses. Rows are ordered by column 5, the total sv, not by name.
inline const QString c_sqlRepExpensesByTagsReport = QStringLiteral(R"q(select     it.id,     it.Name,     i.fsv,     i.psv,     (i.fsv + i.psv) as sv from     (     select         et.TagID,         SUM(IIF(e.Planned = 0, e.SumValue, 0)) as fsv,         SUM(IIF(e.Planned = 1, e.SumValue, 0)) as psv     from         Expenses e         left join ExpensesTags et on et.OwnerID = e.ID     where         (e.OperationDate between #bdate# and #edate#)         and (e.Planned <= #planned#)     group by         et.TagID     ) i     left join Tags it on it.id = i.TagID order by     5 )q");

// One expense kind month by month over all time: #type_id#, #planned#.
inline const QString c_sqlRepExpensesCompare = QStringLiteral(R"q(select     DatePart("yyyy", e.OperationDate) as y,     DatePart("m", e.OperationDate) as m,     sum(e.SumValue) as sv from     Expenses e where     e.TypeID = #type_id#     and (e.Planned <= #planned#) group by     DatePart("yyyy", e.OperationDate),     DatePart("m", e.OperationDate) order by     DatePart("yyyy", e.OperationDate),     DatePart("m", e.OperationDate) )q");

// --- c_sql: side-panel charts
// Expenses of one day (#cdate#), daily averages of the period and of all time.
inline const QString c_sqlRepExpensesDayStat = QStringLiteral(R"q(select     SUM(e.SumValue) as sv from     Expenses e where     (e.OperationDate = #cdate#)     and (e.Planned <= #planned#) union all select     avg(t.sv) as sv from     (     select         e.OperationDate,         SUM(e.SumValue) as sv     from         Expenses e     where         (e.OperationDate between #bdate# and #edate#)         and (e.Planned <= #planned#)     group by         e.OperationDate     ) t union all select     avg(t.sv) as sv from     (     select         e.OperationDate,         SUM(e.SumValue) as sv     from         Expenses e     where         e.Planned <= #planned#     group by         e.OperationDate     ) t )q");
// Balance of #CashTypeID# before #bdate#, then its net movement per day up to #edate#.
inline const QString c_sqlRepCashTypeRemainders = QStringLiteral(R"q(select     #bdate# as OperationDate,     SUM(sm.SumValue) as SumValue from     (     select         SUM(i.SumValue) as SumValue     from         Incomes i     where         i.CashTypeID = #CashTypeID#         and i.OperationDate < #bdate#         and i.Planned <= #planned#     union all     select         -SUM(e.SumValue) as SumValue     from         Expenses e     where         e.CashTypeID = #CashTypeID#         and e.OperationDate < #bdate#         and e.Planned <= #planned#     union all     select         SUM(t.SumValue) as SumValue     from         Transfers t     where         t.DstCashTypeID = #CashTypeID#         and t.OperationDate < #bdate#         and t.Planned <= #planned#     union all     select         -SUM(t.SumValue) as SumValue     from        Transfers t     where         t.SrcCashTypeID = #CashTypeID#         and t.OperationDate < #bdate#         and t.Planned <= #planned#     ) sm union all (select     m.OperationDate,     SUM(m.SumValue) as SumValue from     (     select         i.OperationDate as OperationDate,         Sum(i.SumValue) as SumValue     from         Incomes i     where         i.CashTypeID = #CashTypeID#         and i.OperationDate between #bdate# and #edate#         and i.Planned <= #planned#     group by         i.OperationDate     union all     select         e.OperationDate as OperationDate,         -Sum(e.SumValue) as SumValue     from         Expenses e     where         e.CashTypeID = #CashTypeID#         and e.OperationDate between #bdate# and #edate#         and e.Planned <= #planned#     group by         e.OperationDate     union all     select         t.OperationDate as OperationDate,         Sum(t.SumValue) as SumValue     from         Transfers t     where         t.DstCashTypeID = #CashTypeID#         and t.OperationDate between #bdate# and #edate#         and t.Planned <= #planned#     group by         t.OperationDate     union all     select         t.OperationDate as OperationDate,         -Sum(t.SumValue) as SumValue     from         Transfers t     where         t.SrcCashTypeID = #CashTypeID#         and t.OperationDate between #bdate# and #edate#         and t.Planned <= #planned#     group by         t.OperationDate     ) m group by     m.OperationDate order by     m.OperationDate ))q");
// Expenses of #type_id#: on #cdate#, in the period, average per month.
inline const QString c_sqlRepExpensesByType = QStringLiteral(R"q(select     sum(e.SumValue) as sv from     Expenses e where     e.OperationDate = #cdate#     and e.TypeID = #type_id#     and (e.Planned <= #planned#) union all (select     sum(e.SumValue) as sv from     Expenses e where     e.OperationDate between #bdate# and #edate#     and e.TypeID = #type_id#     and (e.Planned <= #planned#)) union all (select     avg(t.sv) as sv from     (     select         DatePart("m", e.OperationDate) as m,         DatePart("yyyy", e.OperationDate) as g,         sum(e.SumValue) as sv     from         Expenses e     where         e.TypeID = #type_id#     group by         DatePart("m", e.OperationDate),         DatePart("yyyy", e.OperationDate)     ) t ))q");
// Tags of expense #id# with the period sums of the expenses carrying them.
inline const QString c_sqlRepExpensesByTag = QStringLiteral(R"q(select     t.ID,     t.Name,     sum(e.SumValue) as sv from     (     select distinct         e.OwnerID,         e.TagID     from         ExpensesTags t         left join ExpensesTags e on e.TagID = t.TagID     where         t.OwnerID = #id#     ) et,     Expenses e,     Tags t where     e.ID = et.OwnerID     and t.ID = et.TagID     and e.OperationDate between #bdate# and #edate#     and (e.Planned <= #planned#) group by     t.ID,     t.Name )q");

// --- c_sql: history of changes and the bin. Rows are read and written back
// whole, with their own identities; the bin tables mirror the journals' columns
// and keep the names of the linked entries, the tag links and DeletedAt.
inline const QString c_sqlHistoryGetRecord = QStringLiteral(R"q(select * from %s where ID = %d)q");
// Returns the owner's tag identities in rowid order, the same order the bin statements use when
// they copy links, so the links keep their sequence.
inline const QString c_sqlHistoryGetTagLinks = QStringLiteral(R"q(select TagID from %s where OwnerID = %d order by rowid)q");
// Unlike c_sqlJrIncomesNewRecord, this statement gives the ID explicitly as the first %d, so a
// record brought back by undo or redo keeps its former identity. c_msgBinIDTaken is the text for a
// journal that already holds that ID.
inline const QString c_sqlHistoryIncomesInsert = QStringLiteral(R"q(insert into Incomes(ID, TypeID, CashTypeID, OperationDate, SumValue, Planned, Description) values (%d, %d, %d, %s, %f, %d, "%s"))q");
// Takes eight arguments: ID, TypeID, CashTypeID, date, sum, Planned, Description and the Tags
// text, both texts inside double quotes.
inline const QString c_sqlHistoryExpensesInsert = QStringLiteral(R"q(insert into Expenses(ID, TypeID, CashTypeID, OperationDate, SumValue, Planned, Description, Tags) values (%d, %d, %d, %s, %f, %d, "%s", "%s"))q");
// After the ID come the source and then the destination cash kind, the same order as
// c_sqlJrTransfersNewRecord.
inline const QString c_sqlHistoryTransfersInsert = QStringLiteral(R"q(insert into Transfers(ID, SrcCashTypeID, DstCashTypeID, OperationDate, SumValue, Planned, Description) values (%d, %d, %d, %s, %f, %d, "%s"))q");
// Brings a list entry back under its old ID, so journal records that still hold that ID point to
// it again.
inline const QString c_sqlHistoryLibInsert = QStringLiteral(R"q(insert into %s(ID, Name) values(%d, "%s"))q");
// Links to tag %d from stored expenses and from expenses in the bin.
inline const QString c_sqlHistoryTagUses = QStringLiteral(R"q(select (select count(*) from ExpensesTags where TagID = %d) + (select count(*) from BinExpensesTags where TagID = %d) as n)q");
// Into the bin: the record %d with the names of its entries, deleted at the text %s.
inline const QString c_sqlBinIncomesPut = QStringLiteral(R"q(insert into BinIncomes(ID, OperationDate, TypeID, TypeName, CashTypeID, CashTypeName, SumValue, Planned, Description, DeletedAt) select o.ID, o.OperationDate, o.TypeID, coalesce(ot.Name, ""), o.CashTypeID, coalesce(ct.Name, ""), o.SumValue, o.Planned, o.Description, "%s" from Incomes o left join IncomeTypes ot on ot.ID = o.TypeID left join CashTypes ct on ct.ID = o.CashTypeID where o.ID = %d)q");
// Copies the expense into the bin in one insert-select. The left joins keep the record even when
// its kind or cash kind entry is gone, and coalesce then stores an empty name instead of null. The
// time text %s comes first and the record %d second. c_sqlBinPurge compares DeletedAt with a
// quoted text, and c_sqlBinGetRecords sorts on it, so the time text has to sort as text in the
// same order as the times it stands for.
inline const QString c_sqlBinExpensesPut = QStringLiteral(R"q(insert into BinExpenses(ID, OperationDate, TypeID, TypeName, CashTypeID, CashTypeName, SumValue, Planned, Description, Tags, DeletedAt) select o.ID, o.OperationDate, o.TypeID, coalesce(ot.Name, ""), o.CashTypeID, coalesce(ct.Name, ""), o.SumValue, o.Planned, o.Description, o.Tags, "%s" from Expenses o left join ExpenseTypes ot on ot.ID = o.TypeID left join CashTypes ct on ct.ID = o.CashTypeID where o.ID = %d)q");
// Keeps both cash kind names, so the bin can still show a transfer after either entry has left
// CashTypes.
inline const QString c_sqlBinTransfersPut = QStringLiteral(R"q(insert into BinTransfers(ID, OperationDate, SrcCashTypeID, SrcCashTypeName, DstCashTypeID, DstCashTypeName, SumValue, Planned, Description, DeletedAt) select o.ID, o.OperationDate, o.SrcCashTypeID, coalesce(ot.Name, ""), o.DstCashTypeID, coalesce(ct.Name, ""), o.SumValue, o.Planned, o.Description, "%s" from Transfers o left join CashTypes ot on ot.ID = o.SrcCashTypeID left join CashTypes ct on ct.ID = o.DstCashTypeID where o.ID = %d)q");
// Copies each link of expense %d together with its tag's name, in rowid order, so it has to run
// while the links are still in ExpensesTags. The stored name is what lets c_sqlBinTagsRecreate
// rebuild a tag that has since been deleted.
inline const QString c_sqlBinTagsPut = QStringLiteral(R"q(insert into BinExpensesTags(OwnerID, TagID, TagName) select et.OwnerID, et.TagID, coalesce(t.Name, "") from ExpensesTags et left join Tags t on t.ID = et.TagID where et.OwnerID = %d order by et.rowid)q");
// Out of the bin: the record %d back into its journal, as it was.
inline const QString c_sqlBinIncomesTake = QStringLiteral(R"q(insert into Incomes(ID, TypeID, CashTypeID, OperationDate, SumValue, Planned, Description) select ID, TypeID, CashTypeID, OperationDate, SumValue, Planned, Description from BinIncomes where ID = %d)q");
// Writes back only the journal columns; the kind and cash kind names kept in the bin are not used.
// The restored TypeID and CashTypeID therefore refer to list entries by ID, and
// c_msgBinMissingEntry is the text for an entry that no longer exists.
inline const QString c_sqlBinExpensesTake = QStringLiteral(R"q(insert into Expenses(ID, TypeID, CashTypeID, OperationDate, SumValue, Planned, Description, Tags) select ID, TypeID, CashTypeID, OperationDate, SumValue, Planned, Description, Tags from BinExpenses where ID = %d)q");
// Brings the transfer back with its own ID and both cash kind links unchanged.
inline const QString c_sqlBinTransfersTake = QStringLiteral(R"q(insert into Transfers(ID, SrcCashTypeID, DstCashTypeID, OperationDate, SumValue, Planned, Description) select ID, SrcCashTypeID, DstCashTypeID, OperationDate, SumValue, Planned, Description from BinTransfers where ID = %d)q");
// Recreates, under their old IDs, the tags of expense %d that are no longer in Tags; the "not in"
// filter skips tags that still exist. If one TagID was stored under different names, min(TagName)
// picks one of them. This has to run before c_sqlBinTagsTake so that the restored links point to
// existing tags.
inline const QString c_sqlBinTagsRecreate = QStringLiteral(R"q(insert into Tags(ID, Name) select TagID, min(TagName) from BinExpensesTags where OwnerID = %d and TagID not in (select ID from Tags) group by TagID)q");
// Restores the expense's links in their stored rowid order.
inline const QString c_sqlBinTagsTake = QStringLiteral(R"q(insert into ExpensesTags(OwnerID, TagID) select OwnerID, TagID from BinExpensesTags where OwnerID = %d order by rowid)q");
// The bin's records, newest deletion first.
inline const QString c_sqlBinGetRecords = QStringLiteral(R"q(select 0 as Kind, ID, OperationDate, CashTypeName as Link1Name, TypeName as Link2Name, SumValue, Planned, Description, "" as Tags, DeletedAt from BinIncomes union all select 1 as Kind, ID, OperationDate, CashTypeName, TypeName, SumValue, Planned, Description, Tags, DeletedAt from BinExpenses union all select 2 as Kind, ID, OperationDate, SrcCashTypeName, DstCashTypeName, SumValue, Planned, Description, "", DeletedAt from BinTransfers order by 10 desc, 1, 2)q");
// The first %s is a bin table and the second a cut-off time text; only rows whose DeletedAt is
// strictly below the cut-off are deleted.
inline const QString c_sqlBinPurge = QStringLiteral(R"q(delete from %s where DeletedAt < "%s")q");
// Has no condition, so every row of the named table is deleted.
inline const QString c_sqlBinClear = QStringLiteral(R"q(delete from %s)q");

// --- c_tb: table names
inline const QString c_tbIncomeTypes = QStringLiteral("IncomeTypes");
// c_tbIncomeTypes, c_tbExpenseTypes, c_tbCashTypes and c_tbTags are the reference lists whose
// names fill the leading %s of the c_sqlLib templates.
inline const QString c_tbExpenseTypes = QStringLiteral("ExpenseTypes");
inline const QString c_tbCashTypes = QStringLiteral("CashTypes");
inline const QString c_tbTags = QStringLiteral("Tags");
// c_sqlImportedGetLive and c_sqlImportedDeleteOrphans compare ImportedTransactions.Journal with
// these three exact texts. The Journal value passed to c_sqlImportedNewRecord must therefore be
// one of them, or the row counts as an orphan.
inline const QString c_tbJrIncomes = QStringLiteral("Incomes");
inline const QString c_tbJrExpenses = QStringLiteral("Expenses");
inline const QString c_tbJrTransfers = QStringLiteral("Transfers");
// The same name is spelled out inside c_sqlImportedCreateTable and c_sqlImportedTableExists rather
// than passed as an argument, so renaming the table means changing those texts too.
inline const QString c_tbImportedTransactions = QStringLiteral("ImportedTransactions");
// Links Expenses to Tags: OwnerID holds the expense and TagID the tag.
inline const QString c_tbExpensesTags = QStringLiteral("ExpensesTags");
// Bin tables. The three record bins gain a DeletedAt text in the c_sqlBin put statements;
// BinExpensesTags is filled by c_sqlBinTagsPut with OwnerID, TagID and TagName.
inline const QString c_tbBinIncomes = QStringLiteral("BinIncomes");
inline const QString c_tbBinExpenses = QStringLiteral("BinExpenses");
inline const QString c_tbBinTransfers = QStringLiteral("BinTransfers");
inline const QString c_tbBinExpensesTags = QStringLiteral("BinExpensesTags");

// --- c_fld: column names
inline const QString c_fldID = QStringLiteral("ID");
// Column names as the list statements alias them; for example, c_fldName reads the Name column of
// a reference list row.
inline const QString c_fldName = QStringLiteral("Name");
inline const QString c_fldOperationDate = QStringLiteral("OperationDate");
inline const QString c_fldPlanned = QStringLiteral("Planned");
inline const QString c_fldCashTypeID = QStringLiteral("CashTypeID");
// CashTypeName and TypeName exist only as aliases in the journal lists and as columns of the bin
// tables, not as columns of the journals themselves.
inline const QString c_fldCashTypeName = QStringLiteral("CashTypeName");
// Transfers use the Src and Dst pairs in place of TypeID and CashTypeID.
inline const QString c_fldSrcCashTypeID = QStringLiteral("SrcCashTypeID");
inline const QString c_fldSrcCashTypeName = QStringLiteral("SrcCashTypeName");
inline const QString c_fldDstCashTypeID = QStringLiteral("DstCashTypeID");
inline const QString c_fldDstCashTypeName = QStringLiteral("DstCashTypeName");
inline const QString c_fldTypeID = QStringLiteral("TypeID");
inline const QString c_fldTypeName = QStringLiteral("TypeName");
inline const QString c_fldDescription = QStringLiteral("Description");
inline const QString c_fldSumValue = QStringLiteral("SumValue");
// Only Expenses and BinExpenses have this column.
inline const QString c_fldTags = QStringLiteral("Tags");

// --- c_name: display names of the reference lists
inline const QString c_nameLibIncomeTypes = QStringLiteral("Виды доходов");
// These display names are what fills the list-name %s in c_intfLibEditorCaption,
// c_msgBinMissingEntry and c_intfHistoryLibAdd and c_intfHistoryLibDelete.
inline const QString c_nameLibExpenseTypes = QStringLiteral("Виды расходов");
inline const QString c_nameLibCashTypes = QStringLiteral("Виды денежных средств");
inline const QString c_nameTags = QStringLiteral("Теги");

// --- c_msg: message texts
inline const QString c_msgRecordAlreadyExists = QStringLiteral(R"q(Такая запись уже существует)q");
// %s takes the typed name that was not found in the list.
inline const QString c_msgRecordAddedQuestion = QStringLiteral(R"q(Запись "%s" не найдена в справочнике! Добавить?)q");
// A list entry that journal records still use cannot be deleted.
inline const QString c_msgRecordInUse = QStringLiteral("Запись используется в журналах и не может быть удалена");
// The text itself tells the user that the changes were not saved.
inline const QString c_msgRecordNoLongerExists =
    QStringLiteral("Запись больше не существует (возможно, она была удалена). Изменения не сохранены.");
// %s takes the reason, which the text puts on its own line after a line break.
inline const QString c_msgSavedButNotShown = QStringLiteral("Запись сохранена, но журнал не удалось обновить:\n%s");
inline const QString c_msgDeleteCurrentRecordQuestion = QStringLiteral(R"q(Удалить текущую запись?)q");
inline const QString c_msgInvalidDate = QStringLiteral(R"q(Неверно указана дата)q");
inline const QString c_msgInvalidValue = QStringLiteral(R"q(Неверно задано значение "%s")q");
inline const QString c_msgInvalidOperationSum = QStringLiteral(R"q(Неверно задана сумма операции)q");
// c_sqlTagsGetRecords selects tags by an expense TypeID, so no tag list can be built until a kind
// has been chosen.
inline const QString c_msgOperationKindIsNeeded = QStringLiteral(R"q(Для отображения списка тегов необходимо определить вид операции.)q");
inline const QString c_msgNewLibRecordText = QStringLiteral(R"q(Укажите наименование для новой записи)q");
inline const QString c_msgEditLibRecordText = QStringLiteral(R"q(Укажите новое наименование для записи)q");
// %s takes the entry's name.
inline const QString c_msgDeleteRecordQuestion = QStringLiteral(R"q(Удалить запись "%s"?)q");
// Asked at start when the database file is missing; %s is its path.
inline const QString c_msgCreateDatabaseQuestion =
    QStringLiteral(R"q(Файл базы данных %s не найден. Создать новую пустую базу данных?)q");

// Undo, redo and the bin.
inline const QString c_msgNothingToUndo = QStringLiteral("Нечего отменять");
inline const QString c_msgNothingToRedo = QStringLiteral("Нечего повторять");
// %s: the change, e.g. "удаление расхода 123,45 от 11.12.2026".
inline const QString c_msgHistoryConflict = QStringLiteral(
    "Не выполнено: %s.\nЗапись изменена в другой запущенной копии программы. Ничего не изменено.");
// Like c_msgHistoryConflict, it takes a change description in %s and states that nothing was
// changed.
inline const QString c_msgBinRecordGone =
    QStringLiteral("Не выполнено: %s.\nЗаписи больше нет в корзине. Ничего не изменено.");
// This is the case where the explicit-ID inserts of the Take and History statements would find the
// ID already taken in the journal.
inline const QString c_msgBinIDTaken =
    QStringLiteral("Не выполнено: %s.\nВ журнале уже есть запись с тем же номером. Ничего не изменено.");
// %s: the list's display name, then the missing entry's name.
inline const QString c_msgBinMissingEntry =
    QStringLiteral("Запись нельзя восстановить: в справочнике \"%s\" больше нет записи \"%s\".");
// The text warns that the bin's records will be deleted for good.
inline const QString c_msgBinClearQuestion =
    QStringLiteral("Очистить корзину? Записи из неё будут удалены без возможности восстановления.");
inline const QString c_msgOutOfPeriod = QStringLiteral("Запись вне рабочего периода");

// --- c_intf: user-interface texts
inline const QString c_intfLibEditorCaption = QStringLiteral(R"q(Справочник "%s")q");
inline const QString c_intfNewLibRecordCaption = QStringLiteral(R"q(Добавление записи)q");
inline const QString c_intfNewLibRecordDefaultName = QStringLiteral(R"q(Новая запись)q");
// c_intfNewLibRecordCaption and c_intfEditLibRecordCaption pair with c_msgNewLibRecordText and
// c_msgEditLibRecordText as caption and prompt.
inline const QString c_intfEditLibRecordCaption = QStringLiteral(R"q(Изменение записи)q");

// Undo and redo: actions, their hints ("Отменить: %s") and the names of changes.
inline const QString c_intfUndo = QStringLiteral("Отменить");
inline const QString c_intfRedo = QStringLiteral("Повторить");
// %s takes a change description, such as a filled c_intfHistoryDelete.
inline const QString c_intfUndoHint = QStringLiteral("Отменить: %s");
inline const QString c_intfRedoHint = QStringLiteral("Повторить: %s");
// A journal record in the genitive, indexed by TJournalKind.
inline const QString c_intfHistoryRecordOf[3] = {
    QStringLiteral("дохода"),
    QStringLiteral("расхода"),
    QStringLiteral("перевода"),
};
// %s: the record in the genitive, its amount and its date.
inline const QString c_intfHistoryAdd = QStringLiteral("добавление %s %s от %s");
// c_intfHistoryAdd, Edit, Delete and Restore all take the same three arguments in the same order:
// the genitive from c_intfHistoryRecordOf, the amount and the date. With jkExpenses, for example,
// the first becomes "расхода".
inline const QString c_intfHistoryEdit = QStringLiteral("изменение %s %s от %s");
inline const QString c_intfHistoryDelete = QStringLiteral("удаление %s %s от %s");
inline const QString c_intfHistoryRestore = QStringLiteral("восстановление %s %s от %s");
// A record no longer at hand: the record in the genitive and its ID.
inline const QString c_intfHistoryRestoreID = QStringLiteral("восстановление %s №%d");
// %s: the entry's name and the list's display name; a rename: old and new name.
inline const QString c_intfHistoryLibAdd = QStringLiteral("добавление \"%s\" в справочник \"%s\"");
// Unlike its neighbours it takes no list name, only the old name and then the new one.
inline const QString c_intfHistoryLibRename = QStringLiteral("переименование \"%s\" в \"%s\"");
inline const QString c_intfHistoryLibDelete = QStringLiteral("удаление \"%s\" из справочника \"%s\"");
inline const QString c_intfBinCaption = QStringLiteral("Корзина");
inline const QString c_intfBinAction = QStringLiteral("Корзина...");

// Record editor texts per journal kind: tab caption and the two link labels.
struct TJournalEditorIntf
{
    // The editor's tab caption for one journal kind.
    QString Caption;
    // Label of the first link: the cash kind for incomes and expenses, the source for transfers.
    // This matches Link1Name in c_sqlBinGetRecords, but not the insert and update templates, whose
    // first %d is TypeID for incomes and expenses.
    QString Link1Name;
    // Label of the second link: the income or expense kind, or the destination for transfers,
    // matching Link2Name in c_sqlBinGetRecords.
    QString Link2Name;
};
// Indexed by TJournalKind.
inline const TJournalEditorIntf c_intfJournalEditor[3] = {
    {QStringLiteral("Доход"), QStringLiteral("Вид средств"), QStringLiteral("Вид дохода")},
    {QStringLiteral("Расход"), QStringLiteral("Вид средств"), QStringLiteral("Расход")},
    {QStringLiteral("Перевод"), QStringLiteral("Откуда"), QStringLiteral("Куда")},
};
// Add captions of the side panel's links and of the add action; indexed by TJournalKind.
inline const QString c_intfLinksFrameLabel[3] = {
    QStringLiteral("Добавить доход"),
    QStringLiteral("Добавить расход"),
    QStringLiteral("Добавить перевод"),
};

// --- c_ini: settings sections and keys
inline const QString c_iniMain = QStringLiteral("main");
inline const QString c_iniMainForm = QStringLiteral("main_form");
// Ends in an underscore, so it serves as the start of a section name rather than a whole one.
inline const QString c_iniLibEditor = QStringLiteral("lib_editor_");
inline const QString c_iniKeyBDate = QStringLiteral("bdate");
inline const QString c_iniKeyEDate = QStringLiteral("edate");
inline const QString c_iniKeyPlannedInclude = QStringLiteral("planned");
inline const QString c_iniKeyActivePageIndex = QStringLiteral("page_index");
inline const QString c_iniKeyWindowState = QStringLiteral("WindowState");
inline const QString c_iniKeyLeft = QStringLiteral("Left");
inline const QString c_iniKeyTop = QStringLiteral("Top");
inline const QString c_iniKeyWidth = QStringLiteral("Width");
inline const QString c_iniKeyHeight = QStringLiteral("Height");
// The backup section holds three retention counts: days, weeks and months.
inline const QString c_iniBackup = QStringLiteral("Backup");
inline const QString c_iniKeyBackupDays = QStringLiteral("keep_days");
inline const QString c_iniKeyBackupWeeks = QStringLiteral("keep_weeks");
inline const QString c_iniKeyBackupMonths = QStringLiteral("keep_months");
inline const QString c_iniBin = QStringLiteral("Bin");
// Same key text as c_iniKeyBackupDays; the two stay apart only because they sit in different
// sections, c_iniBackup and c_iniBin.
inline const QString c_iniKeyBinDays = QStringLiteral("keep_days");
// Thirty days; by its name, the default for keep_days under c_iniBin.
constexpr int c_BinDefaultDays = 30;

// --- files: the program folder below AppDataPath, the settings file, the
// database file relative to the program folder, the connection string format
// (its one %s takes the full file path as plain text)
inline const QString c_pathIniFile = QStringLiteral("Orvanta/Tallyset/");
// Joined under c_pathIniFile, which already ends in a slash, so no separator is added between
// them.
inline const QString c_fileIniFile = QStringLiteral("tallyset.ini");
// Uses a forward slash and is relative to the program folder, not to the working directory.
inline const QString c_DBFile = QStringLiteral("db/tallyset.mdb");
inline const QString c_dirBackups = QStringLiteral("backups");
// For example, the file path C:\Data\tallyset.mdb gives "Data Source=C:\Data\tallyset.mdb" in the
// middle of the string.
inline const QString c_dbConnectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Persist Security Info=False");

// --- c_msg_: window messages of the main window and action codes
constexpr int c_msg_AppInit = 0x401;        // start-up message (WM_USER + 1)
// The action codes below run from 25 to 33 in steps of one; a new action needs a code not already
// taken here.
constexpr int c_msg_ActionControl = 0x402;  // action-control message; wParam is an action code
constexpr int c_msg_actn_JournalAdd = 25;
constexpr int c_msg_actn_JournalEdit = 26;
constexpr int c_msg_actn_JournalDelete = 27;
// Codes 28 to 30 open the three reference lists: cash kinds, income kinds and expense kinds.
constexpr int c_msg_actn_LibCashTypes = 28;
constexpr int c_msg_actn_LibIncomeTypes = 29;
constexpr int c_msg_actn_LibExpenseTypes = 30;
// Undo, redo and the bin take codes 31 to 33.
constexpr int c_msg_actn_Undo = 31;
constexpr int c_msg_actn_Redo = 32;
constexpr int c_msg_actn_Bin = 33;
