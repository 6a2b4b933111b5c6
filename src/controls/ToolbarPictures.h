#pragma once

#include "controls/ZarnLib.Components.ZarnImgButton.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

// The program's toolbar pictures, drawn in code: the main window's strip
// background, the tile of its top strip and the four state pictures of every
// toolbar button; the list editor's tile and buttons. A button's pictures are
// cut from its strip at the button's place, so they join it without a seam
// when the button sits there.
namespace ToolbarPictures {

// The palette of the pictures, shared by the program's other painted images.
inline const QColor c_Ink(0x34, 0x40, 0x5e); // text, darkest outlines
inline const QColor c_PaperTop(0xff, 0xff, 0xff);
inline const QColor c_PaperBottom(0xe9, 0xee, 0xf9);
inline const QColor c_PaperLine(0x8a, 0x98, 0xbd);
inline const QColor c_PaperText(0xb4, 0xc0, 0xdc);
inline const QColor c_Blue(0x4a, 0x78, 0xc8);
inline const QColor c_Green(0x4f, 0xa8, 0x3c);
inline const QColor c_Amber(0xf0, 0xa8, 0x32);
inline const QColor c_Red(0xd9, 0x4a, 0x38);
inline const QColor c_Teal(0x2f, 0x8f, 0xb5);
inline const QColor c_Slate(0x62, 0x71, 0x96);
inline const QColor c_Lime(0xc9, 0xe6, 0xa6);

// Button names, left to right: "ZarnImgButton1" (the logo, opens the About
// box), "zibLibs", "zibRecAdd", "zibRecEdit", "zibRecDelete", "zibFilter", "zibCalc".
QStringList ButtonNames();

// The list editor's buttons, left to right: "btAdd", "btEdit", "btDelete";
// their pictures carry their labels.
QStringList LibEditorButtonNames();

// The place of a named button on its strip (ZarnImgContainer2's coordinates
// for the main window, the list editor's strip for its buttons); throws
// Exception for an unknown name.
QRect ButtonRect(const QString &buttonName);

// Normal, hover (lighter, with a glow), pressed (darker, shifted by a pixel)
// and disabled (desaturated, faded) pictures of a named button, each of the
// button's size; throws Exception for an unknown name.
TButtonPictures ButtonPictures(const QString &buttonName);

// Background of the button strip (ZarnImgContainer2), 670 × 75.
QPixmap StripBackground();

// Tile of the top strip (ZarnImgContainer1), 101 × 75; tiles without a seam
// and matches the strip background row for row.
QPixmap TopStripTile();

// Tile of the list editor's strip, 24 × 25; matches its buttons row for row.
QPixmap LibEditorTile();

// The program's emblem, a square picture of the given side, on transparency.
QPixmap ProgramLogo(int side);

// The emblem as a window icon, in the usual sizes from 16 to 256 pixels.
QIcon ProgramIcon();

} // namespace ToolbarPictures
