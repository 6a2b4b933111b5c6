/*
 * Turns what a grid shows into a table and writes it as CSV. GridTable collects the visible
 * columns and every record of the grid's dataset, with numbers formatted by CellText. AskCsvFile
 * asks for the target and the delimiter through the save dialog's file types, and remembers the
 * folder under "Exchange/ExportFolder". ExportGridToCsv joins the two: it asks first, then reads
 * the grid and writes. AddGridExportMenu attaches a context menu whose one action runs that
 * export.
 */
#include "app/GridExport.h"

#include "app/Settings.h"
#include "db/Constants.h"
#include "exchange/Exchange.Export.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/FileDialogs.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// Settings section and key that remember the folder of the last export.
const QString c_secExchange = QStringLiteral("Exchange");
const QString c_keyExportFolder = QStringLiteral("ExportFolder");

// Ties a CSV delimiter to the file-type text of the save dialog; the chosen filter text is how the
// delimiter comes back.
struct TDelimiterFilter
{
    QChar Delimiter;
    QString Filter;
};

const QList<TDelimiterFilter> &DelimiterFilters()
{
    // Filters are offered in this order; matching is by the exact filter text.
    static const QList<TDelimiterFilter> filters = {
        {QLatin1Char(';'), QStringLiteral("CSV, разделитель «;» (*.csv)")},
        {QLatin1Char(','), QStringLiteral("CSV, разделитель «,» (*.csv)")},
        {QLatin1Char('\t'), QStringLiteral("CSV, разделитель — табуляция (*.csv *.tsv *.txt)")},
    };
    return filters;
}

// A value counts as a number by its field type, or, when the column has no typed field, by the
// variant's type. Numbers with a display format lose the thousands comma: ",0.00" becomes "0.00",
// so 1234.5 is written "1234.50". A format with no '0' gets one in front, for example "#.##"
// becomes "0#.##". If formatting throws, the grid's own text is used.
QString CellText(const TColumnEh &column, const QVariant &value)
{
    TField *field = column.Field();
    const TFieldType type = field ? field->DataType() : TFieldType::Unknown;
    const bool number = type == TFieldType::Float || type == TFieldType::Integer ||
                        (type == TFieldType::Unknown &&
                         (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong ||
                          value.typeId() == QMetaType::Int));
    if (!number || column.DisplayFormat().isEmpty() || !value.isValid() || value.isNull())
        return column.DisplayText(value);
    QString format = column.DisplayFormat();
    format.remove(QLatin1Char(','));
    if (!format.contains(QLatin1Char('0')))
        format.prepend(QLatin1Char('0'));
    try {
        return FormatFloat(format, value.toDouble());
    } catch (const Exception &) {
        return column.DisplayText(value);
    }
}

QString ExportFolder()
{
    // With no settings object, or a remembered folder that no longer exists, the home folder is
    // used.
    const QString saved = AppSettings ? AppSettings->LoadText(c_secExchange, c_keyExportFolder, QString()) : QString();
    return !saved.isEmpty() && QDir(saved).exists() ? saved : QDir::homePath();
}

} // namespace

// Columns hidden or of width 0 are left out of both header and rows. `fields` holds each kept
// column's field index, or -1 when the column has no field. A missing or inactive dataset yields
// the header alone.
TGridTable GridTable(const TDBGridEh &grid)
{
    TGridTable table;
    QList<const TColumnEh *> columns;
    QList<int> fields;
    TDataSet *data = grid.DataSet();
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const TColumnEh *column = grid.Columns(i);
        if (grid.isColumnHidden(i) || column->Width() <= 0)
            continue;
        columns << column;
        table.Header << column->Title();
        TField *field = column->Field();
        fields << (field ? field->Index() : -1);
    }
    if (!data || !data->Active())
        return table;
    // Records are read by position from 0 to RecordCount, so the rows follow the dataset's order.
    for (int r = 0, n = data->RecordCount(); r < n; ++r) {
        QStringList row;
        for (qsizetype c = 0; c < columns.size(); ++c)
            row << (fields[c] < 0 ? QString() : CellText(*columns[c], data->ValueAt(r, fields[c])));
        table.Rows << row;
    }
    return table;
}

QChar DefaultCsvDelimiter()
{
    // A decimal "," in numbers would clash with a "," delimiter, so ";" is offered instead.
    return FormatSettings().DecimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
}

bool AskCsvFile(QWidget *parent, const QString &caption, const QString &fileName, QString &path, QChar &delimiter)
{
    TFileRequest request;
    request.Caption = caption;
    request.Path = QDir(ExportFolder()).filePath(fileName);
    for (const TDelimiterFilter &f : DelimiterFilters()) {
        request.Filters << f.Filter;
        // The filter of the default delimiter is preselected.
        if (f.Delimiter == DefaultCsvDelimiter())
            request.SelectedFilter = f.Filter;
    }
    const TFileAnswer answer = AskSaveFileName(parent, request);
    // An empty path is the user's Cancel.
    if (answer.Path.isEmpty())
        return false;
    path = answer.Path;
    // A name without a suffix gets ".csv": "report" becomes "report.csv", while "report.txt" stays
    // as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // The default is kept when the answered filter matches none of ours.
    delimiter = DefaultCsvDelimiter();
    for (const TDelimiterFilter &f : DelimiterFilters())
        if (f.Filter == answer.SelectedFilter)
            delimiter = f.Delimiter;
    if (AppSettings)
        Guarded([&] { AppSettings->SaveText(c_secExchange, c_keyExportFolder, QFileInfo(path).absolutePath()); });
    return true;
}

void ExportGridToCsv(TDBGridEh &grid, const QString &fileName)
{
    QString path;
    QChar delimiter;
    if (!AskCsvFile(&grid, QStringLiteral("Экспорт в CSV"), fileName + QStringLiteral(".csv"), path, delimiter))
        return;
    // The grid is read only after the user has chosen, so the rows are those shown at that moment.
    const TGridTable table = GridTable(grid);
    Guarded([&] { WriteCsvFile(path, table.Header, table.Rows, delimiter); });
}

void AddGridExportMenu(TDBGridEh &grid, const QString &fileName)
{
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is a child of the grid and is destroyed with it, which keeps the captured grid
    // reference valid for the connection's life.
    auto *menu = new QMenu(&grid);
    menu->setObjectName(QStringLiteral("pmGridExport"));
    QAction *action = menu->addAction(QStringLiteral("Экспорт в CSV..."));
    action->setObjectName(QStringLiteral("acGridExportCsv"));
    QObject::connect(action, &QAction::triggered, &grid, [&grid, fileName] { ExportGridToCsv(grid, fileName); });
    QObject::connect(&grid, &QWidget::customContextMenuRequested, menu,
                     [&grid, menu](const QPoint &at) { menu->popup(grid.viewport()->mapToGlobal(at)); });
}
