/*
 * Checks that TApplication turns exceptions escaping event handlers into error boxes captioned
 * with the application title, and that the program then goes on. GuardedNotify is called directly
 * with a TThrower, whose user event number selects an EDatabaseError, a std::runtime_error or a
 * thrown int. Recording dialog hooks capture the boxes shown. Further tests check that a failure
 * while a box is up opens no second box, and that Guarded works with member functions and lambdas.
 * A full run is tested by starting this binary again as a child: g_Child detects it before main,
 * runs a real event loop and prints the recorded boxes for the parent to compare.
 */
#include "platform/widgets/Application.h"

#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "support/RecordingDialogHook.h"

#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Throws from its event handler for user events: the kind of error chosen by the event's number.
class TThrower : public QObject
{
protected:
    // User, User + 1 and User + 2 select the three kinds of throw; any other event goes to
    // QObject.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw EDatabaseError(QStringLiteral("Нет связи с базой данных"));
        if (e->type() == QEvent::Type(QEvent::User + 1))
            throw std::runtime_error("disk full");
        if (e->type() == QEvent::Type(QEvent::User + 2))
            throw 42;
        return QObject::event(e);
    }
};

// GuardedNotify takes a QApplication, so the core instance is cast to one.
QApplication &App()
{
    return *static_cast<QApplication *>(QCoreApplication::instance());
}

// The child run: a real TApplication whose event loop meets two errors and goes on.
int RunApplicationChild()
{
    // QApplication keeps references to argc and argv, so they are static and outlive it.
    static int argc = 1;
    static char name[] = "tallyset-child";
    static char *argv[] = {name, nullptr};
    auto hook = std::make_shared<TRecordingDialogHook>();
    bool wentOn = false;
    {
        TApplication app(argc, argv);
        TApplication::SetTitle(QStringLiteral("Tallyset 1.0"));
        SetDialogHook(hook);
        TThrower thrower;
        // The posted event throws a database error and the zero timer throws runtime_error. The 20
        // ms timer then records that the loop survived both, and quits.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTimer::singleShot(0, [] { throw std::runtime_error("timer failed"); });
        QTimer::singleShot(20, [&] {
            wentOn = true;
            QCoreApplication::quit();
        });
        app.exec();
        // The hook is removed while app still exists.
        SetDialogHook(nullptr);
    }
    // Each box is printed as caption|text|type, the format the parent expects.
    for (const TRecordedDialog &r : hook->Records())
        std::printf("%s|%s|%d\n", qUtf8Printable(r.Caption), qUtf8Printable(r.Text), int(r.Type));
    std::printf("went on: %d\n", wentOn ? 1 : 0);
    return 0;
}

// Runs before main when the test starts itself as the child.
const int g_Child = [] {
    // This runs during static initialisation, so the child never reaches gtest's main. _Exit skips
    // static destructors and atexit handlers, which is why stdout is flushed first.
    if (qEnvironmentVariable("TALLYSET_APPLICATION_CHILD") != QLatin1String("1"))
        return 0;
    const int rc = RunApplicationChild();
    std::fflush(stdout);
    std::_Exit(rc);
}();

class Application : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saves the title and sets a known one for the caption checks; TearDown restores it.
        FTitle = ApplicationTitle();
        TApplication::SetTitle(QStringLiteral("Tallyset 1.0"));
    }
    void TearDown() override { SetApplicationTitle(FTitle); }

private:
    QString FTitle;
};

} // namespace

TEST_F(Application, EscapedErrorsAreShownWithTheirText)
{
    struct TCase
    {
        int Offset;
        QString Text;
    };
    // An int carries no message, so offset 2 expects the fixed generic text.
    for (const TCase &c : {TCase{0, "Нет связи с базой данных"}, TCase{1, "disk full"}, TCase{2, "Неизвестная ошибка"}}) {
        TRecordedDialogs dialogs;
        TThrower thrower;
        QEvent event(QEvent::Type(QEvent::User + c.Offset));
        // False is returned when the handler threw.
        EXPECT_FALSE(TApplication::GuardedNotify(App(), &thrower, &event));
        ASSERT_EQ(dialogs->Count(), 1);
        EXPECT_EQ(dialogs->Last().Text, c.Text);
        EXPECT_EQ(dialogs->Last().Caption, "Tallyset 1.0");
        EXPECT_EQ(dialogs->Last().Type, TMsgDlgType::mtError);
    }
}

TEST_F(Application, EventsWithoutErrorsPassUnchanged)
{
    class TReceiver : public QObject
    {
    public:
        int Seen = 0;

    protected:
        bool event(QEvent *e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            ++Seen;
            return true;
        }
    };
    TRecordedDialogs dialogs;
    TReceiver receiver;
    QEvent handled(QEvent::User);
    // Without an error, the handler's own true is returned.
    EXPECT_TRUE(TApplication::GuardedNotify(App(), &receiver, &handled));
    EXPECT_EQ(receiver.Seen, 1);
    EXPECT_EQ(dialogs->Count(), 0);
}

TEST_F(Application, ErrorWhileAnErrorIsShownGoesToTheLog)
{
    // A hook whose box meets another failing event, as a nested event loop would.
    class TNestingHook : public TRecordingDialogHook
    {
    public:
        // The nested notify throws a database error while this box is up. Only "disk full" is
        // expected, so that inner error shows no box.
        void ShowMessage(const QString &caption, const QString &text, TMsgDlgType type) override
        {
            TRecordingDialogHook::ShowMessage(caption, text, type);
            TThrower thrower;
            QEvent event(QEvent::User);
            TApplication::GuardedNotify(App(), &thrower, &event);
        }
    };
    auto hook = std::make_shared<TNestingHook>();
    TScopedDialogHook install(hook);
    TThrower thrower;
    QEvent event(QEvent::Type(QEvent::User + 1));
    TApplication::GuardedNotify(App(), &thrower, &event);
    EXPECT_EQ(hook->Texts(), QStringList{"disk full"});

    // Once the first box has closed, the same error shows a box again.
    TApplication::GuardedNotify(App(), &thrower, &event);
    EXPECT_EQ(hook->Count(), 2) << "the next error is shown again";
}

TEST_F(Application, GuardedCallsTheHandlerAndShowsWhatEscapesIt)
{
    struct TForm
    {
        int Saved = 0;
        void Save(int count) { Saved += count; }
        void Fail() { throw EDatabaseError(QStringLiteral("Запись не найдена")); }
    } form;
    TRecordedDialogs dialogs;
    // Guarded takes a member function, its object and arguments, or a callable; a call that
    // succeeds shows nothing.
    Guarded(&TForm::Save, &form, 2);
    EXPECT_EQ(form.Saved, 2);
    EXPECT_EQ(dialogs->Count(), 0);

    Guarded(&TForm::Fail, &form);
    Guarded([] { throw std::runtime_error("disk full"); });
    EXPECT_EQ(dialogs->Texts(), (QStringList{"Запись не найдена", "disk full"}));
    EXPECT_EQ(dialogs->Last().Type, TMsgDlgType::mtError);
}

TEST_F(Application, RunningProgramShowsErrorsAndGoesOn)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TALLYSET_APPLICATION_CHILD", "1");
    child.setProcessEnvironment(env);
    // This starts the same binary; the variable makes g_Child run the child.
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const int error = int(TMsgDlgType::mtError);
    // The boxes appear in the order the errors were raised, followed by proof that the loop went
    // on.
    EXPECT_EQ(out, QString("Tallyset 1.0|Нет связи с базой данных|%1\n"
                           "Tallyset 1.0|timer failed|%1\n"
                           "went on: 1\n")
                       .arg(error));
}
