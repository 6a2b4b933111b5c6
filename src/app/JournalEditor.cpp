/*
 * The record editor of a journal: a one-tab dialog for one record's date, two linked list entries,
 * tags, sum, description and planned flag, plus two helper widgets, a check box whose caption
 * wraps and a line edit with a button inside it. The constructor builds the widgets and actions,
 * and LayoutControls places everything by fixed coordinates again on each resize and show. Prepare
 * must run before exec: it sets the mode, then loads a new or the current record. Both save
 * actions check the form with CheckForm, then write through the journal's AddRecord or
 * UpdateRecord. A name typed into the second link box can be added to its list through the
 * library's ConfirmAdd.
 */
#include "app/JournalEditor.h"

#include "app/Tags.h"
#include "db/Utils.h"
#include "platform/DateTime.h"
#include "platform/Format.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/AmountEdit.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/Utils.ComboBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Field geometry on the tab, at 96 dots per inch.
constexpr int c_labelLeft = 3;
// Labels run from c_labelLeft to c_fieldLeft - 2, so they are 87 px wide; row i starts at 3 + i *
// c_rowStep, so the five field rows start at 3, 30, 57, 84 and 111, and the description starts at
// 138.
constexpr int c_fieldLeft = 92;
constexpr int c_rowStep = 27;
constexpr int c_fieldHeight = 23;
constexpr int c_fieldRightMargin = 3;

} // namespace

// --- TWrapCheckBox

QRect TWrapCheckBox::TextRect() const
{
    // The caption's area is the whole widget less the indicator and the label spacing on the left;
    // paintEvent draws the wrapped text in it.
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this);
    const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, this);
    return rect().adjusted(indicator + spacing, 0, 0, 0);
}

// Measures the caption as one unwrapped line, so the height is only the taller of the indicator
// and one text line; LayoutControls sets the real geometry.
QSize TWrapCheckBox::sizeHint() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this);
    const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, this);
    const QSize text = fontMetrics().size(0, this->text());
    return QSize(indicator + spacing + text.width(), qMax(indicator, text.height()));
}

// The caption is taken out of the option so the style draws only the indicator, centred vertically
// at the left; the caption is then drawn word-wrapped by hand, and the focus frame surrounds the
// wrapped text.
void TWrapCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString caption = opt.text;
    opt.text.clear();
    const int indicatorHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, this);
    const int indicatorWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this);
    opt.rect = QRect(0, (height() - indicatorHeight) / 2, indicatorWidth, indicatorHeight);
    p.drawPrimitive(QStyle::PE_IndicatorCheckBox, opt);
    const QRect textRect = TextRect();
    // The disabled colour group greys the caption of a disabled box, since the style no longer
    // draws it.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, caption);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = fontMetrics().boundingRect(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, caption);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// The narrowest width at which every space-separated word fits on a line: indicator + spacing +
// widest word + 2; with a 13 px indicator, 4 px spacing and a 70 px widest word this gives 89.
int TWrapCheckBox::MinimumWrapWidth() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, this);
    const int spacing = style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &opt, this);
    int word = 0;
    for (const QString &w : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        word = qMax(word, fontMetrics().horizontalAdvance(w));
    return indicator + spacing + word + 2;
}

// A press anywhere in the widget toggles the box, wrapped second line included.
bool TWrapCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

// --- TButtonEdit

TButtonEdit::TButtonEdit(QWidget *parent) : QLineEdit(parent), FButton(new QToolButton(this))
{
    // The button is a child drawn inside the edit; with no focus of its own, clicking it leaves
    // the keyboard focus in the text.
    FButton->setObjectName(QStringLiteral("button"));
    FButton->setText(QStringLiteral("…"));
    FButton->setCursor(Qt::ArrowCursor);
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setAutoRaise(true);
    connect(FButton, &QToolButton::clicked, this, &TButtonEdit::ButtonClick);
}

// The button is a square of side height - 4 placed 2 px from the top and right edges; the right
// text margin of side + 2 keeps typed text from running under it. At height 23 the side is 19 and
// x is width - 21.
void TButtonEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int side = height() - 4;
    FButton->setGeometry(width() - side - 2, 2, side, side);
    setTextMargins(0, 0, side + 2, 0);
}

// The button follows the edit's enabled state, so a disabled tags edit cannot open the tag list.
void TButtonEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        FButton->setEnabled(isEnabled());
}

// --- TFJournalEditor

TFJournalEditor::TFJournalEditor(const ITallysetJournalPtr &journal, QWidget *parent)
    : QDialog(parent), _journal(journal)
{
    setObjectName(QStringLiteral("FJournalEditor"));
    setWindowTitle(QStringLiteral("Редактор"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // 342 x 296 is both the starting size and the minimum, and LayoutControls measures the tab
    // widget's growth from this height.
    resize(342, 296);
    setMinimumSize(342, 296);

    alJournalRecEditor = new TActionList(this);
    alJournalRecEditor->setObjectName(QStringLiteral("alJournalRecEditor"));
    acSave = alJournalRecEditor->AddAction(QStringLiteral("Сохранить"));
    acSave->setObjectName(QStringLiteral("acSave"));
    acSave->OnExecute = [this](TAction &) { Guarded(&TFJournalEditor::acSaveExecute, this); };
    acSaveAndClose = alJournalRecEditor->AddAction(QStringLiteral("Сохранить и закрыть"));
    acSaveAndClose->setObjectName(QStringLiteral("acSaveAndClose"));
    acSaveAndClose->OnExecute = [this](TAction &) { Guarded(&TFJournalEditor::acSaveAndCloseExecute, this); };
    acClose = alJournalRecEditor->AddAction(QStringLiteral("acClose"));
    acClose->setObjectName(QStringLiteral("acClose"));
    // Escape runs acClose, which closes through reject; acClose gets no push button.
    acClose->SetShortCut(QKeySequence(Qt::Key_Escape));
    acClose->OnExecute = [this](TAction &) { acCloseExecute(); };

    pcEditor = new QTabWidget(this);
    pcEditor->setObjectName(QStringLiteral("pcEditor"));
    tsEditor = new QWidget;
    tsEditor->setObjectName(QStringLiteral("tsEditor"));
    pcEditor->addTab(tsEditor, QString());

    // Labels belong to the tab page and get their places in LayoutControls; the two link labels
    // stay empty until SetKind names them.
    auto label = [this](const char *name, const QString &caption) {
        auto *l = new QLabel(caption, tsEditor);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    Label1 = label("Label1", QStringLiteral("Дата"));
    lbLink1 = label("lbLink1", QString());
    lbLink2 = label("lbLink2", QString());
    lbTags = label("lbTags", QStringLiteral("Теги"));
    Label5 = label("Label5", QStringLiteral("Сумма"));
    Label6 = label("Label6", QStringLiteral("Описание"));

    deDate = new TDateEdit(tsEditor);
    deDate->setObjectName(QStringLiteral("deDate"));
    Label1->setBuddy(deDate);

    chbPlanned = new TWrapCheckBox(QStringLiteral("Планируемая операция"), tsEditor);
    chbPlanned->setObjectName(QStringLiteral("chbPlanned"));

    // The first link can only be picked from the list; the second also takes typed text, and
    // NoInsert keeps that text out of the list until _getLinkID adds it through the library.
    cbLink1 = new QComboBox(tsEditor);
    cbLink1->setObjectName(QStringLiteral("cbLink1"));
    cbLink1->setEditable(false);
    lbLink1->setBuddy(cbLink1);

    cbLink2 = new QComboBox(tsEditor);
    cbLink2->setObjectName(QStringLiteral("cbLink2"));
    cbLink2->setEditable(true);
    cbLink2->setInsertPolicy(QComboBox::NoInsert);
    lbLink2->setBuddy(cbLink2);

    ceTags = new TButtonEdit(tsEditor);
    ceTags->setObjectName(QStringLiteral("ceTags"));
    lbTags->setBuddy(ceTags);
    connect(ceTags, &TButtonEdit::ButtonClick, this, [this] { Guarded(&TFJournalEditor::ceTagsButtonClick, this); });

    cSum = new TAmountEdit(tsEditor);
    cSum->setObjectName(QStringLiteral("cSum"));
    Label5->setBuddy(cSum);

    mDescription = new QPlainTextEdit(tsEditor);
    mDescription->setObjectName(QStringLiteral("mDescription"));
    mDescription->setTabChangesFocus(true);
    Label6->setBuddy(mDescription);

    // Each push button mirrors its action's caption, enabled and visible state on every change
    // signal, so SetMode hiding acSave also hides sButton1; autoDefault is off so Enter does not
    // press it.
    auto button = [this](const char *name, TAction *action) {
        auto *b = new QPushButton(action->Caption(), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, action, [action] { action->Execute(); });
        auto sync = [b, action] {
            b->setText(action->Caption());
            b->setEnabled(action->isEnabled());
            b->setVisible(action->isVisible());
        };
        connect(action, &QAction::changed, b, sync);
        connect(action, &QAction::enabledChanged, b, sync);
        connect(action, &QAction::visibleChanged, b, sync);
        return b;
    };
    sButton1 = button("sButton1", acSave);
    sButton2 = button("sButton2", acSaveAndClose);

    setTabOrder(deDate, cbLink1);
    setTabOrder(cbLink1, cbLink2);
    setTabOrder(cbLink2, ceTags);
    setTabOrder(ceTags, cSum);
    setTabOrder(cSum, mDescription);
    setTabOrder(mDescription, chbPlanned);
    setTabOrder(chbPlanned, sButton1);
    setTabOrder(sButton1, sButton2);

    // With a null journal the link captions, the tab text and both lists stay empty.
    LayoutControls();
    if (_journal) {
        SetKind(_journal->GetKind());
        FillLinks();
    }
}

TFJournalEditor::~TFJournalEditor() = default;

// Index 0 is the first link box; any other index gives the second.
QComboBox *TFJournalEditor::LinkCombo(int index) const
{
    return index == 0 ? cbLink1 : cbLink2;
}

void TFJournalEditor::LayoutControls()
{
    const int margin = 5;
    const QSize client = size();
    // The tab widget is 256 px high at the 296 px minimum and grows one for one with the dialog:
    // at 396 px it is 356.
    pcEditor->setGeometry(margin, margin, client.width() - 2 * margin, 256 + client.height() - 296);
    // Buttons keep their layout widths unless the font needs more.
    const int save2Width = qMax(128, sButton2->sizeHint().width());
    const int save1Width = qMax(75, sButton1->sizeHint().width());
    // Both buttons sit 30 px above the bottom, right-aligned and 6 px apart, at no less than 128
    // and 75 px wide.
    sButton2->setGeometry(client.width() - margin - save2Width, client.height() - 30, save2Width, 25);
    sButton1->setGeometry(sButton2->x() - 6 - save1Width, client.height() - 30, save1Width, 25);

    // The tab page's size as the page control gives it.
    QSize page = tsEditor->size();
    // Before the first show the page is hidden or not yet sized, so its size is estimated from the
    // tab widget's contents less the tab bar and a 4 px frame.
    if (!tsEditor->isVisible() || page.width() < 100) {
        pcEditor->ensurePolished();
        const QRect contents = pcEditor->contentsRect();
        const int tabBar = pcEditor->tabBar()->sizeHint().height();
        page = QSize(contents.width() - 4, contents.height() - tabBar - 4);
    }
    // With a 324 px wide page the fields are 324 - 92 - 3 = 229 px wide.
    const int fieldWidth = page.width() - c_fieldLeft - c_fieldRightMargin;
    QLabel *labels[] = {Label1, lbLink1, lbLink2, lbTags, Label5, Label6};
    for (int i = 0; i < 6; ++i)
        labels[i]->setGeometry(c_labelLeft, 3 + i * c_rowStep, c_fieldLeft - c_labelLeft - 2, c_fieldHeight);
    deDate->setGeometry(c_fieldLeft, 3, 91, c_fieldHeight);
    // The planned box sits right of the date on the first row, 28 px high so its caption can take
    // two lines, and widens when a word would not fit in 102 px.
    const int plannedWidth = qMax(102, chbPlanned->MinimumWrapWidth());
    chbPlanned->setGeometry(page.width() - 11 - plannedWidth, 0, plannedWidth, 28);
    QWidget *fields[] = {cbLink1, cbLink2, ceTags, cSum};
    for (int i = 0; i < 4; ++i)
        fields[i]->setGeometry(c_fieldLeft, 3 + (i + 1) * c_rowStep, fieldWidth, c_fieldHeight);
    const int memoTop = 3 + 5 * c_rowStep;
    // The description fills the page to 4 px above its bottom but is never lower than one field.
    mDescription->setGeometry(c_fieldLeft, memoTop, fieldWidth, qMax(c_fieldHeight, page.height() - memoTop - 4));
}

void TFJournalEditor::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

// The page has its real size only once shown, so the layout runs again; focus then goes to the
// first link, not the date.
void TFJournalEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LayoutControls();
    cbLink1->setFocus(Qt::OtherFocusReason);
}

void TFJournalEditor::Prepare(TEditorMode mode)
{
    // The mode is set first, since it shows or hides Save; a new record starts at Now(), otherwise
    // the journal's current record is loaded.
    SetMode(mode);
    if (mode == emNew)
        SetRec(TJournalRecord::Create(Now()));
    else
        SetRec(_journal->GetCurrentRecord());
}

void TFJournalEditor::SetKind(TJournalKind kind)
{
    // Tags can be edited only for the expenses kind; captions come from c_intfJournalEditor
    // indexed by kind.
    const bool tags = kind == jkExpenses;
    lbTags->setEnabled(tags);
    ceTags->setEnabled(tags);
    const TJournalEditorIntf &intf = c_intfJournalEditor[kind];
    pcEditor->setTabText(0, intf.Caption);
    lbLink1->setText(intf.Link1Name);
    lbLink2->setText(intf.Link2Name);
    cbLink1->setEditable(false);
    cbLink2->setEditable(true);
}

void TFJournalEditor::SetMode(TEditorMode mode)
{
    _mode = mode;
    acSave->SetEnabled(mode == emNew);
    acSave->SetVisible(mode == emNew);
}

void TFJournalEditor::FillLinks()
{
    // Each box is filled from the journal's library of the same index; without a library it is
    // filled from an empty list.
    for (int i = 0; i < 2; ++i) {
        TStringList items;
        if (ITallysetLibPtr lib = _journal->GetLib(i))
            lib->ToStrings(items);
        FillComboBox(*LinkCombo(i), items);
    }
}

void TFJournalEditor::SetRec(const TJournalRecord &value)
{
    FID = value.ID;
    deDate->SetDate(value.Date);
    chbPlanned->setChecked(value.Planned);
    SetIDForCombobox(*cbLink1, value.Link1.ID);
    SetIDForCombobox(*cbLink2, value.Link2.ID);
    mDescription->setPlainText(value.Description);
    ceTags->setText(value.Tags);
    // A zero sum leaves the amount field empty rather than showing 0.
    if (value.Sum == 0)
        cSum->clear();
    else
        cSum->SetValue(value.Sum);
}

TJournalRecord TFJournalEditor::GetRec()
{
    TJournalRecord rec;
    rec.ID = FID;
    rec.Date = deDate->Date();
    rec.Planned = chbPlanned->isChecked();
    // Reading the record may add the second link's typed name to its library; the first link is
    // never added.
    rec.Link1.ID = _getLinkID(0, false);
    rec.Link2.ID = _getLinkID(1, true);
    rec.Description = mDescription->toPlainText();
    rec.Tags = ceTags->text();
    rec.Sum = cSum->Value();
    return rec;
}

int TFJournalEditor::_getLinkID(int index, bool addAllow)
{
    QComboBox *combo = LinkCombo(index);
    // -1 means the box has no entry chosen, as the default handed to GetIDFromCombobox.
    int result = GetIDFromCombobox(*combo, -1);
    const QString typed = combo->currentText();
    ITallysetLibPtr lib = _journal->GetLib(index);
    // Only when adding is allowed, a library exists and the typed text is not blank is the library
    // asked to add the name; after a positive ID the list is refilled and the typed text put back,
    // since refilling replaces it.
    if (result == -1 && addAllow && lib && !typed.trimmed().isEmpty()) {
        result = lib->ConfirmAdd(typed).ID;
        if (result > 0) {
            TStringList items;
            lib->ToStrings(items);
            FillComboBox(*combo, items);
            combo->setEditText(typed);
        }
    }
    return result;
}

bool TFJournalEditor::CheckForm()
{
    // The checks run in form order and stop at the first failure with a message and focus on that
    // field; the second link's check can add a name even when the sum check then fails.
    if (!(deDate->Date() > EncodeDate(1900, 1, 1))) {
        ShowInfo(c_msgInvalidDate);
        deDate->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (cbLink1->currentText().trimmed().isEmpty() || _getLinkID(0, false) <= 0) {
        ShowInfo(c_msgInvalidValue, {lbLink1->text()});
        cbLink1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (cbLink2->currentText().trimmed().isEmpty() || _getLinkID(1, true) <= 0) {
        ShowInfo(c_msgInvalidValue, {lbLink2->text()});
        cbLink2->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!cSum->IsValid()) {
        ShowInfo(c_msgInvalidOperationSum + QStringLiteral(".\n") + cSum->ErrorText());
        cSum->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!(cSum->Value() > 0)) {
        ShowInfo(c_msgInvalidOperationSum);
        cSum->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void TFJournalEditor::SaveRecord()
{
    const TJournalRecord rec = GetRec();
    if (_mode == emNew)
        _journal->AddRecord(rec);
    else
        _journal->UpdateRecord(rec);
}

bool TFJournalEditor::CheckAndSave()
{
    const bool ok = CheckForm();
    if (!ok)
        return false;
    // Any other exception leaves CheckAndSave, so neither save action goes on to clear or close
    // the form.
    try {
        SaveRecord();
    } catch (const ESavedNotShown &) {
        // Stored: the dialog goes on as after a save, so a second press adds no copy.
        TApplication::HandleException();
    }
    return true;
}

void TFJournalEditor::acSaveExecute()
{
    // Save works only for new records; after it the form starts a fresh record on the same date
    // for the next entry.
    if (_mode != emNew || !CheckAndSave())
        return;
    SetRec(TJournalRecord::Create(deDate->Date()));
    cbLink1->setFocus(Qt::OtherFocusReason);
}

void TFJournalEditor::acSaveAndCloseExecute()
{
    if (CheckAndSave())
        accept();
}

void TFJournalEditor::acCloseExecute()
{
    reject();
}

void TFJournalEditor::ceTagsButtonClick()
{
    // Tags are listed by operation type, the second link's ID, which may be added from typed text
    // here; below 1 the message is shown and nothing opens.
    const int typeID = _getLinkID(1, true);
    if (typeID < 1) {
        ShowInfo(c_msgOperationKindIsNeeded);
        cbLink2->setFocus(Qt::OtherFocusReason);
        return;
    }
    TStringList tags;
    _journal->GetTagsManager()->GetTagsByType(typeID, tags);
    ShowTags(tags, [this](const QString &tag) { TagsAdd(tag); });
}

void TFJournalEditor::TagsAdd(const QString &tag)
{
    QString s = ceTags->text().trimmed();
    // A chosen tag that is already in the list is taken out, so picking it again toggles it off.
    if (DeleteFromStrList(tag, s)) {
        ceTags->setText(s);
        return;
    }
    if (!s.isEmpty())
        s += QLatin1Char(',');
    // Quoted when it holds a blank, a comma or a double quote: one name, one tag.
    s += DelimitedItem(tag, true);
    ceTags->setText(s);
}

void JournalRecordEditor(const ITallysetJournalPtr &journal, TEditorMode mode)
{
    // The dialog is modal, parented to the active window, and is destroyed when exec returns.
    TFJournalEditor form(journal, QApplication::activeWindow());
    form.Prepare(mode);
    form.exec();
}
