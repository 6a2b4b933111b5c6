/*
 * Reads and maintains the bin of deleted journal records. Entries lists the bin's rows for
 * display. Restore hands a bin record to the history as a record step that comes back via the bin.
 * Clear and Purge delete bin rows directly, each in one transaction and without an undo step.
 */
#include "model/Classes.Bin.h"

#include "platform/Format.h"

namespace
{

// Must match the text PutIntoBin stores as the deletion moment, since Entries parses it back and
// Purge builds its cut-off in it.
const QString c_BinTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

TBin::TBin(IDBConnectionPtr db) : FDB(std::move(db)) {}

QVector<TBinEntry> TBin::Entries()
{
    QVector<TBinEntry> entries;
    IQueryPtr q = FDB->CreateQuery();
    q->Open(c_sqlBinGetRecords);
    TDataSet *data = q->GetData();
    for (data->First(); !data->Eof(); data->Next()) {
        TBinEntry entry;
        // The stored kind is clamped to 0..2, the range the kind-indexed tables accept; e.g. 5
        // reads as 2 and -1 as 0.
        entry.Kind = TJournalKind(qBound(0, data->FieldByName(QStringLiteral("Kind"))->AsInteger(), 2));
        entry.ID = data->FieldByName(c_fldID)->AsInteger();
        entry.Date = data->FieldByName(c_fldOperationDate)->AsDateTime();
        entry.Sum = data->FieldByName(c_fldSumValue)->AsFloat();
        entry.Planned = data->FieldByName(c_fldPlanned)->AsInteger() == 1;
        entry.Link1Name = data->FieldByName(QStringLiteral("Link1Name"))->AsString();
        entry.Link2Name = data->FieldByName(QStringLiteral("Link2Name"))->AsString();
        entry.Description = data->FieldByName(c_fldDescription)->AsString();
        entry.Tags = data->FieldByName(c_fldTags)->AsString();
        // A DeletedAt text in any other format gives an invalid QDateTime rather than an error.
        entry.DeletedAt = QDateTime::fromString(data->FieldByName(QStringLiteral("DeletedAt"))->AsString(), c_BinTimeFormat);
        entries << entry;
    }
    return entries;
}

void TBin::Restore(TJournalKind kind, int id)
{
    // The bin copy is the target state, so the forward step from absent to this image takes the
    // record out of the bin and fails if the journal's reread differs from it.
    const std::optional<TRecordImage> image = ReadRecordImage(*FDB, kind, id, true);
    if (!image)
        throw EHistoryConflict(Format(c_msgBinRecordGone, {Format(c_intfHistoryRestoreID, {c_intfHistoryRecordOf[kind], id})}));
    THistory::Perform(FDB, std::make_shared<TRecordStep>(kind, std::nullopt, image, true),
                      RecordChangeText(c_intfHistoryRestore, *image), {kind, id, {}});
}

void TBin::Clear()
{
    TDBTransaction transaction(*FDB);
    for (const QString &table : {c_tbBinExpensesTags, c_tbBinIncomes, c_tbBinExpenses, c_tbBinTransfers})
        FDB->ExecSQL(Format(c_sqlBinClear, {table}));
    transaction.Commit();
}

int TBin::Purge(const QDateTime &before)
{
    const QString moment = before.toString(c_BinTimeFormat);
    int removed = 0;
    TDBTransaction transaction(*FDB);
    for (const QString &table : {c_tbBinIncomes, c_tbBinExpenses, c_tbBinTransfers})
        removed += FDB->ExecSQL(Format(c_sqlBinPurge, {table, moment}));
    transaction.Commit();
    return removed;
}
