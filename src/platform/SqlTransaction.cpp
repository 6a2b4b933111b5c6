#include "platform/SqlTransaction.h"

#include "platform/SqlEngine.h"

#include <QByteArray>
#include <sqlite3.h>

// The outermost level takes the write lock at once (BEGIN IMMEDIATE), so a
// second running program waits for it instead of failing half-way; inner
// levels are savepoints.
void TSqlConnection::BeginTransaction()
{
    sqlite3 *db = OpenHandle();
    if (sqlite3_get_autocommit(db))
        FTransactionDepth = 0;
    if (FTransactionDepth == 0)
        ExecPlain(db, "BEGIN IMMEDIATE");
    else
        ExecPlain(db, QByteArray("SAVEPOINT sp").append(QByteArray::number(FTransactionDepth)).constData());
    ++FTransactionDepth;
}

void TSqlConnection::CommitTransaction()
{
    sqlite3 *db = OpenHandle();
    if (FTransactionDepth == 0 || sqlite3_get_autocommit(db)) {
        FTransactionDepth = 0;
        throw EDatabaseError(QStringLiteral("Нет открытой транзакции"));
    }
    if (FTransactionDepth == 1)
        ExecPlain(db, "COMMIT");
    else
        ExecPlain(db, QByteArray("RELEASE sp").append(QByteArray::number(FTransactionDepth - 1)).constData());
    --FTransactionDepth;
}

void TSqlConnection::RollbackTransaction()
{
    sqlite3 *db = OpenHandle();
    // The engine may have rolled everything back by itself after an I/O error.
    if (FTransactionDepth == 0 || sqlite3_get_autocommit(db)) {
        const bool had = FTransactionDepth > 0;
        FTransactionDepth = 0;
        if (!had)
            throw EDatabaseError(QStringLiteral("Нет открытой транзакции"));
        return;
    }
    if (FTransactionDepth == 1) {
        ExecPlain(db, "ROLLBACK");
    } else {
        const QByteArray name = QByteArray("sp").append(QByteArray::number(FTransactionDepth - 1));
        ExecPlain(db, QByteArray("ROLLBACK TO ").append(name).append("; RELEASE ").append(name).constData());
    }
    --FTransactionDepth;
}
