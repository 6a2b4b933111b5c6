/*
 * Checks the pictures that ToolbarPictures draws for the main window's toolbar and for the list
 * editor's strip. Each button picture is compared pixel by pixel with the strip it sits on, as
 * rebuilt by BackgroundOf. From those differences the tests measure how large, light and saturated
 * each state's glyph is, and whether the resting pictures have no visible edge against the strip.
 * The last two tests put the pictures into real TZarnImgContainer and TZarnImgButton widgets,
 * check that every state shows exactly its picture, and save the grabbed sheets as PNG screenshots
 * for a person to look at.
 */
#include "controls/ToolbarPictures.h"
#include "controls/ZarnLib.Components.ZarnImgButton.h"
#include "controls/ZarnLib.Components.ZarnImgContainer.h"
#include "platform/Exception.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

struct TStats
{
    // Lightness and Saturation hold running sums during the scan and become means only at its end;
    // all three stay zero when no pixel differs.
    double Lightness = 0; // mean over the pixels that differ from the background
    double Saturation = 0;
    int Changed = 0;
};

// Statistics of the pixels where a picture differs from the strip under it.
TStats GlyphStats(const QPixmap &picture, const QImage &background)
{
    // RGB32 makes the pixel() values comparable with the RGB32 background, so a stray alpha byte
    // cannot count as a difference. The background must be at least as large as the picture.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    TStats stats;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Only pixels that differ from the strip count as glyph, so a picture that repeats the
            // strip adds nothing to the means.
            if (image.pixel(x, y) == background.pixel(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            stats.Lightness += c.lightnessF();
            stats.Saturation += c.hsvSaturationF();
            ++stats.Changed;
        }
    // The guard keeps an empty glyph from dividing by zero. For example, two differing pixels with
    // lightness 0.2 and 0.6 give a mean of 0.4.
    if (stats.Changed > 0) {
        stats.Lightness /= stats.Changed;
        stats.Saturation /= stats.Changed;
    }
    return stats;
}

QImage Rgb(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

bool OnLibStrip(const QString &name)
{
    return ToolbarPictures::LibEditorButtonNames().contains(name);
}

// What the strip under a button shows at the button's place.
QImage BackgroundOf(const QString &name)
{
    // Main-window buttons sit on the static strip picture, so their background is just that
    // picture cropped to the button's rect.
    const QRect place = ToolbarPictures::ButtonRect(name);
    if (!OnLibStrip(name))
        return Rgb(ToolbarPictures::StripBackground()).copy(place);
    TZarnImgContainer strip;
    // QRect::right() and bottom() are inclusive, hence the +1. For btEdit, QRect(90, 0, 105, 25)
    // gives right 194 and bottom 24, so the container is 195 by 25 and the crop lands on its right
    // edge.
    strip.resize(place.right() + 1, place.bottom() + 1);
    strip.SetImage(ToolbarPictures::LibEditorTile());
    // The list-editor background exists only as the container's rendering of the tile, so it is
    // grabbed from a real container rather than taken from a picture.
    return Rgb(strip.grab()).copy(place);
}

class ToolbarButtonPicturesTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(ToolbarButtonPicturesTest, FourDistinctPicturesOfTheButtonsSize)
{
    const QString name = QString::fromLatin1(GetParam());
    const QRect place = ToolbarPictures::ButtonRect(name);
    const TButtonPictures pictures = ToolbarPictures::ButtonPictures(name);
    // Every state must be opaque and exactly the size of the button's rect. A smaller picture
    // would leave strip showing around it.
    for (const QPixmap *picture : {&pictures.Normal, &pictures.Over, &pictures.Down, &pictures.Disable}) {
        EXPECT_FALSE(picture->isNull());
        EXPECT_EQ(picture->size(), place.size());
        EXPECT_FALSE(picture->hasAlphaChannel());
    }
    // These pairs must differ so each state can be told apart. Disable is compared only with
    // Normal.
    EXPECT_NE(Rgb(pictures.Normal), Rgb(pictures.Over));
    EXPECT_NE(Rgb(pictures.Normal), Rgb(pictures.Down));
    EXPECT_NE(Rgb(pictures.Over), Rgb(pictures.Down));
    EXPECT_NE(Rgb(pictures.Normal), Rgb(pictures.Disable));
}

TEST_P(ToolbarButtonPicturesTest, StatesReadAsHoverPressedDisabled)
{
    const QString name = QString::fromLatin1(GetParam());
    const QRect place = ToolbarPictures::ButtonRect(name);
    const QImage background = BackgroundOf(name);
    const TButtonPictures pictures = ToolbarPictures::ButtonPictures(name);
    const TStats normal = GlyphStats(pictures.Normal, background);
    const TStats over = GlyphStats(pictures.Over, background);
    const TStats down = GlyphStats(pictures.Down, background);
    const TStats disable = GlyphStats(pictures.Disable, background);
    // The glyph must cover more than an eighth of the button. For a 60×45 button that is more than
    // 2700 / 8 = 337 pixels, using integer division.
    EXPECT_GT(normal.Changed, place.width() * place.height() / 8) << "the glyph is too small to read";
    // Hover must read lighter than rest, pressed darker than hover, and disabled must keep under a
    // third of the resting colour's saturation.
    EXPECT_GT(over.Lightness, normal.Lightness);
    EXPECT_LT(down.Lightness, over.Lightness);
    EXPECT_LT(disable.Saturation, normal.Saturation / 3);
}

TEST_P(ToolbarButtonPicturesTest, RestingPicturesJoinTheStripSeamlessly)
{
    const QString name = QString::fromLatin1(GetParam());
    const QImage background = BackgroundOf(name);
    const TButtonPictures pictures = ToolbarPictures::ButtonPictures(name);
    // Only the resting pictures are checked: Over and Down may draw a frame that touches the
    // border.
    for (const QPixmap *picture : {&pictures.Normal, &pictures.Disable}) {
        const QImage image = Rgb(*picture);
        int seams = 0;
        // The left and right columns, then the top and bottom rows, are compared with the strip.
        // Corners are counted twice, which does not matter because the expectation is zero.
        for (int y = 0; y < image.height(); ++y)
            for (int x : {0, image.width() - 1})
                seams += image.pixel(x, y) != background.pixel(x, y);
        for (int x = 0; x < image.width(); ++x)
            for (int y : {0, image.height() - 1})
                seams += image.pixel(x, y) != background.pixel(x, y);
        EXPECT_EQ(seams, 0);
    }
}

// The first eight names are the main window's buttons and the last three are the list editor's, so
// both backgrounds in BackgroundOf are exercised.
INSTANTIATE_TEST_SUITE_P(Buttons, ToolbarButtonPicturesTest,
                         ::testing::Values("ZarnImgButton1", "zibLibs", "zibRecAdd", "zibRecEdit", "zibRecDelete",
                                           "zibFilter", "zibCalc", "zibData", "btAdd", "btEdit", "btDelete"));

TEST(ToolbarPictures, NamesAndPlacesOfTheMainWindowButtons)
{
    EXPECT_EQ(ToolbarPictures::ButtonNames(),
              QStringList({"ZarnImgButton1", "zibLibs", "zibRecAdd", "zibRecEdit", "zibRecDelete", "zibFilter", "zibCalc",
                           "zibData"}));
    EXPECT_EQ(ToolbarPictures::ButtonRect("ZarnImgButton1"), QRect(7, 0, 83, 75));
    EXPECT_EQ(ToolbarPictures::ButtonRect("zibLibs"), QRect(100, 27, 60, 45));
    EXPECT_EQ(ToolbarPictures::ButtonRect("zibCalc"), QRect(475, 27, 60, 45));
    EXPECT_EQ(ToolbarPictures::ButtonRect("zibData"), QRect(552, 27, 60, 45));
    EXPECT_EQ(ToolbarPictures::LibEditorButtonNames(), QStringList({"btAdd", "btEdit", "btDelete"}));
    EXPECT_EQ(ToolbarPictures::ButtonRect("btEdit"), QRect(90, 0, 105, 25));
    EXPECT_EQ(ToolbarPictures::LibEditorTile().size(), QSize(24, 25));
    // An unknown name or an empty one must throw rather than return an empty picture or rect.
    EXPECT_THROW(ToolbarPictures::ButtonPictures("zibNothing"), Exception);
    EXPECT_THROW(ToolbarPictures::ButtonRect(""), Exception);
}

TEST(ToolbarPictures, TileMatchesTheStripAndTilesWithoutSeam)
{
    const QImage strip = Rgb(ToolbarPictures::StripBackground());
    const QImage tile = Rgb(ToolbarPictures::TopStripTile());
    EXPECT_EQ(strip.size(), QSize(670, 75));
    EXPECT_EQ(tile.size(), QSize(101, 75));
    for (int y = 0; y < 75; ++y) {
        // The tile's first and last columns must be equal so that copies placed side by side join.
        // The first column must also equal strip column 621, the last column the 622-wide button
        // container shows in TToolbar.
        EXPECT_EQ(tile.pixel(0, y), tile.pixel(100, y)) << "row " << y;
        EXPECT_EQ(tile.pixel(0, y), strip.pixel(621, y)) << "row " << y;
    }
}

TEST(ToolbarPictures, LogoOfAnySide)
{
    for (int side : {16, 48, 128}) {
        const QImage logo = ToolbarPictures::ProgramLogo(side).toImage();
        EXPECT_EQ(logo.size(), QSize(side, side));
        // The corner must be fully transparent and a point just below the centre fully opaque. For
        // side 16 that point is (8, 10).
        EXPECT_EQ(qAlpha(logo.pixel(0, 0)), 0) << "rounded corner";
        EXPECT_EQ(qAlpha(logo.pixel(side / 2, side / 2 + side / 8)), 255);
    }
    const QIcon icon = ToolbarPictures::ProgramIcon();
    // The icon must offer eight sizes, and asking for 48 must give exactly 48×48.
    EXPECT_EQ(icon.availableSizes().size(), 8);
    EXPECT_EQ(icon.pixmap(48, 48).size(), QSize(48, 48));
}

// The main window's top strip built from the pictures, as a user sees it.
struct TToolbar
{
    TToolbar()
    {
        // Top is 932 wide, and Buttons covers its left 622 columns with the strip picture; the
        // rest shows the tiled top strip behind the period controls.
        Top.resize(932, 75);
        Top.SetImage(ToolbarPictures::TopStripTile());
        Buttons = new TZarnImgContainer(&Top);
        Buttons->setGeometry(0, 0, 622, 75);
        Buttons->SetImage(ToolbarPictures::StripBackground());
        for (const QString &name : ToolbarPictures::ButtonNames()) {
            // Each button is owned by Buttons, which is owned by Top, so the destruction of the
            // TToolbar member deletes them all.
            auto *button = new TZarnImgButton(Buttons);
            button->setObjectName(name);
            button->move(ToolbarPictures::ButtonRect(name).topLeft());
            button->SetPictures(ToolbarPictures::ButtonPictures(name));
            // ByName is a std::map, so the tests visit the buttons in name order, not toolbar
            // order.
            ByName[name] = button;
        }
        // The period controls on the tiled part, as the main window places them.
        QFont font = Top.font();
        // An 11-pixel font on Top applies to the label, the date edits and the check box created
        // after it.
        font.setPixelSize(11);
        Top.setFont(font);
        auto *label = new QLabel(QStringLiteral("период"), &Top);
        label->move(645, 13);
        auto *begin = new QDateEdit(QDate(2024, 3, 1), &Top);
        begin->setGeometry(688, 10, 86, 21);
        auto *end = new QDateEdit(QDate(2024, 3, 31), &Top);
        end->setGeometry(779, 10, 86, 21);
        begin->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        end->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        auto *planned = new QCheckBox(QStringLiteral("планируемые операции "), &Top);
        planned->setLayoutDirection(Qt::RightToLeft);
        planned->setGeometry(643, 34, 147, 19);
    }

    TZarnImgContainer Top;
    TZarnImgContainer *Buttons;
    std::map<QString, TZarnImgButton *> ByName;
};

TEST(ToolbarPictures, StripOfAllButtonsInAllStates)
{
    TToolbar toolbar;
    struct TRow
    {
        const char *Label;
        std::function<void(TZarnImgButton &)> Set;
    };
    const std::vector<TRow> rows = {
        {"normal", [](TZarnImgButton &b) { b.SetState(bsUp); }},
        {"hover", [](TZarnImgButton &b) { b.SetState(bsOver); }},
        {"pressed", [](TZarnImgButton &b) { b.SetState(bsDown); }},
        {"disabled", [](TZarnImgButton &b) { b.setEnabled(false); }},
        {"filter checked", [](TZarnImgButton &b) {
             if (b.objectName() == "zibFilter")
                 b.SetChecked(true);
         }},
    };
    // One 75-pixel row per state: five rows of 932 pixels each.
    QImage sheet(932, int(rows.size()) * 75, QImage::Format_RGB32);
    QPainter painter(&sheet);
    for (size_t i = 0; i < rows.size(); ++i) {
        for (auto &[name, button] : toolbar.ByName) {
            // Every button is reset to enabled, unchecked and resting before the row's setter
            // runs, so no state carries over from the previous row.
            button->setEnabled(true);
            button->SetChecked(false);
            button->SetState(bsUp);
            rows[i].Set(*button);
        }
        const QImage shown = toolbar.Top.grab().toImage();
        painter.drawImage(0, int(i) * 75, shown);
        painter.setPen(QColor(0x34, 0x40, 0x5e));
        // The row's label is drawn over the period controls' area of the sheet, only for the saved
        // screenshot.
        painter.drawText(QRect(820, int(i) * 75, 100, 75), Qt::AlignCenter, QString::fromLatin1(rows[i].Label));

        // Each button shows exactly its picture for the state at its place.
        for (auto &[name, button] : toolbar.ByName) {
            const TButtonPictures pictures = ToolbarPictures::ButtonPictures(name);
            // Disabled wins over any state, then hover, then pressed, then checked, which rests
            // with the hover picture. In the filter row only zibFilter is checked, so only it
            // expects Over.
            const QPixmap &expected = !button->isEnabled()             ? pictures.Disable
                                      : button->State() == bsOver      ? pictures.Over
                                      : button->State() == bsDown      ? pictures.Down
                                      : button->Checked()              ? pictures.Over
                                                                       : pictures.Normal;
            // The grab is cut at the button's rect and both sides are converted to RGB32, so any
            // difference in the button's pixels, wherever it comes from, fails the check.
            EXPECT_EQ(shown.copy(ToolbarPictures::ButtonRect(name)).convertToFormat(QImage::Format_RGB32), Rgb(expected))
                << name.toStdString() << " " << rows[i].Label;
        }
    }
    painter.end();
    // TALLYSET_BINARY_DIR must be defined at build time; the screenshots go to a folder under it,
    // which mkpath creates when absent.
    const QString folder = QStringLiteral(TALLYSET_BINARY_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(sheet.save(folder + "/toolbar-states.png"));
    // The sheet is doubled with nearest-pixel scaling so single pixels stay sharp, and only its
    // left 1200 columns are kept.
    QImage zoomed = sheet.scaled(sheet.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_TRUE(zoomed.copy(0, 0, 1200, zoomed.height()).save(folder + "/toolbar-states-x2.png"));
}

TEST(ToolbarPictures, ListEditorStripInAllStates)
{
    TZarnImgContainer strip;
    // 415 by 25 is enough to hold the three list-editor buttons at their rects.
    strip.resize(415, 25);
    strip.SetImage(ToolbarPictures::LibEditorTile());
    std::map<QString, TZarnImgButton *> buttons;
    for (const QString &name : ToolbarPictures::LibEditorButtonNames()) {
        auto *button = new TZarnImgButton(&strip);
        button->move(ToolbarPictures::ButtonRect(name).topLeft());
        button->SetPictures(ToolbarPictures::ButtonPictures(name));
        buttons[name] = button;
    }
    // Row 3 repeats bsUp but with the buttons disabled, so the expected picture is chosen by row
    // rather than by state.
    const TButtonState states[] = {bsUp, bsOver, bsDown, bsUp};
    QImage sheet(415, 4 * 25, QImage::Format_RGB32);
    QPainter painter(&sheet);
    for (int row = 0; row < 4; ++row) {
        for (auto &[name, button] : buttons) {
            button->setEnabled(row != 3);
            button->SetState(states[row]);
        }
        const QImage shown = strip.grab().toImage();
        painter.drawImage(0, row * 25, shown);
        for (auto &[name, button] : buttons) {
            const TButtonPictures pictures = ToolbarPictures::ButtonPictures(name);
            const QPixmap &expected = row == 3 ? pictures.Disable : row == 1 ? pictures.Over : row == 2 ? pictures.Down : pictures.Normal;
            EXPECT_EQ(shown.copy(ToolbarPictures::ButtonRect(name)).convertToFormat(QImage::Format_RGB32), Rgb(expected))
                << name.toStdString() << " row " << row;
        }
    }
    painter.end();
    const QString folder = QStringLiteral(TALLYSET_BINARY_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(sheet.scaled(sheet.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(folder + "/lib-editor-states-x2.png"));
}

} // namespace
