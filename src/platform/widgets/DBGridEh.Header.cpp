/*
 * Paints the grid's two header bands. TDBGridEhHeader draws each title from the grid's column:
 * fill, flat or shaded border, and a sort marker numbered in marking order. It also records the
 * pressed section and the click's keyboard modifiers so the grid can read them while QHeaderView
 * reports the click. TDBGridEhIndicator draws the vertical header's sections, with a small
 * triangle at the current row. Colours and fonts are read from the grid on every paint, each
 * through ColorOr with a palette colour as the alternative.
 */
#include "platform/widgets/DBGridEh.Header.h"

#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/DBGridEh.Paint.h"

#include <qdrawutil.h>
#include <QMouseEvent>
#include <QPainter>

using namespace GridPaint;

namespace {

// Space taken at the right of a title by the sort marker. The same value is used in
// sectionSizeFromContents and in paintSection.
constexpr int c_MarkerWidth = 14;

// An arrow for the marker with, when number > 0, its place in the marking order under it.
void PaintMarker(QPainter *painter, const QRect &rect, TSortMarker marker, int number)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(64, 64, 64));
    const int w = 8;
    const int h = 4;
    const int cx = rect.left() + rect.width() / 2;
    // When a number is drawn, the arrow moves 3 px up to leave room for the digit below it.
    const int cy = rect.top() + rect.height() / 2 - (number > 0 ? 3 : 0);
    QPolygon arrow;
    // smDown draws a downward triangle. Every other marker value draws the upward one.
    if (marker == TSortMarker::smDown)
        arrow << QPoint(cx - w / 2, cy - h / 2) << QPoint(cx + w / 2, cy - h / 2) << QPoint(cx, cy + h / 2 + 1);
    else
        arrow << QPoint(cx - w / 2, cy + h / 2 + 1) << QPoint(cx + w / 2, cy + h / 2 + 1) << QPoint(cx, cy - h / 2);
    painter->drawPolygon(arrow);
    if (number > 0) {
        QFont small = painter->font();
        small.setPixelSize(8);
        small.setUnderline(false);
        painter->setFont(small);
        painter->setPen(QColor(64, 64, 64));
        // The number goes in a 10 px band that starts h pixels below the arrow's centre line.
        painter->drawText(QRect(rect.left(), cy + h, rect.width(), 10), Qt::AlignHCenter | Qt::AlignTop,
                          QString::number(number));
    }
    painter->restore();
}

} // namespace

// ---------------------------------------------------------------------------
// TDBGridEhHeader

TDBGridEhHeader::TDBGridEhHeader(TDBGridEh *grid) : QHeaderView(Qt::Horizontal, grid), FGrid(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionsMovable(false);
    setStretchLastSection(false);
    setMinimumSectionSize(8);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize TDBGridEhHeader::sizeHint() const
{
    // The height comes from the grid's TitleHeight (title font height plus 8). The width is left
    // to QHeaderView.
    return QSize(QHeaderView::sizeHint().width(), FGrid->TitleHeight());
}

QSize TDBGridEhHeader::sectionSizeFromContents(int logicalIndex) const
{
    TColumnEh *column = FGrid->Columns(logicalIndex);
    const QFontMetrics fm(FGrid->TitleFont());
    const int text = column ? fm.horizontalAdvance(column->Title()) : 0;
    const int marker = column && column->SortMarker() != TSortMarker::smNone ? c_MarkerWidth : 0;
    // Example: a sorted column with a 50 px title asks for 50 + 14 + 2 * c_CellPadding + 2 pixels.
    // An unsorted column asks for the same without the 14.
    return QSize(text + marker + 2 * c_CellPadding + 2, FGrid->TitleHeight());
}

void TDBGridEhHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    TColumnEh *column = FGrid->Columns(logicalIndex);
    if (!column || !rect.isValid())
        return;
    // The pressed look needs both a left press on this section and TitleButton on. Otherwise a
    // pressed section is drawn as normal.
    const bool pressed = FPressed == logicalIndex && column->TitleButton();
    QColor fill = ColorOr(FGrid->FixedColor(), palette().color(QPalette::Button));
    if (pressed)
        fill = fill.darker(112);
    painter->fillRect(rect, fill);
    if (FGrid->Flat()) {
        painter->setPen(ColorOr(FGrid->GridLineColors().BrightColor, palette().color(QPalette::Mid)));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    } else {
        qDrawShadePanel(painter, rect, palette(), pressed, 1);
    }

    QRect textRect = rect.adjusted(c_CellPadding, 1, -c_CellPadding - 1, -1);
    if (pressed)
        textRect.translate(1, 1);
    if (column->SortMarker() != TSortMarker::smNone) {
        const QVector<TColumnEh *> marked = FGrid->SortMarkedColumns();
        // The marker takes the right 12 px of the text area. The title text then ends 2 px before
        // the marker.
        QRect markerRect(textRect.right() - c_MarkerWidth + 2, textRect.top(), c_MarkerWidth - 2, textRect.height());
        textRect.setRight(markerRect.left() - 2);
        // With more than one marked column, the number is the 1-based position in
        // SortMarkedColumns. A single marked column passes 0, so it gets an arrow with no digit.
        PaintMarker(painter, markerRect, column->SortMarker(), marked.size() > 1 ? marked.indexOf(column) + 1 : 0);
    }
    painter->setFont(FGrid->TitleFont());
    painter->setPen(ColorOr(FGrid->TitleFontColor(), palette().color(QPalette::ButtonText)));
    DrawLine(painter, textRect, column->TitleAlignment() | Qt::AlignVCenter, column->Title(),
             column->TitleEndEllipsis());
}

void TDBGridEhHeader::mousePressEvent(QMouseEvent *event)
{
    // Modifiers are recorded at press time, before the base class handles the click.
    FModifiers = event->modifiers();
    const int section = logicalIndexAt(event->position().toPoint());
    FPressed = -1;
    if (section >= 0 && event->button() == Qt::LeftButton) {
        const int x = event->position().toPoint().x();
        const int left = sectionViewportPosition(section);
        const int right = left + sectionSize(section);
        const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
        // A press within the style's grip margin of either edge is a resize, so the section is not
        // drawn pressed.
        if (x > left + grip && x < right - grip)
            FPressed = section;
    }
    // FPressed is set before the base class runs. The viewport update then repaints the section
    // with or without the pressed look.
    QHeaderView::mousePressEvent(event);
    viewport()->update();
}

void TDBGridEhHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // Modifiers from press and release are merged before the base class handles the release. A key
    // held at either moment then counts for ClickModifiers while the click is reported.
    FModifiers = event->modifiers() | FModifiers;
    QHeaderView::mouseReleaseEvent(event);
    FPressed = -1;
    // Both are reset after the base class returns, so ClickModifiers reads NoModifier outside a
    // click.
    FModifiers = Qt::NoModifier;
    viewport()->update();
}

// ---------------------------------------------------------------------------
// TDBGridEhIndicator

TDBGridEhIndicator::TDBGridEhIndicator(TDBGridEh *grid) : QHeaderView(Qt::Vertical, grid), FGrid(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    // Fixed row sections; the row height is set by the grid through its own vertical header
    // settings.
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(1);
}

QSize TDBGridEhIndicator::sizeHint() const
{
    // Always 12 px wide. The height is left to QHeaderView.
    return QSize(12, QHeaderView::sizeHint().height());
}

void TDBGridEhIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->fillRect(rect, ColorOr(FGrid->FixedColor(), palette().color(QPalette::Button)));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const QModelIndex current = FGrid->currentIndex();
    // Only the row of a valid current index gets the triangle. With no current index, no row has
    // one.
    if (current.isValid() && current.row() == logicalIndex) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::ButtonText));
        const int cy = rect.center().y();
        const int cx = rect.left() + rect.width() / 2;
        painter->drawPolygon(QPolygon() << QPoint(cx - 2, cy - 4) << QPoint(cx + 3, cy) << QPoint(cx - 2, cy + 4));
        painter->restore();
    }
}
