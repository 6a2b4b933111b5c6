#pragma once

#include "model/Classes.Bin.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

// The bin: the deleted journal records with journal, date, amount, the names of
// their entries, description, tags and when they were deleted. "Восстановить"
// puts the selected ones back (each one change of the history; a record that
// cannot come back is named in one message, the others still come back);
// "Очистить" empties the bin after a question.
class TFBin : public QDialog
{
    Q_OBJECT
public:
    explicit TFBin(IDBConnectionPtr db, QWidget *parent = nullptr);

    // Shows the bin modally. Returns where the last restored record went (Kind
    // -1 when nothing was restored), so the caller refreshes and shows it.
    static THistoryTarget Execute(QWidget *parent, const IDBConnectionPtr &db);

    void Reload();
    void RestoreSelected();
    void ClearBin();
    const QVector<TBinEntry> &Entries() const { return FEntries; }
    const THistoryTarget &Restored() const { return FRestored; }

    QTableWidget *tvRecords = nullptr;
    QPushButton *btRestore = nullptr;
    QPushButton *btClear = nullptr;
    QPushButton *btClose = nullptr;

private:
    void UpdateButtons();

    IDBConnectionPtr FDB;
    TBin FBin;
    QVector<TBinEntry> FEntries;
    THistoryTarget FRestored;
};
