// The main window on a real database in a sandboxed data folder: start-up and
// settings, the working period, pages and enable rules, the posted actions,
// the smart filter, sorting, painting, the reports and diagrams pages.
#include "app/Main.h"
#include "controls/ZarnLib.Components.ZarnImgButton.h"
#include "db/DBEngine.ManagedQueries.h"
#include "db/Utils.h"
#include "platform/DataSet.h"
#include "platform/Format.h"
#include "platform/SqlEngine.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/Chart.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/DateEdit.h"
#include "sidepanel/TaskBar.CashTypeFilterFrame.h"
#include "support/RecordingDialogHook.h"
#include "support/ui/CheckList.h"
#include "support/ui/MainParts.h"
#include "support/ui/MainWindowEnv.h"

#include <QApplication>
#include <QBarSet>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Casts to the parametric query. A journal without one yields a marker string instead of crashing,
// so a failing comparison shows what was found.
QString Param(const ITallysetCustomJournalPtr &journal, const char *name)
{
    auto query = std::dynamic_pointer_cast<TParametricQuery>(journal->GetQuery());
    return query ? query->Param(QLatin1String(name)) : QStringLiteral("<no parametric query>");
}

TDataSet *Data(const ITallysetCustomJournalPtr &journal)
{
    return journal->GetQuery()->GetQuery()->GetData();
}

// Short form of a TDateTime for a calendar day, used to compare dates and request values.
TDateTime Day(int year, int month, int day)
{
    return EncodeDate(year, month, day);
}

// Returns the centre of a cell in the grid viewport's coordinates, the space in which mouse events
// are sent.
QPoint CellCenter(TDBGridEh *grid, int row, int column)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// Clicks the middle of a column's header section. With Ctrl held, the click adds a sort marker
// instead of replacing the existing ones.
void ClickTitle(TDBGridEh *grid, int column, Qt::KeyboardModifiers modifiers = {})
{
    QHeaderView *header = grid->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
}

void ClickItem(QListWidget *list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// One recorded call of the journal editor: which journal it was opened on and in which mode.
struct TEditorCall
{
    ITallysetJournalPtr Journal;
    TEditorMode Mode;
};

class MainTest : public ::testing::Test
{
protected:
    // Destroys the window first, while Env, Dialogs and the recorders it calls into still exist.
    void TearDown() override { Window.reset(); }

    // The window with the editors replaced by recorders.
    void Open()
    {
        Window = Env.Open();
        // Swaps the real editor for a recorder. The call is logged before OnEditor runs, so a test
        // can act as the editor, for example by adding a record, and still count the calls.
        Window->JournalEditor = [this](const ITallysetJournalPtr &journal, TEditorMode mode) {
            EditorCalls.append({journal, mode});
            if (OnEditor)
                OnEditor(journal, mode);
        };
        // List editors are only recorded, never opened.
        Window->LibEditor = [this](const ITallysetLibPtr &lib) { LibCalls.append(lib); };
    }

    // Cash types "Карта" and "Наличные", income types, expense types "Еда" and "Транспорт".
    void AddLists()
    {
        // The IDs the database gives the new entries are kept for the records and checks that
        // follow; they stay 0 until AddLists runs.
        Card = Env.AddCashType(QStringLiteral("Карта"));
        Cash = Env.AddCashType(QStringLiteral("Наличные"));
        Salary = Env.AddIncomeType(QStringLiteral("Зарплата"));
        Bonus = Env.AddIncomeType(QStringLiteral("Премия"));
        Food = Env.AddExpenseType(QStringLiteral("Еда"));
        Transport = Env.AddExpenseType(QStringLiteral("Транспорт"));
    }

    void UsePeriod(const char *bdate, const char *edate)
    {
        Env.WriteIni(QStringLiteral("[main]\nbdate=%1\nedate=%2\n").arg(QLatin1String(bdate), QLatin1String(edate)));
    }

    // The window's components, looked up afresh.
    TMainParts Ui() const { return TMainParts(*Window); }

    TRecordedDialogs Dialogs;
    TMainWindowEnv Env;
    std::unique_ptr<TFMain> Window;
    QVector<TEditorCall> EditorCalls;
    QVector<ITallysetLibPtr> LibCalls;
    std::function<void(const ITallysetJournalPtr &, TEditorMode)> OnEditor;
    int Card = 0, Cash = 0, Salary = 0, Bonus = 0, Food = 0, Transport = 0;
};

// ---------------------------------------------------------------------------
// Start-up, layout and settings

TEST_F(MainTest, FirstStartShowsTheCurrentMonthWithoutPlannedOnTheIncomesPage)
{
    // With no settings file, the window must fall back to its first-start defaults.
    ASSERT_FALSE(QFile::exists(Env.IniPath()));
    Open();
    const TDateTime today = Date();
    EXPECT_EQ(Ui().deBDate->Date(), StartOfTheMonth(today));
    EXPECT_EQ(Ui().deEdate->Date(), EndOfTheMonth(today));
    EXPECT_FALSE(Ui().chbPlannedInclude->isChecked());
    EXPECT_EQ(Window->JournalPage(), jpIncomes);
    EXPECT_EQ(Window->CurrentJournal(), Window->FIncomesJournal);
    EXPECT_TRUE(Window->InitComplete());
    EXPECT_TRUE(Window->FDB->IsActive());
    // Every journal and report receives the period as query parameters in the #m/d/yyyy# form, and
    // planned operations as "0" when they are not included.
    EXPECT_EQ(Param(Window->FIncomesJournal, "bdate"), MSAccessDate(StartOfTheMonth(today)));
    EXPECT_EQ(Param(Window->FRepMain, "edate"), MSAccessDate(EndOfTheMonth(today)));
    EXPECT_EQ(Param(Window->FExpensesJournal, "planned"), QStringLiteral("0"));
    EXPECT_TRUE(Data(Window->FIncomesJournal)->Active());
    EXPECT_TRUE(Data(Window->FRepExpenses)->Active());
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Tallyset 1.0"));
    EXPECT_EQ(Ui().acJournalAdd->Caption(), QStringLiteral("Добавить доход"));
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Texts().join(" | ").toStdString();
}

TEST_F(MainTest, WindowHasItsPagesGridsAndToolbar)
{
    Open();
    QStringList tabs;
    for (int i = 0; i < Ui().pcJournals->count(); ++i)
        tabs << Ui().pcJournals->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Доходы", "Расходы", "Переводы", "Результаты", "Диаграммы"}));

    const struct
    {
        TDBGridEh *Grid;
        QStringList Fields;
        QStringList Titles;
        QList<int> Widths;
        int FooterRows;
    } grids[] = {
        {Ui().dbgIncomes, {"OperationDate", "CashTypeName", "TypeName", "Description", "SumValue"},
         {"Дата", "Средства", "Вид дохода", "Описание", "Сумма"}, {80, 100, 150, 250, 74}, 1},
        {Ui().dbgExpenses, {"OperationDate", "CashTypeName", "TypeName", "Description", "Tags", "SumValue"},
         {"Дата", "Средства", "Вид расхода", "Описание", "Теги", "Сумма"}, {80, 100, 150, 200, 90, 80}, 1},
        {Ui().dbgTransfers, {"OperationDate", "SrcCashTypeName", "DstCashTypeName", "Description", "SumValue"},
         {"Дата", "Откуда", "Куда", "Описание", "Сумма"}, {80, 90, 90, 200, 80}, 0},
        {Ui().dbgReportMain, {"Name", "startrem", "debet", "transferdebet", "transfercredit", "credit", "endrem"},
         {"Средства", "Было", "Доход", "Зачислено", "Списано", "Расход", "Осталось"}, {90, 70, 70, 70, 70, 70, 70}, 1},
        {Ui().dbgIncomesReport, {"Name", "sv"}, {"Вид дохода", "Сумма"}, {150, 70}, 1},
        {Ui().dbgExpensesReport, {"Name", "sv"}, {"Вид расхода", "Сумма"}, {150, 70}, 1},
    };
    // Amount fields are shown with thousands separators and two decimals. Only grids with a footer
    // row sum them, so the transfers grid, which has no footer, has no footer sums.
    const QStringList amounts{"SumValue", "sv", "startrem", "debet", "transferdebet", "transfercredit", "credit", "endrem"};
    for (const auto &g : grids) {
        SCOPED_TRACE(g.Grid->objectName().toStdString());
        QStringList fields, titles;
        QList<int> widths;
        for (int i = 0; i < g.Grid->ColumnCount(); ++i) {
            fields << g.Grid->Columns(i)->FieldName();
            titles << g.Grid->Columns(i)->Title();
            widths << g.Grid->Columns(i)->Width();
        }
        EXPECT_EQ(fields, g.Fields);
        EXPECT_EQ(titles, g.Titles);
        EXPECT_EQ(widths, g.Widths);
        EXPECT_EQ(g.Grid->FooterRowCount(), g.FooterRows);
        EXPECT_TRUE(g.Grid->ReadOnly());
        EXPECT_TRUE(g.Grid->OptionsEh() & dghMultiSortMarking);
        for (int i = 0; i < g.Grid->ColumnCount(); ++i) {
            TColumnEh *c = g.Grid->Columns(i);
            const bool amount = amounts.contains(c->FieldName());
            SCOPED_TRACE(c->FieldName().toStdString());
            EXPECT_EQ(c->DisplayFormat(), amount ? QStringLiteral(",0.00") : QString());
            const bool footer = amount && g.FooterRows > 0;
            EXPECT_EQ(c->FooterValueType(), footer ? TFooterValueType::fvtSum : TFooterValueType::fvtNone);
            if (footer) {
                EXPECT_EQ(c->FooterDisplayFormat(), QStringLiteral(",.00"));
            }
        }
    }

    const struct
    {
        TZarnImgButton *Button;
        QRect Rect;
    } buttons[] = {{Ui().ZarnImgButton1, {7, 0, 83, 75}}, {Ui().zibLibs, {100, 27, 60, 45}},
                   {Ui().zibRecAdd, {190, 27, 60, 45}},   {Ui().zibRecEdit, {255, 27, 60, 45}},
                   {Ui().zibRecDelete, {320, 27, 60, 45}}, {Ui().zibFilter, {410, 27, 60, 45}},
                   {Ui().zibCalc, {475, 27, 60, 45}},     {Ui().zibData, {552, 27, 60, 45}}};
    for (const auto &b : buttons)
        EXPECT_EQ(b.Button->geometry(), b.Rect) << b.Button->objectName().toStdString();
    EXPECT_EQ(Ui().zibLibs->DropDownMenu(), Ui().pmLibs);
    EXPECT_EQ(Ui().zibData->DropDownMenu(), Ui().pmData);
    EXPECT_EQ(Ui().pmLibs->actions(),
              (QList<QAction *>{Ui().acLibCashTypes, Ui().acLibIncomeTypes, Ui().acLibExpenseTypes}));
    EXPECT_EQ(Ui().sbFrameBar->width(), 180);
    EXPECT_EQ(Ui().chbPlannedInclude->text(), QStringLiteral("планируемые операции "));

    QStringList reports;
    for (int i = 0; i < Ui().lbReportsList->count(); ++i)
        reports << Ui().lbReportsList->item(i)->text();
    // The diagram list order matters: the first three entries are pies and the fourth is the
    // comparison chart.
    EXPECT_EQ(reports, (QStringList{"Доходы", "Расходы", "Расходы по тегам", "Сравнение расходов"}));
    QStringList items;
    for (int i = 0; i < Window->FrameBar()->Count(); ++i)
        items << Window->FrameBar()->Items(i)->Header()->Caption();
    EXPECT_EQ(items, (QStringList{"Общие задачи", "Диаграммы", "Фильтр по видам средств", "Дополнительно"}));
}

TEST_F(MainTest, TheLogoOpensTheAboutBoxModally)
{
    Open();
    QString shown;
    // The timer is armed before the click because the about box is modal and the click returns
    // only when it closes. The timer fires inside the modal loop, records which box is open and
    // closes it; if nothing modal appears, shown stays empty.
    QTimer::singleShot(50, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = modal->objectName();
            modal->close();
        }
    });
    QTest::mouseClick(Ui().ZarnImgButton1, Qt::LeftButton);
    EXPECT_EQ(shown, QStringLiteral("FAbout"));
}

TEST_F(MainTest, StoredEndBeforeBeginMovesTheBeginBeforeTheEnd)
{
    // The stored end, 1 March, lies before the stored begin, 10 May. The end is kept, the begin
    // becomes 31 January 2012, and the parameters follow.
    UsePeriod("10.05.2012", "01.03.2012");
    Open();
    EXPECT_EQ(Ui().deEdate->Date(), Day(2012, 3, 1));
    EXPECT_EQ(Ui().deBDate->Date(), Day(2012, 1, 31));
    EXPECT_EQ(Param(Window->FExpensesJournal, "bdate"), QStringLiteral("#1/31/2012#"));
    EXPECT_EQ(Param(Window->FExpensesJournal, "edate"), QStringLiteral("#3/1/2012#"));
}

TEST_F(MainTest, TypingABeginAfterTheEndMovesTheEndAndTellsTheManager)
{
    UsePeriod("01.05.2012", "31.05.2012");
    Open();
    Ui().deBDate->setFocus();
    // Home moves the cursor to the first position, so the typed digits replace the date field by
    // field.
    QTest::keyClick(Ui().deBDate, Qt::Key_Home);
    QTest::keyClicks(Ui().deBDate, QStringLiteral("15062012"));
    EXPECT_EQ(Ui().deBDate->Date(), Day(2012, 6, 15));
    // The begin, 15 June, passed the end, 31 May, so the end moved to 16 July 2012. Both the
    // journal and the balance report received the new parameters.
    EXPECT_EQ(Ui().deEdate->Date(), Day(2012, 7, 16));
    for (const ITallysetCustomJournalPtr &j :
         {ITallysetCustomJournalPtr(Window->FIncomesJournal), ITallysetCustomJournalPtr(Window->FRepMain)}) {
        EXPECT_EQ(Param(j, "bdate"), QStringLiteral("#6/15/2012#"));
        EXPECT_EQ(Param(j, "edate"), QStringLiteral("#7/16/2012#"));
    }
    EXPECT_EQ(Dialogs->Count(), 0);
}

TEST_F(MainTest, IncompleteOrImpossibleDatesCountAsDayZeroAndLeaveTheOtherDate)
{
    AddLists();
    Env.AddIncome(QDate(2012, 5, 10), Card, Salary, 100);
    UsePeriod("01.05.2012", "31.05.2012");
    Open();
    const struct
    {
        TDateEdit *Edit;
        // An impossible day such as 31 February, a cleared edit and the partial entry "3105" all
        // count as date 0.
        const char *Keys; // typed from the first position; "" clears the edit
        TDateEdit *Other;
        TDateTime OtherDate;
        const char *Param;
    } cases[] = {
        {Ui().deBDate, "31022012", Ui().deEdate, Day(2012, 5, 31), "bdate"},
        {Ui().deBDate, "", Ui().deEdate, Day(2012, 5, 31), "bdate"},
        {Ui().deEdate, "31022012", Ui().deBDate, Day(2012, 5, 1), "edate"},
        {Ui().deEdate, "", Ui().deBDate, Day(2012, 5, 1), "edate"},
        {Ui().deEdate, "3105", Ui().deBDate, Day(2012, 5, 1), "edate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Param) + " " + c.Keys);
        // Both dates are reset before each case, so every case starts from the same May period.
        Ui().deBDate->SetDate(Day(2012, 5, 1));
        Ui().deEdate->SetDate(Day(2012, 5, 31));
        c.Edit->setFocus();
        // Selecting all and pressing Delete empties the edit before typing begins at the first
        // position.
        c.Edit->selectAll();
        QTest::keyClick(c.Edit, Qt::Key_Delete);
        QTest::keyClick(c.Edit, Qt::Key_Home);
        QTest::keyClicks(c.Edit, QLatin1String(c.Keys));
        EXPECT_EQ(c.Edit->Date(), 0.0);
        EXPECT_EQ(c.Other->Date(), c.OtherDate);
        // The journal's parameter for the edited date becomes the zero date, while the other date
        // and its parameter stay as they were.
        EXPECT_EQ(Param(Window->FIncomesJournal, c.Param), MSAccessDate(0));
        // Lets deferred updates finish before the next case resets the dates.
        RunEventLoop(20);
    }
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Texts().join(" | ").toStdString();
}

TEST_F(MainTest, StoredPageIndexOutsideThePagesSelectsNoPage)
{
    AddLists();
    Env.AddIncome(QDate::currentDate(), Card, Salary, 100);
    // None of -1, 5 and 42 is a valid page index for the five tabs.
    for (int stored : {-1, 5, 42}) {
        SCOPED_TRACE(stored);
        Env.WriteIni(QStringLiteral("[main]\npage_index=%1\n").arg(stored));
        Open();
        RunEventLoop(20);
        EXPECT_EQ(Window->JournalPage(), jpNone);
        EXPECT_EQ(Window->CurrentJournal(), nullptr);
        EXPECT_EQ(Window->CurrentJournalGrid(), nullptr);
        QTabBar *bar = Ui().pcJournals->tabBar();
        // The tab bar's current index must not be a visible tab, so no page looks selected.
        EXPECT_FALSE(bar->isTabVisible(bar->currentIndex())) << "a page looks selected";
        for (QWidget *page : {Ui().tsIncomes, Ui().tsExpenses, Ui().tsTransfers, Ui().tsReports,
                              Ui().tsDiagrams})
            EXPECT_FALSE(page->isVisible()) << page->objectName().toStdString();
        // Without a page, every journal action is disabled, while the list actions stay usable.
        for (TAction *a : {Ui().acJournalAdd, Ui().acJournalEdit, Ui().acJournalDelete, Ui().acJournalFilter})
            EXPECT_FALSE(a->Enabled()) << a->objectName().toStdString();
        EXPECT_FALSE(Ui().zibRecAdd->isEnabled());
        EXPECT_TRUE(Ui().acLibCashTypes->Enabled());
        TFrameBar *side = Window->FrameBar();
        // Of the side panel, only the last item, the extras, stays visible.
        EXPECT_FALSE(side->Items(0)->isVisibleTo(side));
        EXPECT_FALSE(side->Items(1)->isVisibleTo(side));
        EXPECT_FALSE(side->Items(2)->isVisibleTo(side));
        EXPECT_TRUE(side->Items(3)->isVisibleTo(side));
        // For one stored value the window is closed at once: the settings then keep -1 as the page
        // index instead of a real page.
        if (stored == 5) {
            Window->close();
            EXPECT_TRUE(Env.ReadIni().contains(QLatin1String("page_index=-1"))) << Env.ReadIni().toStdString();
            Window.reset();
            continue;
        }

        // The user picks a page: it works as usual and the five tabs stay.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(jpExpenses).center());
        EXPECT_EQ(Window->JournalPage(), jpExpenses);
        EXPECT_EQ(Ui().pcJournals->count(), 5);
        EXPECT_TRUE(Ui().tsExpenses->isVisible());
        Window.reset();
    }
}

TEST_F(MainTest, EnableRulesFollowThePageAndTheJournalsRows)
{
    AddLists();
    const QDate today = QDate::currentDate();
    Env.AddIncome(today, Card, Salary, 100);
    Env.AddTransfer(today, Card, Cash, 30);
    Open();
    // Only an income and a transfer exist, so Edit is off on the expenses page. Off the journal
    // pages, the add caption keeps the text of the last journal page shown, here the transfers.
    const struct
    {
        TJournalPage Page;
        bool Add;
        bool Edit;
        const char *Caption;
        QStringList Links;
        bool Items[4];
    } pages[] = {
        {jpIncomes, true, true, "Добавить доход", {"Добавить доход", "Виды доходов", "Виды денежных средств"},
         {true, false, false, true}},
        {jpExpenses, true, false, "Добавить расход", {"Добавить расход", "Виды расходов", "Виды денежных средств"},
         {true, true, false, true}},
        {jpTransfers, true, true, "Добавить перевод", {"Добавить перевод", "Виды денежных средств"},
         {true, false, false, true}},
        {jpReports, false, false, "Добавить перевод", {}, {false, false, true, true}},
        {jpDiagrams, false, false, "Добавить перевод", {}, {false, false, false, true}},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(int(p.Page));
        Window->SetJournalPage(p.Page);
        RunEventLoop(20);
        EXPECT_EQ(Window->JournalPage(), p.Page);
        EXPECT_EQ(Ui().acJournalAdd->Enabled(), p.Add);
        EXPECT_EQ(Ui().acJournalEdit->Enabled(), p.Edit);
        EXPECT_EQ(Ui().acJournalDelete->Enabled(), p.Edit);
        EXPECT_EQ(Ui().acJournalFilter->Enabled(), p.Edit);
        EXPECT_EQ(Ui().zibRecAdd->isEnabled(), p.Add);
        EXPECT_EQ(Ui().zibRecEdit->isEnabled(), p.Edit);
        EXPECT_EQ(Ui().zibRecDelete->isEnabled(), p.Edit);
        EXPECT_EQ(Ui().zibFilter->isEnabled(), p.Edit);
        for (TAction *a : {Ui().acLibCashTypes, Ui().acLibIncomeTypes, Ui().acLibExpenseTypes,
                           Ui().acExit, Ui().acRunCalc})
            EXPECT_TRUE(a->Enabled()) << a->objectName().toStdString();
        EXPECT_EQ(Ui().acJournalAdd->Caption(), QString::fromUtf8(p.Caption));
        QStringList links;
        for (TAction *a : Window->PageLinks(p.Page))
            links << a->Caption();
        EXPECT_EQ(links, p.Links);
        // Which side-panel items are visible depends on the page: the task links on the journal
        // pages, the diagrams item on the expenses page, the cash-type filter on the reports page,
        // and the extras on every page.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Window->FrameBar()->Items(i)->isVisibleTo(Window->FrameBar()), p.Items[i]) << "item " << i;
    }
}

TEST_F(MainTest, DoubleClickAndKeysOnAnEmptyGridDoNothing)
{
    AddLists();
    Open();
    Window->SetJournalPage(jpExpenses);
    RunEventLoop(20);
    ASSERT_EQ(Data(Window->FExpensesJournal)->RecordCount(), 0);
    // Double-clicking and pressing keys, including Return and Delete, on a grid without rows must
    // neither open the editor nor show a dialog.
    QTest::mouseDClick(Ui().dbgExpenses->viewport(), Qt::LeftButton, {}, QPoint(40, 12));
    Ui().dbgExpenses->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Delete, Qt::Key_Down, Qt::Key_Space, Qt::Key_A})
        QTest::keyClick(Ui().dbgExpenses, key);
    RunEventLoop(30);
    EXPECT_TRUE(EditorCalls.isEmpty());
    EXPECT_EQ(Dialogs->Count(), 0);
}

// ---------------------------------------------------------------------------
// Actions through the action-control message

TEST_F(MainTest, AddAndEditArePostedAndHandledAfterTheClick)
{
    AddLists();
    const QDate today = QDate::currentDate();
    Env.AddExpense(today, Card, Food, 40, QStringLiteral("хлеб"));
    Open();
    Window->SetJournalPage(jpExpenses);
    RunEventLoop(20);

    QTest::mouseClick(Ui().zibRecAdd, Qt::LeftButton);
    // The click only posts the request; the editor runs when ProcessPosted delivers it.
    EXPECT_TRUE(EditorCalls.isEmpty()) << "the editor opened inside the click";
    ProcessPosted();
    ASSERT_EQ(EditorCalls.size(), 1);
    EXPECT_EQ(EditorCalls[0].Journal, Window->FExpensesJournal);
    EXPECT_EQ(EditorCalls[0].Mode, emNew);

    QTest::mouseClick(Ui().zibRecEdit, Qt::LeftButton);
    EXPECT_EQ(EditorCalls.size(), 1);
    ProcessPosted();
    ASSERT_EQ(EditorCalls.size(), 2);
    EXPECT_EQ(EditorCalls[1].Mode, emEdit);

    // A double click on a cell of the first row posts an edit of that row in the same way.
    QTest::mouseDClick(Ui().dbgExpenses->viewport(), Qt::LeftButton, {}, CellCenter(Ui().dbgExpenses, 0, 1));
    EXPECT_EQ(EditorCalls.size(), 2);
    ProcessPosted();
    ASSERT_EQ(EditorCalls.size(), 3);
    EXPECT_EQ(EditorCalls[2].Mode, emEdit);
    EXPECT_EQ(EditorCalls[2].Journal, Window->FExpensesJournal);

    // A request still queued when the user has left the journal does nothing.
    QTest::mouseClick(Ui().zibRecAdd, Qt::LeftButton);
    // The add request is still queued while the page changes; when it is delivered, the reports
    // page has no journal and nothing happens.
    Window->SetJournalPage(jpReports);
    ProcessPosted();
    EXPECT_EQ(EditorCalls.size(), 3);
}

TEST_F(MainTest, ReportsAreRefreshedAfterTheEditorWhetherOrNotItSaved)
{
    AddLists();
    const QDate today = QDate::currentDate();
    Env.AddExpense(today, Card, Food, 40);
    Open();
    Window->SetJournalPage(jpExpenses);
    TDataSet *report = Data(Window->FRepExpenses);
    ASSERT_EQ(report->RecordCount(), 1);
    // Column 1 of the expense report is the sum, so this footer is the report's total.
    auto total = [&] { return Ui().dbgExpensesReport->FooterValue(1); };
    EXPECT_DOUBLE_EQ(total(), 40);

    // The editor saves a record.
    OnEditor = [&](const ITallysetJournalPtr &journal, TEditorMode) {
        TJournalRecord rec = TJournalRecord::Create(FromQDate(today));
        rec.ExpenseCashType() = TLink::Create(Card, QStringLiteral("Карта"));
        rec.ExpenseType() = TLink::Create(Transport, QStringLiteral("Транспорт"));
        rec.Sum = 25;
        journal->AddRecord(rec);
    };
    Ui().acJournalAdd->Execute();
    ProcessPosted();
    // The report was refreshed after the editor: 40 + 25 = 65, now split over two types.
    EXPECT_DOUBLE_EQ(total(), 65);
    EXPECT_EQ(report->RecordCount(), 2);

    // The editor is cancelled; the reports are refreshed all the same.
    OnEditor = nullptr;
    // Written straight to the database, so only a refresh after the cancelled editor can raise the
    // total to 65 + 10 = 75.
    Env.AddExpense(today, Cash, Food, 10);
    Ui().acJournalEdit->Execute();
    ProcessPosted();
    EXPECT_EQ(EditorCalls.size(), 2);
    EXPECT_DOUBLE_EQ(total(), 75);
}

TEST_F(MainTest, DeleteIsAskedWhenTheMessageIsHandled)
{
    AddLists();
    const QDate today = QDate::currentDate();
    Env.AddExpense(today, Card, Food, 40);
    Env.AddExpense(today, Card, Transport, 15);
    Open();
    Window->SetJournalPage(jpExpenses);
    RunEventLoop(20);

    Dialogs->AnswerNo();
    QTest::mouseClick(Ui().zibRecDelete, Qt::LeftButton);
    // The question is asked only when the posted request is handled, not during the click.
    EXPECT_EQ(Dialogs->Count(), 0) << "asked inside the click";
    ProcessPosted();
    EXPECT_EQ(Dialogs->QuestionTexts(), QStringList{QStringLiteral("Удалить текущую запись?")});
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")), 2);
    // Refused: both rows remain and the total stays 40 + 15 = 55.
    EXPECT_DOUBLE_EQ(Ui().dbgExpensesReport->FooterValue(1), 55);

    Dialogs->AnswerYes();
    // The current record's ID is taken before deleting, because the row that is current depends on
    // the grid order.
    const int deleted = Window->FExpensesJournal->GetCurrentRecord().ID;
    QTest::mouseClick(Ui().zibRecDelete, Qt::LeftButton);
    ProcessPosted();
    EXPECT_EQ(Dialogs->QuestionTexts().size(), 2);
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")), 1);
    EXPECT_EQ(Env.Db().Select(QStringLiteral("select count(*) from Expenses where ID = %1").arg(deleted))->Rows[0][0].toInt(), 0);
    EXPECT_EQ(Data(Window->FExpensesJournal)->RecordCount(), 1);
    // Whichever row was deleted, the total drops by its amount; ID 1 is the first expense added,
    // the 40.
    EXPECT_DOUBLE_EQ(Ui().dbgExpensesReport->FooterValue(1), 55 - (deleted == 1 ? 40 : 15));
}

TEST_F(MainTest, ARequestForARecordThatIsGoneByThenDoesNothing)
{
    AddLists();
    Env.AddExpense(QDate::currentDate(), Card, Food, 40);
    Open();
    Window->SetJournalPage(jpExpenses);
    RunEventLoop(20);
    Dialogs->AnswerYes();
    QTest::mouseClick(Ui().zibRecDelete, Qt::LeftButton);
    // Two deletes and an edit are queued for one record. After the first delete there is nothing
    // left, so only one question is asked and the editor never opens.
    QTest::mouseClick(Ui().zibRecDelete, Qt::LeftButton);
    QTest::mouseClick(Ui().zibRecEdit, Qt::LeftButton);
    ProcessPosted();
    EXPECT_EQ(Dialogs->QuestionTexts().size(), 1);
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")), 0);
    EXPECT_TRUE(EditorCalls.isEmpty());
    RunEventLoop(20);
    // With no rows left, delete is disabled once the window has processed the change.
    EXPECT_FALSE(Ui().acJournalDelete->Enabled());
}

TEST_F(MainTest, ListActionsOpenTheListEditorOnTheirList)
{
    Open();
    const struct
    {
        TAction *Action;
        ITallysetLibPtr Lib;
    } cases[] = {{Ui().acLibCashTypes, Window->FCashTypes},
                 {Ui().acLibIncomeTypes, Window->FIncomeTypesLib},
                 {Ui().acLibExpenseTypes, Window->FExpenseTypesLib}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Action->objectName().toStdString());
        LibCalls.clear();
        // On the reports page the list actions still work; their requests are also posted and
        // handled only by ProcessPosted.
        Window->SetJournalPage(jpReports);
        c.Action->trigger();
        EXPECT_TRUE(LibCalls.isEmpty());
        ProcessPosted();
        ASSERT_EQ(LibCalls.size(), 1);
        EXPECT_EQ(LibCalls[0], c.Lib);
    }
}

// ---------------------------------------------------------------------------
// Smart filter and sorting

TEST_F(MainTest, EachJournalKeepsItsOwnSmartFilterAndTheButtonShowsIt)
{
    AddLists();
    const QDate today = QDate::currentDate();
    Env.AddExpense(today, Card, Food, 40, QStringLiteral("хлеб"));
    Env.AddExpense(today, Card, Transport, 15, QStringLiteral("метро"));
    Env.AddExpense(today, Cash, Food, 60, QStringLiteral("молоко"));
    Env.AddIncome(today, Card, Salary, 1000);
    Env.AddIncome(today, Cash, Bonus, 200);
    Open();
    Window->SetJournalPage(jpExpenses);
    TDataSet *expenses = Data(Window->FExpensesJournal);
    TDataSet *incomes = Data(Window->FIncomesJournal);
    // Column 2 is the type, so the filter keeps the rows whose type matches the current row,
    // Транспорт, which leaves one expense.
    Ui().dbgExpenses->SetSelectedIndex(2);
    ASSERT_TRUE(expenses->Locate(QStringLiteral("TypeName"), QStringLiteral("Транспорт")));
    RunEventLoop(20);
    auto shown = [&](bool filtered) {
        EXPECT_EQ(Ui().acJournalFilter->Checked(), filtered);
        EXPECT_EQ(Ui().zibFilter->Checked(), filtered);
        EXPECT_TRUE(Ui().zibFilter->isEnabled());
    };

    QTest::mouseClick(Ui().zibFilter, Qt::LeftButton);
    shown(true);
    EXPECT_EQ(expenses->RecordCount(), 1);

    // The incomes page shows the incomes' own state; its press filters the incomes only.
    Window->SetJournalPage(jpIncomes);
    // Column 1 is the cash type. Card and cash each have one income, so filtering on the current
    // row leaves one income either way.
    Ui().dbgIncomes->SetSelectedIndex(1);
    RunEventLoop(20);
    shown(false);
    QTest::mouseClick(Ui().zibFilter, Qt::LeftButton);
    shown(true);
    EXPECT_EQ(incomes->RecordCount(), 1);
    EXPECT_EQ(expenses->RecordCount(), 1);

    // Back on the expenses, still filtered, the last matching row deleted: the button
    // stays pressed and enabled, and one press shows every expense again.
    Window->SetJournalPage(jpExpenses);
    RunEventLoop(20);
    shown(true);
    // Deleting the only visible row leaves the filtered journal empty, but its filter stays on.
    Window->FExpensesJournal->DeleteCurrentRecord();
    RunEventLoop(20);
    ASSERT_EQ(expenses->RecordCount(), 0);
    shown(true);
    QTest::mouseClick(Ui().zibFilter, Qt::LeftButton);
    RunEventLoop(20);
    shown(false);
    // Switching the filter off shows the two remaining expenses of the original three.
    EXPECT_EQ(expenses->RecordCount(), 2);
    EXPECT_EQ(incomes->RecordCount(), 1) << "the incomes keep their own filter";

    // Off the journal pages the button is neither pressed nor enabled.
    Window->SetJournalPage(jpReports);
    RunEventLoop(20);
    EXPECT_FALSE(Ui().acJournalFilter->Enabled());
    EXPECT_FALSE(Ui().zibFilter->Checked());

    Window->SetJournalPage(jpIncomes);
    RunEventLoop(20);
    shown(true);
    QTest::mouseClick(Ui().zibFilter, Qt::LeftButton);
    shown(false);
    EXPECT_EQ(incomes->RecordCount(), 2);
    // FilterProcess is false once no filter operation is running.
    EXPECT_FALSE(Window->FilterProcess());
}

TEST_F(MainTest, ASmartFilterLeftWithoutRowsCanStillBeSwitchedOff)
{
    AddLists();
    const QDate today = QDate::currentDate();
    Env.AddExpense(today, Card, Food, 40, QStringLiteral("хлеб"));
    Env.AddExpense(today, Card, Transport, 15, QStringLiteral("метро"));
    Open();
    Window->SetJournalPage(jpExpenses);
    TDataSet *expenses = Data(Window->FExpensesJournal);
    Ui().dbgExpenses->SetSelectedIndex(2);
    ASSERT_TRUE(expenses->Locate(QStringLiteral("TypeName"), QStringLiteral("Транспорт")));
    RunEventLoop(20);
    QTest::mouseClick(Ui().zibFilter, Qt::LeftButton);
    ASSERT_EQ(expenses->RecordCount(), 1);

    Window->FExpensesJournal->DeleteCurrentRecord();
    RunEventLoop(20);
    EXPECT_EQ(expenses->RecordCount(), 0);
    EXPECT_FALSE(Ui().acJournalEdit->Enabled());
    EXPECT_FALSE(Ui().acJournalDelete->Enabled());
    // Edit and delete are disabled with no rows, but the filter must stay enabled so it can be
    // switched off.
    EXPECT_TRUE(Ui().acJournalFilter->Enabled()) << "the filter that hides every row must stay reachable";

    QTest::mouseClick(Ui().zibFilter, Qt::LeftButton);
    EXPECT_FALSE(Ui().acJournalFilter->Checked());
    EXPECT_EQ(expenses->RecordCount(), 1);
    RunEventLoop(20);
    EXPECT_TRUE(Ui().acJournalFilter->Enabled());
}

TEST_F(MainTest, SmartFilterDoesNotReenterWhileItRuns)
{
    AddLists();
    const QDate today = QDate::currentDate();
    Env.AddExpense(today, Card, Food, 40);
    Env.AddExpense(today, Card, Transport, 15);
    Open();
    Window->SetJournalPage(jpExpenses);
    Ui().dbgExpenses->SetSelectedIndex(2);
    RunEventLoop(20);
    TDataSet *expenses = Data(Window->FExpensesJournal);
    int nested = 0;
    bool guardSeen = false;
    // Every data change during filtering tries to run the filter again. guardSeen shows that the
    // window was inside the filter at that moment, and the final state must be a single, unnested
    // filter.
    QObject::connect(expenses, &TDataSet::DataChanged, Window.get(), [&] {
        ++nested;
        guardSeen = Window->FilterProcess();
        Ui().acJournalFilter->Execute();
    });
    Ui().acJournalFilter->Execute();
    EXPECT_GE(nested, 1);
    EXPECT_TRUE(guardSeen);
    EXPECT_TRUE(Ui().acJournalFilter->Checked());
    EXPECT_EQ(expenses->RecordCount(), 1);
    EXPECT_FALSE(Window->FilterProcess());
}

TEST_F(MainTest, TwoSortMarkersSortByBothInMarkingOrder)
{
    AddLists();
    Env.AddIncome(QDate(2012, 5, 3), Card, Salary, 300);
    Env.AddIncome(QDate(2012, 5, 9), Card, Salary, 50);
    Env.AddIncome(QDate(2012, 5, 9), Cash, Bonus, 20);
    Env.AddIncome(QDate(2012, 5, 1), Cash, Bonus, 70);
    UsePeriod("01.05.2012", "31.05.2012");
    Open();
    TDataSet *incomes = Data(Window->FIncomesJournal);
    ClickTitle(Ui().dbgIncomes, 0);
    // A plain click on the date column sets the first marker. Two Ctrl-clicks on the sum column
    // add a second marker and then flip its direction.
    ClickTitle(Ui().dbgIncomes, 4, Qt::ControlModifier);
    ClickTitle(Ui().dbgIncomes, 4, Qt::ControlModifier);
    EXPECT_EQ(incomes->Sort(), QStringLiteral("OperationDate DESC, SumValue ASC"));
    QList<double> sums;
    for (incomes->First(); !incomes->Eof(); incomes->Next())
        sums << incomes->FieldByName(QStringLiteral("SumValue"))->AsFloat();
    // Dates descending, with the two 9 May rows ordered by sum ascending: 20, 50, then 300 on the
    // 3rd and 70 on the 1st.
    EXPECT_EQ(sums, (QList<double>{20, 50, 300, 70}));

    // A report grid sorts its own report only.
    Window->SetJournalPage(jpReports);
    RunEventLoop(20);
    ClickTitle(Ui().dbgIncomesReport, 1);
    // The click on the report grid sorts only that report: the other report and the incomes
    // journal keep their sort.
    EXPECT_EQ(Data(Window->FRepIncomes)->Sort(), QStringLiteral("sv DESC"));
    EXPECT_EQ(Data(Window->FRepExpenses)->Sort(), QString());
    EXPECT_EQ(incomes->Sort(), QStringLiteral("OperationDate DESC, SumValue ASC"));

    // Removing the markers restores the query's order.
    Ui().dbgIncomes->ClearSortMarkers();
    // Removing the markers empties the sort string, so the query's own order applies again.
    EXPECT_EQ(incomes->Sort(), QString());
}

TEST_F(MainTest, ChangedCashTypesRefreshTheReportsAndOtherListsDoNot)
{
    AddLists();
    const QDate today = QDate::currentDate();
    Env.AddIncome(today, Card, Salary, 100);
    Open();
    TDataSet *balances = Data(Window->FRepMain);
    TDataSet *incomes = Data(Window->FRepIncomes);
    ASSERT_EQ(balances->RecordCount(), 1);
    auto total = [&] { return Ui().dbgIncomesReport->FooterValue(1); };

    // Written behind the program's back: only a refresh of the reports shows it.
    Env.AddIncome(today, Cash, Bonus, 50);
    TLibRecord type = TLibRecord::Create(QStringLiteral("Подарки"), -1);
    Window->FIncomeTypesLib->AddLibRecord(type);
    TLibRecord expenseType = TLibRecord::Create(QStringLiteral("Связь"), -1);
    Window->FExpenseTypesLib->AddLibRecord(expenseType);
    ASSERT_GT(expenseType.ID, 0);
    EXPECT_EQ(balances->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(total(), 100);

    TLibRecord wallet = TLibRecord::Create(QStringLiteral("Копилка"), -1);
    // A new cash type refreshes the reports: the hidden 50 appears, giving two balance rows and a
    // total of 150.
    Window->FCashTypes->AddLibRecord(wallet);
    ASSERT_GT(wallet.ID, 0);
    EXPECT_EQ(balances->RecordCount(), 2);
    EXPECT_EQ(incomes->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(total(), 150);

    Env.AddIncome(today, Cash, Bonus, 25);
    // Renaming the cash-type entry refreshes as well: the balances show the new name and the total
    // reaches 175.
    Window->FCashTypes->EditLibRecord(TLibRecord::Create(QStringLiteral("Кошелёк"), Cash));
    EXPECT_TRUE(balances->Locate(QStringLiteral("Name"), QStringLiteral("Кошелёк")));
    EXPECT_DOUBLE_EQ(total(), 175);

    Env.AddIncome(today, Card, Salary, 5);
    // Deleting a cash type refreshes again: 175 + 5 = 180.
    Window->FCashTypes->DeleteRecord(wallet.ID);
    EXPECT_DOUBLE_EQ(total(), 180);
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Texts().join(" | ").toStdString();
}

TEST_F(MainTest, AfterACashTypeChangeTheBalancesShowExactlyTheTickedCashTypes)
{
    AddLists();
    // The spare cash type has no operations, so it never appears among the balances.
    const int spare = Env.AddCashType(QStringLiteral("Копилка"));
    const QDate today = QDate::currentDate();
    Env.AddIncome(today, Card, Salary, 100);
    Env.AddIncome(today, Cash, Bonus, 50);
    Open();
    Window->SetJournalPage(jpReports);
    RunEventLoop(20);
    QListWidget *filter = Ui().FCashTypeFilterFrame->chlbCashTypes;
    TDataSet *balances = Data(Window->FRepMain);
    auto rows = [&] {
        QStringList names;
        for (balances->First(); !balances->Eof(); balances->Next())
            names << balances->FieldByName(QStringLiteral("Name"))->AsString();
        return names;
    };
    auto allTicked = [&] {
        for (int i = 0; i < filter->count(); ++i)
            if (filter->item(i)->checkState() != Qt::Checked)
                return false;
        return filter->count() > 0;
    };

    const struct
    {
        const char *Change;
        std::function<void()> Run;
        QStringList Shown;
    } changes[] = {
        {"add", [&] { TLibRecord r = TLibRecord::Create(QStringLiteral("Вклад"), -1); Window->FCashTypes->AddLibRecord(r); },
         {"Карта", "Наличные"}},
        {"rename", [&] { Window->FCashTypes->EditLibRecord(TLibRecord::Create(QStringLiteral("Кошелёк"), Cash)); },
         {"Карта", "Кошелёк"}},
        {"delete", [&] { Window->FCashTypes->DeleteRecord(spare); }, {"Карта", "Кошелёк"}},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.Change);
        // The user unticks the card: the balances drop it.
        const int card = int(filter->row(filter->findItems(QStringLiteral("Карта"), Qt::MatchExactly).value(0)));
        ASSERT_GE(card, 0);
        QTest::mouseClick(filter->viewport(), Qt::LeftButton, Qt::NoModifier, CheckBoxCenter(filter, card));
        ASSERT_EQ(filter->item(card)->checkState(), Qt::Unchecked);
        ASSERT_FALSE(rows().contains(QStringLiteral("Карта")));

        // Refilled with every entry ticked, the balances show every cash type that moved.
        c.Run();
        // After each change the filter list is filled again with every entry ticked, which brings
        // the unticked card back.
        EXPECT_TRUE(allTicked());
        EXPECT_EQ(rows(), c.Shown);
    }
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Texts().join(" | ").toStdString();
}

TEST_F(MainTest, TheContextChartFollowsTheCurrentExpenseAndColumnAfterAPause)
{
    AddLists();
    Env.AddExpense(QDate(2012, 5, 3), Card, Food, 40, QStringLiteral("хлеб"));
    const int second = Env.AddExpense(QDate(2012, 5, 9), Cash, Transport, 15, QStringLiteral("метро"));
    UsePeriod("01.05.2012", "31.05.2012");
    Open();
    ASSERT_TRUE(Window->FSmartDiagrammTimer);
    // Gives the refresh requested at start-up time to run, so that no request is pending
    // afterwards.
    RunEventLoop(120);
    EXPECT_FALSE(Window->FSmartDiagrammTimer->Pending());
    Window->SetJournalPage(jpExpenses);
    TDataSet *expenses = Data(Window->FExpensesJournal);
    // Moving to the last row, the 9 May expense, schedules a refresh instead of drawing at once.
    expenses->Last();
    EXPECT_TRUE(Window->FSmartDiagrammTimer->Pending()) << "a row change asks for a deferred refresh";

    const struct
    {
        int Column;
        TSmartDiagramRequest::TKind Kind;
        const char *Name;
        int ID;
    } cases[] = {
        {1, TSmartDiagramRequest::sdkCashRemainder, "Наличные", Cash},
        {2, TSmartDiagramRequest::sdkExpensesByType, "Транспорт", Transport},
        {3, TSmartDiagramRequest::sdkExpensesByType, "Транспорт", Transport},
        {4, TSmartDiagramRequest::sdkExpensesByTags, "", second},
        {5, TSmartDiagramRequest::sdkNone, "", -1},
        {0, TSmartDiagramRequest::sdkExpensesDay, "", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Column);
        // Waiting between cases lets the previous request run, so Pending then reflects only the
        // new column change.
        RunEventLoop(80);
        Ui().dbgExpenses->SetSelectedIndex(c.Column);
        EXPECT_TRUE(Window->FSmartDiagrammTimer->Pending()) << "a column change asks for a deferred refresh";
        const TSmartDiagramRequest r = Window->SmartDiagramRequest();
        // The column picks the chart: the cash type gives the cash remainder, the type and
        // description columns give expenses by type, tags give expenses by tags for the record,
        // the sum gives none, and the date gives that day's expenses.
        EXPECT_EQ(r.Kind, c.Kind);
        EXPECT_EQ(r.Name, QString::fromUtf8(c.Name));
        EXPECT_EQ(r.ID, c.ID);
        EXPECT_EQ(r.Value, Day(2012, 5, 9));
        EXPECT_EQ(r.BDate, Day(2012, 5, 1));
        EXPECT_EQ(r.EDate, Day(2012, 5, 31));
    }
    Window->close();
    // Closing the window destroys the deferred-refresh timer.
    EXPECT_FALSE(Window->FSmartDiagrammTimer) << "the executor goes with the close";
}

// ---------------------------------------------------------------------------
// Painting

TEST_F(MainTest, PlannedRowsAreRedAndTheFocusedCellIsGreen)
{
    AddLists();
    Env.AddIncome(QDate(2012, 5, 3), Card, Salary, 300, QStringLiteral("аванс"), true);
    Env.AddIncome(QDate(2012, 5, 9), Card, Bonus, 50, QStringLiteral("премия"));
    // planned=1 includes the planned income in the journal, so both rows are painted.
    Env.WriteIni(QStringLiteral("[main]\nbdate=01.05.2012\nedate=31.05.2012\nplanned=1\n"));
    Open();
    TDBGridEh *grid = Ui().dbgIncomes;
    Window->activateWindow();
    grid->setFocus();
    // The focused-cell colour appears only while the grid has focus, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }));
    grid->SetSelectedIndex(2);
    // RecNo 2 is grid row 1, the cell whose brush is checked below.
    Data(Window->FIncomesJournal)->SetRecNo(2);

    struct TCell
    {
        int Row, Col;
        QColor Font, Brush;
    };
    QVector<TCell> cells;
    // Wraps the grid's cell-draw handler to record the colours it chose, then puts it back after
    // one grab.
    auto decorated = grid->OnDrawColumnCell;
    grid->OnDrawColumnCell = [&](TDBGridEh &g, TGridDrawCell &cell) {
        decorated(g, cell);
        cells.append({cell.Row, cell.DataCol, cell.FontColor, cell.BrushColor});
    };
    const QImage image = grid->grab().toImage();
    grid->OnDrawColumnCell = decorated;

    TDataSet *data = Data(Window->FIncomesJournal);
    // The planned row is found from the data, not assumed from the sort order.
    int plannedRow = -1;
    for (int row = 0; row < data->RecordCount(); ++row)
        if (data->ValueAt(row, data->FieldByName(QStringLiteral("Planned"))->Index()).toInt() == 1)
            plannedRow = row;
    ASSERT_GE(plannedRow, 0);
    ASSERT_FALSE(cells.isEmpty());
    int focused = 0;
    for (const TCell &c : cells) {
        // Planned rows get red text; every other row gets the dark grey text colour.
        EXPECT_EQ(c.Font, c.Row == plannedRow ? QColor(255, 0, 0) : QColor(32, 32, 32)) << c.Row << "," << c.Col;
        if (c.Row == 1 && c.Col == 2) {
            EXPECT_EQ(c.Brush, QColor(190, 222, 136));
            ++focused;
        }
    }
    EXPECT_GE(focused, 1);
    const QRect rect = grid->visualRect(grid->model()->index(1, 2));
    // Reads a pixel 3,3 inside the focused cell in the grab, scaled by the image's device pixel
    // ratio for high-DPI screens.
    const QPoint inGrab = grid->viewport()->mapTo(grid, rect.topLeft()) + QPoint(3, 3);
    EXPECT_EQ(QColor(image.pixel(inGrab * image.devicePixelRatio())), QColor(190, 222, 136));
}

// ---------------------------------------------------------------------------
// Closing

TEST_F(MainTest, F10AndTheCloseBoxSaveTheSameSettings)
{
    AddLists();
    Env.AddExpense(QDate(2012, 5, 3), Card, Food, 40);
    // The notes key, with a '#' in its value, must come back unchanged in the saved file.
    const QString initial = QStringLiteral("[main]\nbdate=01.05.2012\nedate=31.05.2012\nnotes=a#10b\n");
    auto run = [&](bool withF10) {
        Env.WriteIni(initial);
        Open();
        Window->SetJournalPage(jpTransfers);
        Ui().chbPlannedInclude->setChecked(true);
        Ui().deEdate->SetDate(Day(2012, 6, 30));
        Ui().dbgExpenses->SetColumnWidth(3, 230);
        if (withF10) {
            Window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(Window.get()));
            QTest::keyClick(Window.get(), Qt::Key_F10);
        } else {
            // Closing through the window handle acts like the title bar's close box.
            Window->windowHandle()->close();
        }
        EXPECT_FALSE(Window->isVisible());
        const QString saved = Env.ReadIni();
        // Saved once: a further close writes nothing.
        QFile::remove(Env.IniPath());
        Window->close();
        Window.reset();
        EXPECT_FALSE(QFile::exists(Env.IniPath()));
        return saved;
    };
    const QString byF10 = run(true);
    const QString byCloseBox = run(false);
    EXPECT_EQ(byF10, byCloseBox);
    for (const char *line : {"[main_form]", "[FrameBar]", "[gridIncomes]", "[gridExpenses]", "[gridTransfers]",
                             "[gridReportMain]", "[gridReportIncomes]", "[gridReportExpenses]", "[main]",
                             "page_index=2", "planned=1", "bdate=01.05.2012", "edate=30.06.2012", "col_3=230",
                             "notes=a#10b", "Height=197", "Width=329"})
        EXPECT_TRUE(byF10.contains(QLatin1String(line))) << line << "\n" << byF10.toStdString();
}

TEST_F(MainTest, SettingsFromTheFirstCloseAreRestoredOnTheNextStart)
{
    Open();
    Window->SetJournalPage(jpReports);
    RunEventLoop(30);
    QList<int> sizes = Ui().sSplitter4->sizes();
    // Gives the lower report panel 150 pixels and the incomes report 200, and the side panel 210
    // pixels in its splitter.
    Ui().sSplitter4->setSizes({sizes[0] + sizes[1] - 150, 150});
    Ui().sSplitter3->setSizes({200, Ui().sSplitter3->width() - 200});
    Window->FrameBar()->SetWidth(210);
    Ui().sSplitter1->setSizes({210, Ui().sSplitter1->width() - 210});
    RunEventLoop(30);
    Window->close();
    Window.reset();
    const QString ini = Env.ReadIni();
    // The two sizes are saved as the Height and Width keys and restored on the next start.
    EXPECT_TRUE(ini.contains(QLatin1String("Height=150"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QLatin1String("Width=200"))) << ini.toStdString();

    Open();
    EXPECT_EQ(Window->JournalPage(), jpReports);
    RunEventLoop(30);
    EXPECT_EQ(Ui().pnSecondReports->height(), 150);
    EXPECT_EQ(Ui().dbgIncomesReport->width(), 200);
    EXPECT_EQ(Window->FrameBar()->width(), 210);
}

// ---------------------------------------------------------------------------
// Reports and diagrams pages

TEST_F(MainTest, OneTickedCashTypeLeavesOneBalanceRowWhoseFootersAreThatRow)
{
    AddLists();
    const QDate today = QDate::currentDate();
    Env.AddIncome(today, Card, Salary, 1000);
    Env.AddIncome(today, Cash, Bonus, 300);
    Env.AddExpense(today, Card, Food, 120);
    Env.AddExpense(today, Cash, Transport, 45);
    Env.AddTransfer(today, Card, Cash, 200);
    Open();
    Window->SetJournalPage(jpReports);
    RunEventLoop(20);
    TDataSet *balances = Data(Window->FRepMain);
    ASSERT_EQ(balances->RecordCount(), 2);
    auto values = [](TDataSet *data) {
        QStringList rows;
        for (data->First(); !data->Eof(); data->Next())
            rows << data->FieldByName(QStringLiteral("Name"))->AsString() + "=" +
                        data->FieldByName(QStringLiteral("sv"))->AsString();
        return rows;
    };
    const QStringList incomesBefore = values(Data(Window->FRepIncomes));
    const QStringList expensesBefore = values(Data(Window->FRepExpenses));

    // Shows only the cash balance; its footers must then equal that single row.
    Window->FManager->SetIDSet(QString::number(Cash));
    ASSERT_EQ(balances->RecordCount(), 1);
    balances->First();
    EXPECT_EQ(balances->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Наличные"));
    TDBGridEh *grid = Ui().dbgReportMain;
    for (int c = 1; c < grid->ColumnCount(); ++c) {
        SCOPED_TRACE(grid->Columns(c)->FieldName().toStdString());
        const double value = balances->FieldByName(grid->Columns(c)->FieldName())->AsFloat();
        EXPECT_DOUBLE_EQ(grid->FooterValue(c), value);
    }
    // Cash ends at 300 − 45 + 200 = 455: its income, minus its expense, plus the transfer it
    // received.
    EXPECT_DOUBLE_EQ(balances->FieldByName(QStringLiteral("endrem"))->AsFloat(), 300 - 45 + 200);
    // The cash-type filter changes only the balances; the income and expense reports stay as they
    // were.
    EXPECT_EQ(values(Data(Window->FRepIncomes)), incomesBefore);
    EXPECT_EQ(values(Data(Window->FRepExpenses)), expensesBefore);
}

class MainDiagramsTest : public MainTest
{
protected:
    void SetUp() override
    {
        // February holds salary 1000 + 500 = 1500, bonus 300, food 40 and transport 70. January's
        // food 100 and March's bonus 700 fall outside the period.
        AddLists();
        Env.AddIncome(QDate(2012, 2, 3), Card, Salary, 1000);
        Env.AddIncome(QDate(2012, 2, 20), Card, Salary, 500);
        Env.AddIncome(QDate(2012, 2, 9), Cash, Bonus, 300);
        Env.AddIncome(QDate(2012, 3, 9), Cash, Bonus, 700);
        Env.AddExpense(QDate(2012, 1, 5), Card, Food, 100);
        Env.AddExpense(QDate(2012, 2, 5), Card, Food, 40);
        Env.AddExpense(QDate(2012, 2, 7), Cash, Transport, 70);
        UsePeriod("01.02.2012", "29.02.2012");
        Open();
    }

    // The slices of the pie as drawn, largest first: "label=value".
    QStringList Pie()
    {
        Ui().DiagramChart->Flush();
        QStringList slices;
        // A chart that is not a pie yields an empty list.
        if (QPieSeries *pie = Ui().Series1->PieSeries())
            for (QPieSlice *slice : pie->slices())
                slices << slice->label() + "=" + QString::number(slice->value());
        return slices;
    }
    // The bars as drawn: "label=value", the value summed over the colour sets.
    QStringList Bars()
    {
        Ui().DiagramChart->Flush();
        QStringList bars;
        QStackedBarSeries *series = Ui().Series2->BarSeries();
        if (!series)
            return bars;
        for (int i = 0; i < Ui().Series2->Count(); ++i) {
            double sum = 0;
            // Stacked bars split one category across several sets, so the value of a bar is the
            // sum at that index.
            for (QBarSet *set : series->barSets())
                sum += set->at(i);
            bars << Ui().Series2->Label(i) + "=" + QString::number(sum);
        }
        return bars;
    }
};

TEST_F(MainDiagramsTest, EnteringThePageDrawsTheFirstChartFromTheDatabase)
{
    // No diagram is selected until the page is first shown.
    ASSERT_EQ(Ui().lbReportsList->currentRow(), -1);
    Window->SetJournalPage(jpDiagrams);
    EXPECT_EQ(Ui().lbReportsList->currentRow(), 0);
    EXPECT_TRUE(Ui().Series1->Active());
    EXPECT_FALSE(Ui().Series2->Active());
    EXPECT_FALSE(Ui().pnParams->isVisible());
    EXPECT_EQ(Pie(), (QStringList{"Зарплата=1500", "Премия=300"}));

    ClickItem(Ui().lbReportsList, 1);
    EXPECT_EQ(Pie(), (QStringList{"Транспорт=70", "Еда=40"}));
    // Key_Up moves from row 1 back to row 0, and the pie is redrawn for incomes.
    QTest::keyClick(Ui().lbReportsList, Qt::Key_Up);
    EXPECT_EQ(Ui().lbReportsList->currentRow(), 0);
    EXPECT_EQ(Pie(), (QStringList{"Зарплата=1500", "Премия=300"}));
    EXPECT_EQ(Dialogs->Count(), 0);
}

TEST_F(MainDiagramsTest, ComparisonShowsTheBarsAndASecondClickResetsTheType)
{
    Window->SetJournalPage(jpDiagrams);
    ClickItem(Ui().lbReportsList, 3);
    EXPECT_TRUE(Ui().pnParams->isVisible());
    EXPECT_FALSE(Ui().Series1->Active());
    EXPECT_TRUE(Ui().Series2->Active());
    ASSERT_EQ(Ui().cbParam1->count(), 2);
    EXPECT_EQ(Ui().cbParam1->itemText(0), QStringLiteral("Еда"));
    EXPECT_EQ(Ui().cbParam1->itemData(0).toInt(), Food);
    EXPECT_EQ(Ui().cbParam1->itemData(1).toInt(), Transport);
    // The comparison ignores the period: food shows January's 100 and February's 40, and the first
    // label carries the year.
    EXPECT_EQ(Bars(), (QStringList{"2012.1=100", "2=40"}));

    // Another type chosen by the user.
    Ui().cbParam1->setFocus();
    // Picking the second type shows only transport's February 70.
    QTest::keyClick(Ui().cbParam1, Qt::Key_Down);
    EXPECT_EQ(Ui().cbParam1->currentIndex(), 1);
    EXPECT_EQ(Bars(), (QStringList{"2012.2=70"}));

    // Clicking the comparison entry again resets the type to the first entry.
    ClickItem(Ui().lbReportsList, 3);
    EXPECT_EQ(Ui().cbParam1->currentIndex(), 0);
    EXPECT_EQ(Bars(), (QStringList{"2012.1=100", "2=40"}));

    ClickItem(Ui().lbReportsList, 0);
    EXPECT_FALSE(Ui().pnParams->isVisible());
    EXPECT_TRUE(Ui().Series1->Active());
    EXPECT_FALSE(Ui().Series2->Active());
}

TEST_F(MainDiagramsTest, APeriodChangeLeavesTheShownPieUntilTheListIsClicked)
{
    Window->SetJournalPage(jpDiagrams);
    const QStringList february{"Зарплата=1500", "Премия=300"};
    ASSERT_EQ(Pie(), february);
    // The period now reaches 31 March, but the pie stays as drawn until the list is clicked; then
    // bonus becomes 300 + 700 = 1000.
    Ui().deEdate->SetDate(Day(2012, 3, 31));
    RunEventLoop(20);
    EXPECT_EQ(Pie(), february);
    ClickItem(Ui().lbReportsList, 0);
    EXPECT_EQ(Pie(), (QStringList{"Зарплата=1500", "Премия=1000"}));

    // Leaving and re-entering the page redraws with the current period.
    Ui().deBDate->SetDate(Day(2012, 3, 1));
    Window->SetJournalPage(jpIncomes);
    EXPECT_EQ(Pie(), (QStringList{"Зарплата=1500", "Премия=1000"}));
    Window->SetJournalPage(jpDiagrams);
    EXPECT_EQ(Pie(), (QStringList{"Премия=700"}));
}

// ---------------------------------------------------------------------------
// Without a database

QString CreateDatabaseQuestion(const TMainWindowEnv &env)
{
    return QStringLiteral("Файл базы данных %1 не найден. Создать новую пустую базу данных?").arg(env.DatabasePath());
}

TEST(MainWithoutDatabase, RefusingANewDatabaseShowsOneErrorAndOpensWithTheRestoredStateAndEmptyGrids)
{
    TRecordedDialogs dialogs;
    dialogs->AnswerNo();
    // The environment has no database file, as the question that follows shows.
    TMainWindowEnv env(false);
    env.WriteIni(QStringLiteral("[main]\nbdate=01.02.2012\nedate=29.02.2012\npage_index=1\nplanned=1\n"));
    std::unique_ptr<TFMain> window = env.Open();
    const TMainParts ui(*window);
    // The refused question is followed by one error, two dialogs in all.
    ASSERT_EQ(dialogs->Count(), 2) << dialogs->Texts().join(" | ").toStdString();
    EXPECT_EQ(dialogs->QuestionTexts(), QStringList{CreateDatabaseQuestion(env)});
    EXPECT_EQ(dialogs->Last().Type, TMsgDlgType::mtError);
    EXPECT_FALSE(dialogs->Last().Text.isEmpty());
    dialogs->ClearRecords();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->InitComplete());
    EXPECT_FALSE(window->FDB->IsActive());
    EXPECT_EQ(ui.deBDate->Date(), Day(2012, 2, 1));
    EXPECT_EQ(ui.deEdate->Date(), Day(2012, 2, 29));
    EXPECT_TRUE(ui.chbPlannedInclude->isChecked());
    // page_index=1 restores the expenses page even without a database.
    EXPECT_EQ(window->JournalPage(), jpExpenses);
    EXPECT_EQ(ui.dbgExpenses->model()->rowCount(), 0);
    EXPECT_FALSE(Data(window->FExpensesJournal)->Active());

    // Waiting and hovering the add button must raise no further dialog.
    RunEventLoop(300);
    QTest::mouseMove(ui.zibRecAdd);
    RunEventLoop(100);
    EXPECT_EQ(dialogs->Count(), 0);
    EXPECT_FALSE(ui.acJournalEdit->Enabled());

    // The diagrams page draws nothing while the connection is not active.
    window->SetJournalPage(jpDiagrams);
    RunEventLoop(100);
    EXPECT_EQ(ui.Series1->Count(), 0);
    EXPECT_EQ(dialogs->Count(), 0);

    window->close();
    // The diagrams page was last shown, so its index is saved.
    EXPECT_TRUE(env.ReadIni().contains(QLatin1String("page_index=4")));
    EXPECT_FALSE(QFile::exists(env.DatabasePath()));
    // Refusing creates neither the file nor the db folder.
    EXPECT_FALSE(QDir(env.ProgramFolder() + QStringLiteral("/db")).exists());
}

TEST(MainWithoutDatabase, ANewDatabaseIsMadeOnYesAndTheStartGoesOn)
{
    TRecordedDialogs dialogs;
    dialogs->AnswerYes();
    TMainWindowEnv env(false);
    std::unique_ptr<TFMain> window = env.Open();
    const TMainParts ui(*window);
    EXPECT_EQ(dialogs->Texts(), QStringList{CreateDatabaseQuestion(env)});
    ASSERT_TRUE(window->InitComplete());
    ASSERT_TRUE(window->FDB->IsActive());
    EXPECT_TRUE(QFile::exists(env.DatabasePath()));
    EXPECT_EQ(Data(window->FIncomesJournal)->RecordCount(), 0);
    EXPECT_EQ(ui.FCashTypeFilterFrame->Count(), 0);

    // Empty and usable: lists and a record are saved and shown.
    TLibRecord card = TLibRecord::Create(QStringLiteral("Карта"), -1);
    window->FCashTypes->AddLibRecord(card);
    TLibRecord food = TLibRecord::Create(QStringLiteral("Еда"), -1);
    window->FExpenseTypesLib->AddLibRecord(food);
    window->SetJournalPage(jpExpenses);
    TJournalRecord rec = TJournalRecord::Create(Date());
    rec.ExpenseCashType() = TLink::Create(card.ID, card.Name);
    rec.ExpenseType() = TLink::Create(food.ID, food.Name);
    rec.Sum = 40;
    window->FExpensesJournal->AddRecord(rec);
    // The record was added directly through the journal, and this explicit refresh makes the
    // report footer show it.
    window->ReportsRefresh();
    RunEventLoop(20);
    EXPECT_EQ(ui.dbgExpenses->model()->rowCount(), 1);
    EXPECT_EQ(ui.FCashTypeFilterFrame->Count(), 1);
    EXPECT_DOUBLE_EQ(ui.dbgExpensesReport->FooterValue(1), 40);
    EXPECT_TRUE(ui.acJournalEdit->Enabled());
    // Only the question was shown: the whole start needed no other dialog.
    EXPECT_EQ(dialogs->Count(), 1) << dialogs->Texts().join(" | ").toStdString();
}

TEST(MainWithoutDatabase, WhatIsAlreadyAtThePathIsNeverReplaced)
{
    const struct
    {
        const char *Name;
        std::function<void(const QString &path)> Make;
    } cases[] = {
        {"a file that is no database",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not a database, but the user's");
         }},
        {"a dangling symbolic link",
         [](const QString &path) { ASSERT_TRUE(QFile::link(path + QStringLiteral(".gone"), path)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordedDialogs dialogs;
        TMainWindowEnv env(false);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(env.DatabasePath()).absolutePath()));
        c.Make(env.DatabasePath());
        const QFileInfo before(env.DatabasePath());
        // For the link, its target is kept; for the file, its bytes. These are the values that
        // must be the same after the window has closed.
        const QByteArray bytes = before.isSymLink() ? before.symLinkTarget().toUtf8() : [&] {
            QFile file(env.DatabasePath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        std::unique_ptr<TFMain> window = env.Open();
        // Something already exists at the path, so no question is asked: one error is shown and no
        // connection is opened.
        EXPECT_TRUE(dialogs->QuestionTexts().isEmpty());
        ASSERT_EQ(dialogs->Count(), 1);
        EXPECT_EQ(dialogs->Last().Type, TMsgDlgType::mtError);
        EXPECT_FALSE(window->FDB->IsActive());
        window->close();
        window.reset();
        const QFileInfo after(env.DatabasePath());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        if (after.isSymLink()) {
            EXPECT_EQ(after.symLinkTarget().toUtf8(), bytes);
            // The link is still there and still points at nothing.
            EXPECT_FALSE(after.exists());
        } else {
            QFile file(env.DatabasePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytes);
        }
    }
}

// ---------------------------------------------------------------------------
// Calculator

TEST_F(MainTest, TheCalculatorButtonStartsTheDesktopCalculator)
{
    Open();
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString marker = bin.filePath(QStringLiteral("started"));
    QFile script(bin.filePath(QStringLiteral("xcalc")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // A script of that name on PATH writes a marker file when it runs, which proves the button
    // started it.
    script.write(QStringLiteral("#!/bin/sh\necho xcalc > '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    // PATH holds only the temporary folder, so only this script can be found under that name.
    qputenv("PATH", bin.path().toUtf8());
    QTest::mouseClick(Ui().zibCalc, Qt::LeftButton);
    const bool started = QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000);
    // PATH is restored before the checks, so a failure does not leave it changed for later tests.
    qputenv("PATH", savedPath);
    EXPECT_TRUE(started);
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Texts().join(" | ").toStdString();
}

} // namespace
