/*
 * Loads prepared statement lines into the incomes, expenses and transfers journals and can record
 * each load as one undoable history change. SetLines reloads the four lists, refuses lines that
 * lack a cash type or a transfer destination, and collects names the lists lack in FMissing;
 * during Run, names with a MapToID use that entry and the rest are added. Run works inside one
 * transaction: it adds the unmapped names, drops or counts the lines FindDuplicates marks, and
 * writes rows through TBatchWriter in statements of at most 200. With an active history scope, and
 * outside a dry run, the written identity ranges are read back and fingerprinted into a
 * TImportStep, whose Back and Forward act only while the stored rows still match that digest.
 */
#include "exchange/Exchange.Import.h"

#include "db/Constants.Import.h"
#include "db/Utils.h"
#include "model/Classes.History.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/Strings.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSet>
#include <QVector>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace
{

// Sums are compared in whole cents so floating noise cannot split equal amounts; 10.1 * 100 gives
// 1009.9999999999999, which rounds to 1010.
qint64 Cents(double sum) { return qint64(std::llround(sum * 100.0)); }

// The description comes last, after a closing "|", so a "|" inside it cannot shift the numeric
// fields; transfers put the destination cash type in the third field, the other journals put 0
// there.
QString RecordKey(TJournalKind kind, int cash, int dst, const QDate &date, double sum, const QString &description)
{
    return QStringLiteral("%1|%2|%3|%4|%5|").arg(int(kind)).arg(cash).arg(dst).arg(date.toJulianDay()).arg(Cents(sum)) +
           description;
}

// Rows a statement of the import writes at most.
constexpr int c_batchRows = 200;

const QString &ImportSql(TJournalKind kind)
{
    switch (kind) {
    case jkIncomes: return c_sqlImportIncomes;
    case jkExpenses: return c_sqlImportExpenses;
    default: return c_sqlImportTransfers;
    }
}

// Writes the records of one journal after another, many a statement, and
// links each expense to its tags and each statement operation to its FITID
// once the records have their identities.
class TBatchWriter
{
public:
    // `ranges`, when given, gathers the identity range each journal's rows took.
    explicit TBatchWriter(IDBConnection &db, QList<QPair<int, int>> *ranges = nullptr) : FDB(db), FRanges(ranges) {}

    // A completed row of `kind`; `tagIDs` are linked to its record, and a
    // non-empty `fitid` is kept with it under `account`.
    void Add(TJournalKind kind, const QString &row, QVector<int> tagIDs, const QString &account = QString(),
             const QString &fitid = QString())
    {
        // A pending batch is written out when the journal changes, because one statement inserts
        // into one table, or when 200 rows are already pending.
        if (!FRows.isEmpty() && (kind != FKind || FRows.size() >= c_batchRows))
            Flush();
        FKind = kind;
        FRows << row;
        FTagIDs.push_back(std::move(tagIDs));
        FIdentities.push_back({account, fitid});
    }

    void Flush()
    {
        if (FRows.isEmpty())
            return;
        // All pending rows go into one multi-row insert.
        FDB.ExecSQL(Format(ImportSql(FKind), {FRows.join(QStringLiteral(", "))}));
        if (FRanges) {
            const int last = FDB.GetLastIdentity();
            // This relies on the rows of one statement taking consecutive identities: with 200
            // rows and a last identity of 1450, the range is 1251..1450.
            const int first = last - int(FRows.size()) + 1;
            // FRanges points to three lists, so indexing it by the journal selects that journal's
            // list.
            QList<QPair<int, int>> &ranges = FRanges[FKind];
            // A range that continues the previous one is merged, so 1251..1450 followed by
            // 1451..1500 is kept as 1251..1500.
            if (!ranges.isEmpty() && ranges.last().second + 1 == first)
                ranges.last().second = last;
            else
                ranges.append({first, last});
        }
        const bool tagged =
            std::any_of(FTagIDs.begin(), FTagIDs.end(), [](const QVector<int> &ids) { return !ids.isEmpty(); });
        const bool identified = std::any_of(FIdentities.begin(), FIdentities.end(),
                                            [](const auto &identity) { return !identity.second.isEmpty(); });
        if (tagged || identified) {
            // The rows of one statement take consecutive identities in their order.
            const int first = FDB.GetLastIdentity() - int(FRows.size()) + 1;
            QStringList links;
            // Row k of the batch has identity first + k; each of its tags becomes one link row.
            for (size_t k = 0; k < FTagIDs.size(); ++k)
                for (int tag : FTagIDs[k])
                    links << Format(c_sqlImportTagRow, {first + int(k), tag});
            // Tag links are also inserted at most 200 to a statement.
            for (qsizetype from = 0; from < links.size(); from += c_batchRows)
                FDB.ExecSQL(Format(c_sqlImportTags, {links.mid(from, c_batchRows).join(QStringLiteral(", "))}));
            // Each row with a FITID gets its own statement, carrying the journal's table, the
            // record's identity, the account and the FITID.
            for (size_t k = 0; k < FIdentities.size(); ++k)
                if (!FIdentities[k].second.isEmpty())
                    FDB.ExecSQL(Format(c_sqlImportedNewRecord,
                                       {JournalTable(FKind), first + int(k), QuotedProcess(FIdentities[k].first),
                                        QuotedProcess(FIdentities[k].second)}));
        }
        // All three lists are cleared together, so that position k in each keeps describing the
        // same row.
        FRows.clear();
        FTagIDs.clear();
        FIdentities.clear();
    }

private:
    IDBConnection &FDB;
    QList<QPair<int, int>> *FRanges; // three lists, by TJournalKind
    TJournalKind FKind = jkExpenses;
    QStringList FRows;
    std::vector<QVector<int>> FTagIDs;
    std::vector<std::pair<QString, QString>> FIdentities; // account and FITID of each row
};

const QString &GetRecordsSql(TJournalKind kind)
{
    switch (kind) {
    case jkIncomes: return c_sqlJrIncomesGetRecords;
    case jkExpenses: return c_sqlJrExpensesGetRecords;
    default: return c_sqlJrTransfersGetRecords;
    }
}

// Matches a table name to its journal without regard to case; a name that matches no journal gives
// -1.
int JournalOfTable(const QString &table)
{
    for (int kind = jkIncomes; kind <= jkTransfers; ++kind)
        if (JournalTable(TJournalKind(kind)).compare(table, Qt::CaseInsensitive) == 0)
            return kind;
    return -1;
}

// The 0x1f separator keeps the two parts apart, so account "ab" with FITID "c" and account "a"
// with FITID "bc" give different keys.
QString IdentityKey(const QString &account, const QString &fitid) { return account + QChar(0x1f) + fitid; }

// A record of a journal: (kind, ID).
qint64 RecordRef(int kind, int id) { return (qint64(kind) << 32) | quint32(id); }

// Tag names of a comma text, blanks around an item dropped, empty items skipped.
QStringList TagNames(const QString &tags)
{
    QStringList names;
    // Items are separated as TStringIterator splits the text; an item left blank after trimming
    // adds no name.
    IStringIteratorPtr it = TStringIterator::New(tags);
    while (it->Next()) {
        const QString name = it->Current().trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}


// The rows an import wrote as the file holds them: each journal's records,
// the expenses' tag links and the records' FITIDs, in identity and link order.
struct TImportRows
{
    QList<QVariantList> Records[3]; // columns of c_sqlImportUndo*
    QList<QVariantList> TagLinks;   // OwnerID, TagID
    QList<QVariantList> Identities; // Journal, RecordID, Account, FITID

    // The number of journal records only; tag links and identities are not counted.
    int Count() const { return int(Records[0].size() + Records[1].size() + Records[2].size()); }

    // A fingerprint of every value with its type; equal rows, equal digests.
    QByteArray Digest() const
    {
        // For each value the hash takes its type id, its text and a 0x1f byte; each row ends with
        // 0x1e, and each table begins with a mark byte. A value that moves to another row or
        // table, or changes its type, therefore changes the digest.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        auto add = [&](const QList<QVariantList> &rows, char table) {
            hash.addData(QByteArrayView(&table, 1));
            for (const QVariantList &row : rows) {
                for (const QVariant &value : row) {
                    hash.addData(QByteArray::number(value.typeId()));
                    hash.addData(value.toString().toUtf8());
                    hash.addData(QByteArrayView("\x1f", 1));
                }
                hash.addData(QByteArrayView("\x1e", 1));
            }
        };
        // Journals are marked '0' + kind, tag links 't' and identities 'f'.
        for (int kind = jkIncomes; kind <= jkTransfers; ++kind)
            add(Records[kind], char('0' + kind));
        add(TagLinks, 't');
        add(Identities, 'f');
        return hash.result();
    }
};

using TIDRanges = QList<QPair<int, int>>;

// Copies every column of every result row, in query order, onto the end of `rows`.
void AppendRows(IDBConnection &db, const QString &sql, QList<QVariantList> &rows)
{
    IQueryPtr q = db.CreateQuery();
    q->Open(sql);
    TDataSet *data = q->GetData();
    const int columns = data->FieldCount();
    for (int r = 0, n = data->RecordCount(); r < n; ++r) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << data->ValueAt(r, c);
        rows << row;
    }
}

const QString &UndoSelectSql(TJournalKind kind)
{
    switch (kind) {
    case jkIncomes: return c_sqlImportUndoIncomes;
    case jkExpenses: return c_sqlImportUndoExpenses;
    default: return c_sqlImportUndoTransfers;
    }
}

const QString &RedoSql(TJournalKind kind)
{
    switch (kind) {
    case jkIncomes: return c_sqlImportRedoIncomes;
    case jkExpenses: return c_sqlImportRedoExpenses;
    default: return c_sqlImportRedoTransfers;
    }
}

// Reads what the import wrote in the identity ranges of each journal.
TImportRows ReadImportRows(IDBConnection &db, const TIDRanges ranges[3], bool identities)
{
    TImportRows rows;
    for (int kind = jkIncomes; kind <= jkTransfers; ++kind) {
        // For each range, tag links are read only for expenses, and identities only when the
        // import carried FITIDs.
        for (const auto &[first, last] : ranges[kind]) {
            AppendRows(db, Format(UndoSelectSql(TJournalKind(kind)), {first, last}), rows.Records[kind]);
            if (kind == jkExpenses)
                AppendRows(db, Format(c_sqlImportUndoTags, {first, last}), rows.TagLinks);
            if (identities)
                AppendRows(db, Format(c_sqlImportUndoIdentities, {JournalTable(TJournalKind(kind)), first, last}),
                           rows.Identities);
        }
    }
    return rows;
}

EHistoryConflict ImportConflict()
{
    return EHistoryConflict(c_msgHistoryConflict, true);
}

int CountOf(IDBConnection &db, const QString &sql)
{
    IQueryPtr q = db.CreateQuery();
    q->Open(sql);
    // Reads the first field of the first result row as an integer.
    return q->GetData()->Fields(0)->AsInteger();
}

// A list entry the import added: (list, ID, name).
struct TAddedEntry
{
    TImportList List;
    int ID;
    QString Name;
};

// One import as a change of the history. Back takes away exactly what the
// import wrote, when the file still holds it as written, and the entries it
// added that nothing uses; Forward writes it all again with the same IDs.
class TImportStep : public THistoryStep
{
public:
    TImportStep(const TIDRanges ranges[3], QList<TAddedEntry> added, QList<QVariantList> orphans, bool identities,
                QByteArray digest, int count)
        : FAdded(std::move(added)), FOrphans(std::move(orphans)), FIdentities(identities), FDigest(std::move(digest)),
          FCount(count)
    {
        // The three range lists are copied into the step, so later changes to the caller's array
        // do not affect it.
        std::copy(ranges, ranges + 3, FRanges);
    }

    void Back(IDBConnection &db) override
    {
        // What the ranges hold now is compared with what the import wrote; a changed, added or
        // removed record, tag link or identity throws a conflict before anything is deleted.
        TImportRows rows = ReadImportRows(db, FRanges, FIdentities);
        if (rows.Count() != FCount || rows.Digest() != FDigest)
            throw ImportConflict();
        for (int kind = jkIncomes; kind <= jkTransfers; ++kind) {
            const QString table = JournalTable(TJournalKind(kind));
            for (const auto &[first, last] : FRanges[kind]) {
                // In each range, identities and tag links are deleted before the records they
                // point to.
                if (FIdentities)
                    db.ExecSQL(Format(c_sqlImportUndoDeleteIdentities, {table, first, last}));
                if (kind == jkExpenses)
                    db.ExecSQL(Format(c_sqlImportUndoDeleteTags, {first, last}));
                db.ExecSQL(Format(c_sqlImportUndoDeleteRecords, {table, first, last}));
            }
        }
        // Identity rows that the import removed as orphans are written back, with their columns in
        // the same order as the import's identities.
        for (const QVariantList &orphan : FOrphans)
            db.ExecSQL(Format(c_sqlImportedNewRecord, {QuotedProcess(orphan[0].toString()), orphan[1].toInt(),
                                                       QuotedProcess(orphan[2].toString()),
                                                       QuotedProcess(orphan[3].toString())}));
        // Added entries are taken back in the reverse order of their adding.
        for (auto it = FAdded.crbegin(); it != FAdded.crend(); ++it)
            TakeBackEntry(db, *it);
        // The rows just removed are kept, so Forward can write them again with the same values and
        // IDs.
        FRows = std::move(rows);
    }

    void Forward(IDBConnection &db) override
    {
        // Without rows saved by Back there is nothing to write again.
        if (!FRows)
            throw ImportConflict();
        UseDotDecimalSeparator();
        // An entry is made again with its old ID only when that ID is free in its table.
        for (const TAddedEntry &entry : FAdded) {
            const QString table = ImportListTable(entry.List);
            if (CountOf(db, Format(c_sqlImportUndoCount, {table, entry.ID, entry.ID})) == 0)
                db.ExecSQL(Format(c_sqlHistoryLibInsert, {table, entry.ID, QuotedProcess(entry.Name)}));
        }
        // The orphan identities are removed again, as the import removed them.
        for (const QVariantList &orphan : FOrphans)
            db.ExecSQL(Format(c_sqlImportedDeleteRecord,
                              {QuotedProcess(orphan[2].toString()), QuotedProcess(orphan[3].toString())}));
        for (int kind = jkIncomes; kind <= jkTransfers; ++kind) {
            for (const auto &[first, last] : FRanges[kind])
                if (CountOf(db, Format(c_sqlImportUndoCount, {JournalTable(TJournalKind(kind)), first, last})) > 0)
                    throw ImportConflict();
            WriteRecords(db, TJournalKind(kind), FRows->Records[kind]);
        }
        QStringList links;
        for (const QVariantList &link : FRows->TagLinks)
            links << Format(c_sqlImportTagRow, {link[0].toInt(), link[1].toInt()});
        for (qsizetype from = 0; from < links.size(); from += c_batchRows)
            db.ExecSQL(Format(c_sqlImportTags, {links.mid(from, c_batchRows).join(QStringLiteral(", "))}));
        for (const QVariantList &identity : FRows->Identities)
            db.ExecSQL(Format(c_sqlImportedNewRecord, {QuotedProcess(identity[0].toString()), identity[1].toInt(),
                                                       QuotedProcess(identity[2].toString()),
                                                       QuotedProcess(identity[3].toString())}));
        // What was written must read as the import left it.
        if (ReadImportRows(db, FRanges, FIdentities).Digest() != FDigest)
            throw ImportConflict();
        // Clearing the rows means a second Forward without a Back in between throws.
        FRows.reset();
    }

private:
    // Saved record columns 0 to 2 are integers, 3 the date, 4 the sum, 5 an integer, 6 a text, and
    // for expenses 7 the tags text; rows are sent 200 to a statement.
    static void WriteRecords(IDBConnection &db, TJournalKind kind, const QList<QVariantList> &records)
    {
        QStringList rows;
        auto flush = [&] {
            if (!rows.isEmpty())
                db.ExecSQL(Format(RedoSql(kind), {rows.join(QStringLiteral(", "))}));
            rows.clear();
        };
        for (const QVariantList &r : records) {
            // The engine reads a date column as a TDateTime; a stray text stays text.
            TDateTime date = r[3].toDouble();
            if (r[3].typeId() == QMetaType::QString)
                TryIsoToDateTime(r[3].toString(), date);
            QVariantList args = {r[0].toInt(), r[1].toInt(), r[2].toInt(), MSAccessDate(date), r[4].toDouble(),
                                 r[5].toInt(), QuotedProcess(r[6].toString())};
            if (kind == jkExpenses)
                args << QuotedProcess(r[7].toString());
            rows << Format(kind == jkExpenses ? c_sqlImportRedoExpenseRow : c_sqlImportRedoRow, args);
            if (rows.size() >= c_batchRows)
                flush();
        }
        flush();
    }

    // Deletes an entry the import added unless a record, stored or in the bin,
    // uses it or it is no longer the entry the import made.
    static void TakeBackEntry(IDBConnection &db, const TAddedEntry &entry)
    {
        const QString table = ImportListTable(entry.List);
        IQueryPtr q = db.CreateQuery();
        q->Open(Format(c_sqlHistoryGetRecord, {table, entry.ID}));
        // An entry that is gone, or that now has another name, is left alone.
        if (q->IsEmpty() || q->GetData()->FieldByName(c_fldName)->AsString() != entry.Name)
            return;
        const int id = entry.ID;
        QString uses;
        switch (entry.List) {
        case ilIncomeTypes: uses = Format(c_sqlImportIncomeTypeUses, {id, id}); break;
        case ilExpenseTypes: uses = Format(c_sqlImportExpenseTypeUses, {id, id}); break;
        case ilCashTypes: uses = Format(c_sqlImportCashTypeUses, {id, id, id, id, id, id, id, id}); break;
        case ilTags: uses = Format(c_sqlHistoryTagUses, {id, id}); break;
        }
        // The entry is deleted only when the uses query counts nothing.
        if (CountOf(db, uses) == 0)
            db.ExecSQL(Format(c_sqlDeleteRecordByID, {table, id}));
    }

    TIDRanges FRanges[3];
    QList<TAddedEntry> FAdded;
    QList<QVariantList> FOrphans;
    bool FIdentities;
    QByteArray FDigest;
    int FCount;
    std::optional<TImportRows> FRows; // what Back took away, for Forward
};


} // namespace

QString ImportChangeText(int count)
{
    // Chooses the Russian plural form: 1, 21 and 101 give form 0; 2–4, 22–24 give form 1; 0, 5–20,
    // 111 and 112 give form 2.
    const int n100 = count % 100, n10 = count % 10;
    const int form = (n10 == 1 && n100 != 11) ? 0 : (n10 >= 2 && n10 <= 4 && (n100 < 12 || n100 > 14)) ? 1 : 2;
    return Format(c_intfHistoryImport, {count, c_intfOperationForms[form]});
}

QString ImportListTable(TImportList list)
{
    // The array is indexed directly by the list's value, so its four entries follow TImportList's
    // order.
    static const QString tables[4] = {c_tbIncomeTypes, c_tbExpenseTypes, c_tbCashTypes, c_tbTags};
    return tables[list];
}

QString ImportListName(TImportList list)
{
    static const QString names[4] = {c_nameLibIncomeTypes, c_nameLibExpenseTypes, c_nameLibCashTypes, c_nameTags};
    return names[list];
}

QString DefaultIncomeType() { return QStringLiteral("Прочие доходы"); }
QString DefaultExpenseType() { return QStringLiteral("Прочие расходы"); }

// Lines are added only for what applies: duplicates (worded by whether they were loaded), each
// note, the added entries, and each refused line with its number and reason.
QString TImportSummary::Text() const
{
    QString text = DryRun ? QStringLiteral("Проверка без записи: было бы загружено %1 (доходов %2, расходов %3, переводов %4).")
                          : QStringLiteral("Загружено записей: %1 (доходов %2, расходов %3, переводов %4).");
    text = text.arg(ImportedTotal()).arg(Imported[jkIncomes]).arg(Imported[jkExpenses]).arg(Imported[jkTransfers]);
    if (Duplicates > 0)
        text += DuplicatesImported ? QStringLiteral("\nПовторяют уже записанные и всё же загружены: %1.").arg(Duplicates)
                                   : QStringLiteral("\nПропущено как повторы уже записанных: %1.").arg(Duplicates);
    for (const QString &note : Notes)
        text += QLatin1Char('\n') + note;
    if (!Added.isEmpty())
        text += QStringLiteral("\nДобавлено в справочники: %1.").arg(Added.join(QStringLiteral("; ")));
    if (!Refused.isEmpty()) {
        text += QStringLiteral("\nОтклонено строк: %1:").arg(Refused.size());
        for (const TRefusedLine &r : Refused)
            text += QStringLiteral("\n  строка %1: %2").arg(r.Line).arg(r.Reason);
    }
    return text;
}

TImporter::TImporter(IDBConnection &db) : FDB(db) {}

void TImporter::ReadLists()
{
    // The four lists are reloaded from scratch; IDs maps Key of a name to its ID, and Entries
    // keeps each name as stored, in query order.
    for (int l = 0; l < 4; ++l) {
        TListIndex &index = FLists[l];
        index = TListIndex();
        IQueryPtr q = FDB.CreateQuery();
        q->Open(Format(c_sqlLibGetRecords, {ImportListTable(TImportList(l))}));
        TDataSet *data = q->GetData();
        const int id = data->FieldByName(c_fldID)->Index();
        const int name = data->FieldByName(c_fldName)->Index();
        for (int r = 0, n = data->RecordCount(); r < n; ++r) {
            const QString text = data->ValueAt(r, name).toString();
            const int value = data->ValueAt(r, id).toInt();
            index.IDs.insert(Key(text), value);
            index.Entries.append({text, value});
        }
    }
}

void TImporter::Need(TImportList list, const QString &name)
{
    // A name already in the list needs nothing. Otherwise the first spelling seen (trimmed) is
    // kept, and Lines counts every line that names it under the same key.
    const QString key = Key(name);
    if (FLists[list].IDs.contains(key))
        return;
    auto it = FMissingIndex[list].find(key);
    if (it == FMissingIndex[list].end()) {
        it = FMissingIndex[list].insert(key, int(FMissing.size()));
        FMissing.push_back(TMissingName{list, name.trimmed(), 0, 0});
    }
    ++FMissing[*it].Lines;
}

QString TImporter::TypeFor(const TImportLine &line) const
{
    // A blank type falls back to the default income or expense type, so such lines still resolve.
    if (!line.TypeName.trimmed().isEmpty())
        return line.TypeName;
    return line.Kind == jkIncomes ? DefaultIncomeType() : DefaultExpenseType();
}

void TImporter::SetLines(std::vector<TImportLine> lines, QList<TRefusedLine> refused, const QString &fileCashType)
{
    // The lists are reloaded first, so Need compares against the current state of the database.
    ReadLists();
    FMissing.clear();
    for (auto &m : FMissingIndex)
        m.clear();
    FRefused = std::move(refused);
    FLines.clear();
    FLines.reserve(lines.size());
    for (TImportLine &line : lines) {
        // A line without its own cash type takes the one chosen for the file; if that is blank
        // too, the line is refused.
        if (line.CashTypeName.trimmed().isEmpty())
            line.CashTypeName = fileCashType;
        if (line.CashTypeName.trimmed().isEmpty()) {
            FRefused.append({line.Line, QStringLiteral("не указан вид средств, и он не выбран для файла")});
            continue;
        }
        if (line.Kind == jkTransfers && line.DstCashTypeName.trimmed().isEmpty()) {
            FRefused.append({line.Line, QStringLiteral("у перевода не указано, куда")});
            continue;
        }
        FLines.push_back(std::move(line));
    }
    // Refused lines passed in and those refused here are merged and ordered by line number.
    std::sort(FRefused.begin(), FRefused.end(), [](const TRefusedLine &a, const TRefusedLine &b) { return a.Line < b.Line; });
    for (const TImportLine &line : FLines) {
        if (line.Kind != jkTransfers)
            Need(line.Kind == jkIncomes ? ilIncomeTypes : ilExpenseTypes, TypeFor(line));
        Need(ilCashTypes, line.CashTypeName);
        if (line.Kind == jkTransfers)
            Need(ilCashTypes, line.DstCashTypeName);
        if (line.Kind == jkExpenses)
            for (const QString &tag : TagNames(line.Tags))
                Need(ilTags, tag);
    }
}

QList<QPair<QString, int>> TImporter::ListEntries(TImportList list) const
{
    return FLists[list].Entries;
}

// An ID from the list comes first; otherwise the missing name's MapToID, which is 0 while the name
// is unmapped or was never collected.
int TImporter::Resolve(TImportList list, const QString &name) const
{
    const QString key = Key(name);
    const auto found = FLists[list].IDs.constFind(key);
    if (found != FLists[list].IDs.constEnd())
        return *found;
    const auto missing = FMissingIndex[list].constFind(key);
    return missing == FMissingIndex[list].constEnd() ? 0 : FMissing[*missing].MapToID;
}

bool TImporter::HasIdentities() const
{
    // True when any kept line carries a FITID.
    return std::any_of(FLines.begin(), FLines.end(), [](const TImportLine &l) { return !l.FITID.isEmpty(); });
}

// Only lines with a FITID are checked by identity: such a line is a duplicate when its account and
// FITID are stored with a record that still exists, or appear earlier in the file. Every line not
// yet marked is then matched by record key against stored records, including planned ones.
std::vector<bool> TImporter::FindDuplicates() const
{
    std::vector<bool> result(FLines.size(), false);
    // Identities stored with records that still exist, and those records.
    const bool identities = HasIdentities();
    QSet<QString> storedIDs;
    QSet<qint64> linked;
    if (identities) {
        IQueryPtr exists = FDB.CreateQuery();
        // The identity table may not exist yet, so its existence is checked before it is read.
        exists->Open(c_sqlImportedTableExists);
        if (exists->GetData()->Fields(0)->AsInteger() > 0) {
            IQueryPtr q = FDB.CreateQuery();
            q->Open(c_sqlImportedGetLive);
            TDataSet *data = q->GetData();
            const int journal = data->FieldByName(QStringLiteral("Journal"))->Index();
            const int record = data->FieldByName(QStringLiteral("RecordID"))->Index();
            const int account = data->FieldByName(QStringLiteral("Account"))->Index();
            const int fitid = data->FieldByName(QStringLiteral("FITID"))->Index();
            for (int r = 0, n = data->RecordCount(); r < n; ++r) {
                storedIDs.insert(IdentityKey(data->ValueAt(r, account).toString(), data->ValueAt(r, fitid).toString()));
                linked.insert(RecordRef(JournalOfTable(data->ValueAt(r, journal).toString()), data->ValueAt(r, record).toInt()));
            }
        }
        QSet<QString> seen;
        for (size_t i = 0; i < FLines.size(); ++i) {
            const TImportLine &line = FLines[i];
            if (line.FITID.isEmpty())
                continue;
            const QString key = IdentityKey(line.Account, line.FITID);
            result[i] = storedIDs.contains(key) || seen.contains(key);
            seen.insert(key);
        }
    }
    for (int kind = jkIncomes; kind <= jkTransfers; ++kind) {
        QDate first, last;
        for (const TImportLine &line : FLines)
            if (line.Kind == kind) {
                if (!first.isValid() || line.Date < first)
                    first = line.Date;
                if (!last.isValid() || line.Date > last)
                    last = line.Date;
            }
        // A journal with no lines in the file needs no query.
        if (!first.isValid())
            continue;
        TStrings params;
        params.Add(QStringLiteral("bdate=") + MSAccessDate(FromQDate(first)));
        params.Add(QStringLiteral("edate=") + MSAccessDate(FromQDate(last)));
        params.Add(QStringLiteral("planned=1"));
        IQueryPtr q = FDB.CreateQuery();
        q->Open(SetTextValues(GetRecordsSql(TJournalKind(kind)), params));
        TDataSet *data = q->GetData();
        const bool transfer = kind == jkTransfers;
        const int id = data->FieldByName(c_fldID)->Index();
        const int date = data->FieldByName(c_fldOperationDate)->Index();
        const int cash = data->FieldByName(transfer ? c_fldSrcCashTypeID : c_fldCashTypeID)->Index();
        const int dst = transfer ? data->FieldByName(c_fldDstCashTypeID)->Index() : -1;
        const int sum = data->FieldByName(c_fldSumValue)->Index();
        const int description = data->FieldByName(c_fldDescription)->Index();
        // Every record, and those stored without a FITID (the ones a line with a FITID may repeat).
        QHash<QString, int> stored, unlinked;
        for (int r = 0, n = data->RecordCount(); r < n; ++r) {
            const QString key = RecordKey(TJournalKind(kind), data->ValueAt(r, cash).toInt(),
                                          dst < 0 ? 0 : data->ValueAt(r, dst).toInt(),
                                          ToQDate(data->ValueAt(r, date).toDouble()), data->ValueAt(r, sum).toDouble(),
                                          data->ValueAt(r, description).toString());
            ++stored[key];
            if (identities && !linked.contains(RecordRef(kind, data->ValueAt(r, id).toInt())))
                ++unlinked[key];
        }
        for (size_t i = 0; i < FLines.size(); ++i) {
            const TImportLine &line = FLines[i];
            if (line.Kind != kind || result[i])
                continue;
            const int cashID = Resolve(ilCashTypes, line.CashTypeName);
            const int dstID = transfer ? Resolve(ilCashTypes, line.DstCashTypeName) : 0;
            // A line whose cash type resolves to 0 cannot match a stored record, so it is never
            // marked here.
            if (cashID <= 0 || (transfer && dstID <= 0))
                continue;
            // A line with a FITID is matched only against records with no stored FITID, since a
            // record with a FITID would already have matched by identity.
            QHash<QString, int> &records = line.FITID.isEmpty() ? stored : unlinked;
            auto it = records.find(RecordKey(TJournalKind(kind), cashID, dstID, line.Date, line.Sum, line.Description));
            if (it != records.end() && *it > 0) {
                // Each stored record absorbs one line only; two equal lines against one stored
                // record give one duplicate and one new line.
                --*it;
                result[i] = true;
            }
        }
    }
    return result;
}

TImportSummary TImporter::Run(bool allowDuplicates, bool dryRun, const TImportProgress &progress)
{
    // SQL amounts need "."; the process keeps it from here on, as journal saves do.
    UseDotDecimalSeparator();
    TImportSummary summary;
    summary.DryRun = dryRun;
    summary.Refused = FRefused;
    summary.DuplicatesImported = allowDuplicates;
    summary.Notes = FNotes;
    // Duplicates are found before anything is written, so lines are compared with the database as
    // it was before this run.
    const std::vector<bool> duplicates = FindDuplicates();

    // Entries added inside the transaction vanish with a rollback.
    bool committed = false;
    // The snapshot is a copy of the lists taken now, put back if the run ends without a commit.
    const auto restoreLists = qScopeGuard([&, saved = std::to_array(FLists)] {
        if (!committed)
            std::copy(saved.begin(), saved.end(), FLists);
    });
    // With a history for the connection the import becomes one change of it.
    THistory::TScope scope(&FDB);
    // A change is recorded only when a history scope is active and the run is not a dry run.
    const bool recorded = scope.Active() && !dryRun;
    const bool identities = HasIdentities();
    QList<QVariantList> orphans;
    QList<TAddedEntry> added;
    TIDRanges ranges[3];
    TDBTransaction transaction(FDB);
    if (identities) {
        FDB.ExecSQL(c_sqlImportedCreateTable);
        // The orphan rows are read before they are deleted, so Back can restore them.
        if (recorded)
            AppendRows(FDB, c_sqlImportedGetOrphans, orphans);
        FDB.ExecSQL(c_sqlImportedDeleteOrphans);
    }
    // Names mapped to nothing are added; the lists then hold every name.
    for (TMissingName &missing : FMissing) {
        // A name mapped onto an existing entry is not added.
        if (missing.MapToID > 0)
            continue;
        FDB.ExecSQL(Format(c_sqlLibNewRecord, {ImportListTable(missing.List), QuotedProcess(missing.Name)}));
        const int id = FDB.GetLastIdentity();
        FLists[missing.List].IDs.insert(Key(missing.Name), id);
        added.append({missing.List, id, missing.Name});
        summary.Added << QStringLiteral("%1: %2").arg(ImportListName(missing.List), missing.Name);
    }

    // Identity ranges are gathered only when the import is recorded.
    TBatchWriter writer(FDB, recorded ? ranges : nullptr);
    const int total = int(FLines.size());
    for (int i = 0; i < total; ++i) {
        // Progress is reported every 200 lines; a false answer throws before any commit, and the
        // guard above restores the lists.
        if (progress && i % 200 == 0 && !progress(i, total))
            throw EImportCancelled(QStringLiteral("Загрузка отменена; ничего не записано."));
        const TImportLine &line = FLines[size_t(i)];
        // Duplicates are counted even when they are loaded anyway.
        if (duplicates[size_t(i)]) {
            ++summary.Duplicates;
            if (!allowDuplicates)
                continue;
        }
        const int cash = Resolve(ilCashTypes, line.CashTypeName);
        const int second = line.Kind == jkTransfers
                               ? Resolve(ilCashTypes, line.DstCashTypeName)
                               : Resolve(line.Kind == jkIncomes ? ilIncomeTypes : ilExpenseTypes, TypeFor(line));
        // Incomes and expenses take the kind first, transfers the source first.
        QVariantList args = line.Kind == jkTransfers ? QVariantList{cash, second} : QVariantList{second, cash};
        args << MSAccessDate(FromQDate(line.Date)) << line.Sum << (line.Planned ? 1 : 0) << QuotedProcess(line.Description);
        QVector<int> tagIDs;
        if (line.Kind == jkExpenses && !line.Tags.isEmpty()) {
            TStringList names;
            bool renamed = false;
            for (const QString &tag : TagNames(line.Tags)) {
                const int id = Resolve(ilTags, tag);
                // A tag named twice, or two names resolving to one ID, is linked only once.
                if (tagIDs.contains(id))
                    continue;
                tagIDs << id;
                // A tag mapped onto an entry of another name is written by that name.
                QString shown = tag;
                const auto m = FMissingIndex[ilTags].constFind(Key(tag));
                if (m != FMissingIndex[ilTags].constEnd() && FMissing[*m].MapToID > 0) {
                    for (const auto &entry : FLists[ilTags].Entries)
                        if (entry.second == id)
                            shown = entry.first;
                    renamed = true;
                }
                names.Add(shown);
            }
            // The original tags text is kept unless some tag was written under its mapped name.
            args << QuotedProcess(renamed ? names.CommaText() : line.Tags);
        } else if (line.Kind == jkExpenses)
            args << QString();
        writer.Add(line.Kind, Format(line.Kind == jkExpenses ? c_sqlImportExpenseRow : c_sqlImportRow, args),
                   std::move(tagIDs), line.Account, line.FITID);
        ++summary.Imported[line.Kind];
    }
    // The last partial batch is written.
    writer.Flush();
    if (progress)
        progress(total, total);
    std::shared_ptr<TImportStep> step;
    // A step is made only when something was written or added.
    if (recorded && (summary.ImportedTotal() > 0 || !added.isEmpty())) {
        // The rows are read inside the transaction, before the commit, so the digest matches
        // exactly what this run wrote.
        const TImportRows rows = ReadImportRows(FDB, ranges, identities);
        step = std::make_shared<TImportStep>(ranges, added, orphans, identities, rows.Digest(), rows.Count());
    }
    // A dry run skips the commit, so nothing it wrote is committed.
    if (!dryRun) {
        transaction.Commit();
        committed = true;
        // The lists are reloaded, so they reflect the entries the run added.
        ReadLists();
    }
    if (step) {
        THistoryTarget target;
        // When a cash type was added, the change names the cash types table as its target.
        if (std::any_of(added.begin(), added.end(), [](const TAddedEntry &e) { return e.List == ilCashTypes; }))
            target.LibTable = c_tbCashTypes;
        scope.Add(step);
        scope.Commit(ImportChangeText(summary.ImportedTotal()), target);
    }
    return summary;
}
