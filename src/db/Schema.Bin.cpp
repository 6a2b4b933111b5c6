/*
 * Defines the bin tables and creates them inside a savepoint. When no transaction is open, the
 * savepoint starts and commits one; inside an outer transaction it nests, and a failure undoes
 * only its own work. Deleting a bin expense removes its tag links through the cascading key.
 */
#include "db/Schema.Bin.h"

#include "db/Schema.h"

#include "platform/Exception.h"

#include <QString>
#include <sqlite3.h>

// DeletedAt is local time 'YYYY-MM-DD HH:MM:SS'. No foreign keys to the lists:
// an entry deleted meanwhile is named by the kept name when a restore is refused.
const char c_sqlBinSchema[] =
    "CREATE TABLE IF NOT EXISTS BinIncomes (\n"
    "  ID INTEGER PRIMARY KEY,\n"
    "  OperationDate DATE NOT NULL,\n"
    "  TypeID INTEGER NOT NULL,\n"
    "  TypeName TEXT NOT NULL DEFAULT '',\n"
    "  CashTypeID INTEGER NOT NULL,\n"
    "  CashTypeName TEXT NOT NULL DEFAULT '',\n"
    "  SumValue REAL NOT NULL DEFAULT 0,\n"
    "  Planned INTEGER NOT NULL DEFAULT 0,\n"
    "  Description TEXT NOT NULL DEFAULT '',\n"
    "  DeletedAt TEXT NOT NULL\n"
    ");\n"
    "CREATE TABLE IF NOT EXISTS BinExpenses (\n"
    "  ID INTEGER PRIMARY KEY,\n"
    "  OperationDate DATE NOT NULL,\n"
    "  TypeID INTEGER NOT NULL,\n"
    "  TypeName TEXT NOT NULL DEFAULT '',\n"
    "  CashTypeID INTEGER NOT NULL,\n"
    "  CashTypeName TEXT NOT NULL DEFAULT '',\n"
    "  SumValue REAL NOT NULL DEFAULT 0,\n"
    "  Planned INTEGER NOT NULL DEFAULT 0,\n"
    "  Description TEXT NOT NULL DEFAULT '',\n"
    "  Tags TEXT NOT NULL DEFAULT '',\n"
    "  DeletedAt TEXT NOT NULL\n"
    ");\n"
    "CREATE TABLE IF NOT EXISTS BinTransfers (\n"
    "  ID INTEGER PRIMARY KEY,\n"
    "  OperationDate DATE NOT NULL,\n"
    "  SrcCashTypeID INTEGER NOT NULL,\n"
    "  SrcCashTypeName TEXT NOT NULL DEFAULT '',\n"
    "  DstCashTypeID INTEGER NOT NULL,\n"
    "  DstCashTypeName TEXT NOT NULL DEFAULT '',\n"
    "  SumValue REAL NOT NULL DEFAULT 0,\n"
    "  Planned INTEGER NOT NULL DEFAULT 0,\n"
    "  Description TEXT NOT NULL DEFAULT '',\n"
    "  DeletedAt TEXT NOT NULL\n"
    ");\n"
    "CREATE TABLE IF NOT EXISTS BinExpensesTags (\n"
    "  OwnerID INTEGER NOT NULL REFERENCES BinExpenses(ID) ON DELETE CASCADE,\n"
    "  TagID INTEGER NOT NULL,\n"
    "  TagName TEXT NOT NULL DEFAULT ''\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS IX_BinExpensesTags_Owner ON BinExpensesTags(OwnerID);\n"
    "CREATE INDEX IF NOT EXISTS IX_BinExpensesTags_Tag ON BinExpensesTags(TagID);\n";

// Requires nothing open: a savepoint works on its own or within the caller's transaction.
void CreateBinTables(sqlite3 *db)
{
    ExecScript(db, "SAVEPOINT bin_schema");
    try {
        ExecScript(db, c_sqlBinSchema);
        ExecScript(db, "RELEASE bin_schema");
    } catch (...) {
        // Rolling back to the savepoint keeps it open, so it is released as well; neither result
        // is checked, so the original exception propagates and any outer transaction keeps its
        // earlier work.
        sqlite3_exec(db, "ROLLBACK TO bin_schema", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE bin_schema", nullptr, nullptr, nullptr);
        throw;
    }
}
