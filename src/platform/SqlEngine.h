#pragma once

#include "platform/DateTime.h"
#include "platform/RowSet.h"
#include "platform/SqlTransaction.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

struct sqlite3;

// One SQLite connection that runs the program's Jet-dialect statements.
// Open parses the connection string, opens the file named by "Data Source"
// read-write and never creates it (a missing, read-only or foreign file raises
// EDatabaseError naming the file); switches double-quoted strings off, turns
// foreign keys on, registers the Unicode case-insensitive like() and the name
// collation, uses a write-ahead log and waits up to ten seconds for a lock
// another running program holds. Every error raises EDatabaseError with the
// engine's text. A connection is used from one thread at a time.
class TSqlConnection
{
public:
    TSqlConnection();
    ~TSqlConnection();
    TSqlConnection(const TSqlConnection &) = delete;
    TSqlConnection &operator=(const TSqlConnection &) = delete;

    void Open(const QString &connectionString);
    void Close();
    bool Connected() const { return FDb != nullptr; }

    // Runs one statement that returns no rows.
    void Execute(const QString &jetSql);
    // Runs one statement and fetches all of its rows.
    std::shared_ptr<TRowSet> Select(const QString &jetSql);
    qint64 LastInsertId() const;

    // Nested transactions: the outermost level is BEGIN IMMEDIATE (the write
    // lock is taken at once), inner levels are savepoints. Commit or Rollback
    // without an open level raises EDatabaseError; TTransaction guards them.
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    int TransactionDepth() const { return FTransactionDepth; }

    // For the schema code, tests and benchmarks.
    sqlite3 *Handle() const { return FDb; }
    QString FileName() const { return FFileName; }

    // Registers the program's functions and collation on any SQLite handle
    // (used by Open and by tools that open a file with plain sqlite3). The
    // collation orders names as TNameOrder does in the locale of this call.
    static void RegisterFunctions(sqlite3 *db);

private:
    // The open handle; raises EDatabaseError when the connection is closed.
    sqlite3 *OpenHandle() const;
    // Runs SQLite's own SQL text (no translation); raises with the engine's text.
    static void ExecPlain(sqlite3 *db, const char *sql);

    sqlite3 *FDb = nullptr;
    QString FFileName;
    int FTransactionDepth = 0;
};

// The value of "Data Source" in a connection string ("Key=Value;..." pairs,
// keys case-insensitive, the value taken as plain text up to the next ";").
QString ConnectionStringDataSource(const QString &connectionString);
