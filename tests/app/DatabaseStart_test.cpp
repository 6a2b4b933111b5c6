// The database file around a run of the real main window: the day's copy at
// start, the copy at close after a change, a failing copy, and a damaged file
// at start with the newest sound copy offered.
#include "app/BackupsDialog.h"
#include "app/DatabaseStart.h"
#include "app/Main.h"
#include "db/Classes.Backups.h"
#include "platform/SqlEngine.h"
#include "platform/widgets/DBGridEh.h"
#include "sidepanel/TaskBar.CashTypeFilterFrame.h"
#include "support/FileHash.h"
#include "support/RecordingDialogHook.h"
#include "support/TempDatabase.h"
#include "support/ui/MainParts.h"
#include "support/ui/MainWindowEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class DatabaseStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSavedNow = TDatabaseKeeper::Now;
        TDatabaseKeeper::Now = [this] { return FNow; };
        const int cash = Env.AddCashType(QStringLiteral("Наличные"));
        const int food = Env.AddExpenseType(QStringLiteral("Еда"));
        Env.AddExpense(QDate::currentDate(), cash, food, 100);
        // Everything in the file itself, so its bytes can be compared.
        Env.Db().Close();
    }
    void TearDown() override
    {
        Window.reset();
        TDatabaseKeeper::Now = FSavedNow;
    }

    QString Folder() const { return BackupsFolder(Env.DatabasePath()); }
    QStringList Copies() const
    {
        QStringList names;
        for (const TBackupInfo &copy : ListBackups(Folder(), false))
            names << QFileInfo(copy.Path).fileName();
        return names;
    }
    void Open()
    {
        Window = Env.Open();
        Window->DatabaseKeeper()->Backups().Wait();
    }
    void Close()
    {
        Window->close();
        Window.reset();
    }
    void AddCashType(const QString &name)
    {
        TLibRecord record = TLibRecord::Create(name, -1);
        Window->FCashTypes->AddLibRecord(record);
    }
    // Writes over the database: no longer one.
    bool Damage() const
    {
        QFile file(Env.DatabasePath());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QByteArray(10000, 'z')) == 10000;
    }
    int ExpenseRows() { return TMainParts(*Window).dbgExpenses->model()->rowCount(); }

    TRecordedDialogs Dialogs;
    TMainWindowEnv Env;
    std::unique_ptr<TFMain> Window;
    QDateTime FNow = QDateTime(QDate::currentDate(), QTime(9, 15));

private:
    std::function<QDateTime()> FSavedNow;
};

TEST_F(DatabaseStartTest, TheDaysCopyAtStartOnceAndACopyAtCloseOnlyAfterAChange)
{
    Open();
    const QString first = BackupFileName(FNow);
    EXPECT_EQ(Copies(), QStringList{first});
    Close();
    EXPECT_EQ(Copies(), QStringList{first}) << "nothing changed";

    FNow = FNow.addSecs(3600);
    Open();
    EXPECT_EQ(Copies(), QStringList{first}) << "the day has its copy";
    AddCashType(QStringLiteral("Карта"));
    Close();
    const QStringList copies = Copies();
    ASSERT_EQ(copies, (QStringList{BackupFileName(FNow), first}));
    // The copy at close holds the change.
    TSqlConnection copy;
    copy.Open(TTempDatabase::ConnectionStringFor(QDir(Folder()).filePath(copies[0])));
    EXPECT_EQ(copy.Select(QStringLiteral("select count(*) from CashTypes"))->Rows[0][0].toInt(), 2);
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Texts().join(" | ").toStdString();
}

// The day's copy is still in its pause when the window closes at once.
TEST_F(DatabaseStartTest, ACloseDuringTheDaysCopyLeavesOneWholeCopy)
{
    for (const bool change : {false, true}) {
        QDir(Folder()).removeRecursively();
        Window = Env.Open();
        ASSERT_TRUE(Window->DatabaseKeeper()->Backups().Running());
        if (change)
            AddCashType(QStringLiteral("Карта"));
        Close();
        // Without a change the day's copy is finished; after one it gives way to the copy at close.
        const QStringList entries = QDir(Folder()).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(entries, QStringList{BackupFileName(FNow)}) << change;
        TSqlConnection copy;
        copy.Open(TTempDatabase::ConnectionStringFor(QDir(Folder()).filePath(entries[0])));
        EXPECT_EQ(copy.Select(QStringLiteral("select count(*) from CashTypes"))->Rows[0][0].toInt(), change ? 2 : 1);
    }
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Texts().join(" | ").toStdString();
}

TEST_F(DatabaseStartTest, RotationAfterTheCopyFollowsTheSettingsFile)
{
    FNow = QDateTime(QDate(2024, 5, 15), QTime(9, 15)); // a Wednesday
    for (int days : {3, 10, 40})
        MakeBackup(Env.DatabasePath(), FNow.addDays(-days));
    Env.WriteIni(QStringLiteral("[Backup]\nkeep_days=2\nkeep_weeks=1\nkeep_months=0\n"));
    Open();
    // Today's copy (within the days), and the newest of the week before: Sunday, three days ago.
    EXPECT_EQ(Copies(), (QStringList{BackupFileName(FNow), BackupFileName(FNow.addDays(-3))}));
}

TEST_F(DatabaseStartTest, AFailingCopyIsSaidOnceAndTheFileIsUntouched)
{
    // A file where the backups folder should be: no copy can be made, whoever runs the test.
    QFile blocker(Folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray hash = FileHash(Env.DatabasePath());

    Open();
    ProcessPosted();
    ASSERT_EQ(Dialogs->Count(), 1);
    EXPECT_EQ(Dialogs->Last().Type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(Dialogs->Last().Text.contains(Folder())) << Dialogs->Last().Text.toStdString();
    EXPECT_EQ(FileHash(Env.DatabasePath()), hash);
    EXPECT_EQ(ExpenseRows(), 1) << "work goes on";

    // The same failure at close is not said again.
    AddCashType(QStringLiteral("Карта"));
    Close();
    EXPECT_EQ(Dialogs->Count(), 1) << Dialogs->Texts().join(" | ").toStdString();
    EXPECT_TRUE(QFileInfo(Folder()).isFile());
}

// What the start does with a file that is not a database, for each answer.
TEST_F(DatabaseStartTest, ADamagedFileOffersTheNewestSoundCopy)
{
    MakeBackup(Env.DatabasePath(), FNow.addDays(-1));
    ASSERT_TRUE(Damage());
    const QByteArray damaged = FileHash(Env.DatabasePath());

    // No: the file stays as it is and the program runs without a database.
    Dialogs->AnswerNo();
    Open();
    ASSERT_EQ(Dialogs->QuestionTexts().size(), 1);
    EXPECT_TRUE(Dialogs->QuestionTexts()[0].contains(QStringLiteral("повреждён"))) << Dialogs->Texts().join(" | ").toStdString();
    EXPECT_TRUE(Dialogs->QuestionTexts()[0].contains(FNow.addDays(-1).toString("dd.MM.yyyy HH:mm")));
    EXPECT_EQ(Dialogs->Count(), 1);
    EXPECT_FALSE(Window->FDB->IsActive());
    EXPECT_EQ(ExpenseRows(), 0);
    Close();
    EXPECT_EQ(FileHash(Env.DatabasePath()), damaged);
    EXPECT_EQ(Copies().size(), 1) << "no copy of a damaged file";

    // Yes: the copy is put in place and the program works on it.
    Dialogs->ClearRecords();
    Dialogs->AnswerYes();
    Open();
    EXPECT_EQ(Dialogs->QuestionTexts().size(), 1);
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList());
    ASSERT_TRUE(Window->FDB->IsActive());
    EXPECT_EQ(ExpenseRows(), 1);
    EXPECT_EQ(DatabaseProblems(Env.DatabasePath()), QStringList());
    // The damaged file is kept aside, not in the list of copies.
    EXPECT_EQ(QDir(Folder()).entryList({"damaged-tallyset-*.mdb"}).size(), 1);
}

// After No, the user may still pick a copy: the program then opens the database.
TEST_F(DatabaseStartTest, AfterNoACopyRestoredFromTheWindowIsOpened)
{
    MakeBackup(Env.DatabasePath(), FNow.addDays(-1));
    ASSERT_TRUE(Damage());
    Dialogs->AnswerNo();
    Open();
    ASSERT_FALSE(Window->FDB->IsActive());

    TFBackups dialog(*Window->DatabaseKeeper(), [this] { Window->ReopenViews(); }, Window.get());
    ASSERT_EQ(dialog.tvCopies->topLevelItemCount(), 1);
    Dialogs->AnswerYes();
    dialog.btRestoreClick();
    ASSERT_TRUE(Window->FDB->IsActive()) << Dialogs->Texts().join(" | ").toStdString();
    Window->SetJournalPage(jpExpenses);
    EXPECT_EQ(ExpenseRows(), 1);
    EXPECT_EQ(TMainParts(*Window).FCashTypeFilterFrame->Count(), 1);
    EXPECT_EQ(DatabaseProblems(Env.DatabasePath()), QStringList());
}

TEST_F(DatabaseStartTest, ADamagedFileWithoutASoundCopyIsSaidAndLeftAlone)
{
    ASSERT_TRUE(Damage());
    const QByteArray damaged = FileHash(Env.DatabasePath());

    Open();
    ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
    EXPECT_TRUE(Dialogs->MessageTexts()[0].contains(QStringLiteral("Исправной резервной копии для него нет")));
    EXPECT_FALSE(Window->FDB->IsActive());
    Close();
    EXPECT_EQ(FileHash(Env.DatabasePath()), damaged);
}

} // namespace
