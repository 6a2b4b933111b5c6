/*
 * Builds and runs the list editor dialog: a strip of picture buttons above a read-only grid that
 * shows the list's query data. The constructor creates the actions and wires the three strip
 * buttons and the grid's double-click to them. Initialize must follow: it binds FLib, loads the
 * stored placement and grid settings, and refreshes the list. Each add, rename or delete handler
 * runs through RunAction, which guards it and then updates the actions, so Edit and Delete follow
 * whether the grid has rows. Settings are written once, from done, before the dialog closes.
 */
#include "app/LibEditor.h"

#include "app/Settings.h"
#include "controls/DesignUtils.h"
#include "controls/ZarnLib.Components.ZarnImgButton.h"
#include "controls/ZarnLib.Components.ZarnImgContainer.h"
#include "db/Constants.h"
#include "db/Utils.h"
#include "platform/Dialogs.h"
#include "platform/Format.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DBGridEh.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Height in pixels of the strip and of every button picture. resizeEvent places the grid directly
// below this height.
constexpr int c_barHeight = 25;

// Paints a strip background of the given width: a vertical gradient over the full height and a
// one-pixel line on the bottom row (y = 24 for a height of 25). Every button picture starts from
// this strip, so the buttons blend into it.
QPixmap StripPicture(int width)
{
    QPixmap pm(width, c_barHeight);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, c_barHeight);
    g.setColorAt(0, QColor(0xF4, 0xF7, 0xFB));
    g.setColorAt(1, QColor(0xD9, 0xE3, 0xEF));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(0xB5, 0xC4, 0xD6));
    p.drawLine(0, c_barHeight - 1, width, c_barHeight - 1);
    return pm;
}

// One state of a labelled button: a rounded face with the caption centred.
QPixmap ButtonPicture(int width, const QString &caption, const QColor &top, const QColor &bottom,
                      const QColor &textColor, int shift)
{
    QPixmap pm = StripPicture(width);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // An invalid top colour means no face is drawn. The Normal and Disable states pass QColor(),
    // so they show only the caption on the strip.
    if (top.isValid()) {
        QPainterPath path;
        // The face is inset by 1.5 pixels so the antialiased outline stays inside the picture. For
        // width 80 the face is 77 by 21 pixels.
        path.addRoundedRect(QRectF(1.5, 1.5, width - 3, c_barHeight - 4), 4, 4);
        QLinearGradient g(0, 0, 0, c_barHeight);
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.fillPath(path, g);
        p.setPen(QColor(0x7A, 0x96, 0xB8));
        p.drawPath(path);
    }
    QFont f = QApplication::font();
    f.setPixelSize(12);
    // Starts at 12 pixels and shrinks the font one pixel at a time while the caption is wider than
    // the picture minus 8 pixels of margin. It stops at 8 pixels even if the caption still does
    // not fit.
    while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(caption) > width - 8)
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(textColor);
    // shift moves the text rectangle right and down by that many pixels. Only the pressed state
    // passes 1, so the caption appears to sink when pressed.
    p.drawText(QRect(shift, shift, width, c_barHeight - 1), Qt::AlignCenter, caption);
    return pm;
}

// Builds the four pictures the image button switches between. Normal and Disable have no face and
// differ only in caption colour; Down alone shifts the caption.
TButtonPictures LabelledPictures(int width, const QString &caption)
{
    TButtonPictures pics;
    pics.Normal = ButtonPicture(width, caption, QColor(), QColor(), QColor(0x1F, 0x3A, 0x5F), 0);
    pics.Over = ButtonPicture(width, caption, QColor(0xFF, 0xFF, 0xFF), QColor(0xCF, 0xE0, 0xF5),
                              QColor(0x10, 0x2A, 0x4C), 0);
    pics.Down = ButtonPicture(width, caption, QColor(0xBF, 0xD3, 0xEC), QColor(0xE6, 0xEE, 0xF8),
                              QColor(0x10, 0x2A, 0x4C), 1);
    pics.Disable = ButtonPicture(width, caption, QColor(), QColor(), QColor(0xA0, 0xA8, 0xB2), 0);
    return pics;
}

} // namespace

TFLibEditor::TFLibEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FLibEditor"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(415, 360);

    alLibEditor = new TActionList(this);
    alLibEditor->setObjectName(QStringLiteral("alLibEditor"));
    // The action list calls this for each action when actions are updated; the handler itself
    // ignores every action except Edit and Delete.
    alLibEditor->OnUpdate = [this](TAction &action) { alLibEditorUpdate(action); };

    dsLib = new TDataSource(this);
    dsLib->setObjectName(QStringLiteral("dsLib"));

    dbgLib = new TDBGridEh(this);
    dbgLib->setObjectName(QStringLiteral("dbgLib"));
    dbgLib->setFrameShape(QFrame::NoFrame);
    TColumnEh *column = dbgLib->AddColumn(c_fldName, QStringLiteral("Наименование"), 200);
    column->SetTitleEndEllipsis(true);
    column->SetTitleButton(true);
    dbgLib->SetDataSource(dsLib);

    acAddRecord = alLibEditor->AddAction(QStringLiteral("Добавить запись"));
    acAddRecord->setObjectName(QStringLiteral("acAddRecord"));
    acAddRecord->SetShortCut(QKeySequence(Qt::Key_Insert));
    // Each handler goes through RunAction, so an error is caught and the enabled states are
    // refreshed after the list may have changed.
    acAddRecord->OnExecute = [this](TAction &) { RunAction(&TFLibEditor::acAddRecordExecute); };

    acEditRecord = alLibEditor->AddAction(QStringLiteral("Редактировать"));
    acEditRecord->setObjectName(QStringLiteral("acEditRecord"));
    acEditRecord->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    acEditRecord->OnExecute = [this](TAction &) { RunAction(&TFLibEditor::acEditRecordExecute); };

    acDeleteRecord = alLibEditor->AddAction(QStringLiteral("Удалить"));
    acDeleteRecord->setObjectName(QStringLiteral("acDeleteRecord"));
    acDeleteRecord->SetShortCut(QKeySequence(Qt::Key_Delete));
    acDeleteRecord->OnExecute = [this](TAction &) { RunAction(&TFLibEditor::acDeleteRecordExecute); };

    ZarnImgContainer1 = new TZarnImgContainer(this);
    ZarnImgContainer1->setObjectName(QStringLiteral("ZarnImgContainer1"));
    ZarnImgContainer1->SetImage(StripPicture(64));

    // One row per strip button: the member to fill, the object name, the x position, the picture
    // width, the action a click executes, and the caption. The positions leave gaps of 10 pixels:
    // 0+80 ends at 80 and the next starts at 90; 90+105 ends at 195 and the next starts at 205.
    struct TButtonDef
    {
        TZarnImgButton **Button;
        const char *Name;
        int Left;
        int Width;
        TAction *Action;
        const char *Label;
    };
    const TButtonDef buttons[] = {
        {&btAdd, "btAdd", 0, 80, acAddRecord, "Добавить"},
        {&btEdit, "btEdit", 90, 105, acEditRecord, "Редактировать"},
        {&btDelete, "btDelete", 205, 75, acDeleteRecord, "Удалить"},
    };
    for (const TButtonDef &def : buttons) {
        auto *button = new TZarnImgButton(ZarnImgContainer1);
        button->setObjectName(QString::fromLatin1(def.Name));
        button->SetPictures(LabelledPictures(def.Width, QString::fromUtf8(def.Label)));
        button->move(def.Left, 0);
        TAction *action = def.Action;
        // The lambda copies the action pointer rather than referring to def, because the buttons
        // array lives only until the constructor returns.
        connect(button, &TCustomZarnImgButton::Click, this, [action] { action->Execute(); });
        *def.Button = button;
    }

    acExit = alLibEditor->AddAction(QStringLiteral("acExit"));
    acExit->setObjectName(QStringLiteral("acExit"));
    acExit->SetShortCut(QKeySequence(Qt::Key_Escape));
    // reject goes through done, so closing with Escape also saves the settings.
    acExit->OnExecute = [this](TAction &) { reject(); };

    dbgLib->OnDblClick = [this](TDBGridEh &) { acEditRecord->Execute(); };

    TDBGridEhDecorator::Create(dbgLib);
    // With no in-place editing, the list changes only through the input boxes of the three
    // actions.
    dbgLib->SetReadOnly(true);
}

TFLibEditor::~TFLibEditor() = default;

QString TFLibEditor::SettingsSection() const
{
    // The fixed prefix is followed by the list's alias, so each list keeps its own window
    // placement. With no list bound, the prefix alone is used.
    return c_iniLibEditor + (FLib ? FLib->GetLibAlias() : QString());
}

void TFLibEditor::Initialize(const ITallysetLibPtr &lib)
{
    FLib = lib;
    IQueryPtr query = FLib->GetQuery();
    // A list without a query leaves the grid with no dataset; IsEmpty treats that as empty.
    dsLib->SetDataSet(query ? query->GetData() : nullptr);
    if (AppSettings) {
        // Without a stored placement the window keeps its default, centred place.
        if (AppSettings->LoadInteger(SettingsSection(), c_iniKeyWindowState, -1) >= 0)
            AppSettings->LoadFormSettings(SettingsSection(), this);
        // Column settings use one key shared by every list, unlike the per-list placement.
        AppSettings->LoadGridSettings(c_iniGridLib, *dbgLib);
    }
    setWindowTitle(Format(c_intfLibEditorCaption, {FLib->GetLibName()}));
    // Refreshing after binding fills the grid with current rows. UpdateActions then sets Edit and
    // Delete for those rows.
    FLib->Refresh();
    alLibEditor->UpdateActions();
}

bool TFLibEditor::IsEmpty() const
{
    TDataSet *data = dsLib->DataSet();
    return data == nullptr || data->IsEmpty();
}

void TFLibEditor::alLibEditorUpdate(TAction &action)
{
    if (&action != acEditRecord && &action != acDeleteRecord)
        return;
    const bool enabled = !IsEmpty();
    action.SetEnabled(enabled);
    // The strip buttons are separate widgets from the actions, so their enabled state is copied by
    // hand. Invalidate makes them repaint with the matching picture.
    TZarnImgButton *button = &action == acEditRecord ? btEdit : btDelete;
    button->setEnabled(enabled);
    button->Invalidate();
}

void TFLibEditor::acAddRecordExecute()
{
    // The new entry starts with the default name and ID -1. The input box edits rec.Name in place;
    // if it is cancelled, nothing is added.
    TLibRecord rec = TLibRecord::Create(c_intfNewLibRecordDefaultName, -1);
    if (!DialogHook().InputQuery(c_intfNewLibRecordCaption, c_msgNewLibRecordText, rec.Name))
        return;
    // A name of only spaces counts as empty. The trim applies only to this check; the name is
    // passed on as typed.
    if (rec.Name.trimmed().isEmpty()) {
        ShowInfo(c_msgEmptyLibRecordName);
        return;
    }
    FLib->AddLibRecord(rec);
}

void TFLibEditor::acEditRecordExecute()
{
    TLibRecord rec = FLib->GetCurrentRecord();
    // An ID of 0 or less is treated as having no current entry, so the input box is not shown.
    if (rec.ID <= 0)
        return;
    if (!DialogHook().InputQuery(c_intfEditLibRecordCaption, c_msgEditLibRecordText, rec.Name))
        return;
    if (rec.Name.trimmed().isEmpty()) {
        ShowInfo(c_msgEmptyLibRecordName);
        return;
    }
    FLib->EditLibRecord(rec);
}

void TFLibEditor::acDeleteRecordExecute()
{
    const TLibRecord rec = FLib->GetCurrentRecord();
    if (rec.ID <= 0)
        return;
    // The entry's name fills the question's text. Answering no leaves the list unchanged.
    if (!QuestionDlg(c_msgDeleteRecordQuestion, {rec.Name}))
        return;
    FLib->DeleteRecord(rec.ID);
}

void TFLibEditor::RunAction(void (TFLibEditor::*handler)())
{
    // Guarded calls the member function on this. The update runs afterwards whether or not the
    // handler failed.
    Guarded(handler, this);
    alLibEditor->UpdateActions();
}

void TFLibEditor::SaveSettings()
{
    // FSaved makes the save run at most once per window. With no list bound or no settings store,
    // there is nothing to save.
    if (FSaved || !FLib || !AppSettings)
        return;
    // The flag is set before saving, so a failed save is not tried again on a later done.
    FSaved = true;
    Guarded([this] {
        AppSettings->SaveFormSetings(SettingsSection(), this);
        AppSettings->SaveGridSettings(c_iniGridLib, *dbgLib);
    });
}

void TFLibEditor::done(int result)
{
    // Saves while the window still has its final geometry, before QDialog::done hides it.
    SaveSettings();
    QDialog::done(result);
}

void TFLibEditor::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Manual layout: the strip runs across the top at its fixed height, and the grid fills the
    // rest of the window.
    ZarnImgContainer1->setGeometry(0, 0, width(), c_barHeight);
    dbgLib->setGeometry(0, c_barHeight, width(), height() - c_barHeight);
}

void LibEdit(const ITallysetLibPtr &lib)
{
    // The dialog is parented to the active window so it opens over it. The dialog lives on the
    // stack and is destroyed when exec returns.
    TFLibEditor form(QApplication::activeWindow());
    form.Initialize(lib);
    form.exec();
}
