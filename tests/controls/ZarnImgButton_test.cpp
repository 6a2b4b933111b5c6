/*
 * Drives TZarnImgButton through real and synthesized mouse, enter, leave and help events and reads
 * the picture it paints. Each of the four pictures is a solid, distinct colour, so the colour at
 * the button's centre tells which picture is on screen. The tests pin down how State(), Checked(),
 * the enabled flag and the drop-down menu decide that picture and when Click is emitted.
 * BalloonHintHtml is tested on its own as the text-to-HTML step behind the tooltip.
 */
#include "controls/ZarnLib.Components.ZarnImgButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Four clearly different colours, so no two pictures can be mistaken for each other at the centre
// pixel.
const QColor c_normal(10, 20, 200);
const QColor c_over(20, 200, 20);
const QColor c_down(200, 20, 20);
const QColor c_disable(128, 128, 128);

// The default size matches the button's geometry in SetUp, so a picture swap does not resize the
// button.
QPixmap Solid(const QColor &colour, QSize size = QSize(60, 45))
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// The colour the button paints at its centre.
QColor Shown(QWidget &button)
{
    const QImage image = button.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class ZarnImgButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pointer starts away from the button.
        QCursor::setPos(QPoint(700, 500));
        // The cursor is moved off the window and its events processed before the widget exists, so
        // no enter event turns the fresh button to bsOver.
        QCoreApplication::processEvents();
        FWindow = std::make_unique<QWidget>();
        FWindow->setGeometry(0, 0, 300, 200);
        FButton = new TZarnImgButton(FWindow.get());
        FButton->setGeometry(50, 50, 60, 45);
        // The pictures are given in Normal, Over, Down, Disable order.
        FButton->SetPictures({Solid(c_normal), Solid(c_over), Solid(c_down), Solid(c_disable)});
        FWindow->show();
        // grab() and mouse events need an exposed window; the tests stop here if it never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
        ASSERT_EQ(FButton->State(), bsUp);
    }

    // Destroying the window also deletes FButton, its child, so FButton is not deleted separately.
    void TearDown() override { FWindow.reset(); }

    void Enter()
    {
        // Local (5, 5) plus the button's offset of 50 gives window position (55, 55).
        QEnterEvent enter(QPointF(5, 5), QPointF(55, 55), FButton->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(FButton, &enter);
    }

    void Leave()
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(FButton, &leave);
    }

    std::unique_ptr<QWidget> FWindow;
    TZarnImgButton *FButton = nullptr;
};

TEST_F(ZarnImgButtonTest, HoverShowsOverPictureAndLeaveRestores)
{
    EXPECT_EQ(FButton->State(), bsUp);
    EXPECT_EQ(Shown(*FButton), c_normal);

    // The button is 60×45, so (30, 20) lies inside it.
    QTest::mouseMove(FButton, QPoint(30, 20));
    EXPECT_EQ(FButton->State(), bsOver);
    EXPECT_EQ(Shown(*FButton), c_over);

    Leave();
    EXPECT_EQ(FButton->State(), bsUp);
    EXPECT_EQ(Shown(*FButton), c_normal);

    Enter();
    EXPECT_EQ(FButton->State(), bsOver);
}

TEST_F(ZarnImgButtonTest, ClickOnlyOnReleaseInside)
{
    QSignalSpy clicks(FButton, &TCustomZarnImgButton::Click);
    QTest::mousePress(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(FButton->State(), bsDown);
    EXPECT_EQ(Shown(*FButton), c_down);
    EXPECT_EQ(clicks.count(), 0);

    QTest::mouseRelease(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(clicks.count(), 1);
    // Resting picture although the pointer is still over the button.
    EXPECT_EQ(FButton->State(), bsUp);
    EXPECT_EQ(Shown(*FButton), c_normal);
}

TEST_F(ZarnImgButtonTest, ReleaseOutsideRestsWithoutClick)
{
    QSignalSpy clicks(FButton, &TCustomZarnImgButton::Click);
    QTest::mousePress(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    // Dragging out keeps the button pressed.
    QTest::mouseMove(FButton, QPoint(120, 90));
    EXPECT_EQ(FButton->State(), bsDown);
    EXPECT_EQ(Shown(*FButton), c_down);

    QTest::mouseRelease(FButton, Qt::LeftButton, {}, QPoint(120, 90));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(FButton->State(), bsUp);
    EXPECT_EQ(Shown(*FButton), c_normal);
}

TEST_F(ZarnImgButtonTest, DoubleClickRaisesOneClick)
{
    QSignalSpy clicks(FButton, &TCustomZarnImgButton::Click);
    // Qt's order: press, release, press, double click, release.
    QTest::mouseClick(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mousePress(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseDClick(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseRelease(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(FButton->State(), bsUp);
}

TEST_F(ZarnImgButtonTest, RightButtonChangesNothing)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Пункт"));
    FButton->SetDropDownMenu(&menu);
    FButton->SetAutoCheck(true);
    QSignalSpy clicks(FButton, &TCustomZarnImgButton::Click);
    bool popupSeen = false;
    QTimer watch;
    // The timer closes any popup within about 10 ms, so a menu opened by mistake cannot block the
    // test and is still recorded.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activePopupWidget()) {
            popupSeen = true;
            QApplication::activePopupWidget()->close();
        }
    });
    watch.start(10);

    QTest::mousePress(FButton, Qt::RightButton, {}, QPoint(30, 20));
    // With a drop-down menu and auto-check both set, a right press must neither press the button,
    // toggle it, open the menu nor click.
    EXPECT_EQ(FButton->State(), bsUp);
    QTest::mouseRelease(FButton, Qt::RightButton, {}, QPoint(30, 20));
    QTest::qWait(30);
    EXPECT_EQ(FButton->State(), bsUp);
    QTest::mouseMove(FButton, QPoint(30, 20));
    QTest::mousePress(FButton, Qt::RightButton, {}, QPoint(30, 20));
    QTest::mouseRelease(FButton, Qt::RightButton, {}, QPoint(30, 20));
    QTest::qWait(30);

    // After the right button, the hover from mouseMove still counts, so the state is bsOver.
    EXPECT_EQ(FButton->State(), bsOver);
    EXPECT_FALSE(FButton->Checked());
    EXPECT_FALSE(popupSeen);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ZarnImgButtonTest, PressWithoutPressedPictureKeepsHoverPicture)
{
    // With no pressed picture, bsDown falls back to the hover picture.
    FButton->SetImgDown(QPixmap());
    QTest::mouseMove(FButton, QPoint(30, 20));
    QTest::mousePress(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(FButton->State(), bsDown);
    EXPECT_EQ(Shown(*FButton), c_over);
}

TEST_F(ZarnImgButtonTest, DisabledShowsDisabledPictureAndIgnoresInput)
{
    QSignalSpy clicks(FButton, &TCustomZarnImgButton::Click);
    FButton->setEnabled(false);
    EXPECT_EQ(Shown(*FButton), c_disable);

    QTest::mouseMove(FButton, QPoint(30, 20));
    QTest::mousePress(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    // A disabled button ignores press and enter: its state stays bsUp and Click is not emitted.
    EXPECT_EQ(FButton->State(), bsUp);
    QTest::mouseRelease(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    Enter();
    EXPECT_EQ(FButton->State(), bsUp);
    EXPECT_EQ(clicks.count(), 0);

    // Whatever the state, the disabled picture.
    FButton->SetState(bsDown);
    EXPECT_EQ(Shown(*FButton), c_disable);
    FButton->SetChecked(true);
    FButton->SetState(bsUp);
    EXPECT_EQ(Shown(*FButton), c_disable);

    FButton->setEnabled(true);
    // On re-enabling, the stored checked flag shows again as the hover picture.
    EXPECT_EQ(Shown(*FButton), c_over); // checked, at rest
}

TEST_F(ZarnImgButtonTest, DisabledWithoutDisabledPictureIsDrawnByState)
{
    // With no disabled picture, a disabled button is painted by its state just as when enabled.
    FButton->SetImgDisable(QPixmap());
    FButton->setEnabled(false);
    EXPECT_EQ(Shown(*FButton), c_normal);
    FButton->SetState(bsOver);
    EXPECT_EQ(Shown(*FButton), c_over);
    FButton->SetState(bsDown);
    EXPECT_EQ(Shown(*FButton), c_down);
}

TEST_F(ZarnImgButtonTest, CheckedRestsWithHoverPicture)
{
    FButton->SetChecked(true);
    EXPECT_EQ(Shown(*FButton), c_over);
    QTest::mouseMove(FButton, QPoint(30, 20));
    EXPECT_EQ(Shown(*FButton), c_over);
    Leave();
    EXPECT_EQ(Shown(*FButton), c_over);
    // A checked button's press shows the pressed picture and leaves Checked alone.
    QTest::mousePress(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(Shown(*FButton), c_down);
    QTest::mouseRelease(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_TRUE(FButton->Checked());

    FButton->SetChecked(false);
    EXPECT_EQ(Shown(*FButton), c_normal);
}

TEST_F(ZarnImgButtonTest, AutoCheckTogglesOnLeftPress)
{
    FButton->SetAutoCheck(true);
    QTest::mouseClick(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_TRUE(FButton->Checked());
    EXPECT_EQ(Shown(*FButton), c_over);
    QTest::mouseClick(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_FALSE(FButton->Checked());

    FButton->SetChecked(true);
    // Turning auto-check off also clears Checked, so the earlier SetChecked(true) does not
    // survive.
    FButton->SetAutoCheck(false);
    EXPECT_FALSE(FButton->Checked());
    QTest::mouseClick(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_FALSE(FButton->Checked());
}

TEST_F(ZarnImgButtonTest, DropDownMenuPopsUpUnderTheButton)
{
    QMenu menu;
    QAction *item = menu.addAction(QStringLiteral("Виды доходов"));
    QSignalSpy triggered(item, &QAction::triggered);
    QSignalSpy clicks(FButton, &TCustomZarnImgButton::Click);
    FButton->SetDropDownMenu(&menu);
    EXPECT_EQ(FButton->DropDownMenu(), &menu);

    QWidget *popup = nullptr;
    QPoint popupAt;
    TButtonState stateWhileOpen = bsUp;
    // A 0 ms timer can only fire once an event loop runs, yet its results are checked right after
    // mousePress returns. So the menu must run its own loop during the press. The callback records
    // where the menu opened and the button's state meanwhile, triggers the item and closes the
    // menu.
    QTimer::singleShot(0, [&] {
        popup = QApplication::activePopupWidget();
        if (popup) {
            popupAt = popup->pos();
            stateWhileOpen = FButton->State();
            item->trigger();
            popup->close();
        }
    });
    QTest::mousePress(FButton, Qt::LeftButton, {}, QPoint(30, 20));

    EXPECT_EQ(popup, &menu);
    // The menu opens at the button's bottom-left corner in global coordinates.
    EXPECT_EQ(popupAt, FButton->mapToGlobal(QPoint(0, FButton->height())));
    EXPECT_EQ(stateWhileOpen, bsDown);
    EXPECT_EQ(triggered.count(), 1);
    // Once the menu closes the button rests, and a press that opened a menu emits no Click.
    EXPECT_EQ(FButton->State(), bsUp);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ZarnImgButtonTest, PressOutsideTheOpenMenuClosesItAndTheButtonRests)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Виды расходов"));
    FButton->SetDropDownMenu(&menu);
    int shown = 0;
    QObject::connect(&menu, &QMenu::aboutToShow, [&] { ++shown; });
    const QPoint onButton = FButton->mapToGlobal(QPoint(30, 20));
    QTimer::singleShot(0, [&] {
        // The second press arrives like a real one: at the open popup.
        QWindow *popup = menu.windowHandle();
        ASSERT_NE(popup, nullptr);
        // While a popup is open Qt delivers presses to the popup window, so the second press is
        // sent there at the button's global position.
        QTest::mousePress(popup, Qt::LeftButton, {}, popup->mapFromGlobal(onButton));
        QTest::mouseRelease(popup, Qt::LeftButton, {}, popup->mapFromGlobal(onButton));
    });
    // A one-second fallback closes any popup still open so the press below cannot hang the test.
    QTimer::singleShot(1000, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    QTest::mousePress(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::qWait(50);

    // The outside press must close the menu without opening it again: one aboutToShow in total.
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(FButton->State(), bsUp);
}

TEST_F(ZarnImgButtonTest, DeletedMenuIsForgotten)
{
    auto menu = std::make_unique<QMenu>();
    FButton->SetDropDownMenu(menu.get());
    // Deleting the menu must clear the button's pointer to it, after which a press acts as a plain
    // click.
    menu.reset();
    EXPECT_EQ(FButton->DropDownMenu(), nullptr);
    QSignalSpy clicks(FButton, &TCustomZarnImgButton::Click);
    QTest::mouseClick(FButton, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ZarnImgButtonTest, TakesTheSizeOfItsPicture)
{
    FButton->SetImgNormal(Solid(c_normal, QSize(83, 75)));
    EXPECT_EQ(FButton->size(), QSize(83, 75));
    // Only the picture on screen decides.
    FButton->SetImgOver(Solid(c_over, QSize(20, 20)));
    EXPECT_EQ(FButton->size(), QSize(83, 75));
    FButton->SetState(bsOver);
    EXPECT_EQ(FButton->size(), QSize(20, 20));
    EXPECT_EQ(FButton->sizeHint(), QSize(20, 20));
}

// With no pictures the button paints white in any state and keeps the size it was given.
TEST(ZarnImgButtonPaint, WithoutPicturesPaintsWhite)
{
    QWidget window;
    TZarnImgButton button(&window);
    button.setGeometry(0, 0, 40, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(Shown(button), QColor(Qt::white));
    button.SetState(bsOver);
    EXPECT_EQ(Shown(button), QColor(Qt::white));
    EXPECT_EQ(button.size(), QSize(40, 30));
}

TEST(ZarnImgButtonPaint, PictureDrawnWholeAtTopLeft)
{
    QPixmap picture(30, 20);
    picture.fill(c_normal);
    {
        QPainter p(&picture);
        // Markers in two opposite corners show the picture is neither offset, scaled nor clipped.
        p.fillRect(0, 0, 1, 1, c_down);
        p.fillRect(29, 19, 1, 1, c_over);
    }
    // A button with no parent is never shown; grab() still renders it at its picture's size.
    TZarnImgButton button;
    button.SetImgNormal(picture);
    const QImage shown = button.grab().toImage();
    EXPECT_EQ(shown.size(), QSize(30, 20));
    EXPECT_EQ(shown.pixelColor(0, 0), c_down);
    EXPECT_EQ(shown.pixelColor(29, 19), c_over);
}

struct THintCase
{
    const char *Hint;
    const char *Html;
};

class BalloonHintTest : public ::testing::TestWithParam<THintCase>
{
};

TEST_P(BalloonHintTest, TitleBoldTextBelow)
{
    EXPECT_EQ(BalloonHintHtml(QString::fromUtf8(GetParam().Hint)), QString::fromUtf8(GetParam().Html));
}

// The hint splits at its first '|': the part before it becomes the bold title, the part after
// loses leading spaces and follows a line break. A second '|' stays in the text. A hint with no
// '|' becomes plain text, an empty part after '|' adds no line break, '<', '>' and '&' are
// escaped, and an empty hint gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Hints, BalloonHintTest,
    ::testing::Values(
        THintCase{"Справочники|Нажмите для перехода к перечню справочников",
                  "<qt><b>Справочники</b><br/>Нажмите для перехода к перечню справочников</qt>"},
        THintCase{"Добавление записи| Создаёт новую запись", "<qt><b>Добавление записи</b><br/>Создаёт новую запись</qt>"},
        THintCase{"Tallyset 1.0|О программе...", "<qt><b>Tallyset 1.0</b><br/>О программе...</qt>"},
        THintCase{"a|b|c", "<qt><b>a</b><br/>b|c</qt>"},
        THintCase{"Только текст", "<qt>Только текст</qt>"},
        THintCase{"Заголовок|", "<qt><b>Заголовок</b></qt>"},
        THintCase{"<i>&|x < y", "<qt><b>&lt;i&gt;&amp;</b><br/>x &lt; y</qt>"},
        THintCase{"", ""}));

TEST_F(ZarnImgButtonTest, HintShowsAsBalloonTooltip)
{
    FButton->SetHint(QStringLiteral("Умный фильтр|Поможет отобразить записи"));
    EXPECT_EQ(FButton->Hint(), QStringLiteral("Умный фильтр|Поможет отобразить записи"));
    // A ToolTip help event, as Qt sends when the pointer rests, must show the hint as that HTML
    // through QToolTip.
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), FButton->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(FButton, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("<qt><b>Умный фильтр</b><br/>Поможет отобразить записи</qt>"));
    QToolTip::hideText();
}

} // namespace
