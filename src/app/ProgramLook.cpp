/*
 * Gives the whole application the Fusion style, its own palette and its font. ApplyProgramLook is
 * meant to run once on the application object. ProgramFont builds the same font on its own, for
 * code that needs it without the application.
 */
#include "app/ProgramLook.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

void ApplyProgramLook(QApplication &application)
{
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Starting from Fusion's standard palette keeps its values for every role not set below.
    QPalette palette = application.style()->standardPalette();
    const QColor window(0xee, 0xf1, 0xf7);
    const QColor text(0x20, 0x20, 0x20);
    // A setColor call without a colour group sets that role for the active, inactive and disabled
    // groups alike, so the three disabled text colours further down must come after these lines or
    // they would be overwritten.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xef, 0xf8, 0xe2));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0xe6, 0xea, 0xf2));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x5e, 0x9c, 0x3a));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xfd, 0xe8));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(0xf4, 0xf6, 0xfa));
    palette.setColor(QPalette::Mid, QColor(0xb8, 0xc0, 0xd0));
    palette.setColor(QPalette::Dark, QColor(0x9a, 0xa4, 0xb8));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x90, 0x90, 0x90));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x90, 0x90, 0x90));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x90, 0x90, 0x90));
    application.setPalette(palette);
    application.setFont(ProgramFont());
}

QFont ProgramFont()
{
    QFont font;
    // Qt takes the first of these families that is installed and falls back down the list.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(8);
    return font;
}
