#pragma once

#include "db/DBEngine.Backup.h"

#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

// The progress of a long copy or restore: a window-modal progress box that
// appears only when the work lasts longer than a moment; its "Отмена" button
// stops the work (the callback then answers false).
class TCopyProgressWindow
{
public:
    TCopyProgressWindow(QWidget *parent, const QString &text);
    ~TCopyProgressWindow();
    TCopyProgressWindow(const TCopyProgressWindow &) = delete;
    TCopyProgressWindow &operator=(const TCopyProgressWindow &) = delete;

    // The callback to hand to the copy; valid while this object lives.
    TCopyProgress Callback();
    QProgressDialog *Dialog() const { return FDialog.get(); }

private:
    std::unique_ptr<QProgressDialog> FDialog;
};
