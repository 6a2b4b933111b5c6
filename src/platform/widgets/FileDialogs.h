#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// A question for a file name: the caption, the folder or file offered, the
// name filters ("CSV (*.csv)") and the one selected at first.
struct TFileRequest
{
    QString Caption;
    QString Path;
    QStringList Filters;
    QString SelectedFilter;
};

// The answer: the file chosen, empty for Cancel, and the filter chosen with it.
struct TFileAnswer
{
    QString Path;
    QString SelectedFilter;
};

// Every "open" and "save as" question goes through one replaceable function,
// so tests answer it; the default shows Qt's file dialogs (a save asks before
// replacing a file).
using TFileDialogFunc = std::function<TFileAnswer(QWidget *parent, const TFileRequest &request)>;

TFileAnswer AskOpenFileName(QWidget *parent, const TFileRequest &request);
TFileAnswer AskSaveFileName(QWidget *parent, const TFileRequest &request);

// Install a replacement (nullptr: Qt's dialogs again); each returns the one before.
TFileDialogFunc SetOpenFileDialog(TFileDialogFunc dialog);
TFileDialogFunc SetSaveFileDialog(TFileDialogFunc dialog);
