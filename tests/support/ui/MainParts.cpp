/*
 * Fills a TMainParts from a built main window. Each named member is looked up with findChild
 * through Find, and the TALLYSET_FIND macro hands over the member's own name as the object name,
 * so member and object name cannot differ. The first missing component throws std::logic_error
 * naming it. After the named parts, the chart's two series are taken by index and the four
 * side-panel frames are looked up by type alone.
 */
#include "support/ui/MainParts.h"

#include "app/Main.h"
#include "controls/ZarnLib.Components.ZarnImgButton.h"
#include "controls/ZarnLib.Components.ZarnImgContainer.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/Chart.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/DateEdit.h"
#include "sidepanel/TaskBar.CashTypeFilterFrame.h"
#include "sidepanel/TaskBar.LinksFrame.h"
#include "sidepanel/TaskBar.NotesFrame.h"
#include "sidepanel/TaskBar.SmartDiagrammFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <stdexcept>

namespace {

// T is deduced from the member's pointer type, so findChild also checks the class: an object with
// the right name but another class counts as missing.
template <class T>
void Find(const TFMain &window, T *&part, const char *name)
{
    part = window.findChild<T *>(QLatin1String(name));
    if (!part)
        throw std::logic_error(std::string("the main window has no component ") + name);
}

} // namespace

// #part turns the member into a string literal: TALLYSET_FIND(acExit) looks up an object named
// "acExit" and stores it in acExit.
#define TALLYSET_FIND(part) Find(window, part, #part)

TMainParts::TMainParts(const TFMain &window)
{
    TALLYSET_FIND(ZarnImgContainer1);
    TALLYSET_FIND(ZarnImgContainer2);
    TALLYSET_FIND(ZarnImgButton1);
    TALLYSET_FIND(zibLibs);
    TALLYSET_FIND(zibRecAdd);
    TALLYSET_FIND(zibRecEdit);
    TALLYSET_FIND(zibRecDelete);
    TALLYSET_FIND(zibFilter);
    TALLYSET_FIND(zibCalc);
    TALLYSET_FIND(zibData);
    TALLYSET_FIND(sLabel1);
    TALLYSET_FIND(deBDate);
    TALLYSET_FIND(deEdate);
    TALLYSET_FIND(chbPlannedInclude);
    TALLYSET_FIND(sbFrameBar);
    TALLYSET_FIND(sSplitter1);
    TALLYSET_FIND(sStatusBar1);
    TALLYSET_FIND(pcJournals);
    TALLYSET_FIND(tsIncomes);
    TALLYSET_FIND(tsExpenses);
    TALLYSET_FIND(tsTransfers);
    TALLYSET_FIND(tsReports);
    TALLYSET_FIND(tsDiagrams);
    TALLYSET_FIND(dbgIncomes);
    TALLYSET_FIND(dbgExpenses);
    TALLYSET_FIND(dbgTransfers);
    TALLYSET_FIND(dbgReportMain);
    TALLYSET_FIND(dbgIncomesReport);
    TALLYSET_FIND(dbgExpensesReport);
    TALLYSET_FIND(sSplitter4);
    TALLYSET_FIND(pnSecondReports);
    TALLYSET_FIND(sSplitter3);
    TALLYSET_FIND(sSplitter2);
    TALLYSET_FIND(DiagramChart);
    TALLYSET_FIND(lbReportsList);
    TALLYSET_FIND(pnParams);
    TALLYSET_FIND(lbParam1);
    TALLYSET_FIND(cbParam1);
    TALLYSET_FIND(alMain);
    TALLYSET_FIND(acExit);
    TALLYSET_FIND(acLibIncomeTypes);
    TALLYSET_FIND(acLibExpenseTypes);
    TALLYSET_FIND(acLibCashTypes);
    TALLYSET_FIND(acJournalAdd);
    TALLYSET_FIND(acJournalEdit);
    TALLYSET_FIND(acJournalDelete);
    TALLYSET_FIND(acJournalFilter);
    TALLYSET_FIND(acRunCalc);
    TALLYSET_FIND(pmLibs);
    TALLYSET_FIND(pmData);

    // Any count other than two throws before Series(0) and Series(1) are read, so those reads stay
    // in range.
    if (DiagramChart->SeriesCount() != 2)
        throw std::logic_error("the diagrams page's chart does not hold two series");
    Series1 = DiagramChart->Series(0);
    Series2 = DiagramChart->Series(1);

    // These lookups never throw: findChild by type alone gives null when the window holds no such
    // frame.
    FLinksFrame = window.findChild<TFLinksFrame *>();
    FSmartDiagrammFrame = window.findChild<TFSmartDiagramm *>();
    FNotesFrame = window.findChild<TFNotesFrame *>();
    FCashTypeFilterFrame = window.findChild<TFCashTypeFilterFrame *>();
}
