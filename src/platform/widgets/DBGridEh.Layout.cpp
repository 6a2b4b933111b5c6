// Sizes and places of the grid's parts: column widths, title, row and footer
// heights, the viewport's margins, the headers, the corner button, the footer
// and the scroll bars' ranges.
#include "platform/widgets/DBGridEh.h"

#include "platform/widgets/DBGridEh.Footer.h"
#include "platform/widgets/DBGridEh.Header.h"
#include "platform/widgets/DBGridEh.Paint.h"

#include <QAbstractButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QtMath>

namespace {

// A scroll bar's range and steps over a header's sections of the given total
// length, shown in a viewport of the given extent: per item it counts the
// sections that fit at the end, per pixel it moves by the viewport's extent.
void SetScrollRange(QHeaderView *header, QScrollBar *bar, QAbstractItemView::ScrollMode mode, int extent,
                    int length)
{
    const int count = header->count();
    int inViewport = 0;
    for (int size = 0, i = count - 1; i >= 0; --i) {
        const int logical = header->logicalIndex(i);
        if (!header->isSectionHidden(logical)) {
            size += header->sectionSize(logical);
            if (size > extent)
                break;
            ++inViewport;
        }
    }
    inViewport = qMax(inViewport, 1);
    if (mode == QAbstractItemView::ScrollPerItem) {
        const int visible = count - header->hiddenSectionCount();
        bar->setRange(0, visible - inViewport);
        bar->setPageStep(inViewport);
        if (inViewport >= visible)
            header->setOffset(0);
        bar->setSingleStep(1);
    } else {
        bar->setPageStep(extent);
        bar->setRange(0, length - extent);
        bar->setSingleStep(qMax(extent / (inViewport + 1), 2));
    }
}

} // namespace

void TDBGridEh::ApplyColumnWidths()
{
    QScopedValueRollback widening(FWideningColumns, true);
    for (int i = 0; i < ColumnCount() && i < FHeader->count(); ++i)
        if (FHeader->sectionSize(i) != ShownWidth(i))
            FHeader->resizeSection(i, ShownWidth(i));
}

int TDBGridEh::ShownWidth(int column) const
{
    const int width = FColumns[column]->Width();
    const QString text = FFooterRowCount > 0 && width > 0 ? FColumns[column]->FooterText() : QString();
    if (text.isEmpty())
        return width;
    const int needed = qCeil(QFontMetricsF(font()).horizontalAdvance(text)) + 2 * GridPaint::c_CellPadding + 1;
    return qMax(width, needed);
}

bool TDBGridEh::VertScrollBarVisible() const
{
    switch (verticalScrollBarPolicy()) {
    case Qt::ScrollBarAlwaysOn:
        return true;
    case Qt::ScrollBarAlwaysOff:
        return false;
    default:
        return verticalScrollBar()->maximum() > verticalScrollBar()->minimum();
    }
}

void TDBGridEh::SetVertScrollBarVisible(bool visible)
{
    const Qt::ScrollBarPolicy policy = visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
}

int TDBGridEh::DefaultRowHeight() const
{
    return FRowHeight;
}

void TDBGridEh::SetDefaultRowHeight(int height)
{
    FRowHeight = height > 0 ? height : fontMetrics().height() + 5;
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(FRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    updateGeometries();
}

int TDBGridEh::TitleHeight() const
{
    return QFontMetrics(FTitleFont).height() + 8;
}

int TDBGridEh::FooterHeight() const
{
    return FFooterRowCount > 0 ? FRowHeight + 1 : 0;
}

int TDBGridEh::VisibleRowCount() const
{
    int height = contentsRect().height() - FooterHeight();
    if (FOptions & dgTitles)
        height -= TitleHeight();
    if (horizontalScrollBar()->isVisible())
        height -= horizontalScrollBar()->height();
    return FRowHeight > 0 ? qMax(0, height / FRowHeight) : 0;
}

int TDBGridEh::RowCount() const
{
    const int titles = (FOptions & dgTitles) ? 1 : 0;
    TDataSet *ds = DataSet();
    const int records = ds && ds->Active() ? ds->RecordCount() : 0;
    return titles + qMax(1, qMin(records, VisibleRowCount()));
}

// The base layout plus a bottom margin for the footer row. The scroll ranges
// are computed here because the base class resets the margins it does not know.
// A scroll bar shown or hidden by the new ranges resizes the viewport, which
// asks for the layout again: it is redone until it stays put.
void TDBGridEh::updateGeometries()
{
    if (FPlacingFooter) {
        FGeometryAgain = true;
        return;
    }
    QScopedValueRollback placing(FPlacingFooter, true);
    int passes = 0;
    do {
        FGeometryAgain = false;
        LayoutGeometry();
    } while (FGeometryAgain && ++passes < 4);
    QAbstractItemView::updateGeometries();
}

void TDBGridEh::LayoutGeometry()
{
    QHeaderView *vh = verticalHeader();
    int left = 0;
    if (!vh->isHidden())
        left = qMin(qMax(vh->minimumWidth(), vh->sizeHint().width()), vh->maximumWidth());
    int top = 0;
    if (!FHeader->isHidden())
        top = qMin(qMax(FHeader->minimumHeight(), FHeader->sizeHint().height()), FHeader->maximumHeight());
    const int bottom = ColumnCount() > 0 ? FooterHeight() : 0;
    setViewportMargins(left, top, 0, bottom);

    const QRect vg = viewport()->geometry();
    vh->setGeometry(vg.left() - left, vg.top(), left, vg.height());
    FHeader->setGeometry(vg.left(), vg.top() - top, vg.width(), top);
    if (vh->isHidden())
        QMetaObject::invokeMethod(vh, "updateGeometries");
    if (FHeader->isHidden())
        QMetaObject::invokeMethod(FHeader, "updateGeometries");
    // The corner button of the base class sits where both headers meet.
    for (QAbstractButton *corner : findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly)) {
        if (qstrcmp(corner->metaObject()->className(), "QTableCornerButton") != 0)
            continue;
        if (vh->isHidden() || FHeader->isHidden()) {
            corner->hide();
        } else {
            corner->setGeometry(vg.left() - left, vg.top() - top, left, top);
            corner->show();
        }
    }

    if (bottom > 0) {
        FFooter->SetOffset(left);
        FFooter->setGeometry(vg.left() - left, vg.bottom() + 1, vg.width() + left, bottom);
        FFooter->show();
        FFooter->raise();
    } else {
        FFooter->hide();
    }

    QSize vsize = viewport()->size();
    const QSize max = maximumViewportSize();
    const int horizontalLength = FHeader->length();
    const int verticalLength = vh->length();
    if (max.width() >= horizontalLength && max.height() >= verticalLength)
        vsize = max;

    SetScrollRange(FHeader, horizontalScrollBar(), horizontalScrollMode(), vsize.width(), horizontalLength);
    SetScrollRange(vh, verticalScrollBar(), verticalScrollMode(), vsize.height(), verticalLength);
}

void TDBGridEh::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0)
        FFooter->update();
}
