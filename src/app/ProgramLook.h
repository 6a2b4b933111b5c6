#pragma once

#include <QFont>

class QApplication;

// Fusion with the program's colours and font, for the whole application.
void ApplyProgramLook(QApplication &application);
// The window font: Tahoma, else DejaVu Sans Condensed, 8 points; the designed
// widths of the window are meant for a font that narrow.
QFont ProgramFont();
