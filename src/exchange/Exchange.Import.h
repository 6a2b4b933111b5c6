#pragma once

#include "db/Constants.h"
#include "db/DBEngine.Interfaces.h"
#include "exchange/Exchange.Csv.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One operation read from a statement or an exported journal, before it is
// tied to the lists. Names are as the file spells them; an empty type gets
// the kind's default, an empty cash type the file's cash type.
struct TImportLine
{
    int Line = 0;               // line of the file, for messages
    TJournalKind Kind = jkExpenses;
    QDate Date;
    double Sum = 0;             // as stored: the journal gives the direction
    bool Planned = false;
    QString Description;
    QString TypeName;           // incomes and expenses
    QString CashTypeName;       // the cash type; the source of a transfer
    QString DstCashTypeName;    // transfers: the destination
    QString Tags;               // expenses: comma text of tag names
    // The statement's own identity of the operation (OFX: the account and the
    // FITID), stored with the record; empty FITID for files that have none.
    QString Account;
    QString FITID;
};

// A line that is not imported, with the reason in Russian.
struct TRefusedLine
{
    int Line = 0;
    QString Reason;
};

enum TImportList { ilIncomeTypes = 0, ilExpenseTypes = 1, ilCashTypes = 2, ilTags = 3 };

// The table and the display name of a list.
QString ImportListTable(TImportList list);
QString ImportListName(TImportList list);

// A name the lines use that its list doesn't hold: mapped to an existing
// entry (MapToID > 0) or added (MapToID 0, the default).
struct TMissingName
{
    TImportList List = ilExpenseTypes;
    QString Name;
    int Lines = 0;   // how many lines use it
    int MapToID = 0;
};

struct TImportSummary
{
    int Imported[3] = {0, 0, 0};         // by TJournalKind
    int Duplicates = 0;                   // matched stored records (skipped unless allowed)
    bool DuplicatesImported = false;
    QList<TRefusedLine> Refused;
    QStringList Added;                    // "<list>: <name>" for each entry added
    QStringList Notes;                    // what the reader has to say about the file
    bool DryRun = false;
    int ImportedTotal() const { return Imported[0] + Imported[1] + Imported[2]; }
    // The summary as the program reports it: counts, then every refused line.
    QString Text() const;
};

// Raised when the user cancels an import; nothing is written.
class EImportCancelled : public Exception
{
public:
    using Exception::Exception;
};

// Called while lines are written with the number done and the total; false cancels.
using TImportProgress = std::function<bool(int done, int total)>;

// The part of every import that doesn't depend on the file's format: ties
// lines to the reference lists (listing the names they lack), finds the lines
// that repeat stored records, and writes the rest in one transaction.
class TImporter
{
public:
    explicit TImporter(IDBConnection &db);

    // Takes the lines and the lines their reader refused; reads the lists and
    // collects the missing names. A line without a cash type takes
    // `fileCashType`; without that either it is refused.
    void SetLines(std::vector<TImportLine> lines, QList<TRefusedLine> refused, const QString &fileCashType = QString());
    const std::vector<TImportLine> &Lines() const { return FLines; }
    const QList<TRefusedLine> &Refused() const { return FRefused; }
    // Sentences about the file for the summary (sections skipped, splits joined).
    void SetNotes(const QStringList &notes) { FNotes = notes; }

    // Names to map or add, in the order the lines first use them; the caller
    // may set MapToID on each.
    std::vector<TMissingName> &MissingNames() { return FMissing; }
    // Entries of a list as (name, ID), in name order, for mapping choices.
    QList<QPair<QString, int>> ListEntries(TImportList list) const;

    // For each line, whether it repeats a stored record of the same journal,
    // cash type(s), date, amount and description under the current mapping.
    // Each stored record answers for one line, so two equal lines of a file
    // match two stored records. A line with a FITID repeats a record when its
    // account and FITID are stored with a record that still exists (whatever
    // the record now holds) or came earlier in the file; otherwise only a
    // record stored without a FITID can match it.
    std::vector<bool> FindDuplicates() const;

    // Adds the missing names, then writes every line (duplicates only when
    // `allowDuplicates`) and the FITIDs of the lines that have one (making
    // their table when the file lacks it, dropping rows whose record is gone,
    // keeping a FITID's first record), all in one transaction: an error or a cancel from
    // `progress` leaves nothing. With `dryRun` the transaction is rolled back
    // and the summary tells what would be written. Raises EImportCancelled on
    // cancel, the engine's error on a failed statement.
    // When the connection has a history, an import that wrote something is one
    // change of it: its undo takes away the records with their tag links and
    // FITIDs and the list entries it added that nothing uses, refusing when a
    // record is no longer as imported; its redo writes them again with the
    // same IDs.
    TImportSummary Run(bool allowDuplicates, bool dryRun, const TImportProgress &progress = nullptr);

private:
    struct TListIndex
    {
        QHash<QString, int> IDs;      // folded name -> ID
        QList<QPair<QString, int>> Entries;
    };
    static QString Key(const QString &name) { return name.trimmed().toCaseFolded(); }
    void ReadLists();
    bool HasIdentities() const;
    void Need(TImportList list, const QString &name);
    // The entry a name stands for under the mapping; 0 for one to be added.
    int Resolve(TImportList list, const QString &name) const;
    QString TypeFor(const TImportLine &line) const;

    IDBConnection &FDB;
    std::vector<TImportLine> FLines;
    QList<TRefusedLine> FRefused;
    TListIndex FLists[4];
    std::vector<TMissingName> FMissing;
    QStringList FNotes;
    QHash<QString, int> FMissingIndex[4]; // folded name -> index in FMissing
};

// The history's name of an import of `count` records: "импорт выписки (123 операции)".
QString ImportChangeText(int count);

// The default kinds of lines without a type.
QString DefaultIncomeType();
QString DefaultExpenseType();
