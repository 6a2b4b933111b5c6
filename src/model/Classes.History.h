#pragma once

#include "db/Constants.h"
#include "db/DBEngine.Interfaces.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// A journal record exactly as stored: its row and its tag links in order.
struct TRecordImage
{
    TJournalKind Kind = jkIncomes;
    int ID = -1;
    TDateTime Date = 0;
    bool Planned = false;
    QString Description;
    QString Tags;
    double Sum = 0;
    int Link1ID = -1; // cash type; the source of a transfer
    int Link2ID = -1; // kind; the destination of a transfer
    QList<int> TagIDs;

    bool operator==(const TRecordImage &) const = default;
};

// The journal's table and the bin's table of a kind.
QString JournalTable(TJournalKind kind);
QString BinTable(TJournalKind kind);
// The record `id` of the journal, or of the bin when `inBin`; none when absent.
std::optional<TRecordImage> ReadRecordImage(IDBConnection &db, TJournalKind kind, int id, bool inBin = false);
// "удаление расхода 123,45 от 11.12.2026" for `format` c_intfHistoryDelete: the
// amount and the date as the journals' grids show them.
QString RecordChangeText(const QString &format, const TRecordImage &image);

// A change could not be undone or redone because the file is no longer as the
// change left it (another running copy changed it, the bin lost the record, a
// list entry is missing). Nothing of the attempt is written.
// A step raises it with a template whose %s takes the change's text; the
// history fills it in before the error leaves Undo, Redo or Perform.
class EHistoryConflict : public Exception
{
public:
    explicit EHistoryConflict(const QString &message, bool takesChangeText = false)
        : Exception(message), FTakesChangeText(takesChangeText)
    {
    }
    bool TakesChangeText() const { return FTakesChangeText; }

private:
    bool FTakesChangeText;
};

// One reversible step of a change; both directions check that the file is as
// the other direction left it and raise EHistoryConflict before writing when not.
// They run inside the caller's transaction.
class THistoryStep
{
public:
    virtual ~THistoryStep() = default;
    virtual void Forward(IDBConnection &db) = 0;
    virtual void Back(IDBConnection &db) = 0;
};
using THistoryStepPtr = std::shared_ptr<THistoryStep>;

// A journal record going from one state to another: absent to stored (an add),
// stored to stored (an edit), stored to absent (a delete). With `viaBin` the
// absent side is the bin: the delete moves the record with its links into the
// bin and the way back restores it from there (undo of a delete and restore
// from the bin are this one step).
class TRecordStep : public THistoryStep
{
public:
    TRecordStep(TJournalKind kind, std::optional<TRecordImage> before, std::optional<TRecordImage> after,
                bool viaBin);
    void Forward(IDBConnection &db) override;
    void Back(IDBConnection &db) override;

    // Moves the stored record into the bin with its links; false when absent.
    static bool PutIntoBin(IDBConnection &db, TJournalKind kind, int id);
    // Moves the record back from the bin with its ID, links and tags (a tag
    // missing meanwhile is made again under its ID and name). Raises
    // EHistoryConflict when the bin lacks it or the journal has its ID, and
    // Exception(c_msgBinMissingEntry) naming a list entry that is gone.
    static void TakeFromBin(IDBConnection &db, TJournalKind kind, int id);

private:
    void Apply(IDBConnection &db, const std::optional<TRecordImage> &from, const std::optional<TRecordImage> &to);

    TJournalKind FKind;
    std::optional<TRecordImage> FBefore;
    std::optional<TRecordImage> FAfter;
    bool FViaBin;
};

// A list entry added (no name before), renamed, or deleted (no name after).
// A tag that a change created is a soft step: undone only while nothing uses
// it, and redone only when it is missing.
class TLibStep : public THistoryStep
{
public:
    TLibStep(QString table, int id, std::optional<QString> before, std::optional<QString> after);
    void Forward(IDBConnection &db) override;
    void Back(IDBConnection &db) override;

private:
    void Apply(IDBConnection &db, const std::optional<QString> &from, const std::optional<QString> &to);

    QString FTable;
    int FID;
    std::optional<QString> FBefore;
    std::optional<QString> FAfter;
};

// Where the grid goes after an undo or redo: a journal record, or a list.
struct THistoryTarget
{
    int Kind = -1; // a TJournalKind, or -1 when the change is not a record's
    int ID = -1;
    QString LibTable; // the list a list change touched
};

// The undo and redo history of one connection for one run: unlimited; a new
// change clears the redo side. Saves of journal records and list entries find
// the history of their connection through Of() and record themselves, so
// every path that changes them is undoable. Each undo and redo runs in one
// transaction; on an error nothing is written and the history is unchanged.
class THistory
{
public:
    explicit THistory(IDBConnectionPtr db);
    ~THistory();
    THistory(const THistory &) = delete;
    THistory &operator=(const THistory &) = delete;

    // The history made for the connection, or nullptr.
    static THistory *Of(const IDBConnection *db);

    bool CanUndo() const { return !FUndo.isEmpty(); }
    bool CanRedo() const { return !FRedo.isEmpty(); }
    int UndoCount() const { return FUndo.size(); }
    int RedoCount() const { return FRedo.size(); }
    // The change the next Undo or Redo acts on, e.g. "удаление расхода 123,45 от 11.12.2026".
    QString UndoText() const;
    QString RedoText() const;

    // Raise Exception(c_msgNothingToUndo / c_msgNothingToRedo) with nothing to
    // do, EHistoryConflict or the engine's error when the change cannot run.
    THistoryTarget Undo();
    THistoryTarget Redo();
    void Clear();

    // Runs the step forward in one transaction and records it as one change.
    // Without a history for `db` the step just runs.
    static void Perform(const IDBConnectionPtr &db, const THistoryStepPtr &step, const QString &text,
                        const THistoryTarget &target);

    // Collects the steps of one change. Nested scopes fold into the outermost,
    // which records the change on Commit; a scope never committed drops its
    // steps. Without a history every call is a no-op.
    class TScope
    {
    public:
        explicit TScope(const IDBConnection *db);
        ~TScope();
        TScope(const TScope &) = delete;
        TScope &operator=(const TScope &) = delete;
        bool Active() const { return FHistory != nullptr; }
        void Add(THistoryStepPtr step);
        void Commit(const QString &text, const THistoryTarget &target);

    private:
        THistory *FHistory;
        bool FDone = false;
    };

private:
    struct TChange
    {
        QList<THistoryStepPtr> Steps;
        QString Text;
        THistoryTarget Target;
    };

    IDBConnectionPtr FDB;
    QList<TChange> FUndo;
    QList<TChange> FRedo;
    QList<QList<THistoryStepPtr>> FOpen;
};
using THistoryPtr = std::shared_ptr<THistory>;
