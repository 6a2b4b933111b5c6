// The main window's pages and actions: which page and journal are current,
// the enable rules, the posted record and list actions, the working period,
// the smart filter and sorting, the reports page's layout and the diagrams.
#include "app/Main.h"

#include "app/BinDialog.h"
#include "app/Settings.h"
#include "controls/ZarnLib.Components.ZarnImgButton.h"
#include "db/Utils.h"
#include "platform/Format.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/Chart.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/Utils.ComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

namespace {

bool IsJournalPage(int page)
{
    // Covers jpIncomes through jpTransfers, both included, which are the pages that have a
    // journal.
    return page >= jpIncomes && page <= jpTransfers;
}

} // namespace

QString SortDirect(TSortMarker marker)
{
    // The result follows a field name in an ORDER BY list. smNone gives an empty string, so the
    // field is listed without a direction and the query's default order applies.
    switch (marker) {
    case TSortMarker::smDown:
        return QStringLiteral("DESC");
    case TSortMarker::smUp:
        return QStringLiteral("ASC");
    case TSortMarker::smNone:
        break;
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Reports page layout

int TFMain::SecondReportsHeight() const
{
    // Until the splitters are first laid out, this returns the loaded size; after that it returns
    // the panel's current height.
    return FReportsLaidOut ? pnSecondReports->height() : FSecondReportsHeight;
}

int TFMain::IncomesReportWidth() const
{
    return FReportsLaidOut ? dbgIncomesReport->width() : FIncomesReportWidth;
}

void TFMain::ApplyReportsLayout()
{
    FReportsLaidOut = true;
    // Each saved size is clamped so the other pane keeps at least 20 pixels. For example, with 500
    // high and a 5-pixel handle, 495 pixels are left; a saved bottom of 600 becomes min(600, 475)
    // = 475, and the top gets 20. Below 20 pixels the bottom pane gets 0.
    const int height = sSplitter4->height() - sSplitter4->handleWidth();
    const int bottom = qMin(FSecondReportsHeight, qMax(0, height - 20));
    sSplitter4->setSizes({height - bottom, bottom});
    const int width = sSplitter3->width() - sSplitter3->handleWidth();
    const int left = qMin(FIncomesReportWidth, qMax(0, width - 20));
    sSplitter3->setSizes({left, width - left});
}

bool TFMain::eventFilter(QObject *watched, QEvent *event)
{
    // The saved layout is applied once, at the first show, when the splitter has a real size. The
    // flag keeps later shows from undoing sizes the user dragged.
    if (watched == sSplitter4 && event->type() == QEvent::Show && !FReportsLaidOut)
        ApplyReportsLayout();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Pages and actions

TFrameBar *TFMain::FrameBar() const
{
    return sbFrameBar;
}

TJournalPage TFMain::JournalPage() const
{
    const int index = pcJournals->currentIndex();
    // While the hidden blank tab from ShowNoPage is current, no page counts as selected.
    if (FNoPage && pcJournals->widget(index) == FNoPage)
        return jpNone;
    // Tab indexes are the page values. Any index outside jpIncomes..jpDiagrams reads as jpNone.
    return index >= jpIncomes && index <= jpDiagrams ? TJournalPage(index) : jpNone;
}

ITallysetJournalPtr TFMain::CurrentJournal() const
{
    switch (JournalPage()) {
    case jpIncomes:
        return FIncomesJournal;
    case jpExpenses:
        return FExpensesJournal;
    case jpTransfers:
        return FTransfersJournal;
    default:
        return nullptr;
    }
}

TDBGridEh *TFMain::CurrentJournalGrid() const
{
    switch (JournalPage()) {
    case jpIncomes:
        return dbgIncomes;
    case jpExpenses:
        return dbgExpenses;
    case jpTransfers:
        return dbgTransfers;
    default:
        return nullptr;
    }
}

IQueryPtr TFMain::GetGridQuery(const TDBGridEh *grid) const
{
    auto queryOf = [](const auto &owner) -> IQueryPtr {
        // Either the owner or its query wrapper may be null; both cases give no query.
        return owner && owner->GetQuery() ? owner->GetQuery()->GetQuery() : nullptr;
    };
    if (!grid)
        return nullptr;
    if (grid == dbgIncomes)
        return queryOf(FIncomesJournal);
    if (grid == dbgExpenses)
        return queryOf(FExpensesJournal);
    if (grid == dbgTransfers)
        return queryOf(FTransfersJournal);
    if (grid == dbgReportMain)
        return queryOf(FRepMain);
    if (grid == dbgIncomesReport)
        return queryOf(FRepIncomes);
    if (grid == dbgExpensesReport)
        return queryOf(FRepExpenses);
    // Any other grid has no query, so sort markings on it change nothing.
    return nullptr;
}

void TFMain::SetJournalPage(int page)
{
    pcJournals->setCurrentIndex(page);
}

void TFMain::pcJournalsChange(int index)
{
    // Switching to the blank tab is not a page change, so the side panel and actions are left as
    // they were.
    if (FNoPage && pcJournals->widget(index) == FNoPage)
        return;
    LeaveNoPage();
    JournalPageChange(index);
}

void TFMain::ShowNoPage()
{
    // The blank tab is made on first use and is disabled and hidden, so the user can never pick
    // it.
    if (!FNoPage) {
        FNoPage = new QWidget(pcJournals);
        FNoPage->setObjectName(QStringLiteral("tsNone"));
        const int index = pcJournals->addTab(FNoPage, QString());
        pcJournals->setTabEnabled(index, false);
        pcJournals->setTabVisible(index, false);
    }
    pcJournals->setCurrentWidget(FNoPage);
}

void TFMain::LeaveNoPage()
{
    // The blank tab is kept while it is current, so JournalPage goes on reporting jpNone.
    if (!FNoPage || pcJournals->currentWidget() == FNoPage)
        return;
    QWidget *blank = FNoPage;
    // The field is cleared before removeTab, so any handler run during the removal already sees no
    // blank tab. removeTab does not delete the page widget, so deleteLater frees it once control
    // returns to the event loop.
    FNoPage = nullptr;
    pcJournals->removeTab(pcJournals->indexOf(blank));
    blank->deleteLater();
}

QList<TAction *> TFMain::PageLinks(int page) const
{
    switch (page) {
    case jpIncomes:
        return {acJournalAdd, acLibIncomeTypes, acLibCashTypes};
    case jpExpenses:
        return {acJournalAdd, acLibExpenseTypes, acLibCashTypes};
    case jpTransfers:
        return {acJournalAdd, acLibCashTypes};
    default:
        return {};
    }
}

void TFMain::JournalPageChange(int page)
{
    // The add action takes its caption from c_intfLinksFrameLabel, indexed by the journal page.
    if (IsJournalPage(page))
        acJournalAdd->SetCaption(c_intfLinksFrameLabel[page]);
    if (page == jpDiagrams) {
        // On the first visit the first report is picked with the list's signals blocked. The
        // report is then drawn only by the explicit call below, and only when the database is
        // open.
        if (lbReportsList->currentRow() < 0) {
            const QSignalBlocker blocker(lbReportsList);
            lbReportsList->setCurrentRow(0);
        }
        if (FDB && FDB->IsActive())
            lbReportsListClick();
    }
    SidePanelPageChange(page);
    UpdateMainActions();
}

void TFMain::UpdateMainActions()
{
    // The order of these rules matters, because later actions read the enabled state of earlier
    // ones. Export needs both a journal page and an open database.
    acJournalAdd->SetEnabled(IsJournalPage(JournalPage()));
    acImportStatement->SetEnabled(FDB && FDB->IsActive());
    acExportJournal->SetEnabled(acJournalAdd->Enabled() && acImportStatement->Enabled());
    const ITallysetJournalPtr journal = CurrentJournal();
    // A record counts only when its ID is positive; an empty journal reports zero or less.
    const bool hasRecord = acJournalAdd->Enabled() && journal && journal->GetCurrentRecord().ID > 0;
    acJournalEdit->SetEnabled(hasRecord);
    acJournalDelete->SetEnabled(acJournalEdit->Enabled());
    // Each journal keeps its own filter: the action shows the current journal's and
    // can always clear it, also when it hides every row.
    const bool filtered = acJournalAdd->Enabled() && JournalFiltered(journal);
    // Filtering stays possible while a record is selected, and also while a filter is active so
    // that it can be cleared.
    acJournalFilter->SetEnabled(acJournalEdit->Enabled() || filtered);
    acJournalFilter->SetChecked(filtered);
    zibFilter->SetChecked(filtered);
    const std::pair<TZarnImgButton *, TAction *> buttons[] = {
        {zibRecAdd, acJournalAdd}, {zibRecEdit, acJournalEdit}, {zibRecDelete, acJournalDelete}, {zibFilter, acJournalFilter}};
    // The image buttons mirror their actions' enabled state and are repainted with Invalidate.
    for (const auto &[button, action] : buttons) {
        button->setEnabled(action->Enabled());
        button->Invalidate();
    }
    const bool canUndo = FHistory && FHistory->CanUndo();
    const bool canRedo = FHistory && FHistory->CanRedo();
    acUndo->SetEnabled(canUndo);
    // When a step exists, the hint names it through FHistory's text; otherwise the plain caption
    // is shown.
    acUndo->SetHint(canUndo ? Format(c_intfUndoHint, {FHistory->UndoText()}) : c_intfUndo);
    acRedo->SetEnabled(canRedo);
    acRedo->SetHint(canRedo ? Format(c_intfRedoHint, {FHistory->RedoText()}) : c_intfRedo);
    acBin->SetEnabled(FDB && FDB->IsActive());
}

void TFMain::PostAction(int code)
{
    // The code is one of the c_msg_actn_ values that MsgActionControl dispatches.
    PostMessage(this, c_msg_ActionControl, code);
}

void TFMain::MsgActionControl(int code)
{
    switch (code) {
    case c_msg_actn_JournalAdd:
    case c_msg_actn_JournalEdit: {
        const ITallysetJournalPtr journal = CurrentJournal();
        if (!journal)
            return;
        // An edit asked for while the journal had a record, which is gone by now, has nothing to edit.
        if (code == c_msg_actn_JournalEdit && journal->GetCurrentRecord().ID <= 0)
            return;
        // JournalEditor and LibEditor may be unset; the action is then skipped. After an add or
        // edit, the reports are refreshed either way.
        if (JournalEditor)
            JournalEditor(journal, code == c_msg_actn_JournalAdd ? emNew : emEdit);
        ReportsRefresh();
        break;
    }
    case c_msg_actn_JournalDelete: {
        const ITallysetJournalPtr journal = CurrentJournal();
        if (!journal || journal->GetCurrentRecord().ID <= 0)
            return;
        // The record is deleted, and the reports refreshed, only after the user confirms.
        if (QuestionDlg(c_msgDeleteCurrentRecordQuestion)) {
            journal->DeleteCurrentRecord();
            ReportsRefresh();
        }
        break;
    }
    case c_msg_actn_LibCashTypes:
        if (LibEditor)
            LibEditor(FCashTypes);
        break;
    case c_msg_actn_LibIncomeTypes:
        if (LibEditor)
            LibEditor(FIncomeTypesLib);
        break;
    case c_msg_actn_LibExpenseTypes:
        if (LibEditor)
            LibEditor(FExpenseTypesLib);
        break;
    case c_msg_actn_Undo:
        acUndoExecute();
        break;
    case c_msg_actn_Redo:
        acRedoExecute();
        break;
    case c_msg_actn_Bin:
        acBinExecute();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Undo, redo and the bin

void TFMain::acUndoExecute()
{
    RunHistory(true);
}

void TFMain::acRedoExecute()
{
    RunHistory(false);
}

void TFMain::RunHistory(bool undo)
{
    if (!FHistory)
        return;
    // An empty history shows a message instead of doing nothing silently.
    if (undo ? !FHistory->CanUndo() : !FHistory->CanRedo()) {
        ShowInfo(undo ? c_msgNothingToUndo : c_msgNothingToRedo);
        return;
    }
    THistoryTarget target;
    try {
        target = undo ? FHistory->Undo() : FHistory->Redo();
    } catch (const EHistoryConflict &e) {
        ShowInfo(e.Message());
        return;
    }
    ShowHistoryTarget(target);
}

void TFMain::acBinExecute()
{
    if (!FDB || !FDB->IsActive())
        return;
    const THistoryTarget restored = TFBin::Execute(this, FDB);
    // A negative Kind means the bin dialog restored nothing.
    if (restored.Kind >= 0)
        ShowHistoryTarget(restored);
}

void TFMain::ShowHistoryTarget(const THistoryTarget &target)
{
    // Only libraries whose query is open are refreshed; closed ones are skipped.
    for (const ITallysetLibPtr &lib : {FIncomeTypesLib, FExpenseTypesLib, FCashTypes})
        if (lib->GetQuery()->Active())
            lib->Refresh();
    if (target.LibTable.compare(c_tbCashTypes, Qt::CaseInsensitive) == 0)
        CashTypesChanged();
    FManager->Refresh();
    sStatusBar1->clearMessage();
    const ITallysetJournalPtr journals[] = {FIncomesJournal, FExpensesJournal, FTransfersJournal};
    // The range check comes first, because journals[] is indexed by Kind. The jump happens only
    // when the record image can be read.
    if (target.Kind >= jkIncomes && target.Kind <= jkTransfers && ReadRecordImage(*FDB, TJournalKind(target.Kind), target.ID)) {
        SetJournalPage(target.Kind);
        const IQueryPtr query = journals[target.Kind]->GetQuery()->GetQuery();
        query->LocateByID(target.ID);
        // LocateByID leaves the current record elsewhere when the record lies outside the working
        // period; the status bar then says so.
        if (journals[target.Kind]->GetCurrentRecord().ID != target.ID)
            sStatusBar1->showMessage(c_msgOutOfPeriod);
        if (TDBGridEh *grid = CurrentJournalGrid())
            grid->setFocus();
    }
    if (JournalPage() == jpDiagrams)
        lbReportsListClick();
    // The context chart is queued through its timer rather than drawn here.
    if (FSmartDiagrammTimer)
        FSmartDiagrammTimer->ExecMethod();
    UpdateMainActions();
}

void TFMain::PurgeBin()
{
    if (!FDB || !FDB->IsActive())
        return;
    // A negative setting is clamped to 0, which purges everything older than now. A setting of 30
    // purges entries older than 30 days.
    const int days = qMax(0, Settings().LoadInteger(c_iniBin, c_iniKeyBinDays, c_BinDefaultDays));
    TBin(FDB).Purge(QDateTime::currentDateTime().addDays(-days));
}

// ---------------------------------------------------------------------------
// Working period

void TFMain::deBDateChange()
{
    if (!FManager)
        return;
    FManager->SetBDate(deBDate->Date());
    // An incomplete or impossible begin date (day zero) leaves the end date alone.
    if (deBDate->HasDate() && deEdate->Date() < deBDate->Date())
        deEdate->SetDate(IncMonth(deBDate->Date(), 1) + 1);
}

void TFMain::deEDateChange()
{
    if (!FManager)
        return;
    FManager->SetEDate(deEdate->Date());
    if (deEdate->HasDate() && deBDate->Date() > deEdate->Date())
        deBDate->SetDate(IncMonth(deEdate->Date(), -1) - 1);
}

void TFMain::chbPlannedIncludeClick()
{
    if (FManager)
        FManager->SetPlannedInclude(chbPlannedInclude->isChecked());
}

// ---------------------------------------------------------------------------
// Filter and sorting

void TFMain::acJournalFilterExecute()
{
    // This guards against a nested call while a filter is running. The rollback restores false on
    // every exit, including when SmartFilter throws.
    if (FFilterProcess)
        return;
    const QScopedValueRollback<bool> filtering(FFilterProcess, true);
    const ITallysetJournalPtr journal = CurrentJournal();
    TDBGridEh *grid = CurrentJournalGrid();
    // A press clears a filtered journal and filters an unfiltered one by the current cell.
    const bool filter = !JournalFiltered(journal);
    // Setting a filter needs a selected column to name the field; clearing one does not.
    if (journal && grid && (!filter || grid->SelectedColumn()))
        journal->GetQuery()->SmartFilter(filter ? grid->SelectedColumn()->FieldName() : QString(), filter);
    // The checked state is read back from the dataset's filter rather than assumed, so a filter
    // that did not apply leaves the action unchecked.
    acJournalFilter->SetChecked(JournalFiltered(journal));
    zibFilter->SetChecked(acJournalFilter->Checked());
}

bool TFMain::JournalFiltered(const ITallysetJournalPtr &journal)
{
    // A journal is filtered when its dataset's Filter string is non-empty.
    return journal && journal->GetQuery() && !journal->GetQuery()->GetQuery()->GetData()->Filter().isEmpty();
}

void TFMain::GridSortMarkingChanged(TDBGridEh &grid)
{
    QString sort;
    // The columns are joined in the grid's marking order, for example "Date DESC, Sum ASC". An
    // empty string is passed when nothing is marked.
    for (TColumnEh *column : grid.SortMarkedColumns()) {
        if (!sort.isEmpty())
            sort += QStringLiteral(", ");
        sort += column->FieldName() + QLatin1Char(' ') + SortDirect(column->SortMarker());
    }
    if (const IQueryPtr query = GetGridQuery(&grid))
        query->Sort(sort);
}

// ---------------------------------------------------------------------------
// Diagrams page

void TFMain::lbReportsListClick()
{
    const int index = lbReportsList->currentRow();
    // Report 3, the comparison chart, uses Series2 and the parameter panel; reports 0 to 2 use
    // Series1.
    pnParams->setVisible(index == 3);
    Series1->SetActive(index < 3);
    Series2->SetActive(index == 3);
    switch (index) {
    case 0:
        FDiagramManager->ShowIncomesChart(*Series1);
        break;
    case 1:
        FDiagramManager->ShowExpensesChart(*Series1);
        break;
    case 2:
        FDiagramManager->ShowExpensesByTagsChart(*Series1);
        break;
    case 3: {
        TStrings types;
        FExpenseTypesLib->ToStrings(types);
        // The combo is refilled with the expense types on every visit, the first one is selected,
        // and the comparison is drawn right away. An empty list clears the series.
        FillComboBox(*cbParam1, types);
        if (cbParam1->count() > 0)
            cbParam1->setCurrentIndex(0);
        ExpensesCompareDiagramParam1Select();
        break;
    }
    default:
        break;
    }
}

void TFMain::ExpensesCompareDiagramParam1Select()
{
    // Without an expense type there is nothing to compare.
    if (cbParam1->currentIndex() < 0) {
        Series2->Clear();
        return;
    }
    // The selected item's data, read as an int, identifies the expense type to compare.
    FDiagramManager->ShowExpensesCompareChart(*Series2, cbParam1->currentData().toInt(), chbPlannedInclude->isChecked());
}
