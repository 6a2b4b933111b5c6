/*
 * A small modal tag picker. ShowTags builds the dialog over the active window, gives it the select
 * handler and the tag names, and blocks in exec until the picker is closed. A double-click on the
 * selected tag passes its text to the handler and leaves the picker open, so several tags can be
 * chosen in one showing; Escape or the close box ends it. The picker's placement is restored in
 * the constructor only when one was stored, and saved once when it closes.
 */
#include "app/Tags.h"

#include "app/Settings.h"
#include "db/Constants.h"
#include "platform/widgets/Application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

TFTags::TFTags(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FTags"));
    setWindowTitle(QStringLiteral("Выбор тэгов"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    // An opacity of 200/255, about 0.78, lets the window below show through.
    setWindowOpacity(200.0 / 255.0);
    resize(259, 277);

    lbTags = new QListWidget(this);
    lbTags->setObjectName(QStringLiteral("lbTags"));
    lbTags->setFrameShape(QFrame::NoFrame);
    lbTags->setSelectionMode(QAbstractItemView::SingleSelection);
    lbTags->viewport()->setCursor(Qt::PointingHandCursor);
    QPalette pal = lbTags->palette();
    pal.setColor(QPalette::Base, Qt::white);
    lbTags->setPalette(pal);
    QFont font = lbTags->font();
    font.setPointSizeF(7.5);
    font.setUnderline(true);
    lbTags->setFont(font);
    // Items at least 12 pixels high; a larger font keeps its own height.
    lbTags->setUniformItemSizes(true);
    lbTags->setStyleSheet(QStringLiteral("QListWidget::item { min-height: 12px; padding-left: 2px; }"));
    // Guarded takes the handler's errors, so a failing handler does not break the list's signal
    // delivery.
    connect(lbTags, &QListWidget::itemDoubleClicked, this, [this] { Guarded(&TFTags::lbTagsDblClick, this); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbTags);

    // Without a stored placement the picker keeps its default, centred place.
    if (AppSettings && AppSettings->LoadInteger(c_iniTags, c_iniKeyWindowState, -1) >= 0)
        AppSettings->LoadFormSettings(c_iniTags, this);
}

TFTags::~TFTags() = default;

void TFTags::SetTags(const TStrings &names)
{
    // With a first row made current, a double-click or the keyboard has a selected item to act on
    // at once.
    lbTags->clear();
    for (int i = 0; i < names.Count(); ++i)
        lbTags->addItem(names[i]);
    if (lbTags->count() > 0)
        lbTags->setCurrentRow(0);
}

void TFTags::lbTagsDblClick()
{
    QListWidgetItem *item = lbTags->currentItem();
    // No current item, an unselected one or no handler means the double-click does nothing.
    if (item == nullptr || !item->isSelected() || !FTagSelectHandler)
        return;
    FTagSelectHandler(item->text());
}

void TFTags::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Enter chooses nothing and must not close the picker.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFTags::done(int result)
{
    // FSaved makes the placement be saved only on the first close, even when done is called more
    // than once; Guarded keeps a failing save from stopping the close itself.
    if (!FSaved) {
        FSaved = true;
        Guarded([this] {
            if (AppSettings)
                AppSettings->SaveFormSetings(c_iniTags, this);
        });
    }
    QDialog::done(result);
}

void ShowTags(const TStrings &tagsLib, TTagSelectHandler tagSelectHandler)
{
    // The dialog lives on the stack and is destroyed when exec returns; the handler may have run
    // any number of times by then.
    TFTags form(QApplication::activeWindow());
    form.SetTagSelectHandler(std::move(tagSelectHandler));
    form.SetTags(tagsLib);
    form.exec();
}
