#include "exchange/Exchange.Import.h"

#include "db/Constants.Import.h"
#include "db/Utils.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/Strings.h"

#include <QScopeGuard>
#include <QSet>
#include <QVector>
#include <algorithm>
#include <array>
#include <cmath>

namespace
{

qint64 Cents(double sum) { return qint64(std::llround(sum * 100.0)); }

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

const QString &JournalTable(TJournalKind kind);

// Writes the records of one journal after another, many a statement, and
// links each expense to its tags and each statement operation to its FITID
// once the records have their identities.
class TBatchWriter
{
public:
    explicit TBatchWriter(IDBConnection &db) : FDB(db) {}

    // A completed row of `kind`; `tagIDs` are linked to its record, and a
    // non-empty `fitid` is kept with it under `account`.
    void Add(TJournalKind kind, const QString &row, QVector<int> tagIDs, const QString &account = QString(),
             const QString &fitid = QString())
    {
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
        FDB.ExecSQL(Format(ImportSql(FKind), {FRows.join(QStringLiteral(", "))}));
        const bool tagged =
            std::any_of(FTagIDs.begin(), FTagIDs.end(), [](const QVector<int> &ids) { return !ids.isEmpty(); });
        const bool identified = std::any_of(FIdentities.begin(), FIdentities.end(),
                                            [](const auto &identity) { return !identity.second.isEmpty(); });
        if (tagged || identified) {
            // The rows of one statement take consecutive identities in their order.
            const int first = FDB.GetLastIdentity() - int(FRows.size()) + 1;
            QStringList links;
            for (size_t k = 0; k < FTagIDs.size(); ++k)
                for (int tag : FTagIDs[k])
                    links << Format(c_sqlImportTagRow, {first + int(k), tag});
            for (qsizetype from = 0; from < links.size(); from += c_batchRows)
                FDB.ExecSQL(Format(c_sqlImportTags, {links.mid(from, c_batchRows).join(QStringLiteral(", "))}));
            for (size_t k = 0; k < FIdentities.size(); ++k)
                if (!FIdentities[k].second.isEmpty())
                    FDB.ExecSQL(Format(c_sqlImportedNewRecord,
                                       {JournalTable(FKind), first + int(k), QuotedProcess(FIdentities[k].first),
                                        QuotedProcess(FIdentities[k].second)}));
        }
        FRows.clear();
        FTagIDs.clear();
        FIdentities.clear();
    }

private:
    IDBConnection &FDB;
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

const QString &JournalTable(TJournalKind kind)
{
    switch (kind) {
    case jkIncomes: return c_tbJrIncomes;
    case jkExpenses: return c_tbJrExpenses;
    default: return c_tbJrTransfers;
    }
}

int JournalOfTable(const QString &table)
{
    for (int kind = jkIncomes; kind <= jkTransfers; ++kind)
        if (JournalTable(TJournalKind(kind)).compare(table, Qt::CaseInsensitive) == 0)
            return kind;
    return -1;
}

QString IdentityKey(const QString &account, const QString &fitid) { return account + QChar(0x1f) + fitid; }

// A record of a journal: (kind, ID).
qint64 RecordRef(int kind, int id) { return (qint64(kind) << 32) | quint32(id); }

// Tag names of a comma text, blanks around an item dropped, empty items skipped.
QStringList TagNames(const QString &tags)
{
    QStringList names;
    IStringIteratorPtr it = TStringIterator::New(tags);
    while (it->Next()) {
        const QString name = it->Current().trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace

QString ImportListTable(TImportList list)
{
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
    if (!line.TypeName.trimmed().isEmpty())
        return line.TypeName;
    return line.Kind == jkIncomes ? DefaultIncomeType() : DefaultExpenseType();
}

void TImporter::SetLines(std::vector<TImportLine> lines, QList<TRefusedLine> refused, const QString &fileCashType)
{
    ReadLists();
    FMissing.clear();
    for (auto &m : FMissingIndex)
        m.clear();
    FRefused = std::move(refused);
    FLines.clear();
    FLines.reserve(lines.size());
    for (TImportLine &line : lines) {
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
    return std::any_of(FLines.begin(), FLines.end(), [](const TImportLine &l) { return !l.FITID.isEmpty(); });
}

std::vector<bool> TImporter::FindDuplicates() const
{
    std::vector<bool> result(FLines.size(), false);
    // Identities stored with records that still exist, and those records.
    const bool identities = HasIdentities();
    QSet<QString> storedIDs;
    QSet<qint64> linked;
    if (identities) {
        IQueryPtr exists = FDB.CreateQuery();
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
            if (cashID <= 0 || (transfer && dstID <= 0))
                continue;
            QHash<QString, int> &records = line.FITID.isEmpty() ? stored : unlinked;
            auto it = records.find(RecordKey(TJournalKind(kind), cashID, dstID, line.Date, line.Sum, line.Description));
            if (it != records.end() && *it > 0) {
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
    const std::vector<bool> duplicates = FindDuplicates();

    // Entries added inside the transaction vanish with a rollback.
    bool committed = false;
    const auto restoreLists = qScopeGuard([&, saved = std::to_array(FLists)] {
        if (!committed)
            std::copy(saved.begin(), saved.end(), FLists);
    });
    TDBTransaction transaction(FDB);
    if (HasIdentities()) {
        FDB.ExecSQL(c_sqlImportedCreateTable);
        FDB.ExecSQL(c_sqlImportedDeleteOrphans);
    }
    // Names mapped to nothing are added; the lists then hold every name.
    for (TMissingName &missing : FMissing) {
        if (missing.MapToID > 0)
            continue;
        FDB.ExecSQL(Format(c_sqlLibNewRecord, {ImportListTable(missing.List), QuotedProcess(missing.Name)}));
        const int id = FDB.GetLastIdentity();
        FLists[missing.List].IDs.insert(Key(missing.Name), id);
        summary.Added << QStringLiteral("%1: %2").arg(ImportListName(missing.List), missing.Name);
    }

    TBatchWriter writer(FDB);
    const int total = int(FLines.size());
    for (int i = 0; i < total; ++i) {
        if (progress && i % 200 == 0 && !progress(i, total))
            throw EImportCancelled(QStringLiteral("Загрузка отменена; ничего не записано."));
        const TImportLine &line = FLines[size_t(i)];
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
            args << QuotedProcess(renamed ? names.CommaText() : line.Tags);
        } else if (line.Kind == jkExpenses)
            args << QString();
        writer.Add(line.Kind, Format(line.Kind == jkExpenses ? c_sqlImportExpenseRow : c_sqlImportRow, args),
                   std::move(tagIDs), line.Account, line.FITID);
        ++summary.Imported[line.Kind];
    }
    writer.Flush();
    if (progress)
        progress(total, total);
    if (!dryRun) {
        transaction.Commit();
        committed = true;
        ReadLists();
    }
    return summary;
}
