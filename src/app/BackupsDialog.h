#pragma once

#include "db/Classes.Backups.h"

#include <QDialog>
#include <QUrl>
#include <QVector>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class TDatabaseKeeper;

// "Резервные копии": the copies in the backups folder of the database, newest
// first, with date, time, size and the number of operations. A copy can be
// made now, a chosen one put in place of the database (after a question and a
// copy of the current file), and the folder opened on the desktop. Long copies
// show progress and can be cancelled. Errors are said through the dialog hook;
// the window stays open.
class TFBackups : public QDialog
{
    Q_OBJECT
public:
    // `afterRestore` rereads every view of the program on the restored file.
    TFBackups(TDatabaseKeeper &keeper, std::function<void()> afterRestore, QWidget *parent = nullptr);
    ~TFBackups() override;

    // Opens a folder on the desktop; replaceable in tests.
    static std::function<bool(const QUrl &)> OpenUrl;

    // Shows the window modally; returns when it is closed.
    static void Execute(TDatabaseKeeper &keeper, std::function<void()> afterRestore, QWidget *parent = nullptr);

    // Rereads the folder; the copy at `selectPath` (else the newest) becomes current.
    void Reload(const QString &selectPath = QString());
    const QVector<TBackupInfo> &Copies() const { return FCopies; }

    void btBackupClick();
    void btRestoreClick();
    void btOpenFolderClick();

    QLabel *lbFolder = nullptr;
    QTreeWidget *tvCopies = nullptr;
    QPushButton *btBackup = nullptr;
    QPushButton *btRestore = nullptr;
    QPushButton *btOpenFolder = nullptr;
    QPushButton *btClose = nullptr;

private:
    // The copy of the current row, or nullptr.
    const TBackupInfo *Current() const;
    void UpdateButtons();

    TDatabaseKeeper &FKeeper;
    std::function<void()> FAfterRestore;
    QVector<TBackupInfo> FCopies;
};

// A size in bytes as the dialog shows it: "512 байт", "48 КБ", "12,4 МБ".
QString BackupSizeText(qint64 bytes);
