#pragma once

#include "exchange/Exchange.CsvImport.h"

#include <QString>
#include <QStringList>

// Whether a statement's first line is a line of column titles: none of its
// fields reads as a date in any known format or as an amount.
bool LooksLikeCsvHeader(const QStringList &fields);

// The name of a file's layout, under which its mapping is remembered: built
// from the column titles (letter case and blanks around aside) when the first
// line holds titles, else from the number of columns only. Always a plain
// token of Latin letters and digits, fit for an INI key or section.
QString CsvLayoutKey(const TCsvSource &source);

// A first mapping for a file never seen: the program's own export format when
// the header says so; else roles read from the column titles ("Дата", "Сумма",
// "Описание", "Категория", ...) and, for the date and the amount when titles
// don't tell, from the values of the first lines. Columns without a role are
// skipped. DateFormat is set when only one known format fits.
TCsvMapping GuessCsvMapping(const TCsvSource &source);

// The roles of a mapping as ColumnsText writes them, read back; false (and
// `columns` unchanged) for a text with an unknown name.
bool CsvColumnsFromText(const QString &text, QVector<TCsvColumn> &columns);
