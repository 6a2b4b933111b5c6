/*
 * Wraps the engine connection behind IDBConnection and hands out TDBQuery result sets that share
 * it. Each query statement, including the connection's own ExecSQL and GetLastIdentity, first
 * calls CheckRestored. CheckRestored consults a TRestoreWatch attached to the SQLite handle on
 * every Connect. ExecSQL gives a lone statement its own transaction when none is open. ChangeCount
 * adds the current handle's SQLite total of changed rows to the totals kept from handles closed by
 * earlier reconnects. Queries hold a reference to the engine connection and a raw pointer back to
 * this object.
 */
#include "db/DBEngine.Core.h"

#include "db/Constants.h"
#include "db/DBEngine.Backup.h"
#include "platform/Exception.h"

#include <optional>
#include <sqlite3.h>

namespace
{

// Message of the EDatabaseRestored raised by CheckRestored, shown to the user after the watch has
// accepted the restored contents.
const QString c_msgDatabaseRestored =
    QStringLiteral("Базу данных восстановили из резервной копии, пока программа с ней работала "
                   "(другая копия Tallyset или программа tallyset-db). Последнее действие не выполнено: "
                   "данные на экране перечитаны из восстановленной базы, повторите его при необходимости.");

} // namespace

TDBConnection::TDBConnection()
    : FDB(std::make_unique<TSqlConnection>())
{
}

TDBConnection::~TDBConnection()
{
    // Drops the watch explicitly while the engine handle it was made on still exists.
    FWatch.reset();
}

IDBConnectionPtr TDBConnection::Create()
{
    return std::make_shared<TDBConnection>();
}

bool TDBConnection::Connect(const QString &connectionString)
{
    // The watch belongs to the old handle, so it goes before that handle closes.
    FWatch.reset();
    if (FDB->Connected()) {
        // sqlite3_total_changes64 counts per handle and starts again at 0 on a new one, so the old
        // count is banked: 5 changes, then a reconnect and 2 more, gives ChangeCount 7.
        FEarlierChanges += sqlite3_total_changes64(FDB->Handle());
        FDB->Close();
    }
    FDB->Open(connectionString);
    try {
        // Without a watch no restore could be detected, so a failure here closes the fresh
        // connection and rethrows.
        FWatch = std::make_unique<TRestoreWatch>(FDB->Handle());
    } catch (...) {
        FDB->Close();
        throw;
    }
    return FDB->Connected();
}

IQueryPtr TDBConnection::CreateQuery()
{
    return std::make_shared<TDBQuery>(*FDB, this);
}

int TDBConnection::ExecSQL(const QString &sql)
{
    std::optional<TTransaction> transaction;
    // Only a statement outside any open level gets a transaction of its own; inside one it joins
    // the caller's, and the caller commits or rolls back.
    if (FDB->Connected() && FDB->TransactionDepth() == 0)
        transaction.emplace(*FDB);
    TDBQuery query(*FDB, this);
    query.ExecSQL(sql);
    // Read right after the statement, before the commit, as the rows changed by this statement.
    const int changed = sqlite3_changes(FDB->Handle());
    if (transaction)
        transaction->Commit();
    return changed;
}

int TDBConnection::GetLastIdentity()
{
    TDBQuery query(*FDB, this);
    query.Open(c_sqlGetNewIdentity);
    TDataSet *data = query.GetData();
    // A result with no column or no row yields 0.
    if (data->FieldCount() == 0 || data->IsEmpty())
        return 0;
    return data->Fields(0)->AsInteger();
}

bool TDBConnection::IsActive()
{
    return FDB->Connected();
}

void TDBConnection::BeginTransaction()
{
    FDB->BeginTransaction();
}

void TDBConnection::CommitTransaction()
{
    FDB->CommitTransaction();
}

void TDBConnection::RollbackTransaction()
{
    FDB->RollbackTransaction();
}

void TDBConnection::CheckRestored()
{
    // Before Connect there is no watch, so nothing is checked.
    if (!FWatch || !FWatch->Restored())
        return;
    // Accepted before the handler and the raise, so the next statement runs on the restored file
    // instead of raising again.
    FWatch->Accept();
    if (FRestoredHandler)
        FRestoredHandler();
    throw EDatabaseRestored(c_msgDatabaseRestored);
}

void TDBConnection::AcceptRestore()
{
    if (FWatch)
        FWatch->Accept();
}

qint64 TDBConnection::ChangeCount() const
{
    // While closed, only the banked counts of earlier handles remain.
    return FEarlierChanges + (FDB->Connected() ? sqlite3_total_changes64(FDB->Handle()) : 0);
}

TDBQuery::TDBQuery(TSqlConnection &connection, TDBConnection *owner)
    : FQuery(std::make_unique<TDataSet>()), FConnection(connection), FOwner(owner)
{
}

TDBQuery::~TDBQuery() = default;

void TDBQuery::Open(const QString &sql)
{
    // Closed first, so if the select fails the query stays closed and shows no stale rows.
    FQuery->Close();
    // A query made without an owner skips the restore check.
    if (FOwner)
        FOwner->CheckRestored();
    std::shared_ptr<TRowSet> rows = FConnection.Select(sql);
    FQuery->Open(std::move(rows));
}

bool TDBQuery::Active()
{
    return FQuery->Active();
}

bool TDBQuery::IsEmpty()
{
    return FQuery->IsEmpty();
}

void TDBQuery::LocateByID(int id)
{
    // A closed query ignores the request.
    if (!FQuery->Active())
        return;
    FQuery->Locate(c_fldID, id);
}

void TDBQuery::ToStrings(const QString &idFieldName, const QString &nameFieldName, TStrings &dst)
{
    // Walks every row from the first; the cursor is left at the end, and dst holds the rows' names
    // with their IDs as objects.
    FQuery->First();
    dst.Clear();
    TField *idField = FQuery->FieldByName(idFieldName);
    TField *nameField = FQuery->FieldByName(nameFieldName);
    while (!FQuery->Eof()) {
        dst.AddObject(nameField->AsString(), idField->AsInteger());
        FQuery->Next();
    }
}

void TDBQuery::Sort(const QString &sortStr)
{
    if (!FQuery->Active())
        throw EDatabaseError(QStringLiteral("Dataset not open"));
    // Remembers the row by ID so the same row is current after the reorder.
    SavePosition();
    FQuery->SetSort(sortStr);
    RestorePosition();
}

void TDBQuery::Filter(const QString &filterStr)
{
    // Clearing a filter that is already empty is skipped.
    if (filterStr.isEmpty() && FQuery->Filter().isEmpty())
        return;
    FQuery->SetFilter(filterStr);
}

void TDBQuery::SavePosition()
{
    // A closed query or one without an ID column yields -1, an empty one 0, otherwise the current
    // row's ID.
    TField *id = FQuery->Active() ? FQuery->FindField(c_fldID) : nullptr;
    if (!id)
        FKeyID = -1;
    else if (FQuery->IsEmpty())
        FKeyID = 0;
    else
        FKeyID = id->AsInteger();
}

void TDBQuery::RestorePosition()
{
    // Only a positive ID is sought; -1 and 0 leave the cursor where the data set put it.
    if (FKeyID > 0)
        LocateByID(FKeyID);
}

void TDBQuery::ExecSQL(const QString &sql)
{
    if (FOwner)
        FOwner->CheckRestored();
    FConnection.Execute(sql);
}
