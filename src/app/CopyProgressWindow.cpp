/*
 * Wraps a QProgressDialog for long backup copies and restores. The dialog stays hidden for a short
 * delay and then appears window-modal. `Callback` returns a closure that scales done/total onto
 * the dialog's range and answers false once "Отмена" was pressed. The closure holds a raw pointer
 * to the dialog.
 */
#include "app/CopyProgressWindow.h"

#include <QProgressDialog>

namespace {

// Resolution of the bar: progress is mapped onto 0..1000.
const int c_Steps = 1000;
// Milliseconds of work before the box appears.
const int c_ShowAfterMs = 700;

} // namespace

TCopyProgressWindow::TCopyProgressWindow(QWidget *parent, const QString &text)
    : FDialog(std::make_unique<QProgressDialog>(text, QStringLiteral("Отмена"), 0, c_Steps, parent))
{
    FDialog->setObjectName(QStringLiteral("FCopyProgress"));
    FDialog->setWindowTitle(QStringLiteral("Резервные копии"));
    FDialog->setWindowModality(Qt::WindowModal);
    FDialog->setMinimumDuration(c_ShowAfterMs);
    FDialog->setAutoReset(false);
    FDialog->setAutoClose(false);
    FDialog->setValue(0);
}

TCopyProgressWindow::~TCopyProgressWindow() = default;

TCopyProgress TCopyProgressWindow::Callback()
{
    QProgressDialog *dialog = FDialog.get();
    return [dialog](qint64 done, qint64 total) {
        if (total > 0)
            dialog->setValue(int(qBound(qint64(0), done * c_Steps / total, qint64(c_Steps - 1))));
        return !dialog->wasCanceled();
    };
}
