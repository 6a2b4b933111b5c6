// Undo, redo and the bin on the real main window: keys in the grid, the hints,
// the working period, the bin dialog, and screenshots of the bin and the top bar.
#include "app/BinDialog.h"
#include "app/ImportDialog.h"
#include "app/Main.h"
#include "app/ProgramLook.h"
#include "controls/ZarnLib.Components.ZarnImgContainer.h"
#include "platform/DataSet.h"
#include "platform/Format.h"
#include "platform/SqlEngine.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FileDialogs.h"
#include "sidepanel/TaskBar.NotesFrame.h"
#include "support/RecordingDialogHook.h"
#include "support/ui/MainParts.h"
#include "support/ui/MainWindowEnv.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fixture around the real main window. Env supplies the database and opens the window, Dialogs
// records and answers message boxes, and the list IDs stay 0 until AddLists or a test sets them.
class UndoTest : public ::testing::Test
{
protected:
    // Screenshots are saved under the build tree, so the folder must exist before any grab().save.
    void SetUp() override { QDir().mkpath(Folder()); }
    // Closes the window while Env and Dialogs are still alive.
    void TearDown() override { Window.reset(); }

    static QString Folder() { return QStringLiteral(TALLYSET_BINARY_DIR "/screenshots"); }

    // Waits for activation so key clicks reach the window's widgets; a failed ASSERT returns from
    // this helper only, not from the test.
    void Open()
    {
        Window = Env.Open();
        QApplication::setActiveWindow(Window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }
    void AddLists()
    {
        Card = Env.AddCashType(QStringLiteral("Карта"));
        Cash = Env.AddCashType(QStringLiteral("Наличные"));
        Salary = Env.AddIncomeType(QStringLiteral("Зарплата"));
        Food = Env.AddExpenseType(QStringLiteral("Еда"));
    }
    // An expense with two tags, as the program stores one.
    int AddTaggedExpense(const QDate &date, double sum)
    {
        // The description itself contains double quotes.
        const int id = Env.AddExpense(date, Card, Food, sum, QStringLiteral("рынок \"у дома\""));
        TSqlConnection &db = Env.Db();
        // Each call inserts two new tags, one of them with a space in its name, and links both to
        // the expense.
        db.Execute(QStringLiteral("insert into Tags(Name) values(\"дача\")"));
        const qint64 tag = db.LastInsertId();
        db.Execute(QStringLiteral("insert into Tags(Name) values(\"отпуск море\")"));
        const qint64 tag2 = db.LastInsertId();
        db.Execute(QStringLiteral("insert into ExpensesTags(OwnerID, TagID) values(%1, %2)").arg(id).arg(tag));
        db.Execute(QStringLiteral("insert into ExpensesTags(OwnerID, TagID) values(%1, %2)").arg(id).arg(tag2));
        // The Tags column repeats the links in CSV form: after SQL quote doubling it holds
        // дача,"отпуск море", the spaced name wrapped in quotes.
        db.Execute(QStringLiteral("update Expenses set Tags = \"дача,\"\"отпуск море\"\"\" where ID = %1").arg(id));
        return id;
    }
    // The journals, links and lists as row texts.
    QStringList Rows()
    {
        QStringList rows;
        // Rows are ordered by their first two columns and every cell is kept, IDs included. Two
        // snapshots are equal only when every value matches, which is how "back exactly" is
        // checked.
        for (const char *table : {"Incomes", "Expenses", "Transfers", "ExpensesTags", "Tags", "CashTypes"}) {
            const auto set = Env.Db().Select(QStringLiteral("select * from %1 order by 1, 2").arg(QLatin1String(table)));
            for (const auto &row : set->Rows) {
                QStringList cells;
                for (const QVariant &v : row)
                    cells << v.toString();
                rows << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return rows;
    }
    // Null when no action has that object name; the tests assert against that.
    TAction *Action(const char *name) const { return Window->findChild<TAction *>(QLatin1String(name)); }
    // Used to check that the grid returns to the restored row.
    int CurrentID() const { return Window->FExpensesJournal->GetCurrentRecord().ID; }
    // Posted events and a short loop run after each key, so the undo or redo and the grid refresh
    // finish before the test reads state.
    void Key(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(w, key, modifiers);
        ProcessPosted();
        RunEventLoop(20);
    }
    TMainParts Ui() const { return TMainParts(*Window); }

    TRecordedDialogs Dialogs;
    TMainWindowEnv Env;
    std::unique_ptr<TFMain> Window;
    int Card = 0, Cash = 0, Salary = 0, Food = 0;
};

// Delete and Yes, Ctrl+Z: the row is back exactly, the grid on it; Ctrl+Shift+Z:
// gone again; Ctrl+Y after another undo as well. The hints name the change.
TEST_F(UndoTest, DeleteUndoneAndRedoneFromTheGridKeys)
{
    AddLists();
    const QDate today = QDate::currentDate();
    Env.AddExpense(today, Card, Food, 10);
    // The tagged expense is the middle of three, so landing on it after undo shows the grid went
    // to the restored row and not to an edge.
    const int id = AddTaggedExpense(today, 123.45);
    Env.AddExpense(today, Card, Food, 30);
    Open();
    Window->SetJournalPage(jpExpenses);
    TDBGridEh *grid = Ui().dbgExpenses;
    grid->setFocus();
    Window->FExpensesJournal->GetQuery()->GetQuery()->LocateByID(id);
    // Snapshot taken before any change, for comparing after each undo.
    const QStringList before = Rows();
    TAction *undo = Action("acUndo");
    TAction *redo = Action("acRedo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    // Nothing has changed yet, so undo starts disabled.
    RunEventLoop(20);
    EXPECT_FALSE(undo->Enabled());

    // Yes answers the delete confirmation, the only dialog expected; that is checked at the end.
    Dialogs->AnswerYes();
    Key(grid, Qt::Key_Delete);
    // Three expenses minus the deleted one.
    ASSERT_EQ(Env.Count(QStringLiteral("Expenses")), 2);
    EXPECT_TRUE(undo->Enabled());
    // The hint is built from the sum 123.45 and today's date as dd.MM.yyyy.
    const QString change = QStringLiteral("удаление расхода 123.45 от ") + today.toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(undo->Hint(), QStringLiteral("Отменить: ") + change);

    Key(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(CurrentID(), id);
    EXPECT_EQ(redo->Hint(), QStringLiteral("Повторить: ") + change);
    // After the only change is undone, nothing is left to undo.
    EXPECT_FALSE(undo->Enabled());

    // Ctrl+Shift+Z redoes: the row is gone again and its two tag links sit in BinExpensesTags.
    Key(grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")), 2);
    EXPECT_EQ(Env.Count(QStringLiteral("BinExpensesTags")), 2);
    // The second round redoes with Ctrl+Y, so both redo keys are covered.
    Key(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Rows(), before);
    Key(grid, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")), 2);
    // On failure, the recorded dialog texts are printed.
    EXPECT_EQ(Dialogs->Count(), 1) << Dialogs->Texts().join(" | ").toStdString();
}

// A bank statement imported through the dialog is one change: Ctrl+Z takes
// every imported record and the entries it added away, the grid back as
// before; Ctrl+Shift+Z brings them back with their IDs. The hints name it.
TEST_F(UndoTest, StatementImportUndoneAndRedoneAsOneChange)
{
    // The ini fixes the working period to March 2024, so both the existing record and the imported
    // ones fall inside the grid's range.
    Env.WriteIni(QStringLiteral("[main]\nbdate=01.03.2024\nedate=31.03.2024\npage_index=1\n"));
    Card = Env.AddCashType(QStringLiteral("Карта"));
    Food = Env.AddExpenseType(QStringLiteral("Еда"));
    Env.AddExpense(QDate(2024, 3, 3), Card, Food, 77, QStringLiteral("до выписки"));
    Open();
    Window->SetJournalPage(jpExpenses);
    TDBGridEh *grid = Ui().dbgExpenses;
    const QStringList before = Rows();
    // Income and expense type counts as "n/m", used to see that types created by the import
    // disappear on undo.
    const auto lists = [&] {
        return QStringLiteral("%1/%2").arg(Env.Count(QStringLiteral("IncomeTypes"))).arg(Env.Count(QStringLiteral("ExpenseTypes")));
    };
    const QString listsBefore = lists();
    ASSERT_EQ(grid->DataSet()->RecordCount(), 1);

    const QString fixture = QStringLiteral(TALLYSET_FIXTURES "/exchange/bank-statement-1251.csv");
    // The hook returns the fixture file instead of showing a file dialog. The guard removes the
    // hook even if an ASSERT leaves the test early.
    SetOpenFileDialog([fixture](QWidget *, const TFileRequest &r) { return TFileAnswer{fixture, r.SelectedFilter}; });
    const auto noFileDialog = qScopeGuard([] { SetOpenFileDialog(nullptr); });
    bool imported = false;
    // The import dialog is modal, so its steps run from a one-shot timer inside its event loop:
    // click Import, check that the dialog moved to its second page, then Close. The guard rejects
    // the dialog if an assertion stopped the lambda early, so trigger() can return. imported shows
    // the lambda got past its asserts.
    QTimer::singleShot(50, [&] {
        auto *dialog = qobject_cast<TFImportDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no import dialog shown";
        const auto close = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        QTest::mouseClick(dialog->btImport, Qt::LeftButton);
        ASSERT_EQ(dialog->pgPages->currentIndex(), 1);
        imported = true;
        QTest::mouseClick(dialog->btClose, Qt::LeftButton);
    });
    QAction *import = nullptr;
    // The import action is found by object name among the actions of the pmData menu.
    for (QAction *action : Ui().pmData->actions())
        if (action->objectName() == QLatin1String("acImportStatement"))
            import = action;
    ASSERT_NE(import, nullptr);
    import->trigger();
    ASSERT_TRUE(imported);
    RunEventLoop(20);
    // The one expense from before plus six imported. The hint counts 8 operations, and after undo
    // the incomes grid is also checked to be empty.
    ASSERT_EQ(Env.Count(QStringLiteral("Expenses")), 7);
    ASSERT_EQ(grid->DataSet()->RecordCount(), 7);
    // Snapshot taken after the import, for comparing with the redo.
    const QStringList after = Rows();
    const QString change = QStringLiteral("импорт выписки (8 операций)");
    EXPECT_EQ(Action("acUndo")->Hint(), QStringLiteral("Отменить: ") + change);

    // The closed dialog leaves no active window offscreen: the keys go to the main window's grid.
    QApplication::setActiveWindow(Window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    grid->setFocus();
    Key(grid, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(lists(), listsBefore) << "the types the import added are gone";
    EXPECT_EQ(grid->DataSet()->RecordCount(), 1);
    EXPECT_EQ(Ui().dbgIncomes->DataSet()->RecordCount(), 0);
    // Undoing the import removes its expenses without putting them in the bin.
    EXPECT_EQ(Env.Count(QStringLiteral("BinExpenses")), 0);
    EXPECT_EQ(Action("acRedo")->Hint(), QStringLiteral("Повторить: ") + change);

    Key(grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // Rows include the ID column, so equality here means the records came back with their IDs.
    EXPECT_EQ(Rows(), after);
    EXPECT_EQ(grid->DataSet()->RecordCount(), 7);
    EXPECT_EQ(Action("acUndo")->Hint(), QStringLiteral("Отменить: ") + change);
    // No message box appears anywhere in the sequence.
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Texts().join(" | ").toStdString();
}

// Inside a text field Ctrl+Z is the field's own; with nothing to undo the
// action says so and writes nothing.
TEST_F(UndoTest, TextFieldKeepsItsUndoAndNothingToUndoIsSaid)
{
    AddLists();
    const int id = Env.AddExpense(QDate::currentDate(), Card, Food, 10);
    Open();
    Window->SetJournalPage(jpExpenses);
    // Deleting through the journal leaves one change in the history.
    Window->FExpensesJournal->DeleteRecord(id);
    RunEventLoop(20);
    // The first plain-text editor among the window's children.
    QPlainTextEdit *notes = Window->findChild<QPlainTextEdit *>();
    ASSERT_NE(notes, nullptr);
    notes->setFocus();
    QTest::keyClicks(notes, "abc");
    // Ctrl+Z inside the field undoes the typing only; the expense stays deleted, showing the
    // history did not also undo.
    Key(notes, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(notes->toPlainText(), QString());
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")), 0) << "the history's undo ran inside the field";

    // The same keys in the grid do reach the history and bring the expense back.
    Key(Ui().dbgExpenses, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")), 1);
    EXPECT_FALSE(Action("acUndo")->Enabled());
    // Sending the undo message with nothing left shows exactly the nothing-to-undo message and no
    // other dialog.
    Window->MsgActionControl(c_msg_actn_Undo);
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{c_msgNothingToUndo});
}

// A record brought back outside the working period: the status bar says so.
TEST_F(UndoTest, RecordOutsideThePeriodIsSaidInTheStatusBar)
{
    AddLists();
    const int id = Env.AddExpense(QDate::currentDate(), Card, Food, 10);
    Open();
    Window->SetJournalPage(jpExpenses);
    Window->FExpensesJournal->DeleteRecord(id);
    // The period moves to January 2001, away from today, the date of the deleted record.
    Ui().deBDate->SetDate(EncodeDate(2001, 1, 1));
    Ui().deEdate->SetDate(EncodeDate(2001, 1, 31));
    // Calls the handler directly rather than through keys; the record is restored even though the
    // grid cannot show it.
    Window->acUndoExecute();
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")), 1);
    EXPECT_EQ(Ui().sStatusBar1->currentMessage(), QStringLiteral("Запись вне рабочего периода"));
}

// The bin dialog lists the deleted records, restores the chosen one (the other,
// whose cash type is gone, is refused by name), and empties after a question.
// Screenshots of the dialog and of the top bar with its "Данные" menu.
TEST_F(UndoTest, BinDialogRestoresAndClearsWithScreenshots)
{
    // Applies the program look so the screenshots match the running program.
    ApplyProgramLook(*qApp);
    AddLists();
    const QDate today = QDate::currentDate();
    const int expense = AddTaggedExpense(today, 1234.5);
    const int income = Env.AddIncome(today, Card, Salary, 50000, QStringLiteral("аванс"));
    const int transfer = Env.AddTransfer(today, Card, Cash, 700, QStringLiteral("в кошелёк"));
    Open();
    // Three deletes put one record from each journal into the bin.
    Window->FExpensesJournal->DeleteRecord(expense);
    Window->FIncomesJournal->DeleteRecord(income);
    Window->FTransfersJournal->DeleteRecord(transfer);
    // A fourth entry is written by hand with source cash type 999, which has no CashTypes row;
    // restoring it must be refused.
    Env.Db().Execute(QStringLiteral("insert into BinTransfers(ID, OperationDate, SrcCashTypeID, SrcCashTypeName, "
                                    "DstCashTypeID, DstCashTypeName, SumValue, Planned, Description, DeletedAt) "
                                    "values(900, '2026-12-01', 999, 'Сейф', %1, 'Карта', 5, 0, 'руками', "
                                    "'2026-12-02 09:00:00')")
                         .arg(Card));

    TFBin bin(Window->FDB, Window.get());
    bin.show();
    RunEventLoop(100);
    // Three deleted records plus the hand-written transfer; with nothing selected, Restore is
    // disabled.
    ASSERT_EQ(bin.tvRecords->rowCount(), 4);
    EXPECT_FALSE(bin.btRestore->isEnabled());
    bin.grab().save(Folder() + QStringLiteral("/bin_dialog.png"));

    QStringList journals;
    for (int row = 0; row < 4; ++row)
        journals << bin.tvRecords->item(row, 0)->text();
    // Two transfers: the deleted one and the hand-written one.
    EXPECT_EQ(journals.count(QStringLiteral("Перевод")), 2);
    int expenseRow = -1, handRow = -1;
    // Entries follow the table's rows, so an entry's index is its row. The expense is matched on
    // kind as well as ID because IDs repeat across journals.
    for (int row = 0; row < bin.Entries().size(); ++row) {
        if (bin.Entries()[row].ID == expense && bin.Entries()[row].Kind == jkExpenses)
            expenseRow = row;
        if (bin.Entries()[row].ID == 900)
            handRow = row;
    }
    ASSERT_GE(expenseRow, 0);
    // The ",0.00" format groups thousands with the locale's separator, so 1234.5 becomes "1
    // 234.50", eight characters.
    const QString amount = FormatFloat(QStringLiteral(",0.00"), 1234.5);
    EXPECT_EQ(amount.size(), 8) << "1 234.50 with a thousands separator";
    EXPECT_EQ(bin.tvRecords->item(expenseRow, 2)->text(), amount);
    EXPECT_EQ(bin.tvRecords->item(expenseRow, 3)->text(), QStringLiteral("Карта, Еда"));
    // Both rows are selected and Restore is clicked once. The expense returns with its two tag
    // links, and the hand-written transfer is refused by a message naming the missing cash type.
    bin.tvRecords->selectionModel()->select(bin.tvRecords->model()->index(expenseRow, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    bin.tvRecords->selectionModel()->select(bin.tvRecords->model()->index(handRow, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(bin.btRestore, Qt::LeftButton);
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")), 1);
    EXPECT_EQ(Env.Count(QStringLiteral("ExpensesTags")), 2);
    EXPECT_EQ(Dialogs->MessageTexts(),
              QStringList{QStringLiteral("Запись нельзя восстановить: в справочнике \"Виды денежных средств\" "
                                         "больше нет записи \"Сейф\".")});
    // Only the restored row leaves the list.
    EXPECT_EQ(bin.tvRecords->rowCount(), 3);
    EXPECT_EQ(bin.Restored().ID, expense);
    // The restore becomes the history's next undo, named with the formatted sum.
    EXPECT_TRUE(Window->FHistory->UndoText().startsWith(QStringLiteral("восстановление расхода ") + amount));

    // The first Clear is declined and removes nothing; the second is accepted and empties the bin,
    // BinTransfers included.
    Dialogs->AnswerNo();
    QTest::mouseClick(bin.btClear, Qt::LeftButton);
    EXPECT_EQ(bin.tvRecords->rowCount(), 3);
    Dialogs->AnswerYes();
    QTest::mouseClick(bin.btClear, Qt::LeftButton);
    EXPECT_EQ(bin.tvRecords->rowCount(), 0);
    EXPECT_EQ(Env.Count(QStringLiteral("BinTransfers")), 0);
    bin.close();

    // The top bar and its "Данные" menu with the history's actions above the bin.
    RunEventLoop(50);
    Ui().ZarnImgContainer1->grab().save(Folder() + QStringLiteral("/top_bar.png"));
    QMenu *menu = Window->findChild<QMenu *>(QStringLiteral("pmData"));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // History actions come first, then backups and the bin, then import and export; separators are
    // listed as "-".
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Отменить"), QStringLiteral("Повторить"), QStringLiteral("-"),
                                  QStringLiteral("Резервные копии..."), QStringLiteral("Корзина..."), QStringLiteral("-"),
                                  QStringLiteral("Импорт выписки..."), QStringLiteral("Экспорт журнала...")}));
    // The menu is popped up at a point inside the window so it is laid out and shown before grab,
    // then closed.
    menu->popup(Window->mapToGlobal(QPoint(500, 60)));
    RunEventLoop(100);
    menu->grab().save(Folder() + QStringLiteral("/data_menu.png"));
    menu->close();
}

} // namespace
