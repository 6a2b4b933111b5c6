#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class TDBGridEh;

// What a grid shows, as a table: the titles of its columns and its rows in the
// grid's order under the dataset's filter, each cell as the grid shows it, but
// numbers with a display format written without thousands separators.
struct TGridTable
{
    QStringList Header;
    QList<QStringList> Rows;
};
TGridTable GridTable(const TDBGridEh &grid);

// The delimiter offered for a CSV file: ";" when amounts are written with a
// decimal ",", else ",".
QChar DefaultCsvDelimiter();

// Asks where to save a CSV file and with which delimiter (the save dialog's
// file types name the delimiters), offering `fileName` in the folder of the
// last export. False for Cancel.
bool AskCsvFile(QWidget *parent, const QString &caption, const QString &fileName, QString &path, QChar &delimiter);

// Asks for a file and writes the grid's table to it as UTF-8 CSV; a failure is
// shown as an error message and leaves an existing file as it was.
void ExportGridToCsv(TDBGridEh &grid, const QString &fileName);

// Gives the grid a context menu with "Экспорт в CSV...", which offers `fileName`.
void AddGridExportMenu(TDBGridEh &grid, const QString &fileName);
