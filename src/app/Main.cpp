// The main window's life: construction, the creation handler that makes the
// model objects and restores the saved state, and the close that saves it.
#include "app/Main.h"

#include "app/BackupsDialog.h"
#include "app/DatabaseStart.h"
#include "app/JournalEditor.h"
#include "app/LibEditor.h"
#include "app/Settings.h"
#include "controls/DesignUtils.h"
#include "db/DBEngine.Core.h"
#include "db/DBEngine.Upgrade.h"
#include "db/Schema.h"
#include "db/Utils.h"
#include "platform/DataSource.h"
#include "platform/Format.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/Messages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>

// A QPointer, so it reads null once the window it points to has been destroyed, rather than
// dangling.
QPointer<TFMain> FMain;

namespace {

// Grid sections of the settings store, in the order the grids are restored and saved.
const QString c_secGridIncomes = QStringLiteral("gridIncomes");
const QString c_secGridExpenses = QStringLiteral("gridExpenses");
const QString c_secGridTransfers = QStringLiteral("gridTransfers");
const QString c_secGridReportMain = QStringLiteral("gridReportMain");
const QString c_secGridReportIncomes = QStringLiteral("gridReportIncomes");
const QString c_secGridReportExpenses = QStringLiteral("gridReportExpenses");

} // namespace

// The fallback store is made once, on the first call, even when AppSettings is set. Which of the
// two is returned is decided on every call, so a store assigned to AppSettings later is used from
// then on.
ISettingsManager &TFMain::Settings()
{
    static const ISettingsManagerPtr disabled = TAppSetting::Create(QString());
    return AppSettings ? *AppSettings : *disabled;
}

// BuildForm has to run before FormCreate, which reads and fills the grids, data sources and date
// editors it makes. Because FormCreate runs under Guarded, the constructor still finishes and sets
// the focus when the creation handler stops part way.
TFMain::TFMain(QWidget *parent) : QWidget(parent)
{
    JournalEditor = [](const ITallysetJournalPtr &journal, TEditorMode mode) { JournalRecordEditor(journal, mode); };
    LibEditor = [](const ITallysetLibPtr &lib) { LibEdit(lib); };
    BuildForm();
    Guarded(&TFMain::FormCreate, this);
    // The keyboard starts in the grid of the page shown.
    if (TDBGridEh *grid = CurrentJournalGrid())
        grid->setFocus();
    else if (JournalPage() == jpReports)
        dbgReportMain->setFocus();
}

TFMain::~TFMain()
{
    // The keeper goes first and the restored handler is cleared, so that a restore can no longer
    // queue ReopenViews onto a window being torn down.
    FDatabaseKeeper.reset();
    if (auto *connection = dynamic_cast<TDBConnection *>(FDB.get()))
        connection->SetRestoredHandler(nullptr);
    FSmartDiagrammTimer.reset();
    // Children die after the model objects; nothing of theirs may call back.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    // These callbacks are plain members of the grids rather than signal connections, so the
    // disconnect above does not reach them; each is cleared by hand.
    for (TDBGridEh *grid : {dbgIncomes, dbgExpenses, dbgTransfers, dbgReportMain, dbgIncomesReport, dbgExpensesReport}) {
        grid->OnDblClick = nullptr;
        grid->OnColEnter = nullptr;
        grid->OnSortMarkingChanged = nullptr;
        grid->OnKeyDown = nullptr;
    }
    // The expenses dataset's AfterScroll connection is made in FormCreate, and findChildren does
    // not reach the dataset. The null checks cover a creation handler that stopped before the
    // journal was made.
    if (FExpensesJournal && FExpensesJournal->GetQuery())
        disconnect(FExpensesJournal->GetQuery()->GetQuery()->GetData(), nullptr, this, nullptr);
    alMain->OnUpdate = nullptr;
}

// The order is fixed by the dependencies. The connection comes before the lists and the manager,
// the manager before the journals and reports that take queries from it, and the grids' settings
// and the controls' values before the database is opened. The manager is refreshed last, from the
// restored controls. FInitComplete turns true only when every step has run.
void TFMain::FormCreate()
{
    FInitComplete = false;
    TDBGridEhDecorator::CreateForGrids(
        {dbgIncomes, dbgExpenses, dbgTransfers, dbgReportMain, dbgIncomesReport, dbgExpensesReport});
    FDB = TDBConnection::Create();
    FHistory = std::make_unique<THistory>(FDB);
    if (auto *connection = dynamic_cast<TDBConnection *>(FDB.get()))
        connection->SetRestoredHandler([this] {
            // After the statement that noticed it has unwound.
            QMetaObject::invokeMethod(this, [this] { ReopenViews(); }, Qt::QueuedConnection);
        });

    FIncomeTypesLib = std::make_shared<TIncomeTypesLib>(FDB);
    FExpenseTypesLib = std::make_shared<TExpenseTypesLib>(FDB);
    FCashTypes = std::make_shared<TCashTypesLib>(FDB);
    // FCashTypes_ is a second list over the same connection. The filter is filled by walking it
    // with First, which leaves alone the cursor of FCashTypes, the list the journals hold.
    FCashTypes_ = std::make_shared<TCashTypesLib>(FDB);
    // When the cash-type list reports a refresh, CashTypesChanged refills the filter from the
    // second list and reruns the reports.
    FCashTypes->SetLibRefreshHandler([this](ITallysetLib &) { CashTypesChanged(); });

    // The journals and reports below each get their query through AddQuery, so the manager has to
    // exist first; its Refresh then reaches all six queries.
    FManager = TTallysetManager::Create(FDB);

    FIncomesJournal = CreateJournalAndBind(&TIncomesJournal::New, dsIncomes);
    FExpensesJournal = CreateJournalAndBind(&TExpensesJournal::New, dsExpenses);
    connect(FExpensesJournal->GetQuery()->GetQuery()->GetData(), &TDataSet::AfterScroll, this,
            [this] { ExpensesAfterScroll(); });
    FTransfersJournal = CreateJournalAndBind(&TTransfersJournal::New, dsTransfers);
    FIncomesJournal->SetLib(FCashTypes, FIncomeTypesLib);
    FExpensesJournal->SetLib(FCashTypes, FExpenseTypesLib);
    // Transfers move money between cash types, so the cash-type list serves on both sides.
    FTransfersJournal->SetLib(FCashTypes, FCashTypes);

    FRepMain = CreateReportAndBind(&TReportMain::New, dsReportMain);
    FRepIncomes = CreateReportAndBind(&TReportIncomes::New, dsIncomesReport);
    FRepExpenses = CreateReportAndBind(&TReportExpenses::New, dsExpensesReport);

    FDiagramManager = std::make_unique<TDiagramManager>(FDB, FManager);

    ISettingsManager &settings = Settings();
    settings.LoadFormSettings(c_iniMainForm, this);
    settings.LoadGridSettings(c_secGridIncomes, *dbgIncomes);
    settings.LoadGridSettings(c_secGridExpenses, *dbgExpenses);
    settings.LoadGridSettings(c_secGridTransfers, *dbgTransfers);
    settings.LoadGridSettings(c_secGridReportMain, *dbgReportMain);
    settings.LoadGridSettings(c_secGridReportIncomes, *dbgIncomesReport);
    settings.LoadGridSettings(c_secGridReportExpenses, *dbgExpensesReport);

    CreateSidePanel();
    CreateSmartDiagramTimer();

    // Without a stored period the window shows the current month: on 15 March the defaults are the
    // start of 1 March and the end of 31 March.
    const TDateTime today = Date();
    deBDate->SetDate(settings.LoadDateTime(c_iniMain, c_iniKeyBDate, StartOfTheMonth(today)));
    deEdate->SetDate(settings.LoadDateTime(c_iniMain, c_iniKeyEDate, EndOfTheMonth(today)));
    chbPlannedInclude->setChecked(settings.LoadBoolean(c_iniMain, c_iniKeyPlannedInclude));
    {
        const int page = settings.LoadInteger(c_iniMain, c_iniKeyActivePageIndex, 0);
        // The blocker keeps pcJournalsChange from running before the model is connected; the page
        // is brought in line at the end, by JournalPageChange. A stored value outside
        // jpIncomes..jpDiagrams, such as -1 or 7, leaves no page selected.
        const QSignalBlocker blocker(pcJournals);
        if (page >= jpIncomes && page <= jpDiagrams)
            pcJournals->setCurrentIndex(page);
        else
            ShowNoPage();
    }
    // qMax turns a negative stored value into 0. The defaults are the sizes the page has now. The
    // layout is applied only while the splitter is visible; otherwise the values stay in the two
    // fields.
    FSecondReportsHeight = qMax(0, settings.LoadInteger(c_iniMain, c_iniKeyHeight, SecondReportsHeight()));
    FIncomesReportWidth = qMax(0, settings.LoadInteger(c_iniMain, c_iniKeyWidth, IncomesReportWidth()));
    if (sSplitter4->isVisible())
        ApplyReportsLayout();

    // The three parts are joined as they are; no separator is added between them.
    const QString databasePath = AppDataPath + c_pathIniFile + c_DBFile;
    const auto *settingsFile = dynamic_cast<const TAppSetting *>(AppSettings.get());
    // The keeper is given the settings file's name only when AppSettings is a TAppSetting, and an
    // empty name otherwise.
    FDatabaseKeeper = std::make_unique<TDatabaseKeeper>(databasePath, settingsFile ? settingsFile->IniFileName() : QString());
    // When Start fails, the run stays unconnected and FInitComplete stays false; a later
    // ReopenViews can still connect.
    if (!FDatabaseKeeper->Start())
        return;
    // The empty file is offered before the upgrade and the connect, so that both act on a file
    // that exists.
    OfferNewDatabase(databasePath);
    UpgradeDatabaseFile(databasePath, QDateTime::currentDateTime());
    FDB->Connect(Format(c_dbConnectionString, {databasePath}));

    // The cash types are read before the filter is filled, so that SelectedCashTypes below has
    // entries to return.
    FCashTypes->Refresh();
    FillCashTypeFilter(FCashTypes->GetQuery()->GetData());

    FManager->SetBDate(deBDate->Date());
    FManager->SetEDate(deEdate->Date());
    FManager->SetPlannedInclude(chbPlannedInclude->isChecked());
    FManager->SetIDSet(SelectedCashTypes());
    FManager->Refresh();

    UpdateMainActions();
    JournalPageChange(JournalPage());
    PostMessage(this, c_msg_AppInit);
    FInitComplete = true;
}

void TFMain::closeEvent(QCloseEvent *event)
{
    event->accept();
    // FClosed makes the state be saved only once, even when a second close event arrives.
    if (FClosed)
        return;
    FClosed = true;
    FormClose();
}

void TFMain::FormClose()
{
    // The side panel's frames are freed before their state is saved.
    FreeSidePanelFrames();
    ISettingsManager &settings = Settings();
    settings.SaveFormSetings(c_iniMainForm, this);
    SaveSidePanel();
    settings.SaveGridSettings(c_secGridIncomes, *dbgIncomes);
    settings.SaveGridSettings(c_secGridExpenses, *dbgExpenses);
    settings.SaveGridSettings(c_secGridTransfers, *dbgTransfers);
    settings.SaveGridSettings(c_secGridReportMain, *dbgReportMain);
    settings.SaveGridSettings(c_secGridReportIncomes, *dbgIncomesReport);
    settings.SaveGridSettings(c_secGridReportExpenses, *dbgExpensesReport);
    SaveNotes();
    settings.SaveDateTime(c_iniMain, c_iniKeyBDate, deBDate->Date());
    settings.SaveDateTime(c_iniMain, c_iniKeyEDate, deEdate->Date());
    settings.SaveBoolean(c_iniMain, c_iniKeyPlannedInclude, chbPlannedInclude->isChecked());
    settings.SaveInteger(c_iniMain, c_iniKeyActivePageIndex, JournalPage());
    settings.SaveInteger(c_iniMain, c_iniKeyHeight, SecondReportsHeight());
    settings.SaveInteger(c_iniMain, c_iniKeyWidth, IncomesReportWidth());
    // The keeper is null when the creation handler stopped before making it. It is given the count
    // of rows this run has changed.
    if (FDatabaseKeeper)
        FDatabaseKeeper->Close(DatabaseChangeCount(), this);
}

void TFMain::OfferNewDatabase(const QString &path)
{
    const QFileInfo file(path);
    // isSymLink is tested because exists follows links: a link whose target is gone reads as
    // missing and would otherwise be offered for creation.
    if (file.exists() || file.isSymLink())
        return;
    if (QuestionDlg(c_msgCreateDatabaseQuestion, {path}))
        CreateDatabaseFile(path);
}

ITallysetJournalPtr TFMain::CreateJournalAndBind(TJournalClass journalClass, TDataSource *dataSource)
{
    // Each journal gets its own query from the manager, so the manager's period, planned flag and
    // cash-type set reach it. The data source then shows that query's dataset in the grid.
    ITallysetJournalPtr journal = journalClass(FDB, FManager->AddQuery());
    dataSource->SetDataSet(journal->GetQuery()->GetQuery()->GetData());
    return journal;
}

ITallysetCustomReportPtr TFMain::CreateReportAndBind(TReportClass reportClass, TDataSource *dataSource)
{
    ITallysetCustomReportPtr report = reportClass(FDB, FManager->AddQuery());
    dataSource->SetDataSet(report->GetQuery()->GetQuery()->GetData());
    return report;
}

void TFMain::CashTypesChanged()
{
    FCashTypes_->Refresh();
    TDataSet *data = FCashTypes_->GetQuery()->GetData();
    // First is called only on an active dataset; an inactive one goes straight to the filter fill.
    if (data->Active())
        data->First();
    FillCashTypeFilter(data);
    // The refilled filter ticks every entry: the balances follow what it shows.
    FManager->SetIDSet(SelectedCashTypes());
    ReportsRefresh();
}

void TFMain::ReportsRefresh()
{
    FRepMain->Refresh();
    FRepIncomes->Refresh();
    FRepExpenses->Refresh();
}

qint64 TFMain::DatabaseChangeCount() const
{
    // The count is 0 when the connection is not a TDBConnection.
    const auto *connection = dynamic_cast<const TDBConnection *>(FDB.get());
    return connection ? connection->ChangeCount() : 0;
}

void TFMain::ReopenViews()
{
    // Before the creation handler has made the connection and the keeper, nothing can be reopened.
    if (!FDB || !FDatabaseKeeper)
        return;
    // A run whose connect never happened, or whose connection is closed, is connected now; an open
    // one accepts the restored file instead.
    if (!FDB->IsActive())
        FDB->Connect(Format(c_dbConnectionString, {FDatabaseKeeper->DatabasePath()}));
    else if (auto *connection = dynamic_cast<TDBConnection *>(FDB.get()))
        connection->AcceptRestore();
    // The current change count is recorded as saved, so the restored file is the state the keeper
    // compares later changes against.
    FDatabaseKeeper->ChangesSaved(DatabaseChangeCount());

    FIncomeTypesLib->Refresh();
    FExpenseTypesLib->Refresh();
    FCashTypes->Refresh();
    FCashTypes_->Refresh();
    TDataSet *cashTypes = FCashTypes_->GetQuery()->GetData();
    if (cashTypes->Active())
        cashTypes->First();
    FillCashTypeFilter(cashTypes);

    FManager->SetBDate(deBDate->Date());
    FManager->SetEDate(deEdate->Date());
    FManager->SetPlannedInclude(chbPlannedInclude->isChecked());
    FManager->SetIDSet(SelectedCashTypes());
    FManager->Refresh();

    JournalPageChange(JournalPage());
    if (FSmartDiagrammTimer)
        FSmartDiagrammTimer->ExecMethod();
    // This also marks as complete a run whose creation handler stopped early.
    FInitComplete = true;
}

void TFMain::acBackupsExecute()
{
    // Before the keeper exists the action does nothing. ReopenViews is handed over to run after a
    // copy has been restored.
    if (FDatabaseKeeper)
        TFBackups::Execute(*FDatabaseKeeper, [this] { ReopenViews(); }, this);
}
