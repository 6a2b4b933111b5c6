/*
 * Covers the side-panel notes frame: its starting layout, how its text survives the settings file,
 * how it treats line ends, and how its bottom grip resizes the frame-bar item that holds it. Some
 * tests build the frame alone, some put it in a TFrameBar between two frameless items, and the
 * last one runs it inside the main window across a restart. Grip drags are sent either to widgets
 * or to the window, so the mouse grab decides who gets them. MemorySettings is an in-memory
 * settings manager, so saved item heights can be read back without a file.
 */
#include "sidepanel/TaskBar.NotesFrame.h"

#include "app/Settings.h"
#include "sidepanel/Classes.FrameBar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

TEST(NotesFrame, StartsOnTheNotesTabWithItsTwoPages)
{
    // A fresh frame has two tabs, shows the notes page and holds no text, and its grip is a 4 px
    // strip with a vertical-resize cursor.
    TFNotesFrame frame;
    ASSERT_EQ(frame.sPageControl1->count(), 2);
    EXPECT_EQ(frame.sPageControl1->tabText(0), QStringLiteral("Заметки"));
    EXPECT_EQ(frame.sPageControl1->tabText(1), QStringLiteral("Календарь"));
    EXPECT_EQ(frame.sPageControl1->currentWidget(), frame.tsNotes);
    EXPECT_EQ(frame.mNotes->palette().color(QPalette::Base), QColor(255, 255, 230));
    EXPECT_EQ(frame.pnResize->height(), 4);
    EXPECT_EQ(frame.pnResize->cursor().shape(), Qt::SizeVerCursor);
    EXPECT_EQ(frame.Text(), QString());
}

// The notes go to the settings file at close and come back at the next start.
class NotesStoreTest : public ::testing::TestWithParam<QString>
{
protected:
    // Each parameter gets its own directory, and QTemporaryDir removes it when the fixture is
    // destroyed, so no run reads the file of another.
    QTemporaryDir Dir;
};

TEST_P(NotesStoreTest, TheTextSurvivesASaveAndALoad)
{
    // The inner block ends the first frame and settings object before the second pair is built on
    // the same file, the way a restart would.
    const QString ini = Dir.filePath(QStringLiteral("tallyset.ini"));
    {
        TFNotesFrame frame;
        frame.SetText(GetParam());
        ISettingsManagerPtr settings = TAppSetting::Create(ini);
        settings->SaveText(QStringLiteral("main"), QStringLiteral("notes"), frame.Text());
    }
    TFNotesFrame frame;
    ISettingsManagerPtr settings = TAppSetting::Create(ini);
    frame.SetText(settings->LoadText(QStringLiteral("main"), QStringLiteral("notes"), QString()));
    EXPECT_EQ(frame.Text(), GetParam());
    // Every '\n' starts a new block, so a text with n newlines has n + 1 blocks. For example, the
    // value with a leading and a trailing newline has 2 newlines and gives 3 blocks, the first and
    // last of them empty.
    EXPECT_EQ(frame.mNotes->document()->blockCount(), GetParam().count(QLatin1Char('\n')) + 1);
    // The first block never holds the '\r' of a CRLF, so the expected first line drops it. For "с
    // Windows\r\nдве строки" that leaves "с Windows".
    EXPECT_EQ(frame.mNotes->document()->findBlockByNumber(0).text(), GetParam().section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r')));
}

// Appends numbered lines until there are at least 100000 characters, then cuts to exactly 100000,
// so the cut can fall inside a line and leave no final newline. The lines hold quotes, '=' and
// ';', which have a meaning in an ini file.
QString LongNotes()
{
    QString text;
    for (int i = 0; text.size() < 100000; ++i)
        text += QStringLiteral("Строка %1: купить хлеба, молока; оплатить \"свет\" = 1 200,50 № 7\n").arg(i);
    text.truncate(100000);
    return text;
}

INSTANTIATE_TEST_SUITE_P(Texts, NotesStoreTest,
                         ::testing::Values(QStringLiteral("Купить хлеба\nОплатить интернет\n\nДень рождения 12.05"),
                                           QStringLiteral("\nпервая строка пустая и последняя тоже\n"),
                                           QStringLiteral("одна строка"), QStringLiteral("с Windows\r\nдве строки"),
                                           LongNotes()));

TEST(NotesFrame, CrLfLineEndsAreKeptAndEveryKindBreaksALine)
{
    TFNotesFrame frame;
    // A CRLF, a lone CR and a lone LF each end a block, giving 4 blocks. Because this text holds a
    // CRLF, Text() returns every break as CRLF.
    frame.SetText(QStringLiteral("a\r\nb\rc\nd"));
    EXPECT_EQ(frame.mNotes->document()->blockCount(), 4);
    EXPECT_EQ(frame.Text(), QStringLiteral("a\r\nb\r\nc\r\nd"));
    // With no CRLF in the text, the lone CR comes back as LF, along with the other break.
    frame.SetText(QStringLiteral("a\rb\nc"));
    EXPECT_EQ(frame.mNotes->document()->blockCount(), 3);
    EXPECT_EQ(frame.Text(), QStringLiteral("a\nb\nc"));
}

TEST(NotesFrame, TheGripOfAFrameWithoutAParentDoesNothing)
{
    TFNotesFrame frame;
    frame.resize(223, 208);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // A frame with no parent item has nothing to resize, so pressing its grip grabs no mouse and
    // the height stays at 208.
    QTest::mousePress(frame.pnResize, Qt::LeftButton, Qt::NoModifier, QPoint(20, 2));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QTest::mouseRelease(frame.pnResize, Qt::LeftButton, Qt::NoModifier, QPoint(20, 2));
    EXPECT_EQ(frame.height(), 208);
}

// Only SaveInteger and LoadInteger keep values, keyed by name alone with the section ignored.
// Every other load returns the default it is given, or false.
class MemorySettings : public ISettingsManager
{
public:
    QMap<QString, int> Integers;
    void SaveFormSetings(const QString &, QWidget *) override {}
    void LoadFormSettings(const QString &, QWidget *) override {}
    void SaveGridSettings(const QString &, const IGridColumns &) override {}
    void LoadGridSettings(const QString &, IGridColumns &) override {}
    void SaveDateTime(const QString &, const QString &, TDateTime) override {}
    TDateTime LoadDateTime(const QString &, const QString &, TDateTime value) override { return value; }
    void SaveBoolean(const QString &, const QString &, bool) override {}
    bool LoadBoolean(const QString &, const QString &) override { return false; }
    void SaveInteger(const QString &, const QString &name, int value) override { Integers[name] = value; }
    int LoadInteger(const QString &, const QString &name, int value) override { return Integers.value(name, value); }
    void SaveText(const QString &, const QString &, const QString &) override {}
    QString LoadText(const QString &, const QString &, const QString &value) override { return value; }
};

// The notes item between two others in a side panel, as the program has it.
class NotesGripTest : public ::testing::Test
{
protected:
    NotesGripTest()
    {
        // The notes item sits at index 1, so its saved keys are "Item_1_...". Loading from an
        // empty MemorySettings leaves every item at its default height.
        Bar.setGeometry(0, 0, 180, 600);
        Bar.SetTitleHeight(18);
        Above = Bar.AddItem(QStringLiteral("Общие задачи"), nullptr);
        Notes = new TFNotesFrame;
        Item = Bar.AddItem(QStringLiteral("Дополнительно"), Notes);
        Below = Bar.AddItem(QStringLiteral("Ниже"), nullptr);
        MemorySettings none;
        Bar.LoadSettings(none, QStringLiteral("FrameBar"));
        Bar.show();
        // The window must be exposed before the tests read geometry or send mouse events.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Bar));
    }

    // Presses the grip, drags it by dy pixels in two moves and releases it.
    void Drag(int dy)
    {
        // The press goes to the grip itself. The moves and the release go to the item, in item
        // coordinates, because after the press the item follows the mouse.
        const QPoint grip(40, 2);
        QTest::mousePress(Notes->pnResize, Qt::LeftButton, Qt::NoModifier, grip);
        const QPoint start = Notes->pnResize->mapTo(Item, grip);
        QTest::mouseMove(Item, start + QPoint(0, dy / 2));
        QTest::mouseMove(Item, start + QPoint(0, dy));
        QTest::mouseRelease(Item, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy));
    }

    // The item at its least height still shows the grip and three lines of notes.
    void ExpectThePadShows()
    {
        // The least height is the 18 px header, the 4 px grip and three line spacings of the
        // editor's font.
        const int lines = 3 * Notes->mNotes->fontMetrics().lineSpacing();
        EXPECT_GE(Item->height(), 18 + 4 + lines);
        // The grip's bottom edge, y = 4 inside the grip, must map to the item's bottom.
        EXPECT_EQ(Notes->pnResize->mapTo(Item, QPoint(0, 4)).y(), Item->height()) << "the grip is at the bottom";
        EXPECT_GE(Notes->mNotes->viewport()->height(), lines);
        EXPECT_TRUE(Notes->mNotes->isVisibleTo(Item));
    }

    TFrameBar Bar;
    TFrameBarItem *Above = nullptr;
    TFrameBarItem *Item = nullptr;
    TFrameBarItem *Below = nullptr;
    TFNotesFrame *Notes = nullptr;
};

TEST_F(NotesGripTest, DraggingTheGripResizesTheItemAndTheBarSavesIt)
{
    // The default height is the 18 px header plus the frame's 208 px.
    ASSERT_EQ(Item->height(), 18 + 208);
    Drag(60);
    EXPECT_FALSE(Item->IsSizing());
    EXPECT_EQ(Item->height(), 18 + 208 + 60);
    // The frame fills the item, the grip stays at its bottom, the item below moves along.
    EXPECT_EQ(Notes->geometry(), QRect(0, 18, Item->width(), 208 + 60));
    EXPECT_EQ(Notes->pnResize->mapTo(Item, QPoint(0, 4)).y(), Item->height());
    // The item below starts 5 px after this item's bottom, so it follows every resize.
    EXPECT_EQ(Below->y(), Item->y() + Item->height() + 5);

    // Starting from 18 + 268, dragging up by 100 gives 18 + 168, which is 18 + 208 - 40.
    Drag(-100);
    EXPECT_EQ(Item->height(), 18 + 208 - 40);
    MemorySettings settings;
    Bar.SaveSettings(settings, QStringLiteral("FrameBar"));
    // The bar saves the dragged height, not the default, under the item's index.
    EXPECT_EQ(settings.Integers.value(QStringLiteral("Item_1_height")), 18 + 208 - 40);

    // Moving after the release changes nothing.
    QTest::mouseMove(Item, QPoint(40, 10));
    EXPECT_EQ(Item->height(), 18 + 208 - 40);
}


TEST_F(NotesGripTest, TheItemCannotBeDraggedSmallerThanTheNotesNeed)
{
    // A drag far past the header clamps at MinimumHeight rather than going below it, and that
    // clamped height is what gets saved.
    Drag(-1000);
    EXPECT_EQ(Item->height(), Item->MinimumHeight());
    ExpectThePadShows();
    EXPECT_EQ(Below->y(), Item->y() + Item->height() + 5);
    MemorySettings settings;
    Bar.SaveSettings(settings, QStringLiteral("FrameBar"));
    EXPECT_EQ(settings.Integers.value(QStringLiteral("Item_1_height")), Item->MinimumHeight());
}

// A height stored too small (as an earlier drag to the header left it) comes back as
// the least height; collapsed, it is the height the item expands to.
TEST_F(NotesGripTest, ATooSmallStoredHeightBecomesTheLeastHeight)
{
    // A stored 0, a height of only the header, and 30 are each below the least height the notes
    // need.
    for (int stored : {0, 18, 30}) {
        SCOPED_TRACE(stored);
        MemorySettings settings;
        settings.Integers[QStringLiteral("Item_1_height")] = stored;
        Bar.LoadSettings(settings, QStringLiteral("FrameBar"));
        // Lets the item's layout settle before its height is read.
        QApplication::processEvents();
        EXPECT_EQ(Item->height(), Item->MinimumHeight());
        ExpectThePadShows();

        // With the collapsed state stored as well, RealHeight, the height the item expands to,
        // must also be the least height.
        settings.Integers[QStringLiteral("Item_1_state")] = isCollapsed;
        Bar.LoadSettings(settings, QStringLiteral("FrameBar"));
        EXPECT_EQ(Item->RealHeight(), Item->MinimumHeight());
        Item->SetState(isExpanded);
        // Ticks the expand animation by hand until it ends, so no timer is needed.
        while (Item->IsAnimating())
            Item->Tick();
        EXPECT_EQ(Item->height(), Item->MinimumHeight());
    }
    MemorySettings settings;
    settings.Integers[QStringLiteral("Item_1_height")] = 300;
    Bar.LoadSettings(settings, QStringLiteral("FrameBar"));
    // A stored height above the minimum is taken as it is.
    EXPECT_EQ(Item->height(), 300);
}

// Presses, moves and keys go through the window, so the grab decides who gets them.
TEST_F(NotesGripTest, OnlyTheLeftButtonDragsAndEscapePutsTheHeightBack)
{
    // Events sent to the QWindow are routed by Qt itself, so a grab held by the item is what sends
    // them to it.
    QWindow *window = Bar.windowHandle();
    ASSERT_NE(window, nullptr);
    const int before = Item->height();
    const QPoint grip = Notes->pnResize->mapTo(&Bar, QPoint(40, 2));

    // Neither the right nor the middle button starts sizing, and the moves after them change
    // nothing.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(window, button, Qt::NoModifier, grip);
        EXPECT_FALSE(Item->IsSizing());
        QTest::mouseMove(window, grip + QPoint(0, 80));
        QTest::mouseRelease(window, button, Qt::NoModifier, grip + QPoint(0, 80));
        QTest::mouseMove(window, grip + QPoint(0, 120));
        EXPECT_EQ(Item->height(), before);
    }

    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grip);
    ASSERT_TRUE(Item->IsSizing());
    QTest::mouseMove(window, grip + QPoint(0, 80));
    EXPECT_EQ(Item->height(), before + 80);
    // A right-button click during the drag neither ends nor moves it.
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, grip + QPoint(0, 80));
    EXPECT_TRUE(Item->IsSizing());
    // Moving 1000 px up clamps at the minimum, just as a release there would.
    QTest::mouseMove(window, grip - QPoint(0, 1000));
    EXPECT_EQ(Item->height(), Item->MinimumHeight());
    // Escape ends the drag and restores the height from before the press. The item below moves
    // back too.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(Item->IsSizing());
    EXPECT_EQ(Item->height(), before);
    EXPECT_EQ(Below->y(), Item->y() + before + 5);

    // After Escape, the later moves and the left release no longer resize, and the saved height is
    // the original.
    QTest::mouseMove(window, grip + QPoint(0, 40));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 40));
    EXPECT_EQ(Item->height(), before);
    MemorySettings settings;
    Bar.SaveSettings(settings, QStringLiteral("FrameBar"));
    EXPECT_EQ(settings.Integers.value(QStringLiteral("Item_1_height")), before);
}

} // namespace

#include "app/Main.h"
#include "support/RecordingDialogHook.h"
#include "support/ui/MainParts.h"
#include "support/ui/MainWindowEnv.h"

namespace {

// Types text one key event at a time, sending Return for each '\n', so the editor goes through
// real input rather than SetText.
void Type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The notes item of the running main window: typed lines and a dragged height come
// back at the next start.
TEST(MainWindowNotes, TypedLinesAndTheDraggedHeightComeBackAtTheNextStart)
{
    // TRecordedDialogs records every dialog the window shows, and the final check expects none.
    TRecordedDialogs dialogs;
    TMainWindowEnv env;
    int height = 0;
    {
        std::unique_ptr<TFMain> window = env.Open();
        TFNotesFrame *notes = TMainParts(*window).FNotesFrame;
        ASSERT_NE(notes, nullptr);
        // In the main window's bar the notes are item 3, so the saved key is "Item_3_height".
        TFrameBarItem *item = window->FrameBar()->GetItem(3);
        ASSERT_EQ(item->Frame(), notes);
        notes->mNotes->setFocus();
        Type(notes->mNotes, QStringLiteral("Купить хлеба\nПозвонить в банк\n\nКонец"));

        const QPoint grip(30, 2);
        QTest::mousePress(notes->pnResize, Qt::LeftButton, Qt::NoModifier, grip);
        const QPoint start = notes->pnResize->mapTo(item, grip);
        // Dragging the grip up by 40 px gives a height that differs from the default, which proves
        // the saved one is used at the next start.
        QTest::mouseMove(item, start - QPoint(0, 40));
        QTest::mouseRelease(item, Qt::LeftButton, Qt::NoModifier, start - QPoint(0, 40));
        height = item->height();
        // Closing the window writes the settings. In the ini file each line break of the notes is
        // stored as "#10".
        window->close();
        EXPECT_TRUE(env.ReadIni().contains(QStringLiteral("notes=Купить хлеба#10Позвонить в банк#10#10Конец")));
        EXPECT_TRUE(env.ReadIni().contains(QStringLiteral("Item_3_height=%1").arg(height)));
    }
    std::unique_ptr<TFMain> window = env.Open();
    TFNotesFrame *notes = TMainParts(*window).FNotesFrame;
    ASSERT_NE(notes, nullptr);
    // After reopening, the typed text, the notes tab and the dragged height all come back.
    EXPECT_EQ(notes->Text(), QStringLiteral("Купить хлеба\nПозвонить в банк\n\nКонец"));
    EXPECT_EQ(notes->sPageControl1->currentWidget(), notes->tsNotes);
    EXPECT_EQ(window->FrameBar()->GetItem(3)->height(), height);
    EXPECT_EQ(dialogs->Count(), 0) << dialogs->Texts().join(" | ").toStdString();
    window.reset();
}

} // namespace
