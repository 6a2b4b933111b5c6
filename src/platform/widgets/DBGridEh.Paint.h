#pragma once

#include "platform/widgets/DBGridEh.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

class QPainter;

// Drawing rules the grid's parts share.
namespace GridPaint {

constexpr int c_CellPadding = 3;

// The grid's own colour when it has one, otherwise the fallback (a palette colour).
inline QColor ColorOr(const QColor &color, const QColor &fallback)
{
    return color.isValid() ? color : fallback;
}

Qt::Alignment VerticalAlignment(TTextLayout layout);

// One line of text inside rect: clipped, or cut with an ellipsis.
void DrawLine(QPainter *painter, const QRect &rect, Qt::Alignment alignment, QString text, bool ellipsis);

// Wrapped text: centred (or as aligned) when it fits, otherwise from the top,
// with the last visible line cut with an ellipsis when asked.
void DrawWrapped(QPainter *painter, const QRect &rect, Qt::Alignment horizontal, Qt::Alignment vertical,
                 const QString &text, bool ellipsis);

} // namespace GridPaint

// Paints every data cell through the grid's cell-drawing event, with the
// colours of the cell's state: row parity, selection, focus.
class TDBGridEhDelegate : public QStyledItemDelegate
{
public:
    explicit TDBGridEhDelegate(TDBGridEh *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TDBGridEh *FGrid;
};
