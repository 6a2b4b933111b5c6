/*
 * Tests automatic database backups and the checks for damaged copies. Each test fills a temporary
 * database with SQLite directly and closes the connection, then drives TAutoBackup or the free
 * backup functions against it at the fixed moment FNow. The tests cover copies made at most once a
 * day, rotation of older copies, failure and cancel reports through OnFinished, and the choice of
 * the newest intact copy.
 */
#include "db/Classes.AutoBackup.h"
#include "db/DBEngine.Backup.h"
#include "platform/SqlEngine.h"
#include "support/FileHash.h"
#include "support/TempDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

QStringList Entries(const QString &folder)
{
    // Hidden and system entries are listed too, so a leftover temporary file in the backups folder
    // cannot slip past.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Expenses enough for a file of a few megabytes, written through plain SQLite; connections closed.
void Fill(TTempDatabase &temp, int count)
{
    char *error = nullptr;
    // The recursive CTE inserts count expenses with dates cycling over 3650 days; 40 random bytes
    // shown as hex give each row 80 characters of bulk.
    const QByteArray sql = QStringLiteral(
                               "INSERT INTO CashTypes(ID, Name) VALUES(1, 'Наличные');"
                               "INSERT INTO ExpenseTypes(ID, Name) VALUES(1, 'Еда');"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO Expenses(OperationDate, TypeID, CashTypeID, SumValue, Description) "
                               "SELECT date('2016-01-01', '+' || (i % 3650) || ' days'), 1, 1, i, hex(randomblob(40)) FROM n")
                               .arg(count)
                               .toUtf8();
    // ASSERT inside a void helper returns only from Fill, so a failed insert is reported but the
    // calling test carries on.
    ASSERT_EQ(sqlite3_exec(temp.Connection().Handle(), sql.constData(), nullptr, nullptr, &error), SQLITE_OK) << error;
    temp.Connection().Close();
}

class AutoBackupTest : public ::testing::Test
{
protected:
    QString Live() const { return FTemp.Path(); }
    QString Folder() const { return BackupsFolder(Live()); }

    TTempDatabase FTemp;
    // A fixed moment keeps backup file names and the once-a-day rule independent of the real
    // clock.
    const QDateTime FNow = QDateTime(QDate(2024, 5, 15), QTime(8, 30));
};

TEST_F(AutoBackupTest, TheDaysCopyIsMadeOnceAndRotationFollows)
{
    Fill(FTemp, 100);
    // Copies of ten days ago: rotation keeps only the newest of that week.
    const QString old1 = MakeBackup(Live(), FNow.addDays(-10));
    // Two copies a minute apart from the same old week; with default counts rotation must delete
    // the older one and keep the newer.
    const QString old2 = MakeBackup(Live(), FNow.addDays(-10).addSecs(60));

    TAutoBackup backups(Live(), TBackupCounts{});
    // A pause far beyond the test's time: Wait ends it.
    backups.SetPause(600000);
    QVector<TBackupResult> ended;
    backups.OnFinished = [&](const TBackupResult &result) { ended << result; };
    ASSERT_TRUE(backups.StartIfDue(FNow));
    EXPECT_FALSE(backups.Start(FNow)) << "one copy at a time";
    QElapsedTimer waited;
    waited.start();
    backups.Wait();
    EXPECT_LT(waited.elapsed(), 60000);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended[0].Error, QString());
    // The file name is built from FNow's date and time to the second.
    EXPECT_EQ(QFileInfo(ended[0].Path).fileName(), "tallyset-2024-05-15-083000.mdb");
    EXPECT_EQ(CountOperations(ended[0].Path), 100);
    EXPECT_FALSE(QFileInfo::exists(old1));
    EXPECT_TRUE(QFileInfo::exists(old2));

    // One hour later is still the same day, so no copy starts; the next day one does.
    EXPECT_FALSE(backups.StartIfDue(FNow.addSecs(3600))) << "the day has its copy";
    EXPECT_TRUE(backups.StartIfDue(FNow.addDays(1)));
    backups.Wait();
    EXPECT_EQ(ended.size(), 2);
    // The end was reported from Wait; the queued report that follows is not a second one.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.size(), 2);
    // Three copies remain: the kept old one and the two made here.
    EXPECT_EQ(ListBackups(Folder(), false).size(), 3);

    TAutoBackup missing(FTemp.Folder() + "/none.mdb", TBackupCounts{});
    EXPECT_FALSE(missing.StartIfDue(FNow)) << "no file, no copy";
}

TEST_F(AutoBackupTest, AFailedCopyGivesItsReasonAndTouchesNothing)
{
    Fill(FTemp, 100);
    // A file where the folder should be: the folder cannot be made, whoever runs the test.
    QFile blocker(Folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray hash = FileHash(Live());

    TAutoBackup backups(Live(), TBackupCounts{});
    QVector<TBackupResult> ended;
    backups.OnFinished = [&](const TBackupResult &result) { ended << result; };
    ASSERT_TRUE(backups.StartIfDue(FNow));
    backups.Wait();
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended[0].Path, QString());
    EXPECT_TRUE(ended[0].Error.contains(Folder())) << ended[0].Error.toStdString();
    // CopyNow reports the same failure by throwing EBackupError. The live file's hash and the
    // blocking file must stay as they were.
    EXPECT_THROW(backups.CopyNow(FNow), EBackupError);
    EXPECT_EQ(FileHash(Live()), hash);
    EXPECT_TRUE(QFileInfo(Folder()).isFile());
}

TEST_F(AutoBackupTest, ACancelledCopyLeavesNoHalfCopy)
{
    // 30000 rows make the copy slow enough for Cancel to land while it runs; each attempt uses
    // another day, so file names differ.
    Fill(FTemp, 30000);
    for (int attempt = 0; attempt < 3; ++attempt) {
        TAutoBackup backups(Live(), TBackupCounts{});
        QVector<TBackupResult> ended;
        backups.OnFinished = [&](const TBackupResult &result) { ended << result; };
        ASSERT_TRUE(backups.Start(FNow.addDays(attempt)));
        backups.Cancel();
        ASSERT_EQ(ended.size(), 1);
        // Stopped in the middle, or just done: either nothing or a whole copy, and never a temporary file.
        for (const QString &name : Entries(Folder())) {
            ASSERT_TRUE(name.startsWith("tallyset-")) << name.toStdString();
            EXPECT_EQ(DatabaseProblems(QDir(Folder()).filePath(name)), QStringList());
        }
        // A cancelled copy reports no path, and a copy that finished before the cancel reports its
        // path.
        EXPECT_EQ(ended[0].Cancelled, ended[0].Path.isEmpty());
    }
    // The destructor cancels too, also in a pause, and waits.
    {
        TAutoBackup backups(Live(), TBackupCounts{});
        backups.SetPause(600000);
        // The destructor must cancel and wait without calling OnFinished. The events processed
        // after the block would deliver any queued report, which this callback would fail.
        backups.OnFinished = [](const TBackupResult &) { ADD_FAILURE() << "no report from a destroyed object"; };
        ASSERT_TRUE(backups.Start(FNow.addDays(5)));
    }
    QCoreApplication::processEvents();
    for (const QString &name : Entries(Folder()))
        EXPECT_TRUE(name.startsWith("tallyset-")) << name.toStdString();
}

TEST_F(AutoBackupTest, DamageIsAFileThatIsNoDatabaseOrFailsTheQuickCheck)
{
    Fill(FTemp, 20000);
    EXPECT_EQ(DatabaseDamage(Live()), QString());
    // An absent file counts as no damage, just like an intact one.
    EXPECT_EQ(DatabaseDamage(FTemp.Folder() + "/missing.mdb"), QString());

    const QString text = FTemp.Folder() + "/text.mdb";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();
    EXPECT_EQ(DatabaseDamage(text), "файл не является базой данных");

    // Garbage over pages in the middle of the expenses' tree.
    const QString broken = FTemp.Folder() + "/broken.mdb";
    ASSERT_TRUE(QFile::copy(Live(), broken));
    QFile pages(broken);
    ASSERT_TRUE(pages.open(QIODevice::ReadWrite));
    const qint64 pageSize = DatabasePageSize(Live());
    // The first 64 bytes of four pages from the middle page on are overwritten. For a 400-page
    // file that is pages 200 to 203.
    for (qint64 page = pages.size() / pageSize / 2; page < pages.size() / pageSize / 2 + 4; ++page) {
        pages.seek(page * pageSize);
        pages.write(QByteArray(64, char(0x7f)));
    }
    pages.close();
    EXPECT_NE(DatabaseDamage(broken), QString());
}

TEST_F(AutoBackupTest, TheNewestSoundCopyIsOffered)
{
    Fill(FTemp, 50);
    EXPECT_EQ(NewestSoundBackup(Live()).Path, QString());
    const QString sound = MakeBackup(Live(), FNow.addDays(-2));
    MakeBackup(Live(), FNow.addDays(-3));
    // Newer, but damaged: no database at all.
    QFile damaged(QDir(Folder()).filePath(BackupFileName(FNow.addDays(-1))));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a database");
    damaged.close();

    const TBackupInfo newest = NewestSoundBackup(Live());
    EXPECT_EQ(newest.Path, sound);
    EXPECT_EQ(newest.Operations, 50);
}

} // namespace
