/*
 * Guards the database file over one run of the program. Start checks the file before any
 * connection: on damage it offers the newest sound copy and can restore it, and then it lets
 * `FBackups` begin the day's copy. Close makes a final copy with a progress window only when the
 * change count exceeds `FChangesSaved`; otherwise it waits for a copy still running. Failures of
 * background copies arrive through `OnFinished`, and those of the final copy come directly. Both
 * go to ReportFailure, which shows each distinct text once per run.
 */
#include "app/DatabaseStart.h"

#include "app/CopyProgressWindow.h"
#include "db/Utils.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

// The default clock is the system time. Start, OfferRestore, Close and Rotate all ask it for the
// time.
std::function<QDateTime()> TDatabaseKeeper::Now = [] { return QDateTime::currentDateTime(); };

namespace {

QString CopyTimeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

void ShowError(const QString &text)
{
    // Errors are shown through the dialog hook rather than a message box created here.
    DialogHook().ShowMessage(ApplicationTitle(), text, TMsgDlgType::mtError);
}

} // namespace

// The rotation counts come from the settings file. `SetPause` delays the start-up copy, and
// `OnFinished` routes the errors of background copies to ReportFailure.
TDatabaseKeeper::TDatabaseKeeper(const QString &databasePath, const QString &iniFileName, QObject *parent)
    : QObject(parent), FBackups(databasePath, ReadBackupCounts(iniFileName))
{
    FBackups.SetPause(c_StartCopyPauseMs);
    FBackups.OnFinished = [this](const TBackupResult &result) {
        if (!result.Error.isEmpty())
            ReportFailure(result.Error);
    };
}

TDatabaseKeeper::~TDatabaseKeeper()
{
    // The hook is cleared so the backup object holds no lambda that captures this destroyed
    // object.
    FBackups.OnFinished = nullptr;
}

bool TDatabaseKeeper::Start()
{
    // An empty text means the file is sound, and only then is no question asked.
    const QString damage = DatabaseDamage(DatabasePath());
    if (!damage.isEmpty() && !OfferRestore(damage))
        return false;
    // The day's copy begins only once the file is sound or has been restored.
    FBackups.StartIfDue(Now());
    return true;
}

bool TDatabaseKeeper::OfferRestore(const QString &damage)
{
    const QString path = QDir::toNativeSeparators(DatabasePath());
    const TBackupInfo backup = NewestSoundBackup(DatabasePath());
    // An empty path means no sound copy exists, so there is nothing to offer.
    if (backup.Path.isEmpty()) {
        ShowError(QStringLiteral("Файл базы данных %1 повреждён: %2.\n\n"
                                 "Исправной резервной копии для него нет. Файл оставлен как есть, "
                                 "программа открыта без базы данных.")
                      .arg(path, damage));
        return false;
    }
    const QString question =
        QStringLiteral("Файл базы данных %1 повреждён: %2.\n\n"
                       "Восстановить базу из последней исправной резервной копии от %3 (операций: %4)? "
                       "Повреждённый файл будет сохранён в папке резервных копий.\n\n"
                       "«Нет» — оставить файл как есть и открыть программу без базы данных.")
            .arg(path, damage, CopyTimeText(backup.Time), QLocale().toString(backup.Operations));
    if (!QuestionDlg(question))
        return false;
    try {
        // A restore failure is shown and yields false, which leaves the program starting without a
        // database.
        RestoreDatabase(backup.Path, DatabasePath(), Now());
    } catch (const EBackupError &e) {
        ShowError(e.Message());
        return false;
    }
    Rotate();
    return true;
}

void TDatabaseKeeper::Close(qint64 changeCount, QWidget *progressParent)
{
    // With no change since the last saved copy, or no file on disk, no new copy is made; the
    // method only waits for a copy still running.
    if (changeCount <= FChangesSaved || !QFileInfo::exists(DatabasePath())) {
        FBackups.Wait();
        return;
    }
    // A copy begun earlier holds an older state: this one supersedes it.
    FBackups.Cancel();
    TCopyProgressWindow progress(progressParent, QStringLiteral("Сохраняется резервная копия базы данных..."));
    try {
        FBackups.CopyNow(Now(), progress.Callback());
        // The count is recorded only after the copy succeeds, so a cancelled or failed copy leaves
        // the changes counted as unsaved.
        FChangesSaved = changeCount;
    } catch (const EBackupCancelled &) {
    } catch (const EBackupError &e) {
        ReportFailure(e.Message());
    }
}

void TDatabaseKeeper::Rotate()
{
    FBackups.Rotate(Now());
}

void TDatabaseKeeper::ReportFailure(const QString &text)
{
    // `FSaid` keeps every text shown in this run, so a repeated failure such as a full disk is
    // shown only once.
    if (FSaid.contains(text))
        return;
    FSaid.insert(text);
    DialogHook().ShowMessage(ApplicationTitle(),
                             QStringLiteral("%1\n\nРабота продолжается, сама база данных не изменена.")
                                 .arg(text),
                             TMsgDlgType::mtWarning);
}
