/*
 * Implements the name lists (income types, expense types, cash types, tags) as one base over a
 * table of ID and Name; each subclass sets only its table and display name. FQuery is the view a
 * caller browses, while name lookups, fills and history reads open their own queries so the view's
 * position stays put. Add, rename and delete each write a history step in a scope of their own
 * when a name actually changed, then reopen the view and call the refresh handler.
 */
#include "model/Classes.Libs.h"

#include "db/Constants.h"
#include "db/Utils.h"
#include "model/Classes.History.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace
{

// A statement refused because a row of another table still refers to the row.
bool IsReferenceViolation(const EDatabaseError &e)
{
    // A reference refusal is recognised by the engine's message text, letter case aside; any other
    // database error is left unmapped.
    return e.Message().contains(QLatin1String("FOREIGN KEY constraint failed"), Qt::CaseInsensitive);
}

} // namespace

TCommonLib::TCommonLib(IDBConnectionPtr db) : FDB(std::move(db)), FQuery(FDB->CreateQuery()) {}

IQueryPtr TCommonLib::GetQuery()
{
    return FQuery;
}

void TCommonLib::Refresh()
{
    // The current ID is remembered before reopening. A closed view gives -1, and the reopened view
    // then stays on its first row.
    const int id = FQuery->Active() ? GetCurrentRecord().ID : -1;
    FQuery->Open(Format(c_sqlLibGetRecords, {FTableName}));
    if (id > 0)
        FQuery->LocateByID(id);
}

TLibRecord TCommonLib::GetCurrentRecord()
{
    if (!FQuery->Active() || FQuery->IsEmpty())
        return TLibRecord::Create(QString(), -1);
    TDataSet *data = FQuery->GetData();
    return TLibRecord::Create(data->FieldByName(c_fldName)->AsString(), data->FieldByName(c_fldID)->AsInteger());
}

void TCommonLib::AddLibRecord(TLibRecord &libRecord)
{
    // The name check runs first, so adding an existing name leaves libRecord.ID at that entry's ID
    // and inserts nothing.
    libRecord.ID = GetRecordID(libRecord.Name);
    if (libRecord.ID < 1)
    {
        FDB->ExecSQL(Format(c_sqlLibNewRecord, {FTableName, QuotedProcess(libRecord.Name)}));
        libRecord.ID = FDB->GetLastIdentity();
        // The step has no before name, which makes it an add.
        RecordHistory(libRecord.ID, std::nullopt, libRecord.Name, Format(c_intfHistoryLibAdd, {libRecord.Name, GetLibName()}));
        Refresh();
        NotifyRefresh();
    }
    else
    {
        ShowInfo(c_msgRecordAlreadyExists);
    }
    // Both branches end by moving the view onto the entry, whether new or existing.
    FQuery->LocateByID(libRecord.ID);
}

TLibRecord TCommonLib::ConfirmAdd(const QString &name)
{
    TLibRecord result = TLibRecord::Create(name, GetRecordID(name));
    // An existing entry is returned without asking. On No, result keeps the -1 from GetRecordID.
    if (result.ID > 0)
        return result;
    if (QuestionDlg(c_msgRecordAddedQuestion, {name}))
        AddLibRecord(result);
    return result;
}

void TCommonLib::EditLibRecord(const TLibRecord &libRecord)
{
    const int found = GetRecordID(libRecord.Name);
    // found < 1 means the name is free. found == libRecord.ID lets an entry be saved under its own
    // name, such as after a change of letter case only.
    if (found < 1 || found == libRecord.ID)
    {
        // The old name is read before the update. It is none when there is no history, and then no
        // step is written.
        const std::optional<QString> before = StoredName(libRecord.ID);
        // A step is written only when a row was updated and the stored name really differs from
        // the new one.
        if (FDB->ExecSQL(Format(c_sqlLibUpdateRecord, {FTableName, QuotedProcess(libRecord.Name), libRecord.ID})) > 0 &&
            before && *before != libRecord.Name)
            RecordHistory(libRecord.ID, before, libRecord.Name,
                          Format(c_intfHistoryLibRename, {*before, libRecord.Name}));
        Refresh();
        NotifyRefresh();
    }
    else
    {
        ShowInfo(c_msgRecordAlreadyExists);
    }
}

void TCommonLib::DeleteRecord(int id)
{
    // The name must be read before the delete, while the row still exists.
    const std::optional<QString> before = StoredName(id);
    try
    {
        if (FDB->ExecSQL(Format(c_sqlDeleteRecordByID, {FTableName, id})) > 0 && before)
            RecordHistory(id, before, std::nullopt, Format(c_intfHistoryLibDelete, {*before, GetLibName()}));
    }
    catch (const EDatabaseError &e)
    {
        // Both throws skip Refresh and NotifyRefresh.
        if (IsReferenceViolation(e))
            throw Exception(c_msgRecordInUse);
        throw;
    }
    Refresh();
    NotifyRefresh();
}

void TCommonLib::ToStrings(TStrings &dst)
{
    IQueryPtr q = FDB->CreateQuery();
    q->Open(Format(c_sqlLibGetRecords, {FTableName}));
    q->ToStrings(c_fldID, c_fldName, dst);
}

QString TCommonLib::GetLibAlias()
{
    return FTableName;
}

int TCommonLib::GetRecordID(const QString &name)
{
    IQueryPtr q = FDB->CreateQuery();
    // The name is escaped for the pattern and then quoted, so looking up "50%" matches only "50%"
    // and not "500".
    q->Open(Format(c_sqlLibGetRecordID, {FTableName, QuotedProcess(EscapeLikePattern(name))}));
    if (q->IsEmpty())
        return -1;
    TDataSet *data = q->GetData();
    // When several rows match, the first row's ID is returned.
    data->First();
    return data->FieldByName(c_fldID)->AsInteger();
}

void TCommonLib::SetLibRefreshHandler(TLibRefreshHadler handler)
{
    FLibRefreshHandler = std::move(handler);
}

QString TCommonLib::EscapeLikePattern(const QString &name)
{
    QString result;
    result.reserve(name.size());
    // "50%_off" becomes "50[%][_]off", and a "[" becomes "[[]".
    for (const QChar c : name)
    {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
        {
            result += QLatin1Char('[');
            result += c;
            result += QLatin1Char(']');
        }
        else
        {
            result += c;
        }
    }
    return result;
}

std::optional<QString> TCommonLib::StoredName(int id)
{
    // With no history on the connection, no query is run at all.
    if (!THistory::Of(FDB.get()))
        return std::nullopt;
    IQueryPtr q = FDB->CreateQuery();
    q->Open(Format(c_sqlHistoryGetRecord, {FTableName, id}));
    if (q->IsEmpty())
        return std::nullopt;
    return q->GetData()->FieldByName(c_fldName)->AsString();
}

void TCommonLib::RecordHistory(int id, const std::optional<QString> &before, const std::optional<QString> &after,
                               const QString &text)
{
    THistory::TScope history(FDB.get());
    history.Add(std::make_shared<TLibStep>(FTableName, id, before, after));
    // Journals pass their kind here; a list passes -1 with its table name instead.
    history.Commit(text, {-1, id, FTableName});
}

void TCommonLib::NotifyRefresh()
{
    // The handler is optional; with none set, nothing is notified.
    if (FLibRefreshHandler)
        FLibRefreshHandler(*this);
}

TIncomeTypesLib::TIncomeTypesLib(IDBConnectionPtr db) : TCommonLib(std::move(db))
{
    FTableName = c_tbIncomeTypes;
}

QString TIncomeTypesLib::GetLibName()
{
    return c_nameLibIncomeTypes;
}

TExpenseTypesLib::TExpenseTypesLib(IDBConnectionPtr db) : TCommonLib(std::move(db))
{
    FTableName = c_tbExpenseTypes;
}

QString TExpenseTypesLib::GetLibName()
{
    return c_nameLibExpenseTypes;
}

TCashTypesLib::TCashTypesLib(IDBConnectionPtr db) : TCommonLib(std::move(db))
{
    FTableName = c_tbCashTypes;
}

QString TCashTypesLib::GetLibName()
{
    return c_nameLibCashTypes;
}

TTagsLib::TTagsLib(IDBConnectionPtr db) : TCommonLib(std::move(db))
{
    FTableName = c_tbTags;
}

QString TTagsLib::GetLibName()
{
    return c_nameTags;
}
