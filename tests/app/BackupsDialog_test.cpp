// The "Резервные копии" window on the real main window: reached from the
// "Данные" menu, a restore that every view follows, the folder on the desktop,
// a cancelled restore, a restore by another program noticed; a screenshot.
#include "app/BackupsDialog.h"
#include "app/CopyProgressWindow.h"
#include "app/DatabaseStart.h"
#include "app/Main.h"
#include "app/ProgramLook.h"
#include "db/DBEngine.Core.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/DBGridEh.h"
#include "sidepanel/TaskBar.CashTypeFilterFrame.h"
#include "support/FileHash.h"
#include "support/RecordingDialogHook.h"
#include "support/ui/MainParts.h"
#include "support/ui/MainWindowEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A database of one cash type and one expense copied a day ago, then a second
// cash type and a second expense; the window opens on it.
class BackupsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Palette and font are saved before ApplyProgramLook changes them for the whole
        // application, so TearDown can restore them for later tests in the same process.
        FSavedPalette = QApplication::palette();
        FSavedFont = QApplication::font();
        ApplyProgramLook(*qApp);
        FSavedNow = TDatabaseKeeper::Now;
        // Every time the keeper asks for now comes from FNow, fixed at 09:15 today, so copy times
        // and list texts are predictable; tests move time by changing FNow.
        TDatabaseKeeper::Now = [this] { return FNow; };
        // Saved because MakeACopyAndOpenTheFolder replaces OpenUrl with its own recorder.
        FSavedOpenUrl = TFBackups::OpenUrl;

        const int cash = Env.AddCashType(QStringLiteral("Наличные"));
        const int food = Env.AddExpenseType(QStringLiteral("Еда"));
        Env.AddExpense(QDate::currentDate(), cash, food, 100, QStringLiteral("хлеб"));
        // This copy is stamped one day and one hour before FNow and taken while the file holds
        // only the first expense, so the list shows it with one operation.
        OldCopy = MakeBackup(Env.DatabasePath(), FNow.addDays(-1).addSecs(-3600));
        const int card = Env.AddCashType(QStringLiteral("Карта"));
        Env.AddExpense(QDate::currentDate(), card, food, 250, QStringLiteral("сыр"));
        // The fixture's connection is closed before the window opens the same file.
        Env.Db().Close();
        Window = Env.Open();
        // Opening starts the day's copy in the background; waiting for it means every test begins
        // with exactly two copies listed.
        Window->DatabaseKeeper()->Backups().Wait();
    }
    void TearDown() override
    {
        // The window goes first, while Now and OpenUrl still point at this fixture, so whatever it
        // does while closing still sees the test clock.
        Window.reset();
        TFBackups::OpenUrl = FSavedOpenUrl;
        TDatabaseKeeper::Now = FSavedNow;
        QApplication::setPalette(FSavedPalette);
        QApplication::setFont(FSavedFont);
    }

    TMainParts Ui() const { return TMainParts(*Window); }
    int Rows(TDBGridEh *grid) const { return grid->model()->rowCount(); }
    std::unique_ptr<TFBackups> NewDialog()
    {
        // The callback passed here lets a restore made in the dialog reopen every view of the main
        // window.
        auto dialog = std::make_unique<TFBackups>(*Window->DatabaseKeeper(), [this] { Window->ReopenViews(); },
                                                  Window.get());
        dialog->show();
        // EXPECT rather than ASSERT, since gtest allows ASSERT only in functions returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    static void SelectRow(TFBackups &dialog, int row)
    {
        QTreeWidget *list = dialog.tvCopies;
        // Clicks the centre of the row's rectangle, so selection goes through the mouse as a
        // user's would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
    }

    TRecordedDialogs Dialogs;
    TMainWindowEnv Env;
    std::unique_ptr<TFMain> Window;
    QString OldCopy;
    QDateTime FNow = QDateTime(QDate::currentDate(), QTime(9, 15));

private:
    std::function<QDateTime()> FSavedNow;
    std::function<bool(const QUrl &)> FSavedOpenUrl;
    QPalette FSavedPalette;
    QFont FSavedFont;
};

TEST_F(BackupsDialogTest, TheDataMenuOpensTheWindow)
{
    TAction *action = Ui().alMain->findChild<TAction *>(QStringLiteral("acBackups"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Category(), QStringLiteral("Данные"));
    EXPECT_TRUE(Ui().pmData->actions().contains(action));
    QString shown;
    // Execute blocks in the modal window's own event loop; this timer fires inside that loop,
    // records the modal's object name and closes it so Execute can return.
    QTimer::singleShot(50, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = modal->objectName();
            modal->close();
        }
    });
    action->Execute();
    EXPECT_EQ(shown, QStringLiteral("FBackups"));
}

TEST_F(BackupsDialogTest, RestoreFromTheWindowReopensEveryView)
{
    Window->SetJournalPage(jpExpenses);
    ASSERT_EQ(Rows(Ui().dbgExpenses), 2);
    ASSERT_EQ(Ui().FCashTypeFilterFrame->Count(), 2);

    auto dialog = NewDialog();
    // The day's copy made at start, then the old one: newest first, with what they hold.
    QTreeWidget *list = dialog->tvCopies;
    // Row 0 is the day's copy made when the window opened, holding both expenses; row 1 is the
    // older copy with one.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QStringList titles = {list->headerItem()->text(0), list->headerItem()->text(1), list->headerItem()->text(2),
                                list->headerItem()->text(3)};
    EXPECT_EQ(titles, (QStringList{"Дата", "Время", "Размер", "Операций"}));
    EXPECT_EQ(list->topLevelItem(0)->text(1), FNow.toString("HH:mm:ss"));
    EXPECT_EQ(list->topLevelItem(0)->text(3), "2");
    EXPECT_EQ(list->topLevelItem(1)->text(0), FNow.addDays(-1).toString("dd.MM.yyyy"));
    EXPECT_EQ(list->topLevelItem(1)->text(3), "1");
    EXPECT_TRUE(list->topLevelItem(1)->text(2).endsWith(QStringLiteral("КБ")));

    // The screenshot, with every text whole in its place.
    SelectRow(*dialog, 1);
    QDir().mkpath(QStringLiteral(TALLYSET_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(dialog->grab().save(QStringLiteral(TALLYSET_BINARY_DIR "/screenshots/backups_dialog.png")));
    // Each button and column must be at least as wide as its size hint, so no text in the
    // screenshot is cut off.
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    for (int column = 0; column < list->columnCount(); ++column)
        EXPECT_GE(list->columnWidth(column), list->header()->sectionSizeHint(column)) << column;

    // No keeps everything; Yes restores.
    Dialogs->AnswerNo();
    QTest::mouseClick(dialog->btRestore, Qt::LeftButton);
    EXPECT_EQ(Rows(Ui().dbgExpenses), 2);
    Dialogs->AnswerYes();
    QTest::mouseClick(dialog->btRestore, Qt::LeftButton);
    // Two questions were recorded, the refused one and the accepted one, and the second names the
    // chosen copy's operation count.
    ASSERT_EQ(Dialogs->QuestionTexts().size(), 2);
    EXPECT_TRUE(Dialogs->QuestionTexts()[1].contains(QStringLiteral("(операций: 1)"))) << Dialogs->QuestionTexts()[1].toStdString();
    ASSERT_EQ(Dialogs->MessageTexts().size(), 1) << Dialogs->Texts().join(" | ").toStdString();
    EXPECT_TRUE(Dialogs->MessageTexts()[0].startsWith(QStringLiteral("База данных восстановлена")));

    // Through the reopen callback, every view now shows the old file: one expense, one cash type
    // and one balance row.
    EXPECT_EQ(Rows(Ui().dbgExpenses), 1);
    EXPECT_EQ(Ui().FCashTypeFilterFrame->Count(), 1);
    Window->SetJournalPage(jpReports);
    EXPECT_EQ(Ui().dbgReportMain->model()->rowCount(), 1) << "one cash type in the balance";
    // The current file was copied first: the list shows it, and the restored copy stays current.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(3), "2");
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));

    // Work goes on on the restored file, and its change is copied at close.
    TLibRecord record = TLibRecord::Create(QStringLiteral("Вклад"), -1);
    Window->FCashTypes->AddLibRecord(record);
    EXPECT_EQ(Ui().FCashTypeFilterFrame->Count(), 2);
    // FNow moves a minute ahead so the copy made at close gets a time, and so a name, of its own.
    dialog.reset();
    FNow = FNow.addSecs(60);
    Window->close();
    // The 3 copies listed above plus the one made at close after the new cash type give 4.
    EXPECT_EQ(ListBackups(BackupsFolder(Env.DatabasePath()), false).size(), 4);
}

TEST_F(BackupsDialogTest, MakeACopyAndOpenTheFolder)
{
    auto dialog = NewDialog();
    // Five seconds later, so the new copy has its own time and comes first, selected.
    FNow = FNow.addSecs(5);
    QTest::mouseClick(dialog->btBackup, Qt::LeftButton);
    ASSERT_EQ(dialog->tvCopies->topLevelItemCount(), 3);
    EXPECT_EQ(dialog->tvCopies->currentItem(), dialog->tvCopies->topLevelItem(0));
    EXPECT_EQ(dialog->tvCopies->topLevelItem(0)->text(1), FNow.toString("HH:mm:ss"));

    QList<QUrl> opened;
    // The recorder takes the folder URL instead of the desktop, and returning true means it
    // opened, so no message follows.
    TFBackups::OpenUrl = [&](const QUrl &url) {
        opened << url;
        return true;
    };
    QTest::mouseClick(dialog->btOpenFolder, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(BackupsFolder(Env.DatabasePath()))});
    EXPECT_EQ(Dialogs->Count(), 0);

    // A false return makes the dialog report that the folder could not be opened.
    TFBackups::OpenUrl = [](const QUrl &) { return false; };
    QTest::mouseClick(dialog->btOpenFolder, Qt::LeftButton);
    ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
    EXPECT_TRUE(Dialogs->MessageTexts()[0].startsWith(QStringLiteral("Не удалось открыть папку")));
}

TEST_F(BackupsDialogTest, ACancelledRestoreLeavesTheDatabaseAsItWas)
{
    // The hash and copy count taken now show afterwards that the cancelled restore changed
    // nothing.
    const QByteArray hash = FileHash(Env.DatabasePath());
    const int copies = ListBackups(BackupsFolder(Env.DatabasePath()), false).size();
    TCopyProgressWindow progress(nullptr, QStringLiteral("Восстанавливается база данных..."));
    progress.Dialog()->setRange(0, 100);
    progress.Dialog()->setValue(40);
    progress.Dialog()->show();
    QCoreApplication::processEvents();
    progress.Dialog()->grab().save(QStringLiteral(TALLYSET_BINARY_DIR "/screenshots/copy_progress.png"));
    // The progress is cancelled before the restore begins, so its callback reports the cancel and
    // RestoreDatabase throws EBackupCancelled.
    progress.Dialog()->cancel();
    EXPECT_THROW(RestoreDatabase(OldCopy, Env.DatabasePath(), FNow, progress.Callback()), EBackupCancelled);
    EXPECT_EQ(FileHash(Env.DatabasePath()), hash);
    EXPECT_EQ(ListBackups(BackupsFolder(Env.DatabasePath()), false).size(), copies);
    // Hidden files are listed too, so no file with .tallyset-copy in its name may remain beside
    // the database, hidden or not.
    const QStringList left = QDir(QFileInfo(Env.DatabasePath()).absolutePath())
                                 .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left.filter(QStringLiteral(".tallyset-copy")), QStringList());
}

TEST_F(BackupsDialogTest, ARestoreByAnotherProgramIsNoticedAndEveryViewFollows)
{
    Window->SetJournalPage(jpExpenses);
    ASSERT_EQ(Rows(Ui().dbgExpenses), 2);
    // As `tallyset-db restore` does it, from another process.
    RestoreDatabase(OldCopy, Env.DatabasePath(), FNow.addSecs(120));
    // The next statement on the window's connection notices the replaced file and throws
    // EDatabaseRestored.
    EXPECT_THROW(Window->FExpensesJournal->Refresh(), EDatabaseRestored);
    // Posted events run here so that the reaction to the restore, reopening the views, takes
    // place.
    ProcessPosted();
    EXPECT_EQ(Rows(Ui().dbgExpenses), 1);
    EXPECT_EQ(Ui().FCashTypeFilterFrame->Count(), 1);
    // Said once: the next statements run on the restored file.
    Window->FExpensesJournal->Refresh();
    EXPECT_EQ(Rows(Ui().dbgExpenses), 1);
}

} // namespace
