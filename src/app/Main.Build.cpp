// Construction of the main window: the top strip with its picture buttons
// and period controls, the actions, the five pages with their grids, the
// reports' splitters and the diagrams page.
#include "app/Main.h"

#include "app/About.h"
#include "app/ActionIcons.h"
#include "app/GridExport.h"
#include "app/ImportDialog.h"
#include "app/ProgramLook.h"
#include "controls/ToolbarPictures.h"
#include "controls/ZarnLib.Components.ZarnImgButton.h"
#include "controls/ZarnLib.Components.ZarnImgContainer.h"
#include "platform/Calculator.h"
#include "platform/DataSource.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Chart.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString c_Title = QStringLiteral("Tallyset 1.0");
const QString c_AmountFormat = QStringLiteral(",0.00");
const QString c_FooterFormat = QStringLiteral(",.00");

TDBGridEh *NewGrid(QWidget *parent, const QString &name)
{
    auto *grid = new TDBGridEh(parent);
    grid->setObjectName(name);
    return grid;
}

// Adds a column with the amount display format. With footer set, the footer shows the column's sum
// in the footer format. Callers that pass true also call SetFooterRowCount(1), which gives the
// footer a row to appear in.
void AddAmountColumn(TDBGridEh *grid, const QString &field, const QString &title, int width, bool footer)
{
    TColumnEh *column = grid->AddColumn(field, title, width);
    column->SetDisplayFormat(c_AmountFormat);
    if (footer) {
        column->SetFooterValueType(TFooterValueType::fvtSum);
        column->SetFooterDisplayFormat(c_FooterFormat);
        column->SetFooterEndEllipsis(true);
    }
}

QWidget *NewPage(QWidget *parent, const QString &name)
{
    auto *page = new QWidget(parent);
    page->setObjectName(name);
    return page;
}

} // namespace

// Order matters here. BuildActions must run before BuildTopBar, because the top bar attaches the
// pmLibs and pmData menus made there. The pages must exist before BuildJournalGrids and the other
// page builders place widgets on them. The wiring loops at the end need every grid to exist
// already.
void TFMain::BuildForm()
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(c_Title);
    setFont(ProgramFont());
    setWindowIcon(QIcon(ToolbarPictures::ProgramLogo(64)));
    resize(932, 517);

    FMessages = new TMessageMap(this);
    FMessages->SetHandler(c_msg_AppInit, [this](TMessageEvent &) { MsgInit(); });
    // The action-control message carries its code in WParam, which is passed on as an int.
    FMessages->SetHandler(c_msg_ActionControl, [this](TMessageEvent &m) { MsgActionControl(int(m.WParam)); });

    dsIncomes = new TDataSource(this);
    dsExpenses = new TDataSource(this);
    dsTransfers = new TDataSource(this);
    dsReportMain = new TDataSource(this);
    dsIncomesReport = new TDataSource(this);
    dsExpensesReport = new TDataSource(this);

    BuildActions();

    auto *root = new QVBoxLayout(this);
    // Zero margins and spacing let the strip, the splitter and the status bar touch each other and
    // the window edges.
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    ZarnImgContainer1 = new TZarnImgContainer(this);
    ZarnImgContainer1->setObjectName(QStringLiteral("ZarnImgContainer1"));
    // A fixed height of 75 pixels matches the 75-pixel inner container that BuildTopBar creates.
    ZarnImgContainer1->setFixedHeight(75);
    ZarnImgContainer1->SetImage(ToolbarPictures::TopStripTile());
    BuildTopBar(ZarnImgContainer1);
    root->addWidget(ZarnImgContainer1);

    sSplitter1 = new QSplitter(Qt::Horizontal, this);
    sSplitter1->setObjectName(QStringLiteral("sSplitter1"));
    sSplitter1->setHandleWidth(5);
    sSplitter1->setChildrenCollapsible(false);
    root->addWidget(sSplitter1, 1);

    sbFrameBar = new TFrameBar(sSplitter1);
    sbFrameBar->setObjectName(QStringLiteral("sbFrameBar"));
    sbFrameBar->SetColor(0xFFEEEB);
    sbFrameBar->setFrameShape(QFrame::NoFrame);
    sbFrameBar->setMinimumWidth(60);
    // The frame bar starts 180 pixels wide and cannot be dragged below 60.
    sbFrameBar->SetWidth(180);

    pcJournals = new QTabWidget(sSplitter1);
    pcJournals->setObjectName(QStringLiteral("pcJournals"));
    pcJournals->setDocumentMode(false);
    // The widgets already have the splitter as parent; addWidget fixes their order, putting the
    // bar on the left and the tabs on the right.
    sSplitter1->addWidget(sbFrameBar);
    sSplitter1->addWidget(pcJournals);
    // Only the tabs grow when the window widens; the bar keeps its width.
    sSplitter1->setStretchFactor(0, 0);
    sSplitter1->setStretchFactor(1, 1);
    // Handle 1 is the one between the bar and the tabs. It is drawn with a horizontal gradient.
    sSplitter1->handle(1)->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffffff, stop:0.5 #f4f6fa, "
                       "stop:1 #c9d0de);"));

    tsIncomes = NewPage(pcJournals, QStringLiteral("tsIncomes"));
    tsExpenses = NewPage(pcJournals, QStringLiteral("tsExpenses"));
    tsTransfers = NewPage(pcJournals, QStringLiteral("tsTransfers"));
    tsReports = NewPage(pcJournals, QStringLiteral("tsReports"));
    tsDiagrams = NewPage(pcJournals, QStringLiteral("tsDiagrams"));
    // The order of addTab sets the indices that pcJournalsChange receives: 0 incomes, 1 expenses,
    // 2 transfers, 3 reports, 4 diagrams.
    pcJournals->addTab(tsIncomes, QStringLiteral("Доходы"));
    pcJournals->addTab(tsExpenses, QStringLiteral("Расходы"));
    pcJournals->addTab(tsTransfers, QStringLiteral("Переводы"));
    pcJournals->addTab(tsReports, QStringLiteral("Результаты"));
    pcJournals->addTab(tsDiagrams, QStringLiteral("Диаграммы"));
    connect(pcJournals, &QTabWidget::currentChanged, this, [this](int index) { pcJournalsChange(index); });

    BuildJournalGrids();
    BuildReportsPage();
    BuildDiagramsPage();

    sStatusBar1 = new QStatusBar(this);
    sStatusBar1->setObjectName(QStringLiteral("sStatusBar1"));
    sStatusBar1->setFixedHeight(19);
    root->addWidget(sStatusBar1);

    // All six grids send sort-marking changes to the same handler, which receives the grid that
    // changed.
    for (TDBGridEh *grid : {dbgIncomes, dbgExpenses, dbgTransfers, dbgReportMain, dbgIncomesReport, dbgExpensesReport})
        grid->OnSortMarkingChanged = [this](TDBGridEh &g) { GridSortMarkingChanged(g); };
    for (TDBGridEh *grid : {dbgIncomes, dbgExpenses, dbgTransfers}) {
        grid->OnDblClick = [this](TDBGridEh &) { acJournalEdit->Execute(); };
        // Enter edits and Delete deletes the current record, as the buttons do.
        grid->OnKeyDown = [this](TDBGridEh &, QKeyEvent &key) {
            // Any modifier other than the keypad flag returns false, so Shift, Ctrl or Alt
            // combinations are left to the grid. Enter on the numeric keypad carries the keypad
            // flag and still edits.
            if (key.modifiers() & ~Qt::KeypadModifier)
                return false;
            if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
                acJournalEdit->Execute();
                return true;
            }
            if (key.key() == Qt::Key_Delete) {
                acJournalDelete->Execute();
                return true;
            }
            return false;
        };
    }
    // Only the expense grid reacts when a column is entered.
    dbgExpenses->OnColEnter = [this](TDBGridEh &) { dbgExpensesColEnter(); };
    const std::pair<TDBGridEh *, QString> exported[] = {
        {dbgIncomes, QStringLiteral("Доходы")},          {dbgExpenses, QStringLiteral("Расходы")},
        {dbgTransfers, QStringLiteral("Переводы")},      {dbgReportMain, QStringLiteral("Результаты")},
        {dbgIncomesReport, QStringLiteral("Доходы по видам")}, {dbgExpensesReport, QStringLiteral("Расходы по видам")}};
    // Each of the six grids gets an export menu, labelled with the name paired with it above.
    for (const auto &[grid, name] : exported)
        AddGridExportMenu(*grid, name);
}

void TFMain::BuildActions()
{
    alMain = new TActionList(this);
    alMain->setObjectName(QStringLiteral("alMain"));
    alMain->SetImages(CommonImages());
    // Helper that creates an action in alMain with its object name, category and image index. An
    // index of -1 gives the action no image from the shared list.
    auto add = [this](const char *name, const QString &caption, const QString &category, int image) {
        TAction *action = alMain->AddAction(caption);
        action->setObjectName(QLatin1String(name));
        action->SetCategory(category);
        action->SetImageIndex(image);
        return action;
    };
    const QString tallyset = QStringLiteral("Tallyset");
    const QString libs = QStringLiteral("Справочники");
    const QString journals = QStringLiteral("Журналы");
    const QString data = QStringLiteral("Данные");
    acExit = add("acExit", QStringLiteral("Выход"), tallyset, -1);
    acExit->SetShortCut(QKeySequence(Qt::Key_F10));
    acLibIncomeTypes = add("acLibIncomeTypes", QStringLiteral("Виды доходов"), libs, 1);
    acLibExpenseTypes = add("acLibExpenseTypes", QStringLiteral("Виды расходов"), libs, 1);
    acLibCashTypes = add("acLibCashTypes", QStringLiteral("Виды денежных средств"), libs, 2);
    acJournalAdd = add("acJournalAdd", QStringLiteral("Добавить запись"), journals, 0);
    acJournalEdit = add("acJournalEdit", QStringLiteral("Редактировать  запись"), journals, 4);
    acJournalDelete = add("acJournalDelete", QStringLiteral("Удалить запись"), journals, 3);
    acJournalFilter = add("acJournalFilter", QStringLiteral("Фильтр"), QString(), -1);
    // The filter starts unchecked. acJournalFilterExecute is the only handler here that toggles
    // it.
    acJournalFilter->SetChecked(false);
    acRunCalc = add("acRunCalc", QStringLiteral("Калькулятор"), QString(), -1);
    // Inside a text field its own undo wins: the field takes Ctrl+Z as a shortcut override.
    const QString edit = QStringLiteral("Правка");
    acUndo = add("acUndo", c_intfUndo, edit, -1);
    acUndo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    acRedo = add("acRedo", c_intfRedo, edit, -1);
    acRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    acBin = add("acBin", c_intfBinAction, data, -1);
    acBackups = add("acBackups", QStringLiteral("Резервные копии..."), data, -1);
    acExportJournal = add("acExportJournal", QStringLiteral("Экспорт журнала..."), data, -1);
    acImportStatement = add("acImportStatement", QStringLiteral("Импорт выписки..."), data, -1);

    alMain->OnUpdate = [this](TAction &) { UpdateMainActions(); };
    acExit->OnExecute = [this](TAction &) { close(); };
    // The journal and list actions pass a message code to PostAction instead of doing the work in
    // the handler.
    acJournalAdd->OnExecute = [this](TAction &) { PostAction(c_msg_actn_JournalAdd); };
    acJournalEdit->OnExecute = [this](TAction &) { PostAction(c_msg_actn_JournalEdit); };
    acJournalDelete->OnExecute = [this](TAction &) { PostAction(c_msg_actn_JournalDelete); };
    acLibCashTypes->OnExecute = [this](TAction &) { PostAction(c_msg_actn_LibCashTypes); };
    acLibIncomeTypes->OnExecute = [this](TAction &) { PostAction(c_msg_actn_LibIncomeTypes); };
    acLibExpenseTypes->OnExecute = [this](TAction &) { PostAction(c_msg_actn_LibExpenseTypes); };
    acJournalFilter->OnExecute = [this](TAction &) { acJournalFilterExecute(); };
    acRunCalc->OnExecute = [](TAction &) { RunCalculator(); };
    acUndo->OnExecute = [this](TAction &) { PostAction(c_msg_actn_Undo); };
    acRedo->OnExecute = [this](TAction &) { PostAction(c_msg_actn_Redo); };
    acBin->OnExecute = [this](TAction &) { PostAction(c_msg_actn_Bin); };
    acBackups->OnExecute = [this](TAction &) { acBackupsExecute(); };
    // Export runs guarded. Import also runs guarded and gets DataChanged as a callback, so the
    // form can refresh after the imported data arrives.
    acExportJournal->OnExecute = [this](TAction &) { Guarded(&TFMain::acExportJournalExecute, this); };
    acImportStatement->OnExecute = [this](TAction &) {
        Guarded([this] { ImportStatement(*FDB, this, [this] { DataChanged(); }); });
    };

    // This menu drops down from zibLibs, which BuildTopBar creates later.
    pmLibs = new QMenu(this);
    pmLibs->setObjectName(QStringLiteral("pmLibs"));
    pmLibs->addAction(acLibCashTypes);
    pmLibs->addAction(acLibIncomeTypes);
    pmLibs->addAction(acLibExpenseTypes);

    // The file's own tasks (copies, the bin, exchange with other programs).
    pmData = new QMenu(this);
    pmData->setObjectName(QStringLiteral("pmData"));
    pmData->setToolTipsVisible(true);
    pmData->addAction(acUndo);
    pmData->addAction(acRedo);
    pmData->addSeparator();
    pmData->addAction(acBackups);
    pmData->addAction(acBin);
    pmData->addSeparator();
    pmData->addAction(acImportStatement);
    pmData->addAction(acExportJournal);
}

void TFMain::BuildTopBar(QWidget *parent)
{
    // The inner container is 622 pixels wide and holds the picture buttons. The date fields and
    // the check box are placed to its right, on the outer container.
    ZarnImgContainer2 = new TZarnImgContainer(parent);
    ZarnImgContainer2->setObjectName(QStringLiteral("ZarnImgContainer2"));
    ZarnImgContainer2->setGeometry(0, 0, 622, 75);
    ZarnImgContainer2->SetImage(ToolbarPictures::StripBackground());

    auto button = [this](const char *name, const QString &hint) {
        auto *b = new TZarnImgButton(ZarnImgContainer2);
        const QString objectName = QLatin1String(name);
        b->setObjectName(objectName);
        // Position and pictures are looked up by object name, so each name passed in must match an
        // entry in ToolbarPictures.
        b->setGeometry(ToolbarPictures::ButtonRect(objectName));
        b->SetPictures(ToolbarPictures::ButtonPictures(objectName));
        b->SetHint(hint);
        return b;
    };
    // Hints use the same "title|text" form as the balloon tooltips below.
    ZarnImgButton1 = button("ZarnImgButton1", QStringLiteral("Tallyset 1.0|О программе..."));
    ZarnImgButton1->setCursor(Qt::PointingHandCursor);
    zibLibs = button("zibLibs", QStringLiteral("Справочники|Нажмите для перехода к перечню справочников"));
    zibLibs->SetDropDownMenu(pmLibs);
    zibRecAdd = button("zibRecAdd", QStringLiteral("Добавление записи| Создаёт новую запись в открытом журнале"));
    zibRecEdit = button("zibRecEdit",
                        QStringLiteral("Редактирование записи|Позволяет изменить текущую запись в открытом журнале"));
    zibRecDelete = button("zibRecDelete", QStringLiteral("Удаление записи!|Удаляет текущую запись в открытом журнале"));
    zibFilter = button(
        "zibFilter",
        QStringLiteral("Умный фильтр|Поможет отобразить записи с таким же значением, как в текущей ячейке"));
    zibCalc = button("zibCalc", QStringLiteral("Внешний калькулятор|Для дополнительных расчётов"));
    zibData = button("zibData", QStringLiteral("Данные|Резервные копии, корзина, импорт и экспорт"));
    // zibLibs and zibData only open their menus; neither gets a Click connection below.
    zibData->SetDropDownMenu(pmData);

    connect(ZarnImgButton1, &TZarnImgButton::Click, this, [this] { TFAbout::Execute(this); });
    connect(zibRecAdd, &TZarnImgButton::Click, this, [this] { acJournalAdd->Execute(); });
    connect(zibRecEdit, &TZarnImgButton::Click, this, [this] { acJournalEdit->Execute(); });
    connect(zibRecDelete, &TZarnImgButton::Click, this, [this] { acJournalDelete->Execute(); });
    connect(zibFilter, &TZarnImgButton::Click, this, [this] { acJournalFilter->Execute(); });
    connect(zibCalc, &TZarnImgButton::Click, this, [this] { acRunCalc->Execute(); });

    deBDate = new TDateEdit(parent);
    deBDate->setObjectName(QStringLiteral("deBDate"));
    deBDate->setToolTip(BalloonHintHtml(QStringLiteral("Рабочий период|Начальная дата рабочего периода")));
    deEdate = new TDateEdit(parent);
    deEdate->setObjectName(QStringLiteral("deEdate"));
    deEdate->setToolTip(BalloonHintHtml(QStringLiteral("Рабочий период|Конечная дата рабочего периода")));
    // The designed 86 pixels, or what the font needs for a whole date.
    const int dateWidth = qMax(86, deBDate->sizeHint().width());
    deBDate->setGeometry(688, 10, dateWidth, 21);
    // QRect::right is x + width - 1, so the gap between the two fields is 5 pixels. With a width
    // of 86, the first field spans 688 to 773 and the second starts at 779.
    deEdate->setGeometry(deBDate->geometry().right() + 6, 10, dateWidth, 21);

    sLabel1 = new QLabel(QStringLiteral("период"), parent);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->adjustSize();
    // Places the label 5 pixels left of the first date, but never with its left edge past 645. It
    // is centred on the 21-pixel field height. For a label 40 pixels wide: min(645, 688 - 5 - 40)
    // = 643.
    sLabel1->move(qMin(645, deBDate->x() - 5 - sLabel1->width()), deBDate->y() + (21 - sLabel1->height()) / 2);
    connect(deBDate, &TDateEdit::Changed, this, [this] { deBDateChange(); });
    connect(deEdate, &TDateEdit::Changed, this, [this] { deEDateChange(); });

    chbPlannedInclude = new QCheckBox(QStringLiteral("планируемые операции "), parent);
    chbPlannedInclude->setObjectName(QStringLiteral("chbPlannedInclude"));
    // Right-to-left direction puts the box to the right of the caption.
    chbPlannedInclude->setLayoutDirection(Qt::RightToLeft);
    chbPlannedInclude->setToolTip(
        BalloonHintHtml(QStringLiteral("Планирование|Включите для отображения планируемых операций")));
    chbPlannedInclude->move(643, 34);
    // The width is at least 147 pixels, or wider if the caption in the current font needs more.
    chbPlannedInclude->resize(qMax(147, chbPlannedInclude->sizeHint().width()), 19);
    // toggled is also emitted when the box is checked from code, so setting it programmatically
    // runs chbPlannedIncludeClick too.
    connect(chbPlannedInclude, &QCheckBox::toggled, this, [this] { chbPlannedIncludeClick(); });
}

void TFMain::BuildJournalGrids()
{
    // Each journal page gets a layout with 2-pixel margins that holds only its grid.
    auto place = [](QWidget *page, TDBGridEh *grid) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(grid);
    };

    dbgIncomes = NewGrid(tsIncomes, QStringLiteral("dbgIncomes"));
    dbgIncomes->AddColumn(c_fldOperationDate, QStringLiteral("Дата"), 80);
    dbgIncomes->AddColumn(c_fldCashTypeName, QStringLiteral("Средства"), 100);
    dbgIncomes->AddColumn(c_fldTypeName, QStringLiteral("Вид дохода"), 150);
    TColumnEh *description = dbgIncomes->AddColumn(c_fldDescription, QStringLiteral("Описание"), 250);
    // Only the income grid centres and wraps its description column; the expense grid also shows
    // tags instead.
    description->SetLayout(TTextLayout::tlCenter);
    description->SetWordWrap(true);
    AddAmountColumn(dbgIncomes, c_fldSumValue, QStringLiteral("Сумма"), 74, true);
    dbgIncomes->SetFooterRowCount(1);
    dbgIncomes->SetDataSource(dsIncomes);
    place(tsIncomes, dbgIncomes);

    dbgExpenses = NewGrid(tsExpenses, QStringLiteral("dbgExpenses"));
    dbgExpenses->AddColumn(c_fldOperationDate, QStringLiteral("Дата"), 80);
    dbgExpenses->AddColumn(c_fldCashTypeName, QStringLiteral("Средства"), 100);
    dbgExpenses->AddColumn(c_fldTypeName, QStringLiteral("Вид расхода"), 150);
    dbgExpenses->AddColumn(c_fldDescription, QStringLiteral("Описание"), 200);
    dbgExpenses->AddColumn(c_fldTags, QStringLiteral("Теги"), 90);
    AddAmountColumn(dbgExpenses, c_fldSumValue, QStringLiteral("Сумма"), 80, true);
    dbgExpenses->SetFooterRowCount(1);
    dbgExpenses->SetDataSource(dsExpenses);
    place(tsExpenses, dbgExpenses);

    dbgTransfers = NewGrid(tsTransfers, QStringLiteral("dbgTransfers"));
    dbgTransfers->AddColumn(c_fldOperationDate, QStringLiteral("Дата"), 80);
    dbgTransfers->AddColumn(c_fldSrcCashTypeName, QStringLiteral("Откуда"), 90);
    dbgTransfers->AddColumn(c_fldDstCashTypeName, QStringLiteral("Куда"), 90);
    dbgTransfers->AddColumn(c_fldDescription, QStringLiteral("Описание"), 200);
    // The transfer grid has no footer sum and no footer row.
    AddAmountColumn(dbgTransfers, c_fldSumValue, QStringLiteral("Сумма"), 80, false);
    dbgTransfers->SetDataSource(dsTransfers);
    place(tsTransfers, dbgTransfers);
}

void TFMain::BuildReportsPage()
{
    auto *layout = new QVBoxLayout(tsReports);
    layout->setContentsMargins(2, 2, 2, 2);
    // The main report sits above a panel whose horizontal splitter holds the income and expense
    // reports by type.
    sSplitter4 = new QSplitter(Qt::Vertical, tsReports);
    sSplitter4->setObjectName(QStringLiteral("sSplitter4"));
    sSplitter4->setHandleWidth(6);
    sSplitter4->setChildrenCollapsible(false);
    layout->addWidget(sSplitter4);

    dbgReportMain = NewGrid(sSplitter4, QStringLiteral("dbgReportMain"));
    // These field names are columns of the report queries, not shared field constants.
    dbgReportMain->AddColumn(QStringLiteral("Name"), QStringLiteral("Средства"), 90);
    AddAmountColumn(dbgReportMain, QStringLiteral("startrem"), QStringLiteral("Было"), 70, true);
    AddAmountColumn(dbgReportMain, QStringLiteral("debet"), QStringLiteral("Доход"), 70, true);
    AddAmountColumn(dbgReportMain, QStringLiteral("transferdebet"), QStringLiteral("Зачислено"), 70, true);
    AddAmountColumn(dbgReportMain, QStringLiteral("transfercredit"), QStringLiteral("Списано"), 70, true);
    AddAmountColumn(dbgReportMain, QStringLiteral("credit"), QStringLiteral("Расход"), 70, true);
    AddAmountColumn(dbgReportMain, QStringLiteral("endrem"), QStringLiteral("Осталось"), 70, true);
    dbgReportMain->SetFooterRowCount(1);
    dbgReportMain->SetDataSource(dsReportMain);

    pnSecondReports = new QWidget(sSplitter4);
    pnSecondReports->setObjectName(QStringLiteral("pnSecondReports"));
    auto *second = new QHBoxLayout(pnSecondReports);
    second->setContentsMargins(0, 0, 0, 0);
    sSplitter3 = new QSplitter(Qt::Horizontal, pnSecondReports);
    sSplitter3->setObjectName(QStringLiteral("sSplitter3"));
    sSplitter3->setHandleWidth(6);
    sSplitter3->setChildrenCollapsible(false);
    second->addWidget(sSplitter3);

    dbgIncomesReport = NewGrid(sSplitter3, QStringLiteral("dbgIncomesReport"));
    dbgIncomesReport->AddColumn(QStringLiteral("Name"), QStringLiteral("Вид дохода"), 150);
    AddAmountColumn(dbgIncomesReport, QStringLiteral("sv"), QStringLiteral("Сумма"), 70, true);
    dbgIncomesReport->SetFooterRowCount(1);
    dbgIncomesReport->SetDataSource(dsIncomesReport);
    dbgExpensesReport = NewGrid(sSplitter3, QStringLiteral("dbgExpensesReport"));
    dbgExpensesReport->AddColumn(QStringLiteral("Name"), QStringLiteral("Вид расхода"), 150);
    AddAmountColumn(dbgExpensesReport, QStringLiteral("sv"), QStringLiteral("Сумма"), 70, true);
    dbgExpensesReport->SetFooterRowCount(1);
    dbgExpensesReport->SetDataSource(dsExpensesReport);
    sSplitter3->addWidget(dbgIncomesReport);
    sSplitter3->addWidget(dbgExpensesReport);
    // The income report keeps its width, and the expense report takes any extra width.
    sSplitter3->setStretchFactor(0, 0);
    sSplitter3->setStretchFactor(1, 1);

    sSplitter4->addWidget(dbgReportMain);
    sSplitter4->addWidget(pnSecondReports);
    // Extra height goes to the main report. The event filter routes the splitter's events to this
    // form's eventFilter.
    sSplitter4->setStretchFactor(0, 1);
    sSplitter4->setStretchFactor(1, 0);
    sSplitter4->installEventFilter(this);
}

void TFMain::BuildDiagramsPage()
{
    auto *layout = new QVBoxLayout(tsDiagrams);
    layout->setContentsMargins(2, 2, 2, 2);
    sSplitter2 = new QSplitter(Qt::Horizontal, tsDiagrams);
    sSplitter2->setObjectName(QStringLiteral("sSplitter2"));
    sSplitter2->setHandleWidth(3);
    sSplitter2->setChildrenCollapsible(false);
    layout->addWidget(sSplitter2);

    auto *chartArea = new QWidget(sSplitter2);
    chartArea->setObjectName(QStringLiteral("pnChartArea"));
    auto *chartLayout = new QVBoxLayout(chartArea);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->setSpacing(0);

    pnParams = new QWidget(chartArea);
    pnParams->setObjectName(QStringLiteral("pnParams"));
    pnParams->setFixedHeight(33);
    // Without autoFillBackground, the palette's Window colour would not be painted behind the
    // parameters bar.
    pnParams->setAutoFillBackground(true);
    QPalette silver = pnParams->palette();
    silver.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    pnParams->setPalette(silver);
    auto *params = new QHBoxLayout(pnParams);
    params->setContentsMargins(8, 4, 8, 4);
    lbParam1 = new QLabel(QStringLiteral("Вид расхода"), pnParams);
    lbParam1->setObjectName(QStringLiteral("lbParam1"));
    cbParam1 = new QComboBox(pnParams);
    cbParam1->setObjectName(QStringLiteral("cbParam1"));
    cbParam1->setEditable(false);
    cbParam1->setMinimumWidth(145);
    cbParam1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    params->addWidget(lbParam1);
    params->addWidget(cbParam1);
    params->addStretch();
    // The parameters bar starts hidden and takes no space in the chart column until it is shown.
    pnParams->hide();
    // activated is emitted only for a user's choice, not when the index is changed from code.
    connect(cbParam1, &QComboBox::activated, this, [this] { ExpensesCompareDiagramParam1Select(); });

    DiagramChart = new TChart(chartArea);
    DiagramChart->setObjectName(QStringLiteral("DiagramChart"));
    DiagramChart->SetLegendVisible(true);
    Series1 = DiagramChart->AddSeries(TSeriesKind::skPie, QStringLiteral("Series1"), false);
    Series2 = DiagramChart->AddSeries(TSeriesKind::skBar, QStringLiteral("Series2"), false);
    chartLayout->addWidget(pnParams);
    chartLayout->addWidget(DiagramChart, 1);

    lbReportsList = new QListWidget(sSplitter2);
    lbReportsList->setObjectName(QStringLiteral("lbReportsList"));
    lbReportsList->addItems({QStringLiteral("Доходы"), QStringLiteral("Расходы"), QStringLiteral("Расходы по тегам"),
                             QStringLiteral("Сравнение расходов")});
    // No report is selected at the start, so nothing is drawn until the user picks one.
    lbReportsList->setCurrentRow(-1);
    // A click draws, also on the entry already selected; so does a move by keyboard.
    connect(lbReportsList, &QListWidget::itemClicked, this, [this] { lbReportsListClick(); });
    connect(lbReportsList, &QListWidget::currentRowChanged, this, [this] {
        // A move made while the left button is down comes from a click, which itemClicked already
        // handles, so it would otherwise draw twice. The focus check skips changes made from code
        // while the list has no focus.
        if (!(QApplication::mouseButtons() & Qt::LeftButton) && lbReportsList->hasFocus())
            lbReportsListClick();
    });

    sSplitter2->addWidget(chartArea);
    sSplitter2->addWidget(lbReportsList);
    sSplitter2->setStretchFactor(0, 1);
    sSplitter2->setStretchFactor(1, 0);
    // The initial widths are 600 and 121; later growth goes to the chart side.
    sSplitter2->setSizes({600, 121});
}
