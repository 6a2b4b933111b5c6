#pragma once

#include <QVector>
#include <QWidget>

class TDBGridEh;

// The footer row: one cell per column under the data rows, scrolled with them,
// showing the sums of the columns that ask for one.
class TDBGridEhFooter : public QWidget
{
public:
    explicit TDBGridEhFooter(TDBGridEh *grid);

    // Sums each summing column's field over the dataset's visible rows.
    void Recalculate();
    // The sum of a column, NaN when it has none.
    double Value(int column) const;

    // Left edge of the data cells inside the footer.
    void SetOffset(int offset) { FOffset = offset; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TDBGridEh *FGrid;
    QVector<double> FValues; // per column, NaN without a sum
    int FOffset = 0;
};
