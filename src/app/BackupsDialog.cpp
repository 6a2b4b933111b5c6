/*
 * A modal dialog that lists the copies in the database's backups folder. From it the user can make
 * a copy now, restore the chosen one, or open the folder. Reload rebuilds the copy list and the
 * tree together, so a tree row's index is its index in FCopies, and Current depends on that. A
 * restore first waits for the keeper's running copy, then restores with progress. After that it
 * calls Rotate on the keeper and the after-restore callback, then reloads and reports.
 */
#include "app/BackupsDialog.h"

#include "app/CopyProgressWindow.h"
#include "app/DatabaseStart.h"
#include "db/Utils.h"
#include "platform/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Replaceable hook for opening the folder. If it is set empty, btOpenFolderClick reports that the
// folder could not be opened.
std::function<bool(const QUrl &)> TFBackups::OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

namespace {

// Column indices used for the header, the cell texts and the right alignment of sizes and counts.
enum TColumn { colDate, colTime, colSize, colOperations };

void ShowMessage(const QString &text, TMsgDlgType type)
{
    DialogHook().ShowMessage(ApplicationTitle(), text, type);
}

QString MomentText(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace

// Below 1024 bytes it shows bytes. Below 1 MB it shows kilobytes rounded to the nearest: 1536
// gives (1536 + 512) / 1024 = 2 КБ. Above that it shows megabytes with one decimal: 1572864 gives
// 1,5 or 1.5 МБ, depending on the locale.
QString BackupSizeText(qint64 bytes)
{
    const QLocale locale;
    if (bytes < 1024)
        return QStringLiteral("%1 байт").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 КБ").arg(locale.toString((bytes + 512) / 1024));
    return QStringLiteral("%1 МБ").arg(locale.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1));
}

TFBackups::TFBackups(TDatabaseKeeper &keeper, std::function<void()> afterRestore, QWidget *parent)
    : QDialog(parent), FKeeper(keeper), FAfterRestore(std::move(afterRestore))
{
    setObjectName(QStringLiteral("FBackups"));
    setWindowTitle(QStringLiteral("Резервные копии"));
    setModal(true);

    auto *intro = new QLabel(QStringLiteral("Tallyset сохраняет копию базы данных при первом запуске за день и при "
                                            "выходе, если данные менялись. Выберите копию, чтобы вернуть базу "
                                            "к её состоянию."),
                             this);
    intro->setObjectName(QStringLiteral("lbIntro"));
    intro->setWordWrap(true);

    tvCopies = new QTreeWidget(this);
    tvCopies->setObjectName(QStringLiteral("tvCopies"));
    tvCopies->setHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Размер"),
                               QStringLiteral("Операций")});
    tvCopies->setRootIsDecorated(false);
    tvCopies->setUniformRowHeights(true);
    tvCopies->setAlternatingRowColors(true);
    tvCopies->setSelectionMode(QAbstractItemView::SingleSelection);
    tvCopies->setAllColumnsShowFocus(true);
    tvCopies->header()->setStretchLastSection(true);
    tvCopies->header()->setSectionsMovable(false);
    tvCopies->headerItem()->setTextAlignment(colSize, Qt::AlignRight | Qt::AlignVCenter);
    tvCopies->headerItem()->setTextAlignment(colOperations, Qt::AlignRight | Qt::AlignVCenter);
    tvCopies->setColumnWidth(colDate, 110);
    tvCopies->setColumnWidth(colTime, 90);
    tvCopies->setColumnWidth(colSize, 100);
    tvCopies->setMinimumWidth(400);
    // Moving the selection re-enables the buttons, and a double-click on a row acts like the
    // restore button.
    connect(tvCopies, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(tvCopies, &QTreeWidget::itemDoubleClicked, this, [this] { btRestoreClick(); });

    lbFolder = new QLabel(this);
    lbFolder->setObjectName(QStringLiteral("lbFolder"));
    lbFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbFolder->setWordWrap(true);
    lbFolder->setForegroundRole(QPalette::PlaceholderText);
    // The folder text is set once here and is not refreshed by Reload.
    lbFolder->setText(QStringLiteral("Папка: %1").arg(QDir::toNativeSeparators(BackupsFolder(FKeeper.DatabasePath()))));

    // With autoDefault off, a focused button does not become the dialog's default, so Enter does
    // not start a restore or a copy.
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    btRestore = button("btRestore", QStringLiteral("Восстановить..."));
    btBackup = button("btBackup", QStringLiteral("Создать копию"));
    btOpenFolder = button("btOpenFolder", QStringLiteral("Открыть папку"));
    btClose = button("btClose", QStringLiteral("Закрыть"));
    connect(btRestore, &QPushButton::clicked, this, [this] { btRestoreClick(); });
    connect(btBackup, &QPushButton::clicked, this, [this] { btBackupClick(); });
    connect(btOpenFolder, &QPushButton::clicked, this, [this] { btOpenFolderClick(); });
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *side = new QVBoxLayout;
    side->addWidget(btRestore);
    side->addSpacing(12);
    side->addWidget(btBackup);
    side->addWidget(btOpenFolder);
    side->addStretch();
    side->addWidget(btClose);

    auto *middle = new QHBoxLayout;
    middle->addWidget(tvCopies, 1);
    middle->addSpacing(4);
    middle->addLayout(side);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(intro);
    layout->addSpacing(4);
    layout->addLayout(middle, 1);
    layout->addWidget(lbFolder);

    resize(600, 380);
    // Fills the list before the dialog is shown.
    Reload();
}

TFBackups::~TFBackups() = default;

void TFBackups::Execute(TDatabaseKeeper &keeper, std::function<void()> afterRestore, QWidget *parent)
{
    TFBackups dialog(keeper, std::move(afterRestore), parent);
    dialog.exec();
}

void TFBackups::Reload(const QString &selectPath)
{
    // FCopies and the tree are rebuilt together in the same order; Current maps a row back to a
    // copy by that order.
    FCopies = ListBackups(BackupsFolder(FKeeper.DatabasePath()), true);
    tvCopies->clear();
    const QLocale locale;
    QTreeWidgetItem *current = nullptr;
    for (const TBackupInfo &copy : FCopies) {
        auto *item = new QTreeWidgetItem(tvCopies);
        item->setText(colDate, copy.Time.toString(QStringLiteral("dd.MM.yyyy")));
        item->setText(colTime, copy.Time.toString(QStringLiteral("HH:mm:ss")));
        item->setText(colSize, BackupSizeText(copy.Size));
        item->setText(colOperations, copy.Operations >= 0 ? locale.toString(copy.Operations)
                                                          : QStringLiteral("не читается"));
        item->setTextAlignment(colSize, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(colOperations, Qt::AlignRight | Qt::AlignVCenter);
        if (copy.Operations < 0)
            item->setForeground(colOperations, QColor(0xA0, 0x30, 0x30));
        // The first row is chosen unless a copy's path matches selectPath. With the default empty
        // selectPath, the first row stays chosen.
        if (!current || copy.Path == selectPath)
            current = item;
    }
    if (current)
        tvCopies->setCurrentItem(current);
    UpdateButtons();
}

const TBackupInfo *TFBackups::Current() const
{
    // With no current item the index is -1, which gives nullptr. The pointer points into FCopies,
    // so the next Reload invalidates it.
    const int row = tvCopies->indexOfTopLevelItem(tvCopies->currentItem());
    return row >= 0 && row < FCopies.size() ? &FCopies[row] : nullptr;
}

void TFBackups::UpdateButtons()
{
    btRestore->setEnabled(Current() != nullptr);
    // A copy can be made only while the database file exists.
    btBackup->setEnabled(QFileInfo::exists(FKeeper.DatabasePath()));
}

void TFBackups::btBackupClick()
{
    // On cancel it returns without a message. On a copy error it shows the message and leaves the
    // list as it was. On success it reloads with the new copy selected.
    TCopyProgressWindow progress(this, QStringLiteral("Создаётся резервная копия базы данных..."));
    QString path;
    try {
        path = FKeeper.Backups().CopyNow(TDatabaseKeeper::Now(), progress.Callback());
    } catch (const EBackupCancelled &) {
        return;
    } catch (const EBackupError &e) {
        ShowMessage(e.Message(), TMsgDlgType::mtError);
        return;
    }
    Reload(path);
}

void TFBackups::btRestoreClick()
{
    const TBackupInfo *chosen = Current();
    if (!chosen)
        return;
    // Taken by value because every Reload below replaces FCopies and would leave `chosen`
    // dangling.
    const TBackupInfo copy = *chosen;
    const QString operations = copy.Operations >= 0
                                   ? QStringLiteral(" (операций: %1)").arg(QLocale().toString(copy.Operations))
                                   : QString();
    // Declining returns with nothing changed and no copy made.
    if (!QuestionDlg(QStringLiteral("Восстановить базу данных из копии от %1%2?\n\n"
                                    "Текущее содержимое базы будет сохранено в новой резервной копии, "
                                    "а затем заменено содержимым выбранной.")
                         .arg(MomentText(copy.Time), operations)))
        return;

    // The day's copy, if still being made, must not race the restore for the same name.
    FKeeper.Backups().Wait();
    TCopyProgressWindow progress(this, QStringLiteral("Восстанавливается база данных..."));
    QString safety;
    try {
        // The returned path names the copy made of the current contents; it may be empty.
        safety = RestoreDatabase(copy.Path, FKeeper.DatabasePath(), TDatabaseKeeper::Now(), progress.Callback());
    } catch (const EBackupCancelled &) {
        // After a cancel or an error the list is reloaded with the chosen copy still selected.
        ShowMessage(QStringLiteral("Восстановление отменено. Текущая база данных не изменена."),
                    TMsgDlgType::mtInformation);
        Reload(copy.Path);
        return;
    } catch (const EBackupError &e) {
        ShowMessage(e.Message(), TMsgDlgType::mtError);
        Reload(copy.Path);
        return;
    }
    // Hidden before the keeper work, the callback and the messages that follow, so the progress
    // window stays on screen only during the restore.
    progress.Dialog()->hide();
    FKeeper.Rotate();
    // The restore is already done, so an error from the callback is shown but still lets the
    // reload and the success message go ahead.
    try {
        if (FAfterRestore)
            FAfterRestore();
    } catch (const Exception &e) {
        ShowMessage(e.Message(), TMsgDlgType::mtError);
    }
    Reload(copy.Path);
    QString text = QStringLiteral("База данных восстановлена из копии от %1.").arg(MomentText(copy.Time));
    // Names the safety copy only when RestoreDatabase returned a path.
    if (!safety.isEmpty())
        text += QStringLiteral(" Прежнее содержимое сохранено в копии %1.").arg(QFileInfo(safety).fileName());
    ShowMessage(text, TMsgDlgType::mtInformation);
}

void TFBackups::btOpenFolderClick()
{
    const QString folder = BackupsFolder(FKeeper.DatabasePath());
    // The checks run in order: the folder is created when missing, then the hook is called. A
    // failed mkpath, an empty hook or a hook returning false all give the same error.
    if (!QDir().mkpath(folder) || !OpenUrl || !OpenUrl(QUrl::fromLocalFile(folder)))
        ShowMessage(QStringLiteral("Не удалось открыть папку %1.").arg(QDir::toNativeSeparators(folder)),
                    TMsgDlgType::mtError);
}
