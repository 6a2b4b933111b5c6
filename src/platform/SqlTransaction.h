#pragma once

#include "platform/Exception.h"

class TSqlConnection;

// Makes a save whole: begins a transaction on `connection`; the destructor
// rolls it back unless Commit ran, so an exception never leaves half a save.
// A guard inside another one is a savepoint: its rollback undoes only its own
// writes, and nothing is kept until the outermost guard commits.
// TConnection has BeginTransaction, CommitTransaction and RollbackTransaction.
template <typename TConnection>
class TTransactionGuard
{
public:
    explicit TTransactionGuard(TConnection &connection) : FConnection(connection)
    {
        FConnection.BeginTransaction();
    }
    ~TTransactionGuard()
    {
        if (FDone)
            return;
        try {
            FConnection.RollbackTransaction();
        } catch (...) {
            // A destructor never throws; the connection keeps its own count right.
        }
    }
    TTransactionGuard(const TTransactionGuard &) = delete;
    TTransactionGuard &operator=(const TTransactionGuard &) = delete;

    // Raises EDatabaseError when called twice or when the engine refuses; the
    // transaction is then rolled back by the destructor.
    void Commit()
    {
        if (FDone)
            throw EDatabaseError(QStringLiteral("Транзакция уже подтверждена"));
        FConnection.CommitTransaction();
        FDone = true;
    }

private:
    TConnection &FConnection;
    bool FDone = false;
};

// The guard on the engine's own connection.
using TTransaction = TTransactionGuard<TSqlConnection>;
