/*
 * Implements the grid widget as a read-only table view over a data source's dataset; the
 * constructor creates its model, title header, row indicator, footer and cell delegate. Every
 * data-source signal ends in ResetRows, which resets the model, recalculates footers, reapplies
 * widths, clamps the selected column and moves the current cell to the dataset's record. The
 * current cell and the dataset's record number follow each other both ways, and FSyncing keeps
 * each direction from triggering the other. Column setters report through ColumnChanged, and each
 * colour or option setter repaints only the parts that show it.
 */
#include "platform/widgets/DBGridEh.h"

#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/widgets/DBGridEh.Footer.h"
#include "platform/widgets/DBGridEh.Header.h"
#include "platform/widgets/DBGridEh.Model.h"
#include "platform/widgets/DBGridEh.Paint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

TDBGridEh::TDBGridEh(QWidget *parent)
    : QTableView(parent),
      FModel(new TDBGridEhModel(this)),
      FHeader(new TDBGridEhHeader(this)),
      FFooter(new TDBGridEhFooter(this)),
      FOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgConfirmDelete),
      FOptionsEh(dghClearSelection | dghDblClickOptimizeColWidth)
{
    // A title click goes to TitleClicked with the modifiers the header recorded; those modifiers
    // decide whether a Ctrl+click adds to the existing sort markers.
    connect(FHeader, &QHeaderView::sectionClicked, this,
            [this](int section) { TitleClicked(section, FHeader->ClickModifiers()); });
    setHorizontalHeader(FHeader);
    setVerticalHeader(new TDBGridEhIndicator(this));
    setModel(FModel);
    setItemDelegate(new TDBGridEhDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    FTitleFont = font();
    FFooter->hide();

    // setHorizontalHeader has already connected handle double clicks to resizeColumnToContents.
    // That connection is replaced so a column is fitted only with dghDblClickOptimizeColWidth and
    // only when its section is interactive.
    disconnect(FHeader, SIGNAL(sectionHandleDoubleClicked(int)), this, SLOT(resizeColumnToContents(int)));
    connect(FHeader, &QHeaderView::sectionHandleDoubleClicked, this, [this](int section) {
        if ((FOptionsEh & dghDblClickOptimizeColWidth) && FHeader->sectionResizeMode(section) == QHeaderView::Interactive)
            resizeColumnToContents(section);
    });
    // A user drag stores the new size as the column's own width; while FWideningColumns is set,
    // the size is not stored. If the footer needs more room (width dragged to 40, footer text
    // needs 70), FWidth stays 40 and ApplyColumnWidths widens the section again.
    connect(FHeader, &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
        TColumnEh *column = Columns(section);
        if (column && !FWideningColumns) {
            column->FWidth = newSize;
            if (ShownWidth(section) > newSize)
                ApplyColumnWidths();
        }
        FFooter->update();
    });
    SetDefaultRowHeight(0);
    // Applies the default options set in the initializer list to the header, the indicator and the
    // selection behaviour.
    ApplyOptions();
}

TDBGridEh::~TDBGridEh()
{
    // Emitted first, while the members still exist. The draw handler is then cleared, and the
    // source and dataset connections are dropped, so their signals no longer reach the grid during
    // teardown.
    Q_EMIT Destroying();
    OnDrawColumnCell = nullptr;
    for (auto &c : FSourceConnections)
        disconnect(c);
    disconnect(FDataSetDestroyed);
}

void TDBGridEh::SetDataSource(TDataSource *dataSource)
{
    // Setting the same source does nothing: no reset and no DataSourceChanged.
    if (FDataSource == dataSource)
        return;
    // The old source's connections are removed before the new source is stored, so only one source
    // drives the grid.
    for (auto &c : FSourceConnections)
        disconnect(c);
    FSourceConnections.clear();
    FDataSource = dataSource;
    if (dataSource) {
        // A new dataset behind the same source needs a new destroyed-watch before the rows are
        // rebuilt.
        FSourceConnections.push_back(connect(dataSource, &TDataSource::DataSetChanged, this, [this] {
            DataSetBindingChanged();
            ResetRows();
        }));
        FSourceConnections.push_back(connect(dataSource, &TDataSource::DataChange, this, [this] { ResetRows(); }));
        FSourceConnections.push_back(
            connect(dataSource, &TDataSource::CurrentChanged, this, [this] { SyncFromDataSet(); }));
        // Once the source is gone, the grid rebinds and resets.
        FSourceConnections.push_back(connect(dataSource, &QObject::destroyed, this, [this] {
            DataSetBindingChanged();
            ResetRows();
        }));
    }
    DataSetBindingChanged();
    ResetRows();
    Q_EMIT DataSourceChanged();
}

TDataSet *TDBGridEh::DataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TDBGridEh::DataSetBindingChanged()
{
    // Only one destroyed-watch exists at a time, on the dataset bound now; without a dataset,
    // none.
    disconnect(FDataSetDestroyed);
    FBoundDataSet = DataSet();
    if (FBoundDataSet)
        FDataSetDestroyed = connect(FBoundDataSet, &QObject::destroyed, this, [this] { ResetRows(); });
}

void TDBGridEh::ResetRows()
{
    FModel->BeginReset();
    RecalcFooters();
    FModel->EndReset();
    ApplyColumnWidths();
    // Keeps the selected column inside the columns; for example, 5 selected with 3 columns left
    // gives 2. It stays -1 when there are no columns.
    if (FSelectedIndex >= ColumnCount())
        FSelectedIndex = ColumnCount() - 1;
    if (FSelectedIndex < 0 && ColumnCount() > 0)
        FSelectedIndex = 0;
    SyncFromDataSet();
    FHeader->viewport()->update();
    FFooter->update();
    viewport()->update();
}

void TDBGridEh::RecalcFooters()
{
    FFooter->Recalculate();
}

double TDBGridEh::FooterValue(int column) const
{
    return FFooter->Value(column);
}

void TDBGridEh::SyncFromDataSet()
{
    // setCurrentIndex below leads to currentChanged, then SetRecNo, then the source's
    // CurrentChanged, which calls back here. The flag cuts that loop.
    if (FSyncing)
        return;
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || ds->RecordCount() == 0 || ColumnCount() == 0)
        return;
    // Record numbers start at 1 and rows at 0, so RecNo 5 is row 4. A record beyond the model's
    // rows is not selected.
    const int row = ds->RecNo() - 1;
    const int column = qBound(0, FSelectedIndex, ColumnCount() - 1);
    if (row < 0 || row >= FModel->rowCount())
        return;
    const QModelIndex index = FModel->index(row, column);
    // The index is set only when it differs, but it is always scrolled into view.
    if (currentIndex() != index) {
        QScopedValueRollback syncing(FSyncing, true);
        setCurrentIndex(index);
    }
    scrollTo(index);
}

void TDBGridEh::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Row and focus colours depend on the current cell, so the data and the indicator are
    // repainted.
    viewport()->update();
    verticalHeader()->viewport()->update();
    if (!current.isValid())
        return;
    bool columnChanged = false;
    if (current.column() != FSelectedIndex) {
        FSelectedIndex = current.column();
        columnChanged = true;
    }
    // A change made by SyncFromDataSet is not pushed back. A change by the user moves the dataset,
    // with FSyncing set so the dataset's CurrentChanged does not move the cell back.
    if (!FSyncing) {
        TDataSet *ds = DataSet();
        if (ds && ds->Active() && ds->RecNo() != current.row() + 1) {
            QScopedValueRollback syncing(FSyncing, true);
            ds->SetRecNo(current.row() + 1);
        }
    }
    // OnColEnter is raised after the dataset has moved, so the handler sees the new record.
    if (columnChanged && OnColEnter)
        OnColEnter(*this);
}

TColumnEh *TDBGridEh::AddColumn(const QString &fieldName, const QString &title, int width)
{
    auto column = std::make_unique<TColumnEh>(this, fieldName);
    // An empty title shows the field name, and a negative width becomes 0. Adding a column resets
    // the whole view.
    column->FTitle = title.isEmpty() ? fieldName : title;
    column->FWidth = qMax(0, width);
    FColumns.push_back(std::move(column));
    ColumnsChanged();
    return FColumns.back().get();
}

void TDBGridEh::ClearColumns()
{
    // The marked list holds raw pointers to the columns, so it is emptied before the columns are
    // destroyed. OnSortMarkingChanged is raised only if markers existed.
    const bool hadMarkers = !FSortMarked.isEmpty();
    FSortMarked.clear();
    FColumns.clear();
    FSelectedIndex = -1;
    ColumnsChanged();
    if (hadMarkers && OnSortMarkingChanged)
        OnSortMarkingChanged(*this);
}

TColumnEh *TDBGridEh::Columns(int index) const
{
    return index >= 0 && index < ColumnCount() ? FColumns[index].get() : nullptr;
}

TColumnEh *TDBGridEh::FindColumn(const QString &fieldName) const
{
    // The first column whose field name matches, ignoring letter case.
    for (const auto &column : FColumns)
        if (column->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return column.get();
    return nullptr;
}

void TDBGridEh::SetColumnDefValues(const TColumnDefValues &values)
{
    FColumnDefValues = values;
    FHeader->viewport()->update();
    viewport()->update();
}

void TDBGridEh::ColumnsChanged()
{
    ResetRows();
}

void TDBGridEh::ColumnChanged(TColumnEh *column, bool layout)
{
    // A layout change resolves the field again at this column's index and recomputes footers and
    // widths; other changes only repaint.
    if (layout) {
        FModel->ResolveField(column->Index());
        RecalcFooters();
        ApplyColumnWidths();
    }
    FHeader->viewport()->update();
    FFooter->update();
    viewport()->update();
}


int TDBGridEh::ColumnWidth(int index) const
{
    TColumnEh *column = Columns(index);
    return column ? column->Width() : 0;
}

void TDBGridEh::SetColumnWidth(int index, int width)
{
    if (TColumnEh *column = Columns(index))
        column->SetWidth(width);
}

void TDBGridEh::SetSelectedIndex(int index)
{
    if (ColumnCount() == 0)
        return;
    // Clamped; for example, 9 with 4 columns gives 3. With a current cell, the cell moves and
    // currentChanged updates FSelectedIndex and raises OnColEnter. Without one, both happen here.
    index = qBound(0, index, ColumnCount() - 1);
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        if (current.column() != index)
            setCurrentIndex(FModel->index(current.row(), index));
        return;
    }
    if (index != FSelectedIndex) {
        FSelectedIndex = index;
        if (OnColEnter)
            OnColEnter(*this);
    }
}

TField *TDBGridEh::SelectedField() const
{
    TColumnEh *column = SelectedColumn();
    return column ? column->Field() : nullptr;
}

void TDBGridEh::SortMarkerChanged(TColumnEh *column, TSortMarker marker)
{
    column->FSortMarker = marker;
    // The list keeps marking order: a column is appended the first time it is marked and removed
    // when its marker becomes none. Re-marking a listed column keeps its place. The event is
    // raised even when the marker is unchanged.
    const int at = FSortMarked.indexOf(column);
    if (marker == TSortMarker::smNone) {
        if (at >= 0)
            FSortMarked.remove(at);
    } else if (at < 0) {
        FSortMarked.append(column);
    }
    FHeader->viewport()->update();
    if (OnSortMarkingChanged)
        OnSortMarkingChanged(*this);
}

void TDBGridEh::ClearSortMarkers()
{
    // Clearing an empty list raises no event.
    if (FSortMarked.isEmpty())
        return;
    for (TColumnEh *column : FSortMarked)
        column->FSortMarker = TSortMarker::smNone;
    FSortMarked.clear();
    FHeader->viewport()->update();
    if (OnSortMarkingChanged)
        OnSortMarkingChanged(*this);
}

void TDBGridEh::TitleClicked(int section, Qt::KeyboardModifiers modifiers)
{
    TColumnEh *column = Columns(section);
    if (!column || !column->TitleButton())
        return;
    // OnTitleBtnClick is raised for every title-button click, even without dghAutoSortMarking.
    if (OnTitleBtnClick)
        OnTitleBtnClick(*this, *column);
    if (!(FOptionsEh & dghAutoSortMarking))
        return;
    // A plain click sorts by this column alone; Ctrl+click adds it to the others.
    // The marker cycles none -> down -> up -> none.
    TSortMarker next = TSortMarker::smDown;
    if (column->FSortMarker == TSortMarker::smDown)
        next = TSortMarker::smUp;
    else if (column->FSortMarker == TSortMarker::smUp)
        next = TSortMarker::smNone;
    const bool multi = (FOptionsEh & dghMultiSortMarking) && (modifiers & Qt::ControlModifier);
    // A plain click resets every other marker and leaves at most this column in the list. For
    // example, with columns A down and B up, clicking B sets A to none and B to none, which
    // empties the list.
    if (!multi) {
        for (TColumnEh *other : FSortMarked)
            if (other != column)
                other->FSortMarker = TSortMarker::smNone;
        FSortMarked.removeIf([column](TColumnEh *c) { return c != column; });
    }
    SortMarkerChanged(column, next);
}

void TDBGridEh::SetOptions(TGridOptions options)
{
    FOptions = options;
    ApplyOptions();
}

void TDBGridEh::SetOptionsEh(TGridOptionsEh options)
{
    FOptionsEh = options;
    ApplyOptions();
}

void TDBGridEh::ApplyOptions()
{
    FHeader->setVisible(FOptions & dgTitles);
    verticalHeader()->setVisible(FOptions & dgIndicator);
    // Either resize flag makes the titles draggable; with neither, the sections are fixed.
    const bool resizable = (FOptions & dgColumnResize) || (FOptionsEh & dghColumnResize);
    FHeader->setSectionResizeMode(resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    setTabKeyNavigation(FOptions & dgTabs);
    setSelectionBehavior((FOptions & dgRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    ApplyColumnWidths();
    updateGeometries();
    FHeader->viewport()->update();
    viewport()->update();
}

void TDBGridEh::SetFlat(bool value)
{
    FFlat = value;
    FHeader->viewport()->update();
    FFooter->update();
}

void TDBGridEh::SetFooterRowCount(int count)
{
    // Only 0 or 1 footer rows exist; 3 becomes 1.
    FFooterRowCount = qBound(0, count, 1);
    ApplyColumnWidths();
    updateGeometries();
    FFooter->update();
}

void TDBGridEh::SetColor(const QColor &value)
{
    FColor = value;
    QPalette p = viewport()->palette();
    // An invalid colour restores the grid palette's base colour on the viewport.
    p.setColor(QPalette::Base, GridPaint::ColorOr(value, palette().color(QPalette::Base)));
    viewport()->setPalette(p);
    viewport()->update();
}

void TDBGridEh::SetFixedColor(const QColor &value)
{
    FFixedColor = value;
    FHeader->viewport()->update();
    verticalHeader()->viewport()->update();
}

void TDBGridEh::SetEvenRowColor(const QColor &value)
{
    FEvenRowColor = value;
    viewport()->update();
}

void TDBGridEh::SetOddRowColor(const QColor &value)
{
    FOddRowColor = value;
    viewport()->update();
}

void TDBGridEh::SetFocusedCellColor(const QColor &value)
{
    FFocusedCellColor = value;
    viewport()->update();
}

void TDBGridEh::SetSelectionColor(const QColor &value)
{
    FSelectionColor = value;
    viewport()->update();
}

void TDBGridEh::SetFooterColor(const QColor &value)
{
    FFooterColor = value;
    FFooter->update();
}

void TDBGridEh::SetFooterFontColor(const QColor &value)
{
    FFooterFontColor = value;
    FFooter->update();
}

void TDBGridEh::SetFontColor(const QColor &value)
{
    FFontColor = value;
    viewport()->update();
}

void TDBGridEh::SetGridLineColors(const TGridLineColors &value)
{
    FGridLineColors = value;
    viewport()->update();
    FHeader->viewport()->update();
    FFooter->update();
}

void TDBGridEh::SetTitleFont(const QFont &font)
{
    FTitleFont = font;
    FHeader->setFont(font);
    updateGeometries();
    FHeader->viewport()->update();
}

void TDBGridEh::SetTitleFontColor(const QColor &value)
{
    FTitleFontColor = value;
    FHeader->viewport()->update();
}


void TDBGridEh::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // The focused state changes cell colours, so the data area is repainted on focus changes.
    viewport()->update();
}

void TDBGridEh::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void TDBGridEh::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The cell is looked up before the base handler runs. Only a left double click on a cell
    // raises OnDblClick; the empty area below the rows does not.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (index.isValid() && event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(*this);
}

void TDBGridEh::keyPressEvent(QKeyEvent *event)
{
    // A handler returning true consumes the key, and the table view never sees it.
    if (OnKeyDown && OnKeyDown(*this, *event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDBGridEh::keyboardSearch(const QString &search)
{
    // Without dghIncSearch, typed text moves nothing.
    if (FOptionsEh & dghIncSearch)
        QTableView::keyboardSearch(search);
}
