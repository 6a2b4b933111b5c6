// The main window's exchange with other programs: the journal export and the
// refresh after an import.
#include "app/Main.h"

#include "app/GridExport.h"
#include "exchange/Exchange.Export.h"
#include "platform/DataSet.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DateEdit.h"

#include <QCheckBox>
#include <QListWidget>

void TFMain::acExportJournalExecute()
{
    const TJournalPage page = JournalPage();
    // Only the three journal pages can be exported. The page number is used directly as the
    // journal kind and as the index into names, so every other page returns here.
    if (page != jpIncomes && page != jpExpenses && page != jpTransfers)
        return;
    static const QString names[3] = {QStringLiteral("Доходы"), QStringLiteral("Расходы"), QStringLiteral("Переводы")};
    TJournalExport what;
    what.Kind = TJournalKind(page);
    what.From = ToQDate(deBDate->Date());
    what.Until = ToQDate(deEdate->Date());
    what.Planned = chbPlannedInclude->isChecked();
    const QString caption = QStringLiteral("Экспорт журнала «%1» за %2 – %3")
                                .arg(names[page], what.From.toString(QStringLiteral("dd.MM.yyyy")),
                                     what.Until.toString(QStringLiteral("dd.MM.yyyy")));
    const QString fileName = QStringLiteral("%1 %2 – %3.csv")
                                 .arg(names[page], what.From.toString(Qt::ISODate), what.Until.toString(Qt::ISODate));
    QString path;
    // AskCsvFile fills path and the chosen delimiter. A false return, such as a cancelled dialog,
    // ends the export before anything is written.
    if (!AskCsvFile(this, caption, fileName, path, what.Delimiter))
        return;
    ExportJournal(*FDB, what, path);
}

void TFMain::DataChanged()
{
    if (!FDB || !FDB->IsActive())
        return;
    TDataSet *cashTypes = FCashTypes->GetQuery()->GetData();
    // A closed dataset counts as -1, so any count after the refresh differs from it, even zero
    // rows. For example, closed before and 0 rows after gives 0 != -1, and the filter is refilled.
    const int cashTypesBefore = cashTypes->Active() ? cashTypes->RecordCount() : -1;
    FCashTypes->Refresh();
    // New cash types join the filter, which then ticks every entry.
    if (cashTypes->RecordCount() != cashTypesBefore)
        CashTypesChanged();
    FManager->Refresh();
    // The diagrams page is redrawn only while it is the current page.
    if (JournalPage() == jpDiagrams)
        lbReportsListClick();
    RefreshSmartDiagram();
    UpdateMainActions();
}
