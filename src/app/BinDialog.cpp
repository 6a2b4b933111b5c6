/*
 * Lists the records in the bin of the given connection and lets the user put selected ones back or
 * empty the bin. The constructor builds a read-only, multi-row table and the buttons, then calls
 * Reload. Reload copies `FBin.Entries()` into `FEntries` and writes one table row per entry in the
 * same order, so a row number is also an index into `FEntries`. RestoreSelected and ClearBin
 * change the bin and then call Reload again. UpdateButtons ties the buttons to the selection and
 * to the entry count. Execute runs the dialog and returns `FRestored`, the last record that came
 * back.
 */
#include "app/BinDialog.h"

#include "app/ProgramLook.h"
#include "db/Utils.h"
#include "platform/Format.h"
#include "platform/widgets/Application.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// Column indexes of `tvRecords`. `colCount` is the number of columns and also sizes the widths
// array in the constructor.
enum { colJournal, colDate, colSum, colTypes, colDescription, colTags, colDeleted, colCount };

// The "Виды" cell joins the two linked names: a transfer reads "A → B", any other kind reads "A,
// B".
QString EntryTypes(const TBinEntry &entry)
{
    const QString separator = entry.Kind == jkTransfers ? QStringLiteral(" → ") : QStringLiteral(", ");
    return entry.Link1Name + separator + entry.Link2Name;
}

// The flags leave out ItemIsEditable, so a cell can be selected but not edited. The default
// alignment is left and vertically centred.
QTableWidgetItem *Cell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

// Members are built in declaration order: `FDB` copies `db` before `FBin` takes it by move, so
// both hold the connection.
TFBin::TFBin(IDBConnectionPtr db, QWidget *parent) : QDialog(parent), FDB(db), FBin(std::move(db))
{
    setObjectName(QStringLiteral("FBin"));
    setWindowTitle(c_intfBinCaption);
    setFont(ProgramFont());
    resize(820, 380);

    tvRecords = new QTableWidget(0, colCount, this);
    tvRecords->setObjectName(QStringLiteral("tvRecords"));
    tvRecords->setHorizontalHeaderLabels({QStringLiteral("Журнал"), QStringLiteral("Дата"), QStringLiteral("Сумма"),
                                          QStringLiteral("Виды"), QStringLiteral("Описание"), QStringLiteral("Теги"),
                                          QStringLiteral("Удалено")});
    tvRecords->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvRecords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvRecords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvRecords->verticalHeader()->hide();
    tvRecords->horizontalHeader()->setStretchLastSection(false);
    tvRecords->horizontalHeader()->setSectionResizeMode(colDescription, QHeaderView::Stretch);
    // A width of 0 leaves the column untouched; this is the description column, which stretches to
    // fill the rest.
    const int widths[colCount] = {70, 80, 80, 170, 0, 90, 120};
    for (int c = 0; c < colCount; ++c)
        if (widths[c] > 0)
            tvRecords->setColumnWidth(c, widths[c]);
    connect(tvRecords, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // A double-click restores the whole current selection, the same way the button does, not only
    // the clicked row.
    connect(tvRecords, &QTableWidget::cellDoubleClicked, this, [this] { Guarded(&TFBin::RestoreSelected, this); });

    btRestore = new QPushButton(QStringLiteral("Восстановить"), this);
    btRestore->setObjectName(QStringLiteral("btRestore"));
    btClear = new QPushButton(QStringLiteral("Очистить"), this);
    btClear->setObjectName(QStringLiteral("btClear"));
    btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    connect(btRestore, &QPushButton::clicked, this, [this] { Guarded(&TFBin::RestoreSelected, this); });
    connect(btClear, &QPushButton::clicked, this, [this] { Guarded(&TFBin::ClearBin, this); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout();
    buttons->addWidget(btRestore);
    buttons->addWidget(btClear);
    buttons->addStretch();
    buttons->addWidget(btClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tvRecords, 1);
    layout->addLayout(buttons);

    // The table is filled here, so it already holds rows before `exec` shows the dialog.
    Reload();
}

THistoryTarget TFBin::Execute(QWidget *parent, const IDBConnectionPtr &db)
{
    // The dialog lives on the stack; `Restored()` is read after `exec` returns and before the
    // dialog is destroyed.
    TFBin dialog(db, parent);
    dialog.exec();
    return dialog.Restored();
}

void TFBin::Reload()
{
    // Rows follow the order of `Entries()`. RestoreSelected relies on row N matching
    // `FEntries[N]`.
    FEntries = FBin.Entries();
    // The selection is cleared before the row count changes, so an old selection cannot point at
    // rows that now hold other entries.
    tvRecords->clearSelection();
    tvRecords->setRowCount(FEntries.size());
    for (int row = 0; row < FEntries.size(); ++row) {
        const TBinEntry &entry = FEntries[row];
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        tvRecords->setItem(row, colJournal, Cell(c_intfJournalEditor[entry.Kind].Caption));
        tvRecords->setItem(row, colDate, Cell(DateToStr(entry.Date)));
        tvRecords->setItem(row, colSum, Cell(FormatFloat(QStringLiteral(",0.00"), entry.Sum), right));
        tvRecords->setItem(row, colTypes, Cell(EntryTypes(entry)));
        tvRecords->setItem(row, colDescription, Cell(entry.Description));
        tvRecords->setItem(row, colTags, Cell(entry.Tags));
        // `DeletedAt` is a date-time. Its date goes through EncodeDate into the type DateToStr
        // takes, and the time is added as "HH:mm", giving for example the date text followed by "
        // 14:05".
        const QDate day = entry.DeletedAt.date();
        tvRecords->setItem(row, colDeleted,
                           Cell(DateToStr(EncodeDate(day.year(), day.month(), day.day())) + QLatin1Char(' ') +
                                entry.DeletedAt.time().toString(QStringLiteral("HH:mm"))));
    }
    UpdateButtons();
}

void TFBin::RestoreSelected()
{
    // `selectedRows` gives one index per fully selected row; the set lets each row be checked in
    // constant time.
    QSet<int> rows;
    for (const QModelIndex &index : tvRecords->selectionModel()->selectedRows())
        rows.insert(index.row());
    QStringList refused;
    // Entries are walked in table order, so records come back in list order whatever order they
    // were selected in.
    for (int row = 0; row < FEntries.size(); ++row) {
        if (!rows.contains(row))
            continue;
        const TBinEntry &entry = FEntries[row];
        // A refusal only adds its message to the list; the loop goes on with the other selected
        // records.
        try {
            FBin.Restore(entry.Kind, entry.ID);
            // Each success overwrites `FRestored`, so after the loop it names the last record that
            // came back.
            FRestored = THistoryTarget{entry.Kind, entry.ID, {}};
        } catch (const Exception &e) {
            refused << e.Message();
        }
    }
    // The table is reread even when some records were refused, because the ones that did come back
    // have left the bin.
    Reload();
    if (!refused.isEmpty())
        ShowInfo(refused.join(QLatin1Char('\n')));
}

void TFBin::ClearBin()
{
    // When the bin is empty there is nothing to clear, so no question is asked.
    if (FEntries.isEmpty() || !QuestionDlg(c_msgBinClearQuestion))
        return;
    FBin.Clear();
    Reload();
}

void TFBin::UpdateButtons()
{
    // Restore needs at least one selected row; Clear needs at least one entry in the bin.
    btRestore->setEnabled(!tvRecords->selectionModel()->selectedRows().isEmpty());
    btClear->setEnabled(!FEntries.isEmpty());
}
