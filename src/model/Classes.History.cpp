/*
 * Records journal and list changes as reversible steps and replays them for undo and redo. A step
 * holds the states before and after, and each direction reads the file first, raising
 * EHistoryConflict when it differs from the expected state. THistory keeps an undo and a redo
 * stack per connection, found through a registry keyed by the connection's address. TScope gathers
 * one change's steps on a stack of open levels so nested saves fold into one change. RunChange
 * wraps every run in a transaction and turns conflicts and foreign-key errors into messages with
 * the change's text.
 */
#include "model/Classes.History.h"

#include "db/Utils.h"
#include "platform/Format.h"

#include <QDateTime>
#include <QHash>

namespace
{

// Never destroyed: a history held by a static object may end after every
// function-local static is gone.
QHash<const IDBConnection *, THistory *> &Registry()
{
    static auto *registry = new QHash<const IDBConnection *, THistory *>();
    return *registry;
}

bool IsTransfer(TJournalKind kind)
{
    return kind == jkTransfers;
}

QString Link1Column(TJournalKind kind)
{
    // Transfers link two cash types, source and destination; incomes and expenses link a cash type
    // and a kind.
    return IsTransfer(kind) ? c_fldSrcCashTypeID : c_fldCashTypeID;
}

QString Link2Column(TJournalKind kind)
{
    return IsTransfer(kind) ? c_fldDstCashTypeID : c_fldTypeID;
}

// The lists the two links point into, and the bin's columns keeping their names.
QString Link1List(TJournalKind)
{
    return c_tbCashTypes;
}

// Incomes and expenses point their second link into their own kind list; a transfer's destination
// falls through to the cash types.
QString Link2List(TJournalKind kind)
{
    switch (kind) {
    case jkIncomes:
        return c_tbIncomeTypes;
    case jkExpenses:
        return c_tbExpenseTypes;
    case jkTransfers:
        break;
    }
    return c_tbCashTypes;
}

// Compares case-insensitively; any table other than the three lists is named as the tags.
QString LibDisplayName(const QString &table)
{
    if (table.compare(c_tbIncomeTypes, Qt::CaseInsensitive) == 0)
        return c_nameLibIncomeTypes;
    if (table.compare(c_tbExpenseTypes, Qt::CaseInsensitive) == 0)
        return c_nameLibExpenseTypes;
    if (table.compare(c_tbCashTypes, Qt::CaseInsensitive) == 0)
        return c_nameLibCashTypes;
    return c_nameTags;
}

IQueryPtr Select(IDBConnection &db, const QString &sql)
{
    IQueryPtr q = db.CreateQuery();
    q->Open(sql);
    return q;
}

// None when the table has no row with this ID, which callers treat as the entry being gone.
std::optional<QString> ReadName(IDBConnection &db, const QString &table, int id)
{
    IQueryPtr q = Select(db, Format(c_sqlHistoryGetRecord, {table, id}));
    if (q->IsEmpty())
        return std::nullopt;
    return q->GetData()->FieldByName(c_fldName)->AsString();
}

// Marked to take the change's text, which RunChange formats into the message.
EHistoryConflict Conflict()
{
    return EHistoryConflict(c_msgHistoryConflict, true);
}

void WriteTagLinks(IDBConnection &db, const TRecordImage &image)
{
    for (const int tagID : image.TagIDs)
        db.ExecSQL(Format(c_sqlTagsNewRecord, {image.ID, tagID}));
}

// Writes the record under its own ID. Incomes and expenses pass the kind ID before the cash type
// ID, transfers source before destination, in the order each template takes them; expenses also
// store the tags text and one link row per tag ID.
void InsertImage(IDBConnection &db, const TRecordImage &image)
{
    UseDotDecimalSeparator();
    const int planned = image.Planned ? 1 : 0;
    const QString date = MSAccessDate(image.Date);
    const QString description = QuotedProcess(image.Description);
    switch (image.Kind) {
    case jkIncomes:
        db.ExecSQL(Format(c_sqlHistoryIncomesInsert,
                          {image.ID, image.Link2ID, image.Link1ID, date, image.Sum, planned, description}));
        break;
    case jkExpenses:
        db.ExecSQL(Format(c_sqlHistoryExpensesInsert, {image.ID, image.Link2ID, image.Link1ID, date, image.Sum, planned,
                                                       description, QuotedProcess(image.Tags)}));
        WriteTagLinks(db, image);
        break;
    case jkTransfers:
        db.ExecSQL(Format(c_sqlHistoryTransfersInsert,
                          {image.ID, image.Link1ID, image.Link2ID, date, image.Sum, planned, description}));
        break;
    }
}

void UpdateImage(IDBConnection &db, const TRecordImage &image)
{
    UseDotDecimalSeparator();
    const bool transfer = IsTransfer(image.Kind);
    // Same link order as InsertImage: kind before cash type, or source before destination for a
    // transfer; the ID goes last.
    const QVariantList args = {transfer ? image.Link1ID : image.Link2ID, transfer ? image.Link2ID : image.Link1ID,
                               MSAccessDate(image.Date), image.Sum, image.Planned ? 1 : 0,
                               QuotedProcess(image.Description), image.ID};
    // Indexed by kind, like the tables below, so the kinds must be 0, 1 and 2 in the order
    // incomes, expenses, transfers.
    const QString sql[] = {c_sqlJrIncomesUpdateRecord, c_sqlJrExpensesUpdateRecord, c_sqlJrTransfersUpdateRecord};
    db.ExecSQL(Format(sql[image.Kind], args));
    if (image.Kind == jkExpenses) {
        // The old tag links are dropped and rewritten from TagIDs, so the stored links become the
        // image's before the tags text is set.
        db.ExecSQL(Format(c_sqlTagsDeleteRecords, {image.ID}));
        WriteTagLinks(db, image);
        db.ExecSQL(Format(c_sqlTagsUpdateRecord, {QuotedProcess(image.Tags), image.ID}));
    }
}

} // namespace

QString JournalTable(TJournalKind kind)
{
    const QString tables[] = {c_tbJrIncomes, c_tbJrExpenses, c_tbJrTransfers};
    return tables[kind];
}

QString BinTable(TJournalKind kind)
{
    const QString tables[] = {c_tbBinIncomes, c_tbBinExpenses, c_tbBinTransfers};
    return tables[kind];
}

// The link columns are picked by kind. For expenses the tag IDs keep the order the link query
// returns, and since image equality compares TagIDs in order, that order takes part in every
// conflict check.
std::optional<TRecordImage> ReadRecordImage(IDBConnection &db, TJournalKind kind, int id, bool inBin)
{
    IQueryPtr q = Select(db, Format(c_sqlHistoryGetRecord, {inBin ? BinTable(kind) : JournalTable(kind), id}));
    if (q->IsEmpty())
        return std::nullopt;
    TDataSet *data = q->GetData();
    TRecordImage image;
    image.Kind = kind;
    image.ID = data->FieldByName(c_fldID)->AsInteger();
    image.Date = data->FieldByName(c_fldOperationDate)->AsDateTime();
    image.Planned = data->FieldByName(c_fldPlanned)->AsInteger() == 1;
    image.Description = data->FieldByName(c_fldDescription)->AsString();
    image.Sum = data->FieldByName(c_fldSumValue)->AsFloat();
    image.Link1ID = data->FieldByName(Link1Column(kind))->AsInteger();
    image.Link2ID = data->FieldByName(Link2Column(kind))->AsInteger();
    if (kind == jkExpenses) {
        image.Tags = data->FieldByName(c_fldTags)->AsString();
        IQueryPtr links =
            Select(db, Format(c_sqlHistoryGetTagLinks, {inBin ? c_tbBinExpensesTags : c_tbExpensesTags, id}));
        TDataSet *rows = links->GetData();
        for (rows->First(); !rows->Eof(); rows->Next())
            image.TagIDs << rows->Fields(0)->AsInteger();
    }
    return image;
}

QString RecordChangeText(const QString &format, const TRecordImage &image)
{
    // The amount goes through the ",0.00" pattern (grouped thousands, two decimals), the date
    // through DateToStr.
    return Format(format, {c_intfHistoryRecordOf[image.Kind], FormatFloat(QStringLiteral(",0.00"), image.Sum),
                           DateToStr(image.Date)});
}

// ---------------------------------------------------------------------------
// TRecordStep

TRecordStep::TRecordStep(TJournalKind kind, std::optional<TRecordImage> before, std::optional<TRecordImage> after,
                         bool viaBin)
    : FKind(kind), FBefore(std::move(before)), FAfter(std::move(after)), FViaBin(viaBin)
{
}

void TRecordStep::Forward(IDBConnection &db)
{
    Apply(db, FBefore, FAfter);
}

void TRecordStep::Back(IDBConnection &db)
{
    Apply(db, FAfter, FBefore);
}

void TRecordStep::Apply(IDBConnection &db, const std::optional<TRecordImage> &from,
                        const std::optional<TRecordImage> &to)
{
    // At least one side must be present; an add has no before and a delete no after, so the ID
    // comes from whichever exists.
    const int id = from ? from->ID : to->ID;
    const std::optional<TRecordImage> current = ReadRecordImage(db, FKind, id);
    // Adding or restoring: the journal must not have the ID yet; via the bin a taken ID gets its
    // own message.
    if (!from) {
        if (current)
            throw FViaBin ? EHistoryConflict(c_msgBinIDTaken, true) : Conflict();
        if (FViaBin) {
            // The reread after the take must equal the target image; otherwise the conflict leaves
            // the transaction uncommitted.
            TakeFromBin(db, FKind, id);
            // The bin's copy is what the record was when it went there.
            if (ReadRecordImage(db, FKind, id) != to)
                throw Conflict();
        } else {
            InsertImage(db, *to);
        }
        return;
    }
    // Edit or delete: the stored record, tag links included, must equal the state this direction
    // starts from.
    if (current != from)
        throw Conflict();
    if (!to) {
        if (FViaBin)
            PutIntoBin(db, FKind, id);
        else
            db.ExecSQL(Format(c_sqlDeleteRecordByID, {JournalTable(FKind), id}));
    } else {
        UpdateImage(db, *to);
    }
}

// Copies the row into the bin stamped with the current local time, in the text form Entries and
// Purge read. No copied row means the journal lacks the ID, and nothing else is written. Expense
// tag links are copied before the journal row is deleted.
bool TRecordStep::PutIntoBin(IDBConnection &db, TJournalKind kind, int id)
{
    const QString deletedAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString put[] = {c_sqlBinIncomesPut, c_sqlBinExpensesPut, c_sqlBinTransfersPut};
    if (db.ExecSQL(Format(put[kind], {deletedAt, id})) == 0)
        return false;
    if (kind == jkExpenses)
        db.ExecSQL(Format(c_sqlBinTagsPut, {id}));
    db.ExecSQL(Format(c_sqlDeleteRecordByID, {JournalTable(kind), id}));
    return true;
}

void TRecordStep::TakeFromBin(IDBConnection &db, TJournalKind kind, int id)
{
    // All checks run before any write: bin row present, journal ID free, and each linked list
    // entry still present.
    IQueryPtr bin = Select(db, Format(c_sqlHistoryGetRecord, {BinTable(kind), id}));
    if (bin->IsEmpty())
        throw EHistoryConflict(c_msgBinRecordGone, true);
    if (ReadRecordImage(db, kind, id))
        throw EHistoryConflict(c_msgBinIDTaken, true);
    TDataSet *row = bin->GetData();
    const struct
    {
        QString List, IDColumn, NameColumn;
    } links[] = {
        {Link1List(kind), Link1Column(kind), IsTransfer(kind) ? c_fldSrcCashTypeName : c_fldCashTypeName},
        {Link2List(kind), Link2Column(kind), IsTransfer(kind) ? c_fldDstCashTypeName : c_fldTypeName},
    };
    for (const auto &link : links) {
        // A missing entry is named by its list's display name and the name the bin kept; e.g. a
        // deleted cash type gives the cash types list and that cash type's old name. This message
        // takes no change text.
        if (!ReadName(db, link.List, row->FieldByName(link.IDColumn)->AsInteger()))
            throw EHistoryConflict(
                Format(c_msgBinMissingEntry, {LibDisplayName(link.List), row->FieldByName(link.NameColumn)->AsString()}));
    }
    const QString take[] = {c_sqlBinIncomesTake, c_sqlBinExpensesTake, c_sqlBinTransfersTake};
    // Missing tags are made again before the record and its links are taken; the bin row goes
    // last.
    if (kind == jkExpenses)
        db.ExecSQL(Format(c_sqlBinTagsRecreate, {id}));
    db.ExecSQL(Format(take[kind], {id}));
    if (kind == jkExpenses)
        db.ExecSQL(Format(c_sqlBinTagsTake, {id}));
    db.ExecSQL(Format(c_sqlDeleteRecordByID, {BinTable(kind), id}));
}

// ---------------------------------------------------------------------------
// TLibStep

TLibStep::TLibStep(QString table, int id, std::optional<QString> before, std::optional<QString> after)
    : FTable(std::move(table)), FID(id), FBefore(std::move(before)), FAfter(std::move(after))
{
}

void TLibStep::Forward(IDBConnection &db)
{
    Apply(db, FBefore, FAfter);
}

void TLibStep::Back(IDBConnection &db)
{
    Apply(db, FAfter, FBefore);
}

void TLibStep::Apply(IDBConnection &db, const std::optional<QString> &from, const std::optional<QString> &to)
{
    const std::optional<QString> current = ReadName(db, FTable, FID);
    const bool tag = FTable.compare(c_tbTags, Qt::CaseInsensitive) == 0;
    // Redoing a tag's creation when the same name is already back under its ID counts as done, not
    // as a conflict.
    if (tag && !from && current == to)
        return; // the tag is there again
    if (current != from)
        throw Conflict();
    if (!to) {
        // A tag the change made stays while an expense, stored or in the bin, uses it.
        if (tag && Select(db, Format(c_sqlHistoryTagUses, {FID, FID}))->GetData()->Fields(0)->AsInteger() > 0)
            return;
        // A foreign-key refusal means something still uses the entry; it becomes a conflict
        // without the change's text, and other errors pass on.
        try {
            db.ExecSQL(Format(c_sqlDeleteRecordByID, {FTable, FID}));
        } catch (const EDatabaseError &e) {
            if (e.Message().contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive))
                throw EHistoryConflict(c_msgRecordInUse);
            throw;
        }
    } else if (!from) {
        // Inserted under FID so a redone entry keeps the ID that records link to.
        db.ExecSQL(Format(c_sqlHistoryLibInsert, {FTable, FID, QuotedProcess(*to)}));
    } else {
        db.ExecSQL(Format(c_sqlLibUpdateRecord, {FTable, QuotedProcess(*to), FID}));
    }
}

// ---------------------------------------------------------------------------
// THistory

THistory::THistory(IDBConnectionPtr db) : FDB(std::move(db))
{
    // A later history for the same connection replaces this one in the registry.
    Registry().insert(FDB.get(), this);
}

THistory::~THistory()
{
    // Removed only while still registered, so destroying a replaced history leaves its successor
    // findable.
    if (Registry().value(FDB.get()) == this)
        Registry().remove(FDB.get());
}

THistory *THistory::Of(const IDBConnection *db)
{
    return Registry().value(db, nullptr);
}

QString THistory::UndoText() const
{
    return FUndo.isEmpty() ? QString() : FUndo.last().Text;
}

QString THistory::RedoText() const
{
    return FRedo.isEmpty() ? QString() : FRedo.last().Text;
}

namespace
{

// Runs `work` in one transaction; a conflict's text gets the change's text.
template <typename Work>
void RunChange(IDBConnection &db, const QString &text, Work work)
{
    // Commit runs only after all of work succeeds; an exception skips it. Conflicts marked to take
    // the change's text get it formatted in.
    try {
        TDBTransaction transaction(db);
        work();
        transaction.Commit();
    } catch (const EHistoryConflict &e) {
        if (e.TakesChangeText())
            throw EHistoryConflict(Format(e.Message(), {text}));
        throw;
    } catch (const EDatabaseError &e) {
        // A list entry a record needs is gone: another copy deleted it.
        if (e.Message().contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive))
            throw EHistoryConflict(Format(c_msgHistoryConflict, {text}));
        throw;
    }
}

} // namespace

THistoryTarget THistory::Undo()
{
    if (FUndo.isEmpty())
        throw Exception(c_msgNothingToUndo);
    // The change stays on the undo stack until all its steps have run, so a failed undo leaves
    // both stacks as they were.
    const TChange &change = FUndo.last();
    RunChange(*FDB, change.Text, [&] {
        // Steps run back in reverse order, so a later step that depends on an earlier one is
        // undone first.
        for (auto it = change.Steps.crbegin(); it != change.Steps.crend(); ++it)
            (*it)->Back(*FDB);
    });
    FRedo.append(FUndo.takeLast());
    return FRedo.last().Target;
}

THistoryTarget THistory::Redo()
{
    if (FRedo.isEmpty())
        throw Exception(c_msgNothingToRedo);
    const TChange &change = FRedo.last();
    RunChange(*FDB, change.Text, [&] {
        for (const THistoryStepPtr &step : change.Steps)
            step->Forward(*FDB);
    });
    FUndo.append(FRedo.takeLast());
    return FUndo.last().Target;
}

void THistory::Clear()
{
    FUndo.clear();
    FRedo.clear();
}

void THistory::Perform(const IDBConnectionPtr &db, const THistoryStepPtr &step, const QString &text,
                       const THistoryTarget &target)
{
    // The scope opens before the step runs; if RunChange throws, the uncommitted scope drops its
    // level and nothing is recorded. Inside an outer scope the step folds into the outer change.
    TScope scope(db.get());
    RunChange(*db, text, [&] { step->Forward(*db); });
    scope.Add(step);
    scope.Commit(text, target);
}

THistory::TScope::TScope(const IDBConnection *db) : FHistory(THistory::Of(db))
{
    if (FHistory)
        FHistory->FOpen.append(QList<THistoryStepPtr>());
}

THistory::TScope::~TScope()
{
    // A scope left without Commit, e.g. by an exception, discards its level and the steps in it.
    if (FHistory && !FDone)
        FHistory->FOpen.removeLast();
}

void THistory::TScope::Add(THistoryStepPtr step)
{
    if (FHistory && !FDone)
        FHistory->FOpen.last().append(std::move(step));
}

void THistory::TScope::Commit(const QString &text, const THistoryTarget &target)
{
    if (!FHistory || FDone)
        return;
    FDone = true;
    // Only the outermost scope records a change; an inner one hands its steps to the level below,
    // and its text and target are dropped.
    QList<THistoryStepPtr> steps = FHistory->FOpen.takeLast();
    if (!FHistory->FOpen.isEmpty()) {
        FHistory->FOpen.last().append(steps);
        return;
    }
    // An outermost scope with no steps records nothing and leaves the redo stack intact.
    if (steps.isEmpty())
        return;
    FHistory->FUndo.append(TChange{std::move(steps), text, target});
    FHistory->FRedo.clear();
}
