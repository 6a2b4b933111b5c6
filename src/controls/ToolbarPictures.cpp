/*
 * Draws the main window's toolbar pictures and the list editor's strip pictures, plus the
 * program's logo and icon, entirely in code. Each button is looked up by name in one table that
 * holds its rectangle, glyph kind and optional label. ButtonPictures takes the background under
 * that rectangle: it cuts it from a freshly painted 670 × 75 strip, or for labelled buttons paints
 * a 25-pixel strip. It then paints the glyph on a transparent image of the button's size and
 * composes four state pictures: normal, under the pointer, pressed and disabled. Nothing is
 * cached, so every call repaints everything, and an unknown name throws an Exception.
 */
#include "controls/ToolbarPictures.h"

#include "platform/Exception.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>
#include <vector>

namespace ToolbarPictures {
namespace {

// One line weight for every picture (the palette is in the header).
constexpr qreal c_Line = 1.3;
// The light rows of every strip and the line that closes a strip below.
const QColor c_StripTop(0xff, 0xff, 0xff);
// These are the stops at 0, 0.45 and 1 of the vertical gradient in StripRows. c_StripLine also
// draws the separators and the closing bottom row of both strips.
const QColor c_StripMiddle(0xf3, 0xf6, 0xfe);
const QColor c_StripBottom(0xdd, 0xe4, 0xf7);
const QColor c_StripLine(0xa8, 0xb5, 0xda);

// Every toolbar button's Rect must lie inside the 670 × 75 strip, because ButtonPictures copies
// exactly that rectangle from StripImage. The tile widths are only the widths of the repeatable
// pieces returned by TopStripTile and LibEditorTile.
constexpr int c_StripWidth = 670;
constexpr int c_StripHeight = 75;
constexpr int c_TileWidth = 101;
constexpr int c_LibStripHeight = 25;
constexpr int c_LibTileWidth = 24;

// Logo gets its own layout and no plate. The Small kinds are the 16-pixel glyphs drawn beside a
// label on the 25-pixel strip. The rest are 32-pixel glyphs.
enum class TGlyph { Logo, Libs, Data, Add, Edit, Delete, Filter, Calc, SmallAdd, SmallEdit, SmallDelete };

// For toolbar buttons the Rect's position is on the main strip. For the list editor's buttons only
// its size is used, since their background is painted at that width and 25 rows high.
struct TButtonDef
{
    const char *Name;
    QRect Rect;
    TGlyph Glyph;
    const char *Label; // drawn beside a small glyph; null for the toolbar
};

// The main window's toolbar, then the list editor's strip.
const TButtonDef c_Buttons[] = {
    {"ZarnImgButton1", QRect(7, 0, 83, 75), TGlyph::Logo, nullptr},
    {"zibLibs", QRect(100, 27, 60, 45), TGlyph::Libs, nullptr},
    {"zibRecAdd", QRect(190, 27, 60, 45), TGlyph::Add, nullptr},
    {"zibRecEdit", QRect(255, 27, 60, 45), TGlyph::Edit, nullptr},
    {"zibRecDelete", QRect(320, 27, 60, 45), TGlyph::Delete, nullptr},
    {"zibFilter", QRect(410, 27, 60, 45), TGlyph::Filter, nullptr},
    {"zibCalc", QRect(475, 27, 60, 45), TGlyph::Calc, nullptr},
    {"zibData", QRect(552, 27, 60, 45), TGlyph::Data, nullptr},
    {"btAdd", QRect(0, 0, 80, 25), TGlyph::SmallAdd, "Добавить"},
    {"btEdit", QRect(90, 0, 105, 25), TGlyph::SmallEdit, "Редактировать"},
    {"btDelete", QRect(205, 0, 75, 25), TGlyph::SmallDelete, "Удалить"},
};
// ButtonNames takes the first this-many entries of c_Buttons, so a new toolbar button must go
// before the list editor's entries and raise this count.
constexpr int c_ToolbarButtons = 8;

// Membership in the list editor's strip depends only on a non-null Label, not on the glyph kind.
bool OnLibStrip(const TButtonDef &def)
{
    return def.Label != nullptr;
}

// Vertical separators of the strip, between the button groups.
const int c_Separators[] = {95, 175, 395, 542};

// Captions over the button groups: centre x and text.
struct TCaption
{
    // Centre is an x on the main strip. StripImage centres the text in a 120-pixel box around it,
    // so 130 gives the box 70..190 at y 9..23.
    int Centre;
    const char *Text;
};
// The texts are UTF-8 literals and are decoded with QString::fromUtf8 when drawn.
const TCaption c_Captions[] = {{130, "Справочники"}, {285, "Записи"}, {472, "Сервис"}, {582, "Данные"}};

// This is a linear, exact and case-sensitive match on the name. The reference it returns points
// into the static table. An unknown name throws, so neither ButtonRect nor ButtonPictures returns
// a value for it.
const TButtonDef &FindButton(const QString &name)
{
    for (const TButtonDef &def : c_Buttons) {
        if (name == QLatin1String(def.Name))
            return def;
    }
    throw Exception(QStringLiteral("Нет рисунков для кнопки \"%1\"").arg(name));
}

// Each of the four channels, alpha included, is interpolated linearly. t = 0 gives a and t = 1
// gives b; for example, black mixed with white at 0.35 gives 0.35 in every colour channel.
QColor Mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// Light and Dark move a colour the fraction t towards white or black; the default is 0.35.
QColor Light(const QColor &c, qreal t = 0.35) { return Mix(c, Qt::white, t); }
QColor Dark(const QColor &c, qreal t = 0.35) { return Mix(c, Qt::black, t); }

// Round joins and caps keep the corners and line ends of these few-pixel glyphs from drawing as
// sharp mitre points.
QPen Outline(const QColor &c, qreal width = c_Line)
{
    QPen pen(c, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// The gradient runs from r's top edge to its bottom edge in the painter's current coordinates. A
// brush made from it therefore only spans the intended colours for shapes that lie inside r.
QLinearGradient Vertical(const QRectF &r, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// A shape filled with a soft top-to-bottom gradient of its colour and
// outlined with its dark shade.
void Body(QPainter &p, const QPainterPath &path, const QColor &c)
{
    // Using the path's bounding box makes the gradient span exactly the height of the shape,
    // whatever its position.
    const QRectF r = path.boundingRect();
    p.setPen(Outline(Dark(c, 0.42)));
    p.setBrush(Vertical(r, Light(c, 0.38), c));
    p.drawPath(path);
}

// The glossy upper half of a round shape.
void Gloss(QPainter &p, const QRectF &r)
{
    // The clip ellipse is inset 1.2 so the gloss stays inside the 1.3-wide outline drawn by Body.
    // The highlight itself is an ellipse over the top 55 % of r, narrowed by 12 % of the width on
    // each side. It fades from alpha 170 to 0.
    QPainterPath clip;
    clip.addEllipse(r.adjusted(1.2, 1.2, -1.2, -1.2));
    QRectF upper(r.left(), r.top(), r.width(), r.height() * 0.55);
    QPainterPath half;
    half.addEllipse(upper.adjusted(r.width() * 0.12, 1.0, -r.width() * 0.12, 0));
    QLinearGradient g(upper.topLeft(), upper.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255, 170));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(half.intersected(clip));
}

// Strip background --------------------------------------------------------

// The strip's light rows over a strip `height` pixels high.
QLinearGradient StripRows(int height)
{
    // The gradient is fixed in absolute y from 0 to height, so it only lines up with images
    // painted from row 0.
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0.0, c_StripTop);
    g.setColorAt(0.45, c_StripMiddle);
    g.setColorAt(1.0, c_StripBottom);
    return g;
}

QColor WithAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

void PaintStripRows(QPainter &p, const QRect &r)
{
    // The gradient always spans c_StripHeight, not r. This makes StripImage and TopStripTile, both
    // 75 rows high, match row for row.
    p.fillRect(r, StripRows(c_StripHeight));
    // A bright line over a darker one closes the strip towards the pages.
    p.fillRect(QRect(r.left(), c_StripHeight - 2, r.width(), 1), QColor(0xf7, 0xf9, 0xff));
    // The two closing rows sit at absolute y 73 and 74, not relative to r.top(), so r must start
    // at row 0.
    p.fillRect(QRect(r.left(), c_StripHeight - 1, r.width(), 1), c_StripLine);
}

void PaintSeparator(QPainter &p, int x)
{
    // Each separator is a dark column beside a white column at x + 1. Both fade from transparent
    // at y 30 to full at y 50 and back to transparent at y 70.
    QLinearGradient dark(0, 30, 0, 70);
    dark.setColorAt(0, WithAlpha(c_StripLine, 0));
    dark.setColorAt(0.5, c_StripLine);
    dark.setColorAt(1, WithAlpha(c_StripLine, 0));
    QLinearGradient bright(0, 30, 0, 70);
    bright.setColorAt(0, QColor(255, 255, 255, 0));
    bright.setColorAt(0.5, QColor(255, 255, 255, 255));
    bright.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRect(x, 30, 1, 40), dark);
    p.fillRect(QRect(x + 1, 30, 1, 40), bright);
}

// The list editor's strip: the same light rows, 25 pixels high.
QImage LibStripImage(int width)
{
    // The image is opaque RGB32, and the rows are recomputed over 25 pixels rather than cut from
    // the 75-pixel strip.
    QImage image(width, c_LibStripHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), StripRows(c_LibStripHeight));
    p.fillRect(QRect(0, c_LibStripHeight - 1, width, 1), c_StripLine);
    return image;
}

QImage StripImage()
{
    QImage image(c_StripWidth, c_StripHeight, QImage::Format_RGB32);
    QPainter p(&image);
    PaintStripRows(p, image.rect());
    for (int x : c_Separators)
        PaintSeparator(p, x);
    // Each caption is drawn twice: first a translucent white copy one pixel lower, then the dark
    // text on top, which gives an embossed edge.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    p.setFont(font);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const TCaption &caption : c_Captions) {
        const QRect box(caption.Centre - 60, 9, 120, 14);
        p.setPen(QColor(255, 255, 255, 200));
        p.drawText(box.translated(0, 1), Qt::AlignCenter, QString::fromUtf8(caption.Text));
        p.setPen(QColor(0x5c, 0x6b, 0x93));
        p.drawText(box, Qt::AlignCenter, QString::fromUtf8(caption.Text));
    }
    return image;
}

// Glyphs: drawn on transparency, in a 32 × 32 box ---------------------------

void DrawPage(QPainter &p, const QRectF &r)
{
    // A 6-pixel fold is cut from the top-right corner. The corner path, drawn with the page pen
    // still set, fills the folded triangle.
    const qreal fold = 6;
    QPainterPath page;
    page.moveTo(r.left(), r.top());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.right(), r.bottom());
    page.lineTo(r.left(), r.bottom());
    page.closeSubpath();
    p.setPen(Outline(c_PaperLine));
    p.setBrush(Vertical(r, c_PaperTop, c_PaperBottom));
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(0xd6, 0xde, 0xf2));
    p.drawPath(corner);
    p.setPen(Outline(c_PaperText));
    // Four text lines are drawn 4 pixels apart, starting 8 below the top. The first line stops
    // short of the fold, and the last is 4 pixels shorter than the others.
    for (int i = 0; i < 4; ++i) {
        const qreal y = r.top() + 8 + i * 4;
        const qreal right = r.right() - (i == 0 ? fold + 2 : 3.5);
        p.drawLine(QPointF(r.left() + 3.5, y), QPointF(right - (i == 3 ? 4 : 0), y));
    }
}

void DrawBadge(QPainter &p, const QPointF &centre, qreal radius, const QColor &c)
{
    // This is the circle's bounding square. Body gives the circle its shaded fill and outline, and
    // Gloss adds the highlight.
    const QRectF r(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath circle;
    circle.addEllipse(r);
    Body(p, circle, c);
    Gloss(p, r);
}

// A green badge with a white plus; proportions follow the radius.
void BadgePlus(QPainter &p, const QPointF &c, qreal radius)
{
    // k scales the design made for radius 9. At the strip's radius of 6.5, k ≈ 0.72, the arm is ≈
    // 3.0 and the pens are ≈ 3.3 and 1.9 wide. A wide dark plus drawn 0.6k lower, under a narrow
    // white one, gives the white plus a dark edge and a drop below it.
    const qreal k = radius / 9, arm = 4.2 * k;
    DrawBadge(p, c, radius, c_Green);
    p.setPen(QPen(Dark(c_Green, 0.45), 4.6 * k, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - arm, c.y() + 0.6 * k), QPointF(c.x() + arm, c.y() + 0.6 * k));
    p.drawLine(QPointF(c.x(), c.y() - arm + 0.6 * k), QPointF(c.x(), c.y() + arm + 0.6 * k));
    p.setPen(QPen(Qt::white, 2.6 * k, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
}

// A red badge with a white cross.
void BadgeCross(QPainter &p, const QPointF &c, qreal radius)
{
    // The cross uses the same two-pass scheme as BadgePlus, but along the diagonals, with a
    // half-length of d = 3.4k.
    const qreal k = radius / 9, d = 3.4 * k;
    DrawBadge(p, c, radius, c_Red);
    p.setPen(QPen(Dark(c_Red, 0.45), 4.6 * k, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - d, c.y() - d + 0.6 * k), QPointF(c.x() + d, c.y() + d + 0.6 * k));
    p.drawLine(QPointF(c.x() + d, c.y() - d + 0.6 * k), QPointF(c.x() - d, c.y() + d + 0.6 * k));
    p.setPen(QPen(Qt::white, 2.6 * k, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
    p.drawLine(QPointF(c.x() + d, c.y() - d), QPointF(c.x() - d, c.y() + d));
}

// A pencil from its tip along `angle` degrees (counter-clockwise from the
// x axis), `len` long; proportions follow the length.
void Pencil(QPainter &p, const QPointF &tip, qreal angle, qreal len, bool shadow)
{
    // The pencil is built along +x from the tip. The rotation is by -angle because Qt's y axis
    // points down, so a positive angle turns the pencil counter-clockwise on screen. At the design
    // length of 25 the parts run: wood 0..6, body 6..19, ferrule 19..21.6, eraser 21.6..25.
    // save/restore returns the caller's transform, pen and brush.
    const qreal k = len / 25, half = 3.4 * k;
    p.save();
    p.translate(tip);
    p.rotate(-angle);
    if (shadow) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x34, 0x40, 0x5e, 40));
        // The shadow starts where the wood ends and is offset 1.6k to one side of the pencil's
        // axis in the rotated coordinates.
        p.drawRoundedRect(QRectF(6 * k, -half + 1.6 * k, len - 6 * k, 2 * half), 1.5 * k, 1.5 * k);
    }
    QPainterPath wood;
    wood.moveTo(0, 0);
    wood.lineTo(6 * k, -half);
    wood.lineTo(6 * k, half);
    wood.closeSubpath();
    p.setPen(Outline(QColor(0x9a, 0x6c, 0x2a)));
    p.setBrush(QColor(0xf6, 0xdc, 0xa8));
    p.drawPath(wood);
    QPainterPath lead;
    lead.moveTo(0, 0);
    lead.lineTo(2.2 * k, -1.25 * k);
    lead.lineTo(2.2 * k, 1.25 * k);
    lead.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c_Ink);
    p.drawPath(lead);
    const QRectF body(6 * k, -half, 13 * k, 2 * half);
    QLinearGradient across(0, -half, 0, half);
    across.setColorAt(0, Light(c_Amber, 0.55));
    across.setColorAt(0.45, c_Amber);
    across.setColorAt(1, Dark(c_Amber, 0.18));
    p.setPen(Outline(Dark(c_Amber, 0.42)));
    p.setBrush(across);
    p.drawRect(body);
    p.setPen(Outline(QColor(255, 255, 255, 120)));
    p.drawLine(QPointF(7 * k, -1.2 * k), QPointF(18.5 * k, -1.2 * k));
    const QRectF ferrule(19 * k, -half, 2.6 * k, 2 * half);
    QLinearGradient metal(0, -half, 0, half);
    metal.setColorAt(0, QColor(0xee, 0xf0, 0xf5));
    metal.setColorAt(1, QColor(0x9c, 0xa4, 0xb8));
    p.setPen(Outline(QColor(0x6f, 0x78, 0x90)));
    p.setBrush(metal);
    p.drawRect(ferrule);
    // Only the far end of the eraser is rounded, with radius 1.5k. The end at the ferrule stays
    // square.
    const qreal round = 1.5 * k, from = 21.6 * k;
    QPainterPath eraser;
    eraser.moveTo(from, -half);
    eraser.lineTo(len - round, -half);
    eraser.quadTo(len, -half, len, -half + round);
    eraser.lineTo(len, half - round);
    eraser.quadTo(len, half, len - round, half);
    eraser.lineTo(from, half);
    eraser.closeSubpath();
    Body(p, eraser, QColor(0xe8, 0x7f, 0x90));
    p.restore();
}

// All three record glyphs share the same page rectangle. A radius-9 badge centred at (22, 21.5)
// covers the page's lower right and reaches x 31, which is still inside the 32-pixel box.
void GlyphAdd(QPainter &p)
{
    DrawPage(p, QRectF(3.5, 2.5, 19, 25));
    BadgePlus(p, QPointF(22, 21.5), 9);
}

void GlyphDelete(QPainter &p)
{
    DrawPage(p, QRectF(3.5, 2.5, 19, 25));
    BadgeCross(p, QPointF(22, 21.5), 9);
}

void GlyphEdit(QPainter &p)
{
    // The tip at (12, 27) with length 25 at 50° puts the eraser end near (28.1, 7.9).
    DrawPage(p, QRectF(3.5, 2.5, 19, 25));
    Pencil(p, QPointF(12, 27), 50, 25, true);
}

void DrawBook(QPainter &p, const QRectF &cover, const QColor &c)
{
    // Pages show below and right of the cover.
    QPainterPath pages;
    // The pages are the cover's rounded rectangle moved 2.2 down and right. The two thin lines
    // then mark the page edges at 1.1 outside the cover.
    pages.addRoundedRect(cover.translated(2.2, 2.2), 1.5, 1.5);
    p.setPen(Outline(c_PaperLine));
    p.setBrush(Vertical(cover, c_PaperTop, c_PaperBottom));
    p.drawPath(pages);
    p.setPen(Outline(c_PaperText, 0.8));
    p.drawLine(QPointF(cover.left() + 3, cover.bottom() + 1.1), QPointF(cover.right() + 1.1, cover.bottom() + 1.1));
    p.drawLine(QPointF(cover.right() + 1.1, cover.top() + 3), QPointF(cover.right() + 1.1, cover.bottom() + 1.1));
    QPainterPath front;
    front.addRoundedRect(cover, 1.8, 1.8);
    Body(p, front, c);
    // Spine and title label.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawRect(QRectF(cover.left() + 0.7, cover.top() + 0.7, 2.6, cover.height() - 1.4));
    p.setPen(Outline(QColor(255, 255, 255, 110)));
    p.drawLine(QPointF(cover.left() + 3.6, cover.top() + 1.2), QPointF(cover.left() + 3.6, cover.bottom() - 1.2));
    const QRectF label(cover.left() + 6, cover.top() + 4, cover.width() - 9, 5.5);
    p.setPen(Outline(Dark(c, 0.3), 0.9));
    p.setBrush(QColor(255, 255, 255, 225));
    p.drawRoundedRect(label, 1, 1);
}

void GlyphLibs(QPainter &p)
{
    // The green book is drawn first, so the blue one, set 7 left and 4 lower, overlaps it.
    DrawBook(p, QRectF(10.5, 2.5, 15, 22), c_Green);
    DrawBook(p, QRectF(3.5, 6.5, 15, 22), c_Blue);
}

// A database: a cylinder of three stacked discs.
void GlyphData(QPainter &p)
{
    // The body runs down the left side, around the front half of the bottom ellipse, and up the
    // right side, then closes along the top ellipse. The lid ellipse drawn last covers that top
    // edge. rim is the height of each ellipse.
    const qreal left = 5.5, right = 26.5, top = 3.5, bottom = 28.5, rim = 6;
    QPainterPath body;
    body.moveTo(left, top + rim / 2);
    body.lineTo(left, bottom - rim / 2);
    body.arcTo(QRectF(left, bottom - rim, right - left, rim), 180, 180);
    body.lineTo(right, top + rim / 2);
    body.arcTo(QRectF(left, top, right - left, rim), 0, -180);
    body.closeSubpath();
    QLinearGradient across(left, 0, right, 0);
    across.setColorAt(0, Light(c_Blue, 0.2));
    across.setColorAt(0.35, Light(c_Blue, 0.55));
    across.setColorAt(1, Dark(c_Blue, 0.15));
    p.setPen(Outline(Dark(c_Blue, 0.45)));
    p.setBrush(across);
    p.drawPath(body);
    // The seams between the discs, then the lid seen from above.
    p.setBrush(Qt::NoBrush);
    // The seams sit at thirds of the 25-pixel height, y ≈ 11.83 and 20.17. drawArc takes
    // sixteenths of a degree, so start 180 and span 180 draw only the front half of each ellipse.
    for (qreal y : {top + (bottom - top) / 3, top + 2 * (bottom - top) / 3})
        p.drawArc(QRectF(left, y - rim / 2, right - left, rim), 180 * 16, 180 * 16);
    const QRectF lid(left, top, right - left, rim);
    p.setBrush(Vertical(lid, Light(c_Blue, 0.7), Light(c_Blue, 0.35)));
    p.drawEllipse(lid);
}

void GlyphFilter(QPainter &p)
{
    QPainterPath funnel;
    // The funnel's sides curve in from the 25-wide mouth to a spout 6 wide (x 13..19). The spout's
    // bottom slopes from y 27.5 to 24.5.
    funnel.moveTo(3.5, 7);
    funnel.cubicTo(3.5, 9, 10, 15, 13, 18.5);
    funnel.lineTo(13, 27.5);
    funnel.lineTo(19, 24.5);
    funnel.lineTo(19, 18.5);
    funnel.cubicTo(22, 15, 28.5, 9, 28.5, 7);
    funnel.closeSubpath();
    QLinearGradient across(3.5, 0, 28.5, 0);
    across.setColorAt(0, Light(c_Teal, 0.25));
    across.setColorAt(0.35, Light(c_Teal, 0.55));
    across.setColorAt(1, Dark(c_Teal, 0.12));
    p.setPen(Outline(Dark(c_Teal, 0.45)));
    p.setBrush(across);
    p.drawPath(funnel);
    // The opening, seen from above.
    const QRectF rim(3.5, 3.5, 25, 7);
    QLinearGradient inside(rim.topLeft(), rim.bottomLeft());
    inside.setColorAt(0, Dark(c_Teal, 0.35));
    inside.setColorAt(1, c_Teal);
    p.setBrush(inside);
    p.drawEllipse(rim);
    p.setPen(Outline(QColor(255, 255, 255, 150)));
    // This is a white highlight inside the opening: a 140° arc starting at 200°, in drawArc's
    // sixteenths of a degree.
    p.drawArc(rim.adjusted(1.5, 1, -1.5, -1), 200 * 16, 140 * 16);
}

void GlyphCalc(QPainter &p)
{
    // The keypad is a 4 × 3 grid of keys, 4.6 pixels apart across and 3.8 down. Only the bottom
    // right key is amber. The last row ends at y 28, inside the body's bottom at 29.5.
    const QRectF body(6.5, 2.5, 19, 27);
    QPainterPath shape;
    shape.addRoundedRect(body, 3, 3);
    Body(p, shape, c_Slate);
    const QRectF display(9.5, 5.5, 13, 6);
    p.setPen(Outline(Dark(c_Slate, 0.5), 0.9));
    p.setBrush(Vertical(display, Light(c_Lime, 0.4), c_Lime));
    p.drawRoundedRect(display, 1, 1);
    p.setPen(Outline(Dark(c_Slate, 0.35), 1.0));
    p.drawLine(QPointF(17, 8.5), QPointF(20.5, 8.5));
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF key(9.5 + col * 4.6, 14 + row * 3.8, 3.4, 2.6);
            const bool equals = row == 3 && col == 2;
            const QColor face = equals ? c_Amber : QColor(0xf4, 0xf6, 0xfb);
            p.setPen(Qt::NoPen);
            p.setBrush(Vertical(key, Light(face, 0.3), Dark(face, 0.08)));
            p.drawRoundedRect(key, 0.8, 0.8);
        }
    }
}

// The emblem: a green tile with a tally of five.
void PaintLogo(QPainter &p, const QRectF &r)
{
    // Every size is a fraction of s, and only the width is read, so the logo assumes a square r.
    // The same code serves the 46-pixel toolbar logo and icons up to 256.
    const qreal s = r.width();
    p.save();
    p.translate(r.topLeft());
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.22, s * 0.22);
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, Light(c_Green, 0.35));
    g.setColorAt(1, Dark(c_Green, 0.12));
    // The outline never gets thinner than c_Line and grows as s/36. For example, s = 256 gives
    // about 7.1.
    p.setPen(Outline(Dark(c_Green, 0.45), qMax<qreal>(c_Line, s / 36)));
    p.setBrush(g);
    p.drawPath(tile);
    QPainterPath upper;
    upper.addRoundedRect(QRectF(s * 0.08, s * 0.05, s * 0.84, s * 0.45), s * 0.18, s * 0.18);
    QLinearGradient gloss(0, s * 0.05, 0, s * 0.5);
    gloss.setColorAt(0, QColor(255, 255, 255, 140));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawPath(upper);
    const qreal w = s * 0.075;
    // Four upright strokes are drawn at 0.30, 0.43, 0.56 and 0.69 of s, crossed by one diagonal.
    // The set is painted first in translucent dark green 0.025·s lower, as a shadow, then in
    // white.
    auto tally = [&](const QColor &c, qreal dy) {
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i) {
            const qreal x = s * (0.30 + 0.13 * i);
            p.drawLine(QPointF(x, s * 0.25 + dy), QPointF(x, s * 0.75 + dy));
        }
        p.drawLine(QPointF(s * 0.20, s * 0.68 + dy), QPointF(s * 0.82, s * 0.32 + dy));
    };
    tally(QColor(0x1f, 0x5a, 0x18, 110), s * 0.025);
    tally(Qt::white, 0);
    p.restore();
}

void GlyphLogo(QPainter &p, const QSize &size)
{
    // In the 83 × 75 logo button the 46-pixel emblem starts at x 18.5 and y 5. The name is centred
    // in the rows 54..70 below it.
    const qreal side = 46;
    PaintLogo(p, QRectF((size.width() - side) / 2, 5, side, side));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(c_Ink);
    p.drawText(QRect(0, 54, size.width(), 16), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Tallyset"));
}

QRect LabelRoom(const TButtonDef &def)
{
    // The label starts at x 25, right of the 16-pixel glyph placed at x 5, and keeps 4 pixels free
    // on the right. For btEdit, at 105 wide, that leaves 76 × 24.
    return QRect(25, 0, def.Rect.width() - 29, def.Rect.height() - 1);
}

// One font for all labels: the largest, up to 11 pixels, that fits every one.
QFont LabelFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Sizes 11, 10 and 9 are each checked against every label. If none fits, size 8 is returned
    // without checking.
    for (int size = 11; size > 8; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const TButtonDef &def : c_Buttons) {
            if (OnLibStrip(def) && metrics.horizontalAdvance(QString::fromUtf8(def.Label)) > LabelRoom(def).width())
                fits = false;
        }
        if (fits)
            return font;
    }
    font.setPixelSize(8);
    return font;
}

// The glyph of a button on transparency, of the button's size.
QImage GlyphImage(const TButtonDef &def)
{
    // The image is premultiplied ARGB filled with transparency, so Compose can lay it over the
    // strip's pixels.
    QImage image(def.Rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (def.Glyph == TGlyph::Logo) {
        GlyphLogo(p, def.Rect.size());
        return image;
    }
    if (OnLibStrip(def)) {
        // A 16-pixel glyph, then the label in the space left.
        p.save();
        // The 16-pixel glyph box starts 4.5 down, which centres it in the 25 rows.
        p.translate(5, 4.5);
        switch (def.Glyph) {
        case TGlyph::SmallAdd: BadgePlus(p, QPointF(8, 8), 6.5); break;
        case TGlyph::SmallDelete: BadgeCross(p, QPointF(8, 8), 6.5); break;
        // SmallEdit and any other labelled glyph fall here: a 16.5-long pencil at 45° with no
        // shadow.
        default: Pencil(p, QPointF(2.5, 14), 45, 16.5, false); break;
        }
        p.restore();
        p.setFont(LabelFont());
        p.setPen(c_Ink);
        p.drawText(LabelRoom(def), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(def.Label));
        return image;
    }
    // Libs and Data carry a drop-down arrow. Their glyph starts at x 10 instead of 14, the value
    // that centres a 32-pixel box in a 60-wide button, which frees room on the right.
    const bool dropDown = def.Glyph == TGlyph::Libs || def.Glyph == TGlyph::Data;
    p.translate(dropDown ? 10 : 14, 6);
    switch (def.Glyph) {
    case TGlyph::Libs: GlyphLibs(p); break;
    case TGlyph::Data: GlyphData(p); break;
    case TGlyph::Add: GlyphAdd(p); break;
    case TGlyph::Edit: GlyphEdit(p); break;
    case TGlyph::Delete: GlyphDelete(p); break;
    case TGlyph::Filter: GlyphFilter(p); break;
    case TGlyph::Calc: GlyphCalc(p); break;
    default: break;
    }
    if (dropDown) {
        // The drop-down arrow right of the glyph.
        p.resetTransform();
        QPainterPath arrow;
        arrow.moveTo(44.5, 21);
        arrow.lineTo(51.5, 21);
        arrow.lineTo(48, 25);
        arrow.closeSubpath();
        p.setPen(Outline(c_Ink, 1.0));
        p.setBrush(c_Ink);
        p.drawPath(arrow);
    }
    return image;
}

// Pixel work on transparent glyphs -------------------------------------------

template <typename F>
QImage MapPixels(const QImage &source, F f)
{
    // Converting to non-premultiplied ARGB lets f see real colour values next to alpha. The result
    // goes back to premultiplied for drawing.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = f(line[x]);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Lightened(const QImage &glyph, qreal t)
{
    return MapPixels(glyph, [t](QRgb c) {
        // Each channel moves the fraction t towards 255, and alpha is kept. For example, 100 at t
        // 0.16 becomes 100 + int(24.8) = 124.
        auto up = [t](int v) { return v + int((255 - v) * t); };
        return qRgba(up(qRed(c)), up(qGreen(c)), up(qBlue(c)), qAlpha(c));
    });
}

QImage Darkened(const QImage &glyph, qreal t)
{
    return MapPixels(glyph, [t](QRgb c) {
        // Each channel is scaled by 1 - t, so 200 at t 0.14 becomes 172. Alpha is kept.
        auto down = [t](int v) { return int(v * (1 - t)); };
        return qRgba(down(qRed(c)), down(qGreen(c)), down(qBlue(c)), qAlpha(c));
    });
}

QImage Faded(const QImage &glyph)
{
    return MapPixels(glyph, [](QRgb c) {
        // The pixel becomes grey, lifted 30 % towards white, at 55 % of its alpha. Grey 100 gives
        // 100 + 155·30/100 = 146, and alpha 255 gives 140 in integer arithmetic.
        const int grey = qGray(c);
        const int v = grey + (255 - grey) * 30 / 100;
        return qRgba(v, v, v, qAlpha(c) * 55 / 100);
    });
}

// A soft halo from the glyph's outline: its alpha blurred and tinted.
QImage Glow(const QImage &glyph, const QColor &tint, int radius)
{
    // Only the alpha channel is blurred, in an int buffer. A box blur runs across and then down,
    // twice, with indices clamped so edge pixels repeat. Each pass writes to scratch and swaps, so
    // no pass reads its own output; radius 2 averages 5 samples.
    const int w = glyph.width(), h = glyph.height();
    std::vector<int> alpha(size_t(w) * h), scratch(alpha.size());
    const QImage src = glyph.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = qAlpha(line[x]);
    }
    auto blur = [&](bool horizontal) {
        const int n = horizontal ? w : h, m = horizontal ? h : w;
        for (int j = 0; j < m; ++j) {
            for (int i = 0; i < n; ++i) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int at = std::clamp(i + k, 0, n - 1);
                    sum += horizontal ? alpha[size_t(j) * w + at] : alpha[size_t(at) * w + j];
                }
                const size_t to = horizontal ? size_t(j) * w + i : size_t(i) * w + j;
                scratch[to] = sum / (2 * radius + 1);
            }
        }
        alpha.swap(scratch);
    };
    for (int pass = 0; pass < 2; ++pass) {
        blur(true);
        blur(false);
    }
    QImage halo(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(halo.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The blurred alpha is doubled, capped at 255 and scaled by the tint's alpha. A
            // blurred 100 with tint alpha 200 gives 200·200/255 = 156.
            const int a = std::min(255, alpha[size_t(y) * w + x] * 2) * tint.alpha() / 255;
            line[x] = qRgba(tint.red(), tint.green(), tint.blue(), a);
        }
    }
    return halo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Plates behind the glyph -----------------------------------------------------

void PaintHoverPlate(QPainter &p, const QRectF &r)
{
    p.setPen(Outline(QColor(0x9c, 0xb6, 0xe6), 1.0));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255, 245));
    g.setColorAt(0.5, QColor(0xf1, 0xf6, 0xff, 235));
    g.setColorAt(1, QColor(0xd9, 0xe6, 0xfb, 235));
    p.setBrush(g);
    p.drawRoundedRect(r, 5, 5);
    p.setPen(Outline(QColor(255, 255, 255, 220), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
}

void PaintDownPlate(QPainter &p, const QRectF &r)
{
    // The pressed plate runs darker at the top and lighter below, the reverse of the hover plate,
    // with a faint shadow line under the top edge.
    p.setPen(Outline(QColor(0x7c, 0x93, 0xc4), 1.0));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xbe, 0xcd, 0xea));
    g.setColorAt(0.4, QColor(0xd2, 0xdd, 0xf3));
    g.setColorAt(1, QColor(0xe1, 0xe9, 0xf8));
    p.setBrush(g);
    p.drawRoundedRect(r, 5, 5);
    // Inner shadow along the top edge.
    p.setPen(Outline(QColor(0x34, 0x40, 0x5e, 45), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(r.left() + 4, r.top() + 1.5), QPointF(r.right() - 4, r.top() + 1.5));
}

enum class TLook { Normal, Over, Down, Disable };

// A state picture: the glyph over the strip's own pixels. Buttons with a plate
// show it under the pointer and while pressed; the logo only glows and sinks.
QPixmap Compose(const QImage &base, const QImage &glyph, TLook look, bool plated)
{
    // base is the opaque strip, so the finished picture is converted to RGB32 and has no
    // transparency left.
    QImage image = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the 25-pixel list editor strip counts as small; toolbar pictures are 45 or 75 high. The
    // plate is inset 0.5 on small pictures and 1.5 on the others, except the bottom, which is
    // inset 1.5 in both cases.
    const bool small = image.height() < 30;
    const QRectF plate = QRectF(image.rect()).adjusted(small ? 0.5 : 1.5, small ? 0.5 : 1.5, small ? -0.5 : -1.5,
                                                       small ? -1.5 : -1.5);
    switch (look) {
    case TLook::Normal:
        p.drawImage(0, 0, glyph);
        break;
    case TLook::Over:
        if (plated)
            PaintHoverPlate(p, plate);
        // The glow radius is 2 on the small strip and 4 on the toolbar. The tint is stronger for
        // the plate-less logo (230) than for plated buttons (200).
        p.drawImage(0, 0, Glow(glyph, QColor(0xff, 0xe9, 0x9a, plated ? 200 : 230), small ? 2 : 4));
        p.drawImage(0, 0, Lightened(glyph, 0.16));
        break;
    case TLook::Down:
        if (plated)
            PaintDownPlate(p, plate);
        // The darkened glyph is drawn one pixel right and down, so it appears to sink when
        // pressed.
        p.drawImage(1, 1, Darkened(glyph, 0.14));
        break;
    case TLook::Disable:
        p.drawImage(0, 0, Faded(glyph));
        break;
    }
    p.end();
    return QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB32));
}

} // namespace

// Returns the first c_ToolbarButtons entries of c_Buttons, in table order.
QStringList ButtonNames()
{
    QStringList names;
    for (int i = 0; i < c_ToolbarButtons; ++i)
        names.append(QLatin1String(c_Buttons[i].Name));
    return names;
}

// Returns every labelled entry, in table order.
QStringList LibEditorButtonNames()
{
    QStringList names;
    for (const TButtonDef &def : c_Buttons) {
        if (OnLibStrip(def))
            names.append(QLatin1String(def.Name));
    }
    return names;
}

QRect ButtonRect(const QString &buttonName)
{
    return FindButton(buttonName).Rect;
}

TButtonPictures ButtonPictures(const QString &buttonName)
{
    const TButtonDef &def = FindButton(buttonName);
    // Each toolbar call paints the whole 670-pixel strip again and cuts out the button's
    // rectangle. The glyph therefore sits over the very pixels the strip shows at that place,
    // separators and captions included.
    const QImage base = OnLibStrip(def) ? LibStripImage(def.Rect.width()) : StripImage().copy(def.Rect);
    const QImage glyph = GlyphImage(def);
    TButtonPictures pictures;
    // Only the logo goes without a plate; it just glows when hovered and sinks when pressed.
    const bool plated = def.Glyph != TGlyph::Logo;
    pictures.Normal = Compose(base, glyph, TLook::Normal, plated);
    pictures.Over = Compose(base, glyph, TLook::Over, plated);
    pictures.Down = Compose(base, glyph, TLook::Down, plated);
    pictures.Disable = Compose(base, glyph, TLook::Disable, plated);
    return pictures;
}

QPixmap StripBackground()
{
    // This is the full strip with separators and captions, painted the same way as the button
    // backgrounds.
    return QPixmap::fromImage(StripImage());
}

QPixmap TopStripTile()
{
    // The tile has only the light rows and closing lines, with no separators or captions, 101
    // pixels wide.
    QImage image(c_TileWidth, c_StripHeight, QImage::Format_RGB32);
    QPainter p(&image);
    PaintStripRows(p, image.rect());
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap LibEditorTile()
{
    // This is a 24-pixel-wide piece of the list editor's 25-row strip.
    return QPixmap::fromImage(LibStripImage(c_LibTileWidth));
}

QPixmap ProgramLogo(int side)
{
    // The transparent square with antialiasing lets the logo's rounded tile show on any
    // background.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    PaintLogo(p, QRectF(0, 0, side, side));
    p.end();
    return QPixmap::fromImage(image);
}

QIcon ProgramIcon()
{
    QIcon icon;
    // Eight sizes of the same logo go into one icon, each painted at its own size rather than
    // scaled from one picture.
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(ProgramLogo(side));
    return icon;
}

} // namespace ToolbarPictures
