#pragma once

#include <QAbstractTableModel>
#include <QVector>

class TDBGridEh;

// The grid's table: the dataset's visible rows, read from memory only, and
// one column per grid column, each reading the dataset field of its name.
class TDBGridEhModel : public QAbstractTableModel
{
public:
    explicit TDBGridEhModel(TDBGridEh *grid);

    // Rows, columns and the columns' fields are taken at the end of a reset
    // only, so the model keeps its shape until the reset ends even when the
    // grid's columns changed before it began.
    void BeginReset();
    void EndReset();
    // Finds a column's field again after its field name changed.
    void ResolveField(int column);

    // The value of a cell; invalid for a missing field or a row the dataset no longer has.
    QVariant CellValue(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // The dataset field a column reads, -1 when it has none.
    int FieldIndexOf(int column) const;
    int FindFieldIndex(int column) const;

    TDBGridEh *FGrid;
    int FRowCount = 0;
    int FColumnCount = 0;
    QVector<int> FFieldIndexes;
};
