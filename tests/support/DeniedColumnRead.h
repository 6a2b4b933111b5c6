#pragma once

#include <QByteArray>
#include <sqlite3.h>

// While alive, a statement prepared on `db` that reads `table`.`column` fails
// with the engine's "not authorized": a query that can no longer be opened.
class TDeniedColumnRead
{
public:
    TDeniedColumnRead(sqlite3 *db, const char *table, const char *column) : FDB(db), FTable(table), FColumn(column)
    {
        sqlite3_set_authorizer(FDB, &Authorize, this);
    }
    ~TDeniedColumnRead() { sqlite3_set_authorizer(FDB, nullptr, nullptr); }
    TDeniedColumnRead(const TDeniedColumnRead &) = delete;
    TDeniedColumnRead &operator=(const TDeniedColumnRead &) = delete;

private:
    static int Authorize(void *self, int action, const char *table, const char *column, const char *, const char *)
    {
        const auto *denied = static_cast<const TDeniedColumnRead *>(self);
        const bool hit = action == SQLITE_READ && denied->FTable == table && denied->FColumn == column;
        return hit ? SQLITE_DENY : SQLITE_OK;
    }

    sqlite3 *FDB;
    QByteArray FTable;
    QByteArray FColumn;
};
