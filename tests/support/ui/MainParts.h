/*
 * Gives tests typed pointers to the main window's components. Every type is only forward-declared,
 * so including this header pulls in no widget headers; a test that calls a member includes that
 * type's own header. The pointers lead into the window's object tree and TMainParts never deletes
 * them, so they are good only while the window and those components live. Only the window
 * constructor fills them, and a failed lookup of a named part throws before the object exists.
 */
#pragma once

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QWidget;
class TAction;
class TActionList;
class TChart;
class TDateEdit;
class TDBGridEh;
class TFCashTypeFilterFrame;
class TFLinksFrame;
class TFMain;
class TFNotesFrame;
class TFrameBar;
class TFSmartDiagramm;
class TQtChartSeries;
class TZarnImgButton;
class TZarnImgContainer;

// The main window's components as a test reaches them: by object name, the
// side panel's frames by type and the chart's series by place. A named
// component that is missing throws, so a renamed one fails the test; a frame
// the close has freed is null.
//
//     const TMainParts ui(*window);
//     ui.dbgExpenses->setFocus();
struct TMainParts
{
    // Leaves every pointer null; nothing is looked up.
    TMainParts() = default;
    // Explicit, so a window is never turned into a TMainParts by an implicit conversion; throws
    // std::logic_error on the first missing named component.
    explicit TMainParts(const TFMain &window);

    // Each member from here through pmData is looked up under an object name equal to the member's
    // own name, so renaming a component in the window means renaming the member here.
    TZarnImgContainer *ZarnImgContainer1 = nullptr;
    TZarnImgContainer *ZarnImgContainer2 = nullptr;
    TZarnImgButton *ZarnImgButton1 = nullptr;
    TZarnImgButton *zibLibs = nullptr;
    TZarnImgButton *zibRecAdd = nullptr;
    TZarnImgButton *zibRecEdit = nullptr;
    TZarnImgButton *zibRecDelete = nullptr;
    TZarnImgButton *zibFilter = nullptr;
    TZarnImgButton *zibCalc = nullptr;
    TZarnImgButton *zibData = nullptr;
    QLabel *sLabel1 = nullptr;
    TDateEdit *deBDate = nullptr;
    TDateEdit *deEdate = nullptr;
    QCheckBox *chbPlannedInclude = nullptr;
    TFrameBar *sbFrameBar = nullptr;
    QSplitter *sSplitter1 = nullptr;
    QStatusBar *sStatusBar1 = nullptr;
    QTabWidget *pcJournals = nullptr;
    QWidget *tsIncomes = nullptr;
    QWidget *tsExpenses = nullptr;
    QWidget *tsTransfers = nullptr;
    QWidget *tsReports = nullptr;
    QWidget *tsDiagrams = nullptr;
    TDBGridEh *dbgIncomes = nullptr;
    TDBGridEh *dbgExpenses = nullptr;
    TDBGridEh *dbgTransfers = nullptr;
    TDBGridEh *dbgReportMain = nullptr;
    TDBGridEh *dbgIncomesReport = nullptr;
    TDBGridEh *dbgExpensesReport = nullptr;
    QSplitter *sSplitter4 = nullptr;
    QWidget *pnSecondReports = nullptr;
    QSplitter *sSplitter3 = nullptr;
    QSplitter *sSplitter2 = nullptr;
    // Must hold exactly two series when the constructor runs, or the constructor throws.
    TChart *DiagramChart = nullptr;
    // Not looked up by name: the chart's series at index 0 and 1, in that order.
    TQtChartSeries *Series1 = nullptr;
    TQtChartSeries *Series2 = nullptr;
    QListWidget *lbReportsList = nullptr;
    QWidget *pnParams = nullptr;
    QLabel *lbParam1 = nullptr;
    QComboBox *cbParam1 = nullptr;
    // The action list and the actions below are found like the widgets, by name and class.
    TActionList *alMain = nullptr;
    TAction *acExit = nullptr;
    TAction *acLibIncomeTypes = nullptr;
    TAction *acLibExpenseTypes = nullptr;
    TAction *acLibCashTypes = nullptr;
    TAction *acJournalAdd = nullptr;
    TAction *acJournalEdit = nullptr;
    TAction *acJournalDelete = nullptr;
    TAction *acJournalFilter = nullptr;
    TAction *acRunCalc = nullptr;
    // Menus are found by name like the rest.
    QMenu *pmLibs = nullptr;
    QMenu *pmData = nullptr;

    // Found by class only and left null when the window holds no such frame, so a test checks for
    // null before using one.
    TFLinksFrame *FLinksFrame = nullptr;
    TFSmartDiagramm *FSmartDiagrammFrame = nullptr;
    TFNotesFrame *FNotesFrame = nullptr;
    TFCashTypeFilterFrame *FCashTypeFilterFrame = nullptr;
};
