// Exports from the main window, read back from the file: a journal grid under
// its filter and sort through its context menu, a report grid with a decimal
// comma, and "Экспорт журнала..." in the exchange format, which the import
// dialog then reads without a mapping as repeats of what is stored.
#include "app/GridExport.h"
#include "app/ImportDialog.h"
#include "app/Main.h"
#include "platform/DataSet.h"
#include "controls/ZarnLib.Components.ZarnImgButton.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/FileDialogs.h"
#include "support/RecordingDialogHook.h"
#include "support/ui/MainParts.h"
#include "support/ui/MainWindowEnv.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// sectionViewportPosition accounts for horizontal scrolling, so the click lands in the middle of
// the visible section.
void ClickTitle(TDBGridEh *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

class GridExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings fix the working period to March 2024, which keeps the April expense out of
        // every grid.
        Env.WriteIni(QStringLiteral("[main]\nbdate=01.03.2024\nedate=31.03.2024\npage_index=1\n"));
        Card = Env.AddCashType(QStringLiteral("Карта"));
        Cash = Env.AddCashType(QStringLiteral("Наличные"));
        Food = Env.AddExpenseType(QStringLiteral("Еда"));
        Transport = Env.AddExpenseType(QStringLiteral("Транспорт"));
        Env.AddExpense(QDate(2024, 3, 2), Card, Food, 12345.67, QStringLiteral("Магазин; \"Ромашка\""));
        Env.AddExpense(QDate(2024, 3, 5), Cash, Transport, 50, QStringLiteral("Такси"));
        Env.AddExpense(QDate(2024, 3, 7), Card, Transport, 700.5, QStringLiteral("Бензин"));
        // The last argument makes this expense planned: it is hidden until planned records are
        // included, and the exchange file marks it with planned 1.
        Env.AddExpense(QDate(2024, 3, 25), Card, Food, 99, QStringLiteral("по плану"), true);
        Env.AddExpense(QDate(2024, 4, 1), Card, Food, 10, QStringLiteral("апрель"));
        // Each request is recorded and answered with Path. When ChosenFilter is set, the last
        // offered filter that contains it replaces the preselected one, as if the user had picked
        // it.
        SetSaveFileDialog([this](QWidget *, const TFileRequest &request) {
            Requests << request;
            QString filter = request.SelectedFilter;
            if (!ChosenFilter.isEmpty())
                for (const QString &f : request.Filters)
                    if (f.contains(ChosenFilter))
                        filter = f;
            return TFileAnswer{Path, filter};
        });
    }
    void TearDown() override
    {
        // Both hooks are cleared so later tests get Qt's dialogs again.
        SetSaveFileDialog(nullptr);
        SetOpenFileDialog(nullptr);
        Window.reset();
    }

    void Open()
    {
        Window = Env.Open();
        // Events the window posts while opening are run before the test inspects it.
        ProcessPosted();
    }

    QString ReadBack() const
    {
        QFile f(Path);
        // EXPECT rather than ASSERT because ReadBack returns a value; a failed open gives an empty
        // string.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Path.toStdString();
        return QString::fromUtf8(f.readAll());
    }

    // "Экспорт в CSV..." of a grid's context menu.
    static void ExportThroughMenu(TDBGridEh *grid)
    {
        ASSERT_EQ(grid->contextMenuPolicy(), Qt::CustomContextMenu);
        auto *menu = grid->findChild<QMenu *>(QStringLiteral("pmGridExport"));
        ASSERT_NE(menu, nullptr);
        // Emitting the signal directly shows the menu without a real right-click; it is hidden
        // again before its action runs, so no popup is left open.
        Q_EMIT grid->customContextMenuRequested(QPoint(10, 10));
        EXPECT_TRUE(menu->isVisible());
        menu->hide();
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Экспорт в CSV..."));
        menu->actions().front()->trigger();
    }

    TMainParts Ui() const { return TMainParts(*Window); }

    TRecordedDialogs Dialogs;
    TMainWindowEnv Env;
    std::unique_ptr<TFMain> Window;
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("out.csv"));
    QString ChosenFilter;  // part of the filter the save dialog is left with; empty: the one offered
    QList<TFileRequest> Requests;
    int Card = 0, Cash = 0, Food = 0, Transport = 0;
};

} // namespace

TEST_F(GridExportTest, JournalGridWritesWhatItShowsInItsOrderUnderItsFilter)
{
    Open();
    TDBGridEh *grid = Ui().dbgExpenses;
    TDataSet *data = grid->DataSet();
    // Three records: the expenses of 2, 5 and 7 March. The planned one on the 25th is hidden, and
    // the April one is outside the period.
    ASSERT_EQ(data->RecordCount(), 3) << "March, planned ones hidden";
    // Narrowed to the card by the smart filter, then sorted by amount upwards.
    grid->SetSelectedIndex(1);
    ASSERT_TRUE(data->Locate(QStringLiteral("CashTypeName"), QStringLiteral("Карта")));
    // Lets the grid catch up with the located record before the filter button reads it.
    RunEventLoop(20);
    QTest::mouseClick(Ui().zibFilter, Qt::LeftButton);
    ASSERT_EQ(data->RecordCount(), 2);
    // After two clicks on the amount column the marker is smUp, and the smaller card amount,
    // 700.5, comes first.
    ClickTitle(grid, 5);
    ClickTitle(grid, 5);
    ASSERT_EQ(grid->Columns(5)->SortMarker(), TSortMarker::smUp);
    ASSERT_EQ(data->ValueAt(0, data->FieldByName(QStringLiteral("SumValue"))->Index()).toDouble(), 700.5);

    ExportThroughMenu(grid);
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_TRUE(Requests[0].Path.endsWith(QStringLiteral("/Расходы.csv"))) << Requests[0].Path.toStdString();
    EXPECT_TRUE(Requests[0].SelectedFilter.contains(QStringLiteral("«,»"))) << "decimal point: comma-separated";
    // Lines end in CRLF and amounts have two decimals with no grouping. The description containing
    // ';' and quotes is wrapped in quotes, with its inner quotes doubled.
    EXPECT_EQ(ReadBack(), QStringLiteral("Дата,Средства,Вид расхода,Описание,Теги,Сумма\r\n"
                                         "07.03.2024,Карта,Транспорт,Бензин,,700.50\r\n"
                                         "02.03.2024,Карта,Еда,\"Магазин; \"\"Ромашка\"\"\",,12345.67\r\n"));
    // The grid itself shows the thousands separator the file leaves out.
    EXPECT_EQ(grid->model()->index(1, 5).data().toString(), QStringLiteral("12") + QChar(0x00A0) + QStringLiteral("345.67"));

    // Cancel writes nothing and leaves the file as it was.
    const QString before = ReadBack();
    // An empty answer is how Cancel looks to the caller.
    SetSaveFileDialog([](QWidget *, const TFileRequest &) { return TFileAnswer{}; });
    ExportThroughMenu(grid);
    EXPECT_EQ(ReadBack(), before);
}

TEST_F(GridExportTest, ReportGridWithADecimalCommaUsesSemicolons)
{
    Open();
    // The decimal comma is set after the window opens, so the export reads the setting at the time
    // it runs.
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    Window->SetJournalPage(jpReports);
    ExportThroughMenu(Ui().dbgReportMain);
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_TRUE(Requests[0].SelectedFilter.contains(QStringLiteral("«;»")));
    const QStringList lines = ReadBack().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << ReadBack().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Средства;Было;Доход;Зачислено;Списано;Расход;Осталось"));
    // Fields with a "," of any kind are quoted, as the file's own reader expects.
    EXPECT_TRUE(lines.contains(QStringLiteral("Карта;\"0,00\";\"0,00\";\"0,00\";\"0,00\";\"13046,17\";\"-13046,17\"")))
        << ReadBack().toStdString();

    // A write that fails is named and leaves nothing half-written.
    Path = Dir.filePath(QStringLiteral("no-such-folder/out.csv"));
    ExportThroughMenu(Ui().dbgExpensesReport);
    ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
    EXPECT_TRUE(Dialogs->MessageTexts().front().startsWith(QStringLiteral("Не удалось записать файл")))
        << Dialogs->MessageTexts().front().toStdString();
}

TEST_F(GridExportTest, JournalExportWritesTheExchangeFormatThatImportsAsRepeats)
{
    Open();
    QAction *exportJournal = nullptr;
    for (QAction *a : Ui().pmData->actions())
        if (a->objectName() == QLatin1String("acExportJournal"))
            exportJournal = a;
    ASSERT_NE(exportJournal, nullptr);
    Window->SetJournalPage(jpReports);
    // The enabled state is recomputed after the page change; the reports page has no journal to
    // export.
    Ui().alMain->UpdateActions();
    EXPECT_FALSE(exportJournal->isEnabled()) << "no journal on the reports page";

    Window->SetJournalPage(jpExpenses);
    // With planned records included, all four March expenses are exported: a header plus 4 lines,
    // 5 in all.
    Ui().chbPlannedInclude->setChecked(true);
    ChosenFilter = QStringLiteral("«;»");
    exportJournal->trigger();
    ASSERT_EQ(Requests.size(), 1);
    EXPECT_EQ(Requests[0].Caption, QStringLiteral("Экспорт журнала «Расходы» за 01.03.2024 – 31.03.2024"));
    const QStringList lines = ReadBack().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << ReadBack().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("date;cashtype;type;description;tags;amount;planned;id"));
    // The exchange format writes ISO dates and a point-decimal amount, then the planned flag and
    // the stored id.
    EXPECT_EQ(lines[1], QStringLiteral("2024-03-02;Карта;Еда;\"Магазин; \"\"Ромашка\"\"\";;12345.67;0;1"));
    EXPECT_EQ(lines[4], QStringLiteral("2024-03-25;Карта;Еда;по плану;;99.00;1;4"));

    // Reading the file just written, every line matches a stored record, so each one is a repeat
    // and skipped, and there is nothing to import.
    TFImportDialog dialog(*Window->FDB, Window.get());
    dialog.OpenFile(Path);
    for (int line = 2; line <= 5; ++line)
        EXPECT_EQ(dialog.LineState(line), QStringLiteral("повтор — пропуск")) << line;
    EXPECT_FALSE(dialog.btImport->isEnabled());
}
