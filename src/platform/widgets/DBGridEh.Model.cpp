/*
 * Presents the grid's columns and the dataset's records as a Qt table model. The row count, column
 * count and each column's dataset field index are cached. They change only in EndReset, or per
 * column in ResolveField. data reads each value live through CellValue and formats it with the
 * grid column's DisplayText and alignment. BeginReset and EndReset are meant to be called as a
 * pair around changes to the columns or the dataset.
 */
#include "platform/widgets/DBGridEh.Model.h"

#include "platform/DataSet.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/DBGridEh.Paint.h"

TDBGridEhModel::TDBGridEhModel(TDBGridEh *grid) : QAbstractTableModel(grid), FGrid(grid) {}

void TDBGridEhModel::BeginReset()
{
    beginResetModel();
}

void TDBGridEhModel::EndReset()
{
    TDataSet *ds = FGrid->DataSet();
    const bool active = ds && ds->Active();
    // The counts and field indexes are refreshed just before endResetModel, so views first see the
    // new shape when the reset ends.
    FColumnCount = FGrid->ColumnCount();
    FFieldIndexes.clear();
    for (int i = 0; i < FColumnCount; ++i)
        FFieldIndexes.append(FindFieldIndex(i));
    // A missing or inactive dataset gives zero rows but still one column per grid column.
    FRowCount = active ? ds->RecordCount() : 0;
    endResetModel();
}

void TDBGridEhModel::ResolveField(int column)
{
    // Indexes outside the cached list are ignored, such as a column added since the last reset.
    if (column >= 0 && column < FFieldIndexes.size())
        FFieldIndexes[column] = FindFieldIndex(column);
}

int TDBGridEhModel::FindFieldIndex(int column) const
{
    TDataSet *ds = FGrid->DataSet();
    TColumnEh *gridColumn = FGrid->Columns(column);
    TField *field = ds && ds->Active() && gridColumn ? ds->FindField(gridColumn->FieldName()) : nullptr;
    return field ? field->Index() : -1;
}

int TDBGridEhModel::FieldIndexOf(int column) const
{
    return column >= 0 && column < FFieldIndexes.size() ? FFieldIndexes[column] : -1;
}

QVariant TDBGridEhModel::CellValue(int row, int column) const
{
    TDataSet *ds = FGrid->DataSet();
    const int field = FieldIndexOf(column);
    // The row is checked against the dataset's live record count, not the cached FRowCount.
    // Records removed before the next reset therefore show as empty cells.
    if (!ds || !ds->Active() || field < 0 || row < 0 || row >= ds->RecordCount())
        return QVariant();
    return ds->ValueAt(row, field);
}

int TDBGridEhModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRowCount;
}

int TDBGridEhModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FColumnCount;
}

QVariant TDBGridEhModel::data(const QModelIndex &index, int role) const
{
    // Rows past the cached count and columns with no grid column give an invalid QVariant.
    if (!index.isValid() || index.row() >= FRowCount)
        return QVariant();
    TColumnEh *column = FGrid->Columns(index.column());
    if (!column)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return column->DisplayText(CellValue(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        // The horizontal part comes from the column and the vertical part from its Layout. Both
        // are combined into the int form Qt uses for this role.
        return int(column->Alignment() | GridPaint::VerticalAlignment(column->Layout()));
    default:
        return QVariant();
    }
}

QVariant TDBGridEhModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    TColumnEh *column = FGrid->Columns(section);
    return column ? QVariant(column->Title()) : QVariant();
}

Qt::ItemFlags TDBGridEhModel::flags(const QModelIndex &index) const
{
    // Every valid cell is enabled and selectable. No cell is editable.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
