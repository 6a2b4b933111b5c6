#pragma once

#include "db/DBEngine.Interfaces.h"
#include "platform/SqlEngine.h"

#include <functional>
#include <memory>

class TRestoreWatch;

// Raised instead of running a statement when a backup copy was put in place of
// the file since the connection last looked (by another running program or the
// tool, or by this program through connections of its own): what the program
// shows and was about to write belongs to the replaced contents. The connection
// takes the restored contents as seen, so the next statement runs on them.
class EDatabaseRestored : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

// The one database connection: the engine connection it owns and the queries
// it hands out. Queries keep a plain reference to the engine connection, so
// the connection object must outlive every query it created.
class TDBConnection : public IDBConnection
{
public:
    TDBConnection();
    ~TDBConnection() override;
    static IDBConnectionPtr Create();

    bool Connect(const QString &connectionString) override;
    IQueryPtr CreateQuery() override;
    int ExecSQL(const QString &sql) override;
    int GetLastIdentity() override;
    bool IsActive() override;
    void BeginTransaction() override;
    void CommitTransaction() override;
    void RollbackTransaction() override;
    TSqlConnection &Engine() override { return *FDB; }

    // Every statement of the connection and of its queries first checks that
    // the file was not restored under it and raises EDatabaseRestored when it
    // was (a write outside a transaction takes the write lock before the check,
    // so no restore slips in between). `handler` runs just before the raise; it
    // must not run statements itself (post them).
    void SetRestoredHandler(std::function<void()> handler) { FRestoredHandler = std::move(handler); }
    // Raises EDatabaseRestored when the file was restored since the connection
    // last looked; does nothing while not connected.
    void CheckRestored();
    // The file's contents as they are now become the ones seen: for a restore
    // this program made itself and whose result it rereads.
    void AcceptRestore();
    // Rows the statements of this object inserted, updated or deleted since it
    // was made, over reconnections.
    qint64 ChangeCount() const;

private:
    std::unique_ptr<TSqlConnection> FDB;
    std::unique_ptr<TRestoreWatch> FWatch; // destroyed before the connection closes
    std::function<void()> FRestoredHandler;
    qint64 FEarlierChanges = 0;
};

// One fully fetched result set on a connection; keeps its position across
// reopening through the "ID" column.
class TDBQuery : public IQuery
{
public:
    // With `owner`, every statement first checks for a restore (CheckRestored).
    explicit TDBQuery(TSqlConnection &connection, TDBConnection *owner = nullptr);
    ~TDBQuery() override;

    TDataSet *GetData() override { return FQuery.get(); }
    // Closes, then runs `sql` and opens on its first row. On an engine error the
    // query stays closed and the error propagates.
    void Open(const QString &sql) override;
    bool Active() override;
    bool IsEmpty() override;
    void LocateByID(int id) override;
    void ToStrings(const QString &idFieldName, const QString &nameFieldName, TStrings &dst) override;
    // Raises EDatabaseError when the query is not open.
    void Sort(const QString &sortStr) override;
    void Filter(const QString &filterStr) override;
    void SavePosition() override;
    void RestorePosition() override;

    // Runs one statement without a result on the query's connection.
    void ExecSQL(const QString &sql);
    // The "ID" remembered by SavePosition: 0 for no row, -1 without an "ID" column.
    int KeyID() const { return FKeyID; }

private:
    std::unique_ptr<TDataSet> FQuery;
    TSqlConnection &FConnection;
    TDBConnection *FOwner;
    int FKeyID = 0;
};
