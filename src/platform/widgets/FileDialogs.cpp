/*
 * Sends every open and save file question through one replaceable function per kind, and uses Qt's
 * static file dialogs when that slot is empty. Each slot is a function-local static, so it exists
 * on first use. The Set functions move the new function in and hand back the old one, so a caller
 * can put it back later.
 */
#include "platform/widgets/FileDialogs.h"

#include <QFileDialog>

namespace {

TFileDialogFunc &OpenDialog()
{
    static TFileDialogFunc dialog;
    return dialog;
}

TFileDialogFunc &SaveDialog()
{
    static TFileDialogFunc dialog;
    return dialog;
}

TFileAnswer QtFileDialog(QWidget *parent, const TFileRequest &request, bool save)
{
    TFileAnswer answer;
    // Seeding the answer with the requested filter makes Qt preselect it, and the dialog writes
    // the user's choice back through the pointer.
    answer.SelectedFilter = request.SelectedFilter;
    const QString filters = request.Filters.join(QStringLiteral(";;"));
    answer.Path = save ? QFileDialog::getSaveFileName(parent, request.Caption, request.Path, filters, &answer.SelectedFilter)
                       : QFileDialog::getOpenFileName(parent, request.Caption, request.Path, filters, &answer.SelectedFilter);
    return answer;
}

TFileDialogFunc Replace(TFileDialogFunc &slot, TFileDialogFunc dialog)
{
    TFileDialogFunc previous = std::move(slot);
    slot = std::move(dialog);
    return previous;
}

} // namespace

TFileAnswer AskOpenFileName(QWidget *parent, const TFileRequest &request)
{
    // An empty std::function tests false, so after SetOpenFileDialog(nullptr) the Qt dialog is
    // shown again.
    return OpenDialog() ? OpenDialog()(parent, request) : QtFileDialog(parent, request, false);
}

TFileAnswer AskSaveFileName(QWidget *parent, const TFileRequest &request)
{
    return SaveDialog() ? SaveDialog()(parent, request) : QtFileDialog(parent, request, true);
}

TFileDialogFunc SetOpenFileDialog(TFileDialogFunc dialog)
{
    return Replace(OpenDialog(), std::move(dialog));
}

TFileDialogFunc SetSaveFileDialog(TFileDialogFunc dialog)
{
    return Replace(SaveDialog(), std::move(dialog));
}
