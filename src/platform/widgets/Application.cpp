/*
 * Routes every event delivery through a try block so that an exception thrown by a handler reaches
 * the user as an error message instead of leaving Qt's event loop. HandleException reads the
 * active exception, ShowException displays it, and g_ShowingError keeps an error raised while a
 * message is up from opening a second one.
 */
#include "platform/widgets/Application.h"

#include "platform/Dialogs.h"
#include "platform/Exception.h"

#include <QScopedValueRollback>
#include <exception>

namespace {

// True while ShowException is displaying a message; errors arriving then go to qWarning.
bool g_ShowingError = false;

} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    return GuardedNotify(*this, receiver, event);
}

bool TApplication::GuardedNotify(QApplication &application, QObject *receiver, QEvent *event)
{
    try {
        // The qualified call reaches QApplication's notify directly, avoiding recursion into
        // TApplication::notify; false after an error reports the event as unhandled.
        return application.QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return false;
    }
}

QString TApplication::Title()
{
    return ApplicationTitle();
}

void TApplication::SetTitle(const QString &title)
{
    SetApplicationTitle(title);
}

void TApplication::HandleException()
{
    QString text;
    try {
        // Rethrowing needs an active exception, so this may be called only from inside a catch
        // block.
        throw;
    } catch (const Exception &e) {
        text = e.Message();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Неизвестная ошибка");
    }
    ShowException(text);
}

void TApplication::ShowException(const QString &text)
{
    if (g_ShowingError) {
        qWarning("%s", qUtf8Printable(text));
        return;
    }
    // Restored when this scope ends, even when showing throws.
    const QScopedValueRollback<bool> showing(g_ShowingError, true);
    try {
        DialogHook().ShowMessage(ApplicationTitle(), text, TMsgDlgType::mtError);
    } catch (...) {
        qWarning("%s", qUtf8Printable(text));
    }
}
