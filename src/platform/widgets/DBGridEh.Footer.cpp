/*
 * Computes and paints the grid's footer row. Recalculate stores one value per grid column: NaN by
 * default, and for each fvtSum column the sum of its field (FooterFieldName, or else FieldName)
 * over every record of the dataset. Value hands these to TColumnEh::FooterText, which formats
 * them. paintEvent places each cell at the grid's column position shifted by FOffset, so the
 * footer follows horizontal scrolling and leaves room for the vertical header. The stored values
 * change only in Recalculate, so it must run again after the data or the columns change.
 */
#include "platform/widgets/DBGridEh.Footer.h"

#include "platform/DataSet.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/DBGridEh.Paint.h"

#include <qdrawutil.h>
#include <QPainter>
#include <limits>

using namespace GridPaint;

TDBGridEhFooter::TDBGridEhFooter(TDBGridEh *grid) : QWidget(grid), FGrid(grid)
{
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void TDBGridEhFooter::Recalculate()
{
    // Filling first means non-summing columns read NaN. When the dataset is missing or inactive,
    // every column reads NaN, and FooterText shows empty text for NaN.
    FValues.fill(std::numeric_limits<double>::quiet_NaN(), FGrid->ColumnCount());
    TDataSet *ds = FGrid->DataSet();
    if (!ds || !ds->Active())
        return;
    const int rows = ds->RecordCount();
    for (int i = 0; i < FGrid->ColumnCount(); ++i) {
        TColumnEh *column = FGrid->Columns(i);
        if (column->FooterValueType() != TFooterValueType::fvtSum)
            continue;
        const QString name = column->FooterFieldName().isEmpty() ? column->FieldName() : column->FooterFieldName();
        TField *field = ds->FindField(name);
        if (!field)
            continue;
        double sum = 0;
        // Null and invalid values are skipped. Example: 2, null and 3.5 sum to 5.5. A column
        // holding only nulls sums to 0, not NaN, so it shows a number.
        for (int r = 0; r < rows; ++r) {
            const QVariant v = ds->ValueAt(r, field->Index());
            if (v.isValid() && !v.isNull())
                sum += v.toDouble();
        }
        FValues[i] = sum;
    }
}

double TDBGridEhFooter::Value(int column) const
{
    // Any index outside the stored values, including -1, yields NaN.
    return column >= 0 && column < FValues.size() ? FValues[column] : std::numeric_limits<double>::quiet_NaN();
}

void TDBGridEhFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor fill = ColorOr(FGrid->FooterColor(), palette().color(QPalette::Button));
    const QColor text = ColorOr(FGrid->FooterFontColor(), palette().color(QPalette::ButtonText));
    const QColor line = ColorOr(FGrid->GridLineColors().BrightColor, palette().color(QPalette::Mid));
    painter.fillRect(rect(), fill);
    painter.setPen(line);
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setFont(FGrid->font());
    for (int i = 0; i < FGrid->ColumnCount(); ++i) {
        const int x = FOffset + FGrid->columnViewportPosition(i);
        const int w = FGrid->columnWidth(i);
        // Columns with no width are skipped. So are columns whose left edge is past the footer's
        // right side or whose right edge lies left of the data area.
        if (w <= 0 || x > width() || x + w < FOffset)
            continue;
        QRect cell(x, 1, w, height() - 1);
        // Clips to the part right of FOffset, so cells scrolled left do not paint over the strip
        // under the vertical header.
        painter.setClipRect(QRect(FOffset, 0, width() - FOffset, height()));
        if (FGrid->Flat()) {
            painter.setPen(line);
            painter.drawLine(cell.topRight(), cell.bottomRight());
        } else {
            qDrawShadePanel(&painter, cell, palette(), false, 1);
        }
        TColumnEh *column = FGrid->Columns(i);
        painter.setPen(text);
        // The text is clipped one pixel short of the cell's right edge, where the flat divider
        // line is, and also to the data area.
        painter.setClipRect(cell.adjusted(0, 0, -1, 0).intersected(QRect(FOffset, 0, width() - FOffset, height())));
        DrawLine(&painter, cell.adjusted(c_CellPadding, 0, -c_CellPadding - 1, 0),
                 column->Alignment() | Qt::AlignVCenter, column->FooterText(), column->FooterEndEllipsis());
        painter.setClipping(false);
    }
}
