/*
 * Paints the main window's action images in code. Each image is a transparent, antialiased 16 x 16
 * pixmap drawn by its own lambda, and its place in the returned list is its image index.
 */
#include "app/ActionIcons.h"

#include "controls/ToolbarPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Hands a painter over a cleared pixmap to `paint`. It ends the painter before building the icon,
// so all drawing is finished when the pixmap is taken.
template <class TPaint>
QIcon Painted(TPaint paint)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return QIcon(pixmap);
}

} // namespace

QList<QIcon> CommonImages()
{
    using namespace ToolbarPictures;
    QList<QIcon> images;
    images << Painted([&](QPainter &p) {
        p.setPen(QPen(QColor(0x3d, 0x8b, 0x2e), 1));
        p.setBrush(QColor(0x6c, 0xbf, 0x4a));
        QPainterPath plus;
        // The .5 offsets put 1-pixel outlines on pixel centres so they stay sharp. simplified()
        // merges the two overlapping bars into one outline, so no edges show where they cross.
        plus.addRect(6.5, 2.5, 3, 11);
        plus.addRect(2.5, 6.5, 11, 3);
        p.drawPath(plus.simplified());
    });
    images << Painted([&](QPainter &p) {
        p.setPen(QPen(c_Ink, 1));
        p.setBrush(c_Blue);
        p.drawRoundedRect(QRectF(3.5, 1.5, 10, 13), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 3.5, 6, 3));
        p.drawLine(QPointF(3.5, 12.5), QPointF(13.5, 12.5));
    });
    images << Painted([&](QPainter &p) {
        p.setPen(QPen(c_Ink, 1));
        p.setBrush(c_Amber);
        p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 2, 2);
        p.setBrush(QColor(0xfb, 0xd8, 0x8a));
        p.drawRect(QRectF(9.5, 7.5, 5, 3));
    });
    images << Painted([&](QPainter &p) {
        // A wide pen with round ends and no brush draws the cross from two strokes alone.
        p.setPen(QPen(c_Red, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
    images << Painted([&](QPainter &p) {
        p.setPen(QPen(c_Ink, 1));
        p.setBrush(c_Amber);
        QPolygonF pencil;
        // Five points: the pencil's top end, its body and the tip at the lower left.
        pencil << QPointF(11.5, 1.5) << QPointF(14.5, 4.5) << QPointF(5.5, 13.5) << QPointF(1.5, 14.5)
               << QPointF(2.5, 10.5);
        p.drawPolygon(pencil);
    });
    return images;
}
