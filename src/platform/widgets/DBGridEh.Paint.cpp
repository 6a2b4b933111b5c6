/*
 * Draws the grid's data cells. GridPaint holds the text helpers. DrawLine writes one line with an
 * optional right-side ellipsis. DrawWrapped word-wraps and, when the text is too tall, draws only
 * the lines that fit, with the rest of the text on the last one. TDBGridEhDelegate::paint works
 * out each cell's state and colours into a TGridDrawCell. It lets DefaultDrawColumnCell fill and
 * write the cell, then calls OnDrawColumnCell if one is set, and draws the grid lines last.
 * TGridDrawCell's HasField and Value let such a handler read other fields of the same record.
 */
#include "platform/widgets/DBGridEh.Paint.h"

#include "platform/widgets/DBGridEh.Model.h"

#include <QPainter>
#include <QTextLayout>

namespace GridPaint {

Qt::Alignment VerticalAlignment(TTextLayout layout)
{
    switch (layout) {
    case TTextLayout::tlTop:
        return Qt::AlignTop;
    case TTextLayout::tlBottom:
        return Qt::AlignBottom;
    default:
        // tlTop and tlBottom map to top and bottom. Every other layout centres vertically.
        return Qt::AlignVCenter;
    }
}

void DrawLine(QPainter *painter, const QRect &rect, Qt::Alignment alignment, QString text, bool ellipsis)
{
    // Line feeds become spaces so the text stays on one line. Carriage returns are dropped, so
    // CRLF becomes a single space.
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    if (ellipsis)
        text = painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    painter->drawText(rect, int(alignment) | Qt::TextSingleLine, text);
}

void DrawWrapped(QPainter *painter, const QRect &rect, Qt::Alignment horizontal, Qt::Alignment vertical,
                 const QString &text, bool ellipsis)
{
    const QFontMetrics fm = painter->fontMetrics();
    const int flags = int(horizontal) | Qt::TextWordWrap;
    // Measured against a very tall box to get the full wrapped height. If that fits, one drawText
    // call with Qt's own wrapping does the job.
    const QRect needed = fm.boundingRect(QRect(0, 0, rect.width(), 100000), flags, text);
    if (needed.height() <= rect.height()) {
        painter->drawText(rect, flags | int(vertical), text);
        return;
    }
    QTextLayout layout(text, painter->font());
    QTextOption option;
    // Long words can break mid-word rather than running past the cell's width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const int lineHeight = fm.lineSpacing();
    // At least one line is drawn, even when the rect is shorter than a line.
    const int fitting = qMax(1, rect.height() / lineHeight);
    QVector<QPair<int, int>> lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    // Example: a 40 px rect with 15 px line spacing fits 2 lines. With 5 laid-out lines the block
    // is 30 px, and AlignVCenter starts it 5 px down.
    const int block = qMin(fitting, int(lines.size())) * lineHeight;
    int y = rect.top();
    if (vertical & Qt::AlignVCenter)
        y += (rect.height() - block) / 2;
    else if (vertical & Qt::AlignBottom)
        y += rect.height() - block;
    for (int i = 0; i < lines.size() && i < fitting; ++i) {
        // The last line that fits, when more lines follow, takes all the remaining text. With
        // ellipsis on, it is cut with an ellipsis there. Otherwise the overflow is clipped.
        const bool last = i == fitting - 1 && i < lines.size() - 1;
        QString part = last ? text.mid(lines[i].first) : text.mid(lines[i].first, lines[i].second);
        QRect lineRect(rect.left(), y, rect.width(), lineHeight);
        // Trimmed so the spaces left at wrap points do not shift aligned text.
        DrawLine(painter, lineRect, horizontal | Qt::AlignVCenter, part.trimmed(), last && ellipsis);
        y += lineHeight;
    }
}

} // namespace GridPaint

using namespace GridPaint;

// ---------------------------------------------------------------------------
// TDBGridEhDelegate

TDBGridEhDelegate::TDBGridEhDelegate(TDBGridEh *grid) : QStyledItemDelegate(grid), FGrid(grid) {}

void TDBGridEhDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect &rect = option.rect;
    const int row = index.row();
    const int column = index.column();
    TColumnEh *col = FGrid->Columns(column);
    if (!col)
        return;
    const TGridOptions options = FGrid->Options();
    const QModelIndex current = FGrid->currentIndex();
    const bool focused = FGrid->hasFocus();
    // The selection is shown while the grid has focus, or always with dgAlwaysShowSelection.
    const bool showSelection = focused || (options & dgAlwaysShowSelection);
    const bool currentRow = current.isValid() && current.row() == row;
    const bool currentCell = currentRow && current.column() == column;

    TGridDrawCell cell(FGrid);
    cell.Painter = painter;
    // The cell area shrinks by one pixel at the right and bottom for each enabled grid line. The
    // fill and the handler then never cover the line drawn afterwards.
    cell.Rect = rect.adjusted(0, 0, (options & dgColLines) ? -1 : 0, (options & dgRowLines) ? -1 : 0);
    cell.DataCol = column;
    cell.Column = col;
    cell.Row = row;
    // RecNo is 1-based, so row 0 is odd and uses OddRowColor.
    cell.RecNo = row + 1;
    if (currentCell && focused)
        cell.State |= gdFocused;
    // A cell is selected in three cases. It is the current cell while the selection is shown. Or
    // it is in the current row with dgRowSelect while the selection is shown. Or it is in the
    // current row with dghRowHighlight, even without focus.
    if ((currentCell && showSelection) || (currentRow && (options & dgRowSelect) && showSelection) ||
        (currentRow && (FGrid->OptionsEh() & dghRowHighlight)))
        cell.State |= gdSelected;

    const QPalette &pal = FGrid->palette();
    const QColor base = ColorOr(FGrid->Color(), pal.color(QPalette::Base));
    cell.BrushColor = (cell.RecNo % 2 == 1) ? ColorOr(FGrid->OddRowColor(), base) : ColorOr(FGrid->EvenRowColor(), base);
    cell.FontColor = ColorOr(FGrid->FontColor(), pal.color(QPalette::Text));
    // Focused wins over selected. The text switches to the highlighted-text colour only when no
    // FocusedCellColor is set.
    if (cell.State & gdFocused) {
        cell.BrushColor = ColorOr(FGrid->FocusedCellColor(), pal.color(QPalette::Highlight));
        if (!FGrid->FocusedCellColor().isValid())
            cell.FontColor = pal.color(QPalette::HighlightedText);
    } else if (cell.State & gdSelected) {
        // Without a selection colour: a third of the highlight over the base.
        const QColor h = pal.color(QPalette::Highlight);
        // Example: highlight (0,120,215) over a white base gives (170,210,241).
        cell.BrushColor = ColorOr(FGrid->SelectionColor(),
                                  QColor((h.red() + base.red() * 2) / 3, (h.green() + base.green() * 2) / 3,
                                         (h.blue() + base.blue() * 2) / 3));
    }
    cell.Font = FGrid->font();

    painter->save();
    painter->setClipRect(cell.Rect);
    FGrid->DefaultDrawColumnCell(cell);
    if (FGrid->OnDrawColumnCell) {
        // The handler's painter changes are undone before the grid lines are drawn.
        painter->save();
        FGrid->OnDrawColumnCell(*FGrid, cell);
        painter->restore();
    }
    painter->restore();

    painter->save();
    // The lines are drawn on the full option rect, on the pixel column and row left out of
    // cell.Rect.
    painter->setPen(ColorOr(FGrid->GridLineColors().DarkColor, pal.color(QPalette::Midlight)));
    if (options & dgColLines)
        painter->drawLine(rect.topRight(), rect.bottomRight());
    if (options & dgRowLines)
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

QSize TDBGridEhDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const int width = option.fontMetrics.horizontalAdvance(text) + 2 * c_CellPadding + 2;
    // The width fits the display text plus padding. The height is always the grid's default row
    // height.
    return QSize(width, FGrid->DefaultRowHeight());
}

// ---------------------------------------------------------------------------
// TGridDrawCell

bool TGridDrawCell::HasField(const QString &fieldName) const
{
    TDataSet *ds = FGrid ? FGrid->DataSet() : nullptr;
    return ds && ds->Active() && ds->FindField(fieldName);
}

QVariant TGridDrawCell::Value(const QString &fieldName) const
{
    TDataSet *ds = FGrid ? FGrid->DataSet() : nullptr;
    // The row is checked against the live record count. A missing dataset, a missing field or a
    // row that no longer exists gives an invalid QVariant.
    if (!ds || !ds->Active() || Row < 0 || Row >= ds->RecordCount())
        return QVariant();
    TField *field = ds->FindField(fieldName);
    return field ? ds->ValueAt(Row, field->Index()) : QVariant();
}

// ---------------------------------------------------------------------------
// TDBGridEh: the default look of a cell

void TDBGridEh::DefaultDrawColumnCell(TGridDrawCell &cell) const
{
    // Nothing is drawn without a painter or a column. The cell's value is read through the model
    // by Row and DataCol, so it is the column's own field. Empty text leaves only the background
    // fill.
    if (!cell.Painter || !cell.Column)
        return;
    QPainter *painter = cell.Painter;
    painter->fillRect(cell.Rect, cell.BrushColor);
    const QString text = cell.Column->DisplayText(FModel->CellValue(cell.Row, cell.DataCol));
    if (text.isEmpty())
        return;
    painter->setFont(cell.Font);
    painter->setPen(cell.FontColor);
    // Padding is added only at the sides. Vertical placement comes from the column's Layout.
    const QRect textRect = cell.Rect.adjusted(c_CellPadding, 0, -c_CellPadding, 0);
    const Qt::Alignment horizontal = cell.Column->Alignment();
    const Qt::Alignment vertical = VerticalAlignment(cell.Column->Layout());
    if (cell.Column->WordWrap())
        DrawWrapped(painter, textRect, horizontal, vertical, text, cell.Column->EndEllipsis());
    else
        DrawLine(painter, textRect, horizontal | vertical, text, cell.Column->EndEllipsis());
}
