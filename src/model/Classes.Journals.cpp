/*
 * Implements the income, expense and transfer journals on one shared base, together with the
 * manager of expense tags. Each save runs inside a history scope and a database transaction, in
 * this order: the row statement, then SaveDetails (tags for expenses), then a history step built
 * from record images read before and after, then the transaction's commit, and only then the
 * history's commit. The list query is refreshed after that block closes, so a failing refresh
 * cannot undo a stored save; it is reported as ESavedNotShown. The subclasses differ only in the
 * table, statements, link order and column names their constructors set.
 */
#include "model/Classes.Journals.h"

#include "db/Constants.h"
#include "db/Utils.h"
#include "model/Classes.History.h"
#include "platform/Exception.h"
#include "platform/Format.h"

#include <QSet>

TCommonJournal::TCommonJournal(IDBConnectionPtr db, IParametricQueryPtr q)
    : TTallysetCustomJournal(std::move(db), std::move(q))
{
}

QVariantList TCommonJournal::SaveArgs(const TJournalRecord &rec) const
{
    // With FSecondLinkFirst set, Link2's ID goes first. For an income, whose Link1 is read from
    // the cash-type column and Link2 from the type column, the arguments start with the type ID
    // and then the cash ID. Transfers keep Link1 first.
    const TLink &first = FSecondLinkFirst ? rec.Link2 : rec.Link1;
    const TLink &second = FSecondLinkFirst ? rec.Link1 : rec.Link2;
    // Planned is written as 1 or 0, the date goes through MSAccessDate, and the description goes
    // through QuotedProcess before it is formatted into the statement.
    return {first.ID, second.ID, MSAccessDate(rec.Date), rec.Sum, rec.Planned ? 1 : 0, QuotedProcess(rec.Description)};
}

void TCommonJournal::RefreshAfterSave(int id)
{
    // This runs only once the save is committed. Any Exception from the reopen or the locate is
    // rewrapped with its message, so callers can tell a stored record that failed to show apart
    // from a failed save.
    try {
        FQuery->Refresh();
        FQuery->GetQuery()->LocateByID(id);
    } catch (const Exception &e) {
        throw ESavedNotShown(Format(c_msgSavedButNotShown, {e.Message()}));
    }
}

TJournalRecord TCommonJournal::AddRecord(const TJournalRecord &rec)
{
    // SQL amounts need "."; the process keeps it from here on.
    UseDotDecimalSeparator();
    TJournalRecord result = rec;
    {
        // The history scope opens before the transaction and commits after it, so a history step
        // is kept only once the data it describes is committed. An exception before
        // transaction.Commit skips both commits.
        THistory::TScope history(FDB.get());
        TDBTransaction transaction(*FDB);
        FDB->ExecSQL(Format(FNewRecordSQL, SaveArgs(rec)));
        // The identity is read inside the transaction, right after the insert. It is the ID that
        // SaveDetails and the history image then use.
        result.ID = FDB->GetLastIdentity();
        SaveDetails(result, result.ID);
        // before is none and afterID is the new ID, so RecordHistory records an add.
        const QString change = RecordHistory(history, std::nullopt, result.ID, false);
        transaction.Commit();
        history.Commit(change, {GetKind(), result.ID, {}});
    }
    // This sits outside the block, so the transaction and the history scope are both closed before
    // the query reopens.
    RefreshAfterSave(result.ID);
    return result;
}

void TCommonJournal::UpdateRecord(const TJournalRecord &rec)
{
    UseDotDecimalSeparator();
    // When no row matched, the query is still refreshed so the vanished operation leaves the list
    // before the error is raised.
    if (!WriteUpdate(rec)) {
        FQuery->Refresh();
        throw Exception(c_msgRecordNoLongerExists);
    }
    RefreshAfterSave(rec.ID);
}

bool TCommonJournal::WriteUpdate(const TJournalRecord &rec)
{
    THistory::TScope history(FDB.get());
    TDBTransaction transaction(*FDB);
    // The before image is read only while a history is active, and it must be read before the
    // update overwrites the row.
    const std::optional<TRecordImage> before =
        history.Active() ? ReadRecordImage(*FDB, GetKind(), rec.ID) : std::nullopt;
    QVariantList args = SaveArgs(rec);
    args << rec.ID;
    // Zero affected rows means no stored operation has rec.ID. Returning here skips SaveDetails
    // and leaves Commit uncalled on both the transaction and the history.
    if (FDB->ExecSQL(Format(FUpdateRecordSQL, args)) == 0)
        return false;
    SaveDetails(rec, rec.ID);
    const QString change = RecordHistory(history, before, rec.ID, false);
    transaction.Commit();
    history.Commit(change, {GetKind(), rec.ID, {}});
    return true;
}

void TCommonJournal::DeleteRecord(int id)
{
    TDataSet *data = FQuery->GetQuery()->GetData();
    // The 1-based position is taken before the delete, and SetRecNo clamps it after the refresh.
    // With five rows and the fifth deleted, row four becomes current; otherwise the row that
    // followed moves into the freed number.
    const int recNo = data->Active() ? data->RecNo() : 0;
    {
        // The record goes into the bin with its links, as one whole.
        THistory::TScope history(FDB.get());
        TDBTransaction transaction(*FDB);
        const std::optional<TRecordImage> before =
            history.Active() ? ReadRecordImage(*FDB, GetKind(), id) : std::nullopt;
        // When PutIntoBin returns false, the row is deleted by its ID instead.
        if (!TRecordStep::PutIntoBin(*FDB, GetKind(), id))
            FDB->ExecSQL(Format(c_sqlDeleteRecordByID, {FTableName, id}));
        // afterID -1 makes the step a delete. Without a before image (no history) no step is added
        // and the change text stays empty.
        const QString change = before ? RecordHistory(history, before, -1, true) : QString();
        transaction.Commit();
        history.Commit(change, {GetKind(), id, {}});
    }
    FQuery->Refresh();
    // recNo is 0 when the data was closed, and an empty result has no row to move to.
    if (!FQuery->GetQuery()->IsEmpty() && recNo > 0)
        data->SetRecNo(recNo);
}

void TCommonJournal::DeleteCurrentRecord()
{
    DeleteRecord(GetCurrentRecord().ID);
}

TJournalRecord TCommonJournal::GetCurrentRecord()
{
    IQueryPtr q = FQuery->GetQuery();
    // A closed or empty query yields a new record dated now rather than raising.
    if (!q->Active() || q->IsEmpty())
        return TJournalRecord::Create(Now());
    TDataSet *data = q->GetData();
    TJournalRecord rec;
    rec.ID = data->FieldByName(c_fldID)->AsInteger();
    rec.Date = data->FieldByName(c_fldOperationDate)->AsDateTime();
    // Any stored value other than 1 reads as not planned.
    rec.Planned = data->FieldByName(c_fldPlanned)->AsInteger() == 1;
    rec.Description = data->FieldByName(c_fldDescription)->AsString();
    rec.Sum = data->FieldByName(c_fldSumValue)->AsFloat();
    // The link columns are set by the subclass, so Link1 and Link2 mean the same sides here as in
    // SaveArgs.
    rec.Link1 = TLink::Create(data->FieldByName(FLink1IDField)->AsInteger(), data->FieldByName(FLink1NameField)->AsString());
    rec.Link2 = TLink::Create(data->FieldByName(FLink2IDField)->AsInteger(), data->FieldByName(FLink2NameField)->AsString());
    ReadDetails(data, rec);
    return rec;
}

ITagsManagerPtr TCommonJournal::GetTagsManager()
{
    // Each call builds a new manager, and its constructor reopens its own tags list.
    return std::make_shared<TTagsManager>(FDB, this);
}

void TCommonJournal::SetLib(ITallysetLibPtr lib1, ITallysetLibPtr lib2)
{
    FLibs[0] = std::move(lib1);
    FLibs[1] = std::move(lib2);
}

ITallysetLibPtr TCommonJournal::GetLib(int index)
{
    // Only 0 and 1 are valid, the two slots that SetLib fills.
    if (index < 0 || index > 1)
        throw Exception(Format(QStringLiteral("List index out of bounds (%d)"), {index}));
    return FLibs[index];
}

QString TCommonJournal::RecordHistory(THistory::TScope &history, const std::optional<TRecordImage> &before, int afterID,
                                      bool viaBin)
{
    if (!history.Active())
        return QString();
    const std::optional<TRecordImage> after =
        afterID > 0 ? ReadRecordImage(*FDB, GetKind(), afterID) : std::nullopt;
    // A save that changed nothing is no change to undo.
    if (before && after && *before == *after)
        return QString();
    // No before image means an add, no after image means a delete, and both mean an edit. The text
    // is built from the after image, or from the before image for a delete.
    history.Add(std::make_shared<TRecordStep>(GetKind(), before, after, viaBin));
    if (!before)
        return RecordChangeText(c_intfHistoryAdd, *after);
    return RecordChangeText(after ? c_intfHistoryEdit : c_intfHistoryDelete, after ? *after : *before);
}

// The base journal writes and reads nothing beyond its own row; TExpensesJournal overrides both
// hooks for tags.
void TCommonJournal::SaveDetails(const TJournalRecord &, int) {}

void TCommonJournal::ReadDetails(TDataSet *, TJournalRecord &) {}

TIncomesJournal::TIncomesJournal(IDBConnectionPtr db, IParametricQueryPtr q) : TCommonJournal(std::move(db), std::move(q))
{
    FTableName = c_tbJrIncomes;
    FNewRecordSQL = c_sqlJrIncomesNewRecord;
    FUpdateRecordSQL = c_sqlJrIncomesUpdateRecord;
    // Incomes, like expenses, put the type ID before the cash type ID in their statements.
    FSecondLinkFirst = true;
    FLink1IDField = c_fldCashTypeID;
    FLink1NameField = c_fldCashTypeName;
    FLink2IDField = c_fldTypeID;
    FLink2NameField = c_fldTypeName;
    FQuery->SetSQL(c_sqlJrIncomesGetRecords);
}

std::shared_ptr<TCommonJournal> TIncomesJournal::New(IDBConnectionPtr db, IParametricQueryPtr q)
{
    return std::make_shared<TIncomesJournal>(std::move(db), std::move(q));
}

TExpensesJournal::TExpensesJournal(IDBConnectionPtr db, IParametricQueryPtr q) : TCommonJournal(std::move(db), std::move(q))
{
    FTableName = c_tbJrExpenses;
    FNewRecordSQL = c_sqlJrExpensesNewRecord;
    FUpdateRecordSQL = c_sqlJrExpensesUpdateRecord;
    FSecondLinkFirst = true;
    FLink1IDField = c_fldCashTypeID;
    FLink1NameField = c_fldCashTypeName;
    FLink2IDField = c_fldTypeID;
    FLink2NameField = c_fldTypeName;
    FQuery->SetSQL(c_sqlJrExpensesGetRecords);
}

std::shared_ptr<TCommonJournal> TExpensesJournal::New(IDBConnectionPtr db, IParametricQueryPtr q)
{
    return std::make_shared<TExpensesJournal>(std::move(db), std::move(q));
}

void TExpensesJournal::SaveDetails(const TJournalRecord &rec, int id)
{
    // The save refreshes the journal itself once everything is written.
    TTagsManager(FDB, this).WriteTags(rec.Tags, id);
}

void TExpensesJournal::ReadDetails(TDataSet *data, TJournalRecord &rec)
{
    // Tags come back as the text that WriteTags stored, not rebuilt from the links.
    rec.Tags = data->FieldByName(c_fldTags)->AsString();
}

TTransfersJournal::TTransfersJournal(IDBConnectionPtr db, IParametricQueryPtr q)
    : TCommonJournal(std::move(db), std::move(q))
{
    FTableName = c_tbJrTransfers;
    FNewRecordSQL = c_sqlJrTransfersNewRecord;
    FUpdateRecordSQL = c_sqlJrTransfersUpdateRecord;
    // Transfers keep Link1 (source cash) before Link2 (destination cash) in their statements.
    FSecondLinkFirst = false;
    FLink1IDField = c_fldSrcCashTypeID;
    FLink1NameField = c_fldSrcCashTypeName;
    FLink2IDField = c_fldDstCashTypeID;
    FLink2NameField = c_fldDstCashTypeName;
    FQuery->SetSQL(c_sqlJrTransfersGetRecords);
}

std::shared_ptr<TCommonJournal> TTransfersJournal::New(IDBConnectionPtr db, IParametricQueryPtr q)
{
    return std::make_shared<TTransfersJournal>(std::move(db), std::move(q));
}

TTagsManager::TTagsManager(IDBConnectionPtr db, TCommonJournal *owner)
    : FJournal(owner), FDB(std::move(db)), FTags(std::make_shared<TTagsLib>(FDB))
{
    // The tags list's own view is opened as soon as the manager exists.
    FTags->Refresh();
}

void TTagsManager::GetTagsByType(int typeID, TStrings &dst)
{
    IQueryPtr q = FDB->CreateQuery();
    q->Open(Format(c_sqlTagsGetRecords, {typeID}));
    q->ToStrings(c_fldID, c_fldName, dst);
}

void TTagsManager::SaveTags(const QString &tags, int ownerID)
{
    WriteTags(tags, ownerID);
    // The refresh follows WriteTags' commit, so a failed reopen still leaves the tags stored.
    FJournal->RefreshAfterSave(ownerID);
}

void TTagsManager::WriteTags(const QString &tags, int ownerID)
{
    TDBTransaction transaction(*FDB);
    // All links of the owner are deleted first and then rebuilt from the text, so a tag dropped
    // from the text loses its link.
    FDB->ExecSQL(Format(c_sqlTagsDeleteRecords, {ownerID}));
    QSet<QString> seenNames;
    QSet<int> linkedIDs;
    // For "food, Food , ,food" the items trim to "food", "Food", "" and "food". The empty one is
    // skipped, both later spellings fold onto the first, and one link is written.
    IStringIteratorPtr it = TStringIterator::New(tags);
    while (it->Next())
    {
        // Blanks around an item are not part of the tag's name.
        const QString name = it->Current().trimmed();
        // An empty item would be a tag that looks like "no tag" in every report.
        if (name.isEmpty())
            continue;
        // A tag named twice is linked once, or the by-tag report counts the expense twice.
        const QString folded = name.toCaseFolded();
        // Comparison uses the case-folded name, but the tag is looked up and added under the name
        // as typed.
        if (seenNames.contains(folded))
            continue;
        seenNames.insert(folded);
        // An ID of zero or below means no stored tag has that name; AddLibRecord then inserts it
        // and sets tag.ID.
        TLibRecord tag = TLibRecord::Create(name, FTags->GetRecordID(name));
        if (tag.ID <= 0)
            FTags->AddLibRecord(tag);
        // Two names that fold differently can still resolve to the same stored tag, and the ID set
        // keeps that tag from being linked twice.
        if (linkedIDs.contains(tag.ID))
            continue;
        linkedIDs.insert(tag.ID);
        FDB->ExecSQL(Format(c_sqlTagsNewRecord, {ownerID, tag.ID}));
    }
    // The text is stored as given, untrimmed and with any repeats, after its links are written.
    FDB->ExecSQL(Format(c_sqlTagsUpdateRecord, {QuotedProcess(tags), ownerID}));
    transaction.Commit();
}
