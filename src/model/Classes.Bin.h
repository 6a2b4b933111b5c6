#pragma once

#include "model/Classes.History.h"

#include <QDateTime>
#include <QVector>

// One record in the bin, with the names its entries had when it was deleted.
struct TBinEntry
{
    TJournalKind Kind = jkIncomes;
    int ID = -1;
    TDateTime Date = 0;
    double Sum = 0;
    bool Planned = false;
    QString Link1Name; // cash type; the source of a transfer
    QString Link2Name; // kind; the destination of a transfer
    QString Description;
    QString Tags;
    QDateTime DeletedAt;
};

// The bin of deleted journal records. Journals put their deleted records into
// it (TCommonJournal::DeleteRecord); records come back with their IDs, links
// and tags through the same step that undoes a delete.
class TBin
{
public:
    explicit TBin(IDBConnectionPtr db);

    // Every record in the bin, the latest deleted first.
    QVector<TBinEntry> Entries();
    // Puts the record back into its journal in one transaction and records
    // that as a change of the history. Raises EHistoryConflict, with nothing
    // written, when the bin no longer has it, its ID is taken, or a list entry
    // it needs is gone (the message names the list and the entry).
    void Restore(TJournalKind kind, int id);
    // Empties the bin, in one transaction.
    void Clear();
    // Removes the records deleted before `before`; returns how many.
    int Purge(const QDateTime &before);

private:
    IDBConnectionPtr FDB;
};
