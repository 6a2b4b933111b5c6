/*
 * Drives the journal record editor dialog through its widgets with simulated keys and mouse
 * clicks, then checks captions, messages, focus, the dialog result and the rows written to the
 * database. The fixture seeds two cash types, one income type and two expense types, then opens
 * the journals. Each test opens an editor for one journal kind and mode, usually fills a form that
 * passes every check, and then spoils one field, saves, or saves several records in a row.
 * FDialogs records the messages and questions the editor shows and can be given yes or no answers
 * in advance. WhenModal hands the next modal window to a callback, so the tag picker and the modal
 * entry point can be driven from inside their own loops.
 */
#include "EditorFixture.h"
#include "support/DeniedColumnRead.h"

#include "app/JournalEditor.h"
#include "app/Tags.h"
#include "db/Constants.h"
#include "platform/DataSource.h"
#include "platform/Format.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/AmountEdit.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/DateEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

namespace
{

// Fixture shared by every test here. Its helpers enter input the way a user would, so the editor's
// own focus and key handling runs on that input.
class JournalEditorTest : public TEditorTest
{
protected:
    // Adds the names first and only then calls OpenAll. The kind test expects exactly these
    // entries, in this order, in the editor's lists.
    JournalEditorTest()
    {
        // AddName returns the new row's ID. The IDs are kept so that later SQL checks can compare
        // stored foreign keys against them.
        FCard = AddName(QStringLiteral("CashTypes"), QStringLiteral("Карта"));
        FCash = AddName(QStringLiteral("CashTypes"), QStringLiteral("Наличные"));
        FSalary = AddName(QStringLiteral("IncomeTypes"), QStringLiteral("Зарплата"));
        FFood = AddName(QStringLiteral("ExpenseTypes"), QStringLiteral("Еда"));
        FTransport = AddName(QStringLiteral("ExpenseTypes"), QStringLiteral("Транспорт"));
        OpenAll();
    }

    // The editor as the entry point prepares it, shown without a modal loop.
    std::unique_ptr<TFJournalEditor> Open(TJournalKind kind, TEditorMode mode)
    {
        // Prepare(mode) runs before show, as the entry point does, so captions, lists and the
        // record's values are set when the window first appears.
        auto editor = std::make_unique<TFJournalEditor>(Journal(kind));
        editor->Prepare(mode);
        editor->show();
        editor->activateWindow();
        // Focus checks and key clicks need an active window. The wait uses EXPECT, so a window
        // that never activates is reported but the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        return editor;
    }
    // Replaces the date text with the given digits, entered as day, month and year, for example
    // "15122011" for 15.12.2011. The text is selected and deleted first so that no old digits mix
    // with the new ones.
    static void TypeDate(TFJournalEditor &e, const QString &digits)
    {
        e.deDate->setFocus();
        QTest::keyClick(e.deDate, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e.deDate, Qt::Key_Delete);
        QTest::keyClick(e.deDate, Qt::Key_Home);
        QTest::keyClicks(e.deDate, digits);
    }
    // Takes focus first, as a user would. findText returns -1 for a name that is not listed, and
    // index -1 leaves the combo with nothing chosen.
    static void Pick(QComboBox *combo, const QString &name)
    {
        combo->setFocus();
        combo->setCurrentIndex(combo->findText(name));
    }
    // Types into the second list's editable line, so the text may name an entry the list does not
    // have.
    static void TypeLink2(TFJournalEditor &e, const QString &name)
    {
        RetypeText(e.cbLink2->lineEdit(), name);
    }
    // A form that passes every check: 15.12.2011, the first cash type, the
    // second list's first entry, amount 100.
    void FillValid(TFJournalEditor &e)
    {
        // The date lies in 2011, well after the lower limit the date checks enforce.
        TypeDate(e, QStringLiteral("15122011"));
        Pick(e.cbLink1, QStringLiteral("Карта"));
        // Item 0 differs by kind: an income type, an expense type, or a cash type for transfers.
        Pick(e.cbLink2, e.cbLink2->itemText(0));
        RetypeText(e.cSum, QStringLiteral("100"));
    }
    // A real mouse click, so the button's clicked signal runs the same path as in use.
    static void Press(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Row IDs of the seeded names. They stay 0 until the constructor fills them.
    int FCard = 0, FCash = 0, FSalary = 0, FFood = 0, FTransport = 0;
};

// --- captions and fields per kind

struct TKindCase
{
    // The journal kind the editor is opened for. The other fields are what that kind must show.
    TJournalKind Kind;
    // Expected caption of the first tab, as UTF-8.
    const char *Tab;
    const char *Link1;
    const char *Link2;
    // Only the expense kind expects the tags field enabled.
    bool TagsEnabled;
    // The second list's expected entries, in the order the combo lists them.
    QStringList Link2Items;
};

// Runs the per-kind caption test once for each TKindCase.
class JournalEditorKindTest : public JournalEditorTest, public ::testing::WithParamInterface<TKindCase>
{
};

// Opens a new record for each kind and compares the title, tab, labels, tag widgets, list entries
// and starting state with the case's values.
TEST_P(JournalEditorKindTest, CaptionsListsAndTagsFollowTheKind)
{
    const TKindCase c = GetParam();
    auto e = Open(c.Kind, emNew);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Редактор"));
    EXPECT_EQ(e->pcEditor->tabText(0), QString::fromUtf8(c.Tab));
    EXPECT_EQ(e->lbLink1->text(), QString::fromUtf8(c.Link1));
    EXPECT_EQ(e->lbLink2->text(), QString::fromUtf8(c.Link2));
    // The tag field, its label and its picker button must all agree, while the field stays visible
    // even when disabled.
    EXPECT_EQ(e->ceTags->isEnabled(), c.TagsEnabled);
    EXPECT_EQ(e->lbTags->isEnabled(), c.TagsEnabled);
    EXPECT_EQ(e->ceTags->Button()->isEnabled(), c.TagsEnabled);
    EXPECT_TRUE(e->ceTags->isVisible());
    // The first list only allows picking, while the second one accepts typed names that may be
    // new.
    EXPECT_FALSE(e->cbLink1->isEditable());
    EXPECT_TRUE(e->cbLink2->isEditable());
    QStringList link1, link2;
    for (int i = 0; i < e->cbLink1->count(); ++i)
        link1 << e->cbLink1->itemText(i);
    for (int i = 0; i < e->cbLink2->count(); ++i)
        link2 << e->cbLink2->itemText(i);
    EXPECT_EQ(link1, (QStringList{QStringLiteral("Карта"), QStringLiteral("Наличные")}));
    EXPECT_EQ(link2, c.Link2Items);
    // A new record: today, nothing chosen, first focus on the first list.
    EXPECT_EQ(e->deDate->Date(), Date());
    // Index -1 means nothing is chosen in the first list yet.
    EXPECT_EQ(e->cbLink1->currentIndex(), -1);
    EXPECT_EQ(e->cbLink2->currentText(), QString());
    EXPECT_EQ(e->focusWidget(), e->cbLink1);
    // The save-and-continue button is shown for new records and hidden in edit mode.
    EXPECT_TRUE(e->sButton1->isVisible());
}

// Incomes pair cash types with income types, expenses with expense types, and transfers use cash
// types in both lists.
INSTANTIATE_TEST_SUITE_P(
    Kinds, JournalEditorKindTest,
    ::testing::Values(
        TKindCase{jkIncomes, "Доход", "Вид средств", "Вид дохода", false, {QStringLiteral("Зарплата")}},
        TKindCase{jkExpenses, "Расход", "Вид средств", "Расход", true,
                  {QStringLiteral("Еда"), QStringLiteral("Транспорт")}},
        TKindCase{jkTransfers, "Перевод", "Откуда", "Куда", false,
                  {QStringLiteral("Карта"), QStringLiteral("Наличные")}}));

// --- the checks, in their order, with their messages and focus moves

struct TCheckCase
{
    // Test name, used both for printing and as the generated test's name.
    const char *Name;
    // Kind to open. The expense kind is used where the tag field or the kind question matters.
    TJournalKind Kind;
    // Spoils the valid form; may queue answers for questions.
    std::function<void(TFJournalEditor &, TRecordingDialogHook &)> Spoil;
    QString Message; // the message shown (for amounts: how it starts)
    QString Question; // the add question asked first, if any
    // Returns the widget that must hold focus after the failed save. It is a function because the
    // widget only exists once the editor is opened.
    std::function<QWidget *(TFJournalEditor &)> Focus;
};

// googletest calls PrintTo to show a parameter in failure output. Only the name is printed,
// because the std::function members have no printable form.
void PrintTo(const TCheckCase &c, std::ostream *os)
{
    *os << c.Name;
}

// Plain functions so they can be stored in TCheckCase::Focus and applied to whichever editor the
// test opens.
QWidget *DateField(TFJournalEditor &e) { return e.deDate; }
QWidget *Link1Field(TFJournalEditor &e) { return e.cbLink1; }
QWidget *Link2Field(TFJournalEditor &e) { return e.cbLink2; }
QWidget *SumField(TFJournalEditor &e) { return e.cSum; }

// Same key sequence as the fixture's TypeDate. Lambdas at namespace scope in the case table cannot
// reach that protected member.
void TypeDigits(TFJournalEditor &e, const QString &digits)
{
    e.deDate->setFocus();
    QTest::keyClick(e.deDate, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e.deDate, Qt::Key_Delete);
    QTest::keyClick(e.deDate, Qt::Key_Home);
    QTest::keyClicks(e.deDate, digits);
}

// Builds a Spoil step that only retypes the amount. The captured pointer refers to a string
// literal, which lives for the whole program.
auto SumText(const char *text)
{
    return [text](TFJournalEditor &e, TRecordingDialogHook &) { RetypeText(e.cSum, QString::fromUtf8(text)); };
}

// Expected messages for the expense kind's first and second fields, built from the same format
// string the editor fills with the field's caption.
const QString c_invalidCash = Format(c_msgInvalidValue, {QStringLiteral("Вид средств")});
const QString c_invalidKind = Format(c_msgInvalidValue, {QStringLiteral("Расход")});

class JournalEditorCheckTest : public JournalEditorTest, public ::testing::WithParamInterface<TCheckCase>
{
};

// Spoils one valid form per case, presses Save and close, and checks that exactly one message came
// from the first failing check and that nothing was stored.
TEST_P(JournalEditorCheckTest, FirstFailingCheckShowsItsMessageFocusesItsFieldAndSavesNothing)
{
    const TCheckCase c = GetParam();
    auto e = Open(c.Kind, emNew);
    FillValid(*e);
    // The hook is passed so that a case can queue an answer before the question is asked.
    c.Spoil(*e, FDialogs.Hook());
    // Snapshots taken after spoiling, so the test can show the failed save left the user's text
    // untouched.
    const QString sumBefore = e->cSum->text();
    const QString link2Before = e->cbLink2->currentText();

    Press(e->sButton2);

    // A question is expected only when the case types a kind that is not in the list.
    EXPECT_EQ(FDialogs->QuestionTexts(),
              c.Question.isEmpty() ? QStringList() : QStringList{Format(c_msgRecordAddedQuestion, {c.Question})});
    // Exactly one message is expected. On failure all recorded texts are printed, which shows
    // which check fired instead.
    ASSERT_EQ(FDialogs->MessageTexts().size(), 1) << FDialogs->Texts().join("|").toStdString();
    // Compares only the start, because amount messages go on with the parse detail, for example
    // the invalid sum text, then ".\n" and the too-many-decimals text.
    EXPECT_TRUE(FDialogs->MessageTexts()[0].startsWith(c.Message)) << FDialogs->MessageTexts()[0].toStdString();
    EXPECT_EQ(e->focusWidget(), c.Focus(*e));
    EXPECT_TRUE(e->isVisible());
    // A result of 0 together with the visible window means the dialog was neither accepted nor
    // closed.
    EXPECT_EQ(e->result(), 0);
    // The user's input stays as typed; nothing reached the database.
    EXPECT_EQ(e->cSum->text(), sumBefore);
    EXPECT_EQ(e->cbLink2->currentText(), link2Before);
    const QString table = Journal(c.Kind)->TableName();
    // No row reached the journal's table.
    EXPECT_EQ(Count(table), 0);
    // Still the two seeded expense types, so a question answered No added nothing.
    EXPECT_EQ(Count(QStringLiteral("ExpenseTypes")), 2);
}

// The last argument names each generated test after its case's Name field.
INSTANTIATE_TEST_SUITE_P(
    Checks, JournalEditorCheckTest,
    ::testing::Values(
        TCheckCase{"FirstOf1900", jkIncomes,
                   [](TFJournalEditor &e, TRecordingDialogHook &) { TypeDigits(e, QStringLiteral("01011900")); },
                   c_msgInvalidDate, {}, DateField},
        TCheckCase{"Before1900", jkExpenses,
                   [](TFJournalEditor &e, TRecordingDialogHook &) { TypeDigits(e, QStringLiteral("31121899")); },
                   c_msgInvalidDate, {}, DateField},
        TCheckCase{"EmptyDate", jkExpenses, [](TFJournalEditor &e, TRecordingDialogHook &) { TypeDigits(e, {}); },
                   c_msgInvalidDate, {}, DateField},
        TCheckCase{"IncompleteDate", jkExpenses,
                   [](TFJournalEditor &e, TRecordingDialogHook &) { TypeDigits(e, QStringLiteral("1512")); },
                   c_msgInvalidDate, {}, DateField},
        TCheckCase{"ImpossibleDate", jkExpenses,
                   [](TFJournalEditor &e, TRecordingDialogHook &) { TypeDigits(e, QStringLiteral("31022012")); },
                   c_msgInvalidDate, {}, DateField},
        // A record dated after 9999 cannot be shown, so it cannot be saved either.
        TCheckCase{"DateBeyond9999", jkExpenses,
                   [](TFJournalEditor &e, TRecordingDialogHook &) {
                       // Typing cannot produce this date, so the record is read from the form,
                       // given a date one day past TDateEdit::MaxDate and written back.
                       TJournalRecord rec = e.GetRec();
                       rec.Date = TDateEdit::MaxDate() + 1;
                       e.SetRec(rec);
                       // The amount is typed again after SetRec, so the date is the only check
                       // left to fail.
                       RetypeText(e.cSum, QStringLiteral("100"));
                   },
                   c_msgInvalidDate, {}, DateField},
        // The date is checked before everything else.
        TCheckCase{"DateBeforeCashType", jkExpenses,
                   [](TFJournalEditor &e, TRecordingDialogHook &) {
                       // Both the date and the cash type are spoiled. The expected date message
                       // shows that the date is checked first.
                       TypeDigits(e, {});
                       e.cbLink1->setCurrentIndex(-1);
                   },
                   c_msgInvalidDate, {}, DateField},
        TCheckCase{"NoCashType", jkExpenses,
                   [](TFJournalEditor &e, TRecordingDialogHook &) { e.cbLink1->setCurrentIndex(-1); }, c_invalidCash,
                   {}, Link1Field},
        TCheckCase{"NoSourceOfTransfer", jkTransfers,
                   [](TFJournalEditor &e, TRecordingDialogHook &) { e.cbLink1->setCurrentIndex(-1); },
                   Format(c_msgInvalidValue, {QStringLiteral("Откуда")}), {}, Link1Field},
        TCheckCase{"CashTypeBeforeKind", jkExpenses,
                   [](TFJournalEditor &e, TRecordingDialogHook &) {
                       // An unknown typed kind would raise a question. None is expected, so the
                       // cash type check fails before the kind is looked up.
                       e.cbLink1->setCurrentIndex(-1);
                       RetypeText(e.cbLink2->lineEdit(), QStringLiteral("Подарки"));
                   },
                   c_invalidCash, {}, Link1Field},
        TCheckCase{"BlankKind", jkExpenses,
                   [](TFJournalEditor &e, TRecordingDialogHook &) { RetypeText(e.cbLink2->lineEdit(), "   "); },
                   c_invalidKind, {}, Link2Field},
        TCheckCase{"TypedMissingKindAnsweredNo", jkExpenses,
                   [](TFJournalEditor &e, TRecordingDialogHook &h) {
                       // Unknown kind with No queued: the question is asked, then the invalid kind
                       // message follows and focus moves to the second list.
                       RetypeText(e.cbLink2->lineEdit(), QStringLiteral("Подарки"));
                       h.AnswerNo();
                   },
                   c_invalidKind, QStringLiteral("Подарки"), Link2Field},
        TCheckCase{"KindBeforeAmount", jkExpenses,
                   [](TFJournalEditor &e, TRecordingDialogHook &) {
                       // Kind and amount are both empty. The kind message wins, so the kind check
                       // runs before the amount check.
                       RetypeText(e.cbLink2->lineEdit(), QString());
                       RetypeText(e.cSum, QString());
                   },
                   c_invalidKind, {}, Link2Field},
        TCheckCase{"AmountZero", jkExpenses, SumText("0"), c_msgInvalidOperationSum, {}, SumField},
        TCheckCase{"AmountZeroWithCents", jkExpenses, SumText("0,00"), c_msgInvalidOperationSum, {}, SumField},
        TCheckCase{"AmountEmpty", jkExpenses, SumText(""), c_msgInvalidOperationSum, {}, SumField},
        TCheckCase{"AmountWithLetters", jkIncomes, SumText("12abc"), c_msgInvalidOperationSum, {}, SumField},
        TCheckCase{"AmountTwoSeparators", jkExpenses, SumText("1,2,3"), c_msgInvalidOperationSum, {}, SumField},
        TCheckCase{"AmountLeadingSeparator", jkExpenses, SumText(",5"), c_msgInvalidOperationSum, {}, SumField},
        TCheckCase{"AmountThreeDecimals", jkTransfers, SumText("1,234"), c_msgInvalidOperationSum, {}, SumField},
        TCheckCase{"AmountNegative", jkExpenses, SumText("-5"), c_msgInvalidOperationSum, {}, SumField},
        TCheckCase{"AmountExponent", jkExpenses, SumText("1e20"), c_msgInvalidOperationSum, {}, SumField},
        TCheckCase{"AmountOfTwentyOneDigits", jkExpenses, SumText("100000000000000000000"),
                   c_msgInvalidOperationSum, {}, SumField}),
    [](const ::testing::TestParamInfo<TCheckCase> &info) { return std::string(info.param.Name); });

// Checks the full amount message: the general invalid sum text, then ".\n", then the parse detail
// for the failure, here too many decimals.
TEST_F(JournalEditorTest, InvalidAmountTextSaysWhatIsWrong)
{
    auto e = Open(jkExpenses, emNew);
    FillValid(*e);
    RetypeText(e->cSum, QStringLiteral("1,234"));
    Press(e->sButton2);
    ASSERT_EQ(FDialogs->MessageTexts().size(), 1);
    EXPECT_EQ(FDialogs->MessageTexts()[0],
              c_msgInvalidOperationSum + QStringLiteral(".\n") + AmountParseMessage(TAmountParse::apTooManyDecimals));
}

// A typed unknown kind answered Yes is added to the expense types, and the record is saved under
// it in the same press.
TEST_F(JournalEditorTest, TypedMissingKindAnsweredYesIsAddedAndTheRecordSavedWithIt)
{
    auto e = Open(jkExpenses, emNew);
    FillValid(*e);
    RetypeText(e->cbLink2->lineEdit(), QStringLiteral("Подарки"));
    // The answer is queued before the press so that the question the save raises is answered at
    // once.
    FDialogs->AnswerYes();

    Press(e->sButton2);

    // Asked once: the save finds the entry added by the check.
    EXPECT_EQ(FDialogs->Texts(), QStringList{Format(c_msgRecordAddedQuestion, {QStringLiteral("Подарки")})});
    const int gifts = FExpenseTypes->GetRecordID(QStringLiteral("Подарки"));
    ASSERT_GT(gifts, 0);
    // One expense row links the new kind with the card cash type taken from FillValid.
    EXPECT_EQ(Count(QStringLiteral("Expenses where TypeID = %1 and CashTypeID = %2").arg(gifts).arg(FCard)), 1);
    EXPECT_EQ(e->result(), int(QDialog::Accepted));
    EXPECT_FALSE(e->isVisible());
}

// A typed name matching an existing kind in another letter case takes that kind, and no question
// or new type follows.
TEST_F(JournalEditorTest, TypedExistingKindInOtherLetterCaseIsTakenWithoutAQuestion)
{
    auto e = Open(jkExpenses, emNew);
    FillValid(*e);
    RetypeText(e->cbLink2->lineEdit(), QStringLiteral("ТРАНСПОРТ"));
    Press(e->sButton2);
    EXPECT_EQ(FDialogs->Count(), 0) << FDialogs->Texts().join("|").toStdString();
    EXPECT_EQ(Count(QStringLiteral("Expenses where TypeID = %1").arg(FTransport)), 1);
    EXPECT_EQ(Count(QStringLiteral("ExpenseTypes")), 2);
}

// Fills every field by input and checks that each column of the single stored row matches it.
TEST_F(JournalEditorTest, SaveAndCloseWritesEveryFieldOfTheForm)
{
    auto e = Open(jkExpenses, emNew);
    TypeDate(*e, QStringLiteral("05032012"));
    Pick(e->cbLink1, QStringLiteral("Наличные"));
    TypeLink2(*e, QStringLiteral("Еда"));
    // Tags typed without blanks. The check on ExpensesTags expects one link row per name, two in
    // all.
    RetypeText(e->ceTags, QStringLiteral("молоко,хлеб"));
    RetypeText(e->cSum, QStringLiteral("12,5"));
    e->mDescription->setFocus();
    // Quotes in the description must be stored exactly as typed.
    TypeText(e->mDescription, QStringLiteral("Обед \"у дома\""));
    // Clicks the checkbox's wrapped caption text instead of its box. Checking isChecked then
    // proves the caption toggles it too.
    QTest::mouseClick(e->chbPlanned, Qt::LeftButton, {}, QPoint(60, 14)); // on the wrapped caption
    EXPECT_TRUE(e->chbPlanned->isChecked());

    Press(e->sButton2);

    EXPECT_EQ(FDialogs->Count(), 0) << FDialogs->Texts().join("|").toStdString();
    ASSERT_EQ(Count(QStringLiteral("Expenses")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select OperationDate from Expenses")).toDouble(), D(2012, 3, 5));
    EXPECT_EQ(Scalar(QStringLiteral("select CashTypeID from Expenses")).toInt(), FCash);
    EXPECT_EQ(Scalar(QStringLiteral("select TypeID from Expenses")).toInt(), FFood);
    // "12,5" typed with the comma separator is stored as 12.5.
    EXPECT_EQ(Scalar(QStringLiteral("select SumValue from Expenses")).toDouble(), 12.5);
    EXPECT_EQ(Scalar(QStringLiteral("select Planned from Expenses")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select Description from Expenses")).toString(), QStringLiteral("Обед \"у дома\""));
    EXPECT_EQ(Scalar(QStringLiteral("select Tags from Expenses")).toString(), QStringLiteral("молоко,хлеб"));
    EXPECT_EQ(Count(QStringLiteral("ExpensesTags")), 2);
    EXPECT_EQ(e->result(), int(QDialog::Accepted));
}

// A transfer whose source and target are the same cash type is accepted and stored with equal IDs.
TEST_F(JournalEditorTest, TransferBetweenTheSameCashTypePasses)
{
    auto e = Open(jkTransfers, emNew);
    FillValid(*e);
    Pick(e->cbLink2, QStringLiteral("Карта"));
    Press(e->sButton2);
    EXPECT_EQ(FDialogs->Count(), 0);
    EXPECT_EQ(Count(QStringLiteral("Transfers where SrcCashTypeID = %1 and DstCashTypeID = %1").arg(FCard)), 1);
}

TEST_F(JournalEditorTest, LongTextsAreSavedWhole)
{
    // 10000 characters, each outside ASCII.
    const QString description(10000, QChar(0x0436)); // "жжж…"
    // 9999 ASCII letters plus one Cyrillic letter at the end, so the text is 10000 characters long
    // and a cut stored text would lose that last letter.
    const QString kind = QString(9999, QLatin1Char('k')) + QChar(0x044F);
    auto e = Open(jkExpenses, emNew);
    FillValid(*e);
    e->mDescription->setPlainText(description);
    // The long name is not listed, so saving asks to add it, and the queued Yes lets it be added.
    e->cbLink2->setEditText(kind);
    FDialogs->AnswerYes();
    Press(e->sButton2);
    ASSERT_EQ(Count(QStringLiteral("Expenses")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select Description from Expenses")).toString(), description);
    EXPECT_EQ(Scalar(QStringLiteral("select t.Name from Expenses e, ExpenseTypes t where t.ID = e.TypeID")).toString(),
              kind);
}

// --- saving several records, Esc, edit mode

TEST_F(JournalEditorTest, SaveKeepsTheDateClearsTheRestAndAddsAnotherRecordNext)
{
    // Save and continue stores the record, keeps the dialog and the date, and clears everything
    // else for the next record.
    auto e = Open(jkExpenses, emNew);
    FillValid(*e);
    RetypeText(e->ceTags, QStringLiteral("хлеб"));
    e->mDescription->setPlainText(QStringLiteral("первый"));
    e->chbPlanned->setChecked(true);

    Press(e->sButton1);

    EXPECT_EQ(FDialogs->Count(), 0) << FDialogs->Texts().join("|").toStdString();
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->deDate->Date(), D(2011, 12, 15));
    EXPECT_EQ(e->cbLink1->currentIndex(), -1);
    EXPECT_EQ(e->cbLink2->currentText(), QString());
    EXPECT_EQ(e->ceTags->text(), QString());
    EXPECT_EQ(e->cSum->Value(), 0.0);
    EXPECT_EQ(e->mDescription->toPlainText(), QString());
    EXPECT_FALSE(e->chbPlanned->isChecked());
    // ID -1 marks the form as a new record, so the next save inserts another row instead of
    // updating the first.
    EXPECT_EQ(e->GetRec().ID, -1);

    Pick(e->cbLink1, QStringLiteral("Наличные"));
    Pick(e->cbLink2, QStringLiteral("Транспорт"));
    RetypeText(e->cSum, QStringLiteral("7"));
    Press(e->sButton1);

    // Both rows carry 15.12.2011. The second was never given a date, so it took the kept one.
    EXPECT_EQ(Column(QStringLiteral("select OperationDate || '/' || CashTypeID || '/' || SumValue as R from Expenses "
                                    "order by ID"),
                     QStringLiteral("R")),
              (QStringList{QStringLiteral("2011-12-15/%1/100.0").arg(FCard),
                           QStringLiteral("2011-12-15/%1/7.0").arg(FCash)}));
}

// Esc after a save closes the dialog as rejected. The saved row stays, and the amount typed
// afterwards is not stored.
TEST_F(JournalEditorTest, EscAfterSaveKeepsTheSavedRecord)
{
    auto e = Open(jkIncomes, emNew);
    FillValid(*e);
    Press(e->sButton1);
    ASSERT_EQ(Count(QStringLiteral("Incomes")), 1);
    RetypeText(e->cSum, QStringLiteral("55"));
    // Activated again so that the Escape key goes to the dialog.
    e->activateWindow();
    QTest::keyClick(e->cSum, Qt::Key_Escape);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(e->result(), int(QDialog::Rejected));
    EXPECT_EQ(Count(QStringLiteral("Incomes")), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select SumValue from Incomes")).toDouble(), 100.0);
}

TEST_F(JournalEditorTest, EditModeHidesSaveAndWritesTheCurrentRecordBack)
{
    // Three records are stored and the second one is made current, so edit mode has to load that
    // one and not the first or the last.
    TJournalRecord first = TJournalRecord::Create(D(2011, 12, 1));
    first.Link1.ID = FCard;
    first.Link2.ID = FFood;
    first.Sum = 10;
    FExpenses->AddRecord(first);
    TJournalRecord second = first;
    second.Date = D(2011, 12, 2);
    second.Sum = 20;
    second.Tags = QStringLiteral("хлеб");
    second.Description = QStringLiteral("до");
    const int secondID = FExpenses->AddRecord(second).ID;
    TJournalRecord third = first;
    third.Date = D(2011, 12, 3);
    FExpenses->AddRecord(third);
    // A grid bound to the journal's data lets the test check that the grid's current row survives
    // the save.
    TDataSource source;
    TDBGridEh grid;
    source.SetDataSet(FExpenses->GetQuery()->GetQuery()->GetData());
    grid.SetDataSource(&source);
    grid.AddColumn(QStringLiteral("SumValue"));
    // The editor in edit mode loads the record the query is positioned on.
    FExpenses->GetQuery()->GetQuery()->LocateByID(secondID);

    auto e = Open(jkExpenses, emEdit);
    // Edit mode hides Save and continue and disables its action, which leaves only Save and close.
    EXPECT_FALSE(e->sButton1->isVisible());
    EXPECT_FALSE(e->acSave->isEnabled());
    EXPECT_TRUE(e->sButton2->isVisible());
    EXPECT_EQ(e->deDate->Date(), D(2011, 12, 2));
    EXPECT_EQ(e->cbLink2->currentText(), QStringLiteral("Еда"));
    EXPECT_EQ(e->ceTags->text(), QStringLiteral("хлеб"));
    // A sum of 20 is shown without decimals.
    EXPECT_EQ(e->cSum->text(), QStringLiteral("20"));
    EXPECT_EQ(e->mDescription->toPlainText(), QStringLiteral("до"));

    Pick(e->cbLink2, QStringLiteral("Транспорт"));
    // The saves above switched the process to "." as the decimal separator.
    RetypeText(e->cSum, QStringLiteral("25.75"));
    e->mDescription->setPlainText(QStringLiteral("после"));
    // Edits go back into the same row. The row count below stays 3.
    Press(e->sButton2);

    EXPECT_EQ(FDialogs->Count(), 0) << FDialogs->Texts().join("|").toStdString();
    EXPECT_EQ(Count(QStringLiteral("Expenses")), 3);
    EXPECT_EQ(Scalar(QStringLiteral("select TypeID || '/' || SumValue || '/' || Description from Expenses where ID = %1")
                         .arg(secondID))
                  .toString(),
              QStringLiteral("%1/25.75/после").arg(FTransport));
    // After the update the journal is still positioned on the edited record, and the grid's row 1
    // is the second row.
    EXPECT_EQ(FExpenses->GetCurrentRecord().ID, secondID);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(e->result(), int(QDialog::Accepted));
}

TEST_F(JournalEditorTest, AFailingSaveIsShownAndTheDialogStaysOpenWithNothingWritten)
{
    // The trigger aborts every insert into Expenses with its own message, so the save fails inside
    // the database.
    ExecNative("create trigger no_expenses before insert on Expenses begin select raise(abort, 'нет места'); end;");
    auto e = Open(jkExpenses, emNew);
    FillValid(*e);
    // A tag that is not stored yet, so the check on Tags shows that no tag row is left behind by
    // the failed save.
    RetypeText(e->ceTags, QStringLiteral("новый"));
    Press(e->sButton2);
    ASSERT_EQ(FDialogs->Count(), 1);
    EXPECT_EQ(FDialogs->Last().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(FDialogs->Last().Text.contains(QStringLiteral("нет места"))) << FDialogs->Last().Text.toStdString();
    EXPECT_TRUE(e->isVisible());
    // The form keeps its input so the user can try again.
    EXPECT_EQ(e->cSum->text(), QStringLiteral("100"));
    EXPECT_EQ(Count(QStringLiteral("Expenses")), 0);
    EXPECT_EQ(Count(QStringLiteral("Tags")), 0);
}

// The row is stored but reloading the journal's list fails. The editor reports it, yet treats the
// record as saved.
TEST_F(JournalEditorTest, ARecordStoredWhoseJournalFailsToReopenCountsAsSaved)
{
    auto e = Open(jkExpenses, emNew);
    FillValid(*e);
    // The journal's list reads the cash types' names; the save itself does not.
    auto denied = std::make_unique<TDeniedColumnRead>(FDB->Engine().Handle(), "CashTypes", "Name");
    Press(e->sButton1);
    // Released before the checks, so the fixture's own queries can read again.
    denied.reset();
    ASSERT_EQ(FDialogs->Count(), 1);
    EXPECT_EQ(FDialogs->Last().Type, TMsgDlgType::mtError);
    // Only the message's text before its first '%' placeholder is compared, since the rest holds
    // the error detail.
    EXPECT_TRUE(FDialogs->Last().Text.startsWith(c_msgSavedButNotShown.left(c_msgSavedButNotShown.indexOf(QLatin1Char('%')))))
        << FDialogs->Last().Text.toStdString();
    EXPECT_EQ(Count(QStringLiteral("Expenses")), 1);
    // Cleared for the next record, so pressing again adds no copy.
    EXPECT_TRUE(e->isVisible());
    // The form is cleared as after a normal save, so pressing again would not store a second copy.
    EXPECT_EQ(e->cSum->text(), QString());
}

// A first save switches the process's decimal separator to ".", and the amount field then reads
// amounts with the new separator.
TEST_F(JournalEditorTest, AmountReadsWithTheCurrentDecimalSeparator)
{
    auto e = Open(jkIncomes, emNew);
    FillValid(*e);
    // Before any save "," reads as the separator.
    RetypeText(e->cSum, QStringLiteral("12,5"));
    Press(e->sButton1);
    ASSERT_EQ(FDialogs->Count(), 0);
    // The first saved record switched the process to ".": "," no longer reads.
    EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char('.'));
    Pick(e->cbLink1, QStringLiteral("Карта"));
    Pick(e->cbLink2, QStringLiteral("Зарплата"));
    RetypeText(e->cSum, QStringLiteral("3,25"));
    Press(e->sButton1);
    // "3,25" now fails the amount check with one message.
    EXPECT_EQ(FDialogs->MessageTexts().size(), 1);
    RetypeText(e->cSum, QStringLiteral("3.25"));
    Press(e->sButton1);
    // The stored sums show that "12,5" and "3.25" both read as intended.
    EXPECT_EQ(Column(QStringLiteral("select SumValue from Incomes order by ID"), QStringLiteral("SumValue")),
              (QStringList{QStringLiteral("12.5"), QStringLiteral("3.25")}));
}

// --- tags

TEST_F(JournalEditorTest, TagButtonBeforeAKindIsChosenAsksForTheKind)
{
    // Pressing the tag button with no kind chosen asks for the kind, moves focus to the second
    // list and opens no picker.
    auto e = Open(jkExpenses, emNew);
    QTest::mouseClick(e->ceTags->Button(), Qt::LeftButton);
    EXPECT_EQ(FDialogs->Texts(), QStringList{c_msgOperationKindIsNeeded});
    EXPECT_EQ(e->focusWidget(), e->cbLink2);
    // No modal window remains, so the picker was never shown.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// An unknown typed kind answered No also counts as no kind, and the picker does not open.
TEST_F(JournalEditorTest, TagButtonWithATypedMissingKindAnsweredNoAsksForTheKind)
{
    auto e = Open(jkExpenses, emNew);
    TypeLink2(*e, QStringLiteral("Подарки"));
    FDialogs->AnswerNo();
    QTest::mouseClick(e->ceTags->Button(), Qt::LeftButton);
    // The add question comes first, then the request for a kind.
    EXPECT_EQ(FDialogs->Texts(), (QStringList{Format(c_msgRecordAddedQuestion, {QStringLiteral("Подарки")}),
                                              c_msgOperationKindIsNeeded}));
    EXPECT_EQ(Count(QStringLiteral("ExpenseTypes")), 2);
}

// The picker offers the tags already used with the chosen kind, and each double click adds or
// removes that tag in the tags text.
TEST_F(JournalEditorTest, TagsChosenInThePickerToggleInTheTagsText)
{
    TJournalRecord rec = TJournalRecord::Create(D(2011, 12, 1));
    rec.Link1.ID = FCard;
    rec.Link2.ID = FFood;
    rec.Sum = 1;
    rec.Tags = QStringLiteral("хлеб,молоко,сыр");
    FExpenses->AddRecord(rec);
    // Tags of the transport kind. The picker for food must not offer them.
    rec.Link2.ID = FTransport;
    rec.Tags = QStringLiteral("билет");
    FExpenses->AddRecord(rec);

    auto e = Open(jkExpenses, emNew);
    Pick(e->cbLink2, QStringLiteral("Еда"));
    RetypeText(e->ceTags, QStringLiteral("Сыр, вино"));

    QStringList shown;
    QStringList afterEach;
    // Registered before the click, because the click starts the picker's modal loop and the
    // callback runs inside it.
    WhenModal([&](QWidget *modal) {
        auto *picker = qobject_cast<TFTags *>(modal);
        if (picker == nullptr) {
            ADD_FAILURE() << "the tag picker did not open";
            modal->close();
            return;
        }
        for (int i = 0; i < picker->lbTags->count(); ++i)
            shown << picker->lbTags->item(i)->text();
        // Adds the tag, appended after a comma with no blank.
        DoubleClickRow(picker->lbTags, 0); // молоко
        afterEach << e->ceTags->text();
        // The same tag again is removed.
        DoubleClickRow(picker->lbTags, 0); // молоко again
        afterEach << e->ceTags->text();
        // "Сыр" matches "сыр" despite the case and is removed, leaving " вино" with its leading
        // blank.
        DoubleClickRow(picker->lbTags, 1); // сыр, already in the text in other case
        afterEach << e->ceTags->text();
        // Escape closes the picker and ends the modal loop that the click started.
        QTest::keyClick(picker->lbTags, Qt::Key_Escape);
    });
    QTest::mouseClick(e->ceTags->Button(), Qt::LeftButton);

    // The list is sorted. The stored order was хлеб, молоко, сыр.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("молоко"), QStringLiteral("сыр"), QStringLiteral("хлеб")}));
    EXPECT_EQ(afterEach, (QStringList{QStringLiteral("Сыр, вино,молоко"), QStringLiteral("Сыр, вино"),
                                      QStringLiteral(" вино")}));
    EXPECT_EQ(FDialogs->Count(), 0);
    EXPECT_TRUE(e->isVisible());
}

// Double-clicks a row of the picker by its name (the order is the list's).
void DoubleClickName(QListWidget *list, const QString &name)
{
    // Exact match, so a name with blanks or quotes is found only as a whole.
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    // An ASSERT in a void function returns at once, so no click is made when the name is missing
    // or appears twice.
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    DoubleClickRow(list, list->row(found.first()));
}

// Names holding blanks, commas or quotes are written to the tags text in quoted form and stored as
// one tag each.
TEST_F(JournalEditorTest, PickedNamesWithBlanksCommasAndQuotesAreSavedAsOneTagEach)
{
    const QString holiday = QStringLiteral("отпуск море");
    const QString cafe = QStringLiteral("кафе, бар");
    const QString tea = QStringLiteral("чай \"с мятой\"");
    TJournalRecord rec = TJournalRecord::Create(D(2011, 12, 1));
    rec.Link1.ID = FCard;
    rec.Link2.ID = FFood;
    rec.Sum = 1;
    // Stored tags in quoted form: quotes around names with blanks or commas, inner quotes doubled.
    rec.Tags = QStringLiteral("\"отпуск море\",\"кафе, бар\",\"чай \"\"с мятой\"\"\",море");
    FExpenses->AddRecord(rec);

    auto e = Open(jkExpenses, emNew);
    Pick(e->cbLink1, QStringLiteral("Карта"));
    Pick(e->cbLink2, QStringLiteral("Еда"));
    RetypeText(e->cSum, QStringLiteral("5"));
    RetypeText(e->ceTags, QStringLiteral("кофе, море"));

    QStringList afterEach;
    WhenModal([&](QWidget *modal) {
        auto *picker = qobject_cast<TFTags *>(modal);
        if (picker == nullptr) {
            ADD_FAILURE() << "the tag picker did not open";
            modal->close();
            return;
        }
        // tea twice to add it and then remove it again. "море" last removes the item typed as "
        // море".
        for (const QString &name : {holiday, tea, tea, cafe, QStringLiteral("море")}) {
            DoubleClickName(picker->lbTags, name);
            afterEach << e->ceTags->text();
        }
        QTest::keyClick(picker->lbTags, Qt::Key_Escape);
    });
    QTest::mouseClick(e->ceTags->Button(), Qt::LeftButton);

    // Removing " море" takes its leading blank with it, leaving "кофе," and the two quoted names.
    const QString text = QStringLiteral("кофе,\"отпуск море\",\"кафе, бар\"");
    EXPECT_EQ(afterEach, (QStringList{QStringLiteral("кофе, море,\"отпуск море\""),
                                      QStringLiteral("кофе, море,\"отпуск море\",\"чай \"\"с мятой\"\"\""),
                                      QStringLiteral("кофе, море,\"отпуск море\""),
                                      QStringLiteral("кофе, море,\"отпуск море\",\"кафе, бар\""), text}));
    Press(e->sButton2);
    EXPECT_EQ(FDialogs->Texts(), QStringList{});
    // max(ID) selects the record just saved, not the seeded one.
    const int id = Scalar(QStringLiteral("select max(ID) from Expenses")).toInt();
    EXPECT_EQ(Scalar(QStringLiteral("select Tags from Expenses where ID = %1").arg(id)).toString(), text);
    // Ordering by rowid gives the link rows in the order they were written, and each quoted name
    // became exactly one tag.
    EXPECT_EQ(Column(QStringLiteral("select t.Name as Name from ExpensesTags et inner join Tags t on t.ID = et.TagID "
                                    "where et.OwnerID = %1 order by et.rowid")
                         .arg(id)),
              (QStringList{QStringLiteral("кофе"), holiday, cafe}));
}

// TagsAdd on its own: a table of texts before and after one choice.
struct TTagsCase
{
    // Tags text before the call, as UTF-8.
    const char *Before;
    // The single tag passed to TagsAdd.
    const char *Tag;
    const char *After;
};

class JournalEditorTagsAddTest : public JournalEditorTest, public ::testing::WithParamInterface<TTagsCase>
{
};

// Calls TagsAdd on an editor that is neither prepared nor shown, so only the text handling is
// tested.
TEST_P(JournalEditorTagsAddTest, TogglesTheTag)
{
    const TTagsCase c = GetParam();
    TFJournalEditor e(FExpenses);
    e.ceTags->setText(QString::fromUtf8(c.Before));
    e.TagsAdd(QString::fromUtf8(c.Tag));
    EXPECT_EQ(e.ceTags->text(), QString::fromUtf8(c.After));
}

// Cases: blank text becomes just the tag; an existing tag in any letter case is removed; names
// with blanks, commas or quotes are quoted and inner quotes doubled; quoted or padded items still
// match their bare name.
INSTANTIATE_TEST_SUITE_P(Texts, JournalEditorTagsAddTest,
                         ::testing::Values(TTagsCase{"", "еда", "еда"}, TTagsCase{"  ", "еда", "еда"},
                                           TTagsCase{"хлеб", "еда", "хлеб,еда"},
                                           TTagsCase{" хлеб ", "еда", "хлеб,еда"},
                                           TTagsCase{"хлеб,Еда", "еда", "хлеб"},
                                           TTagsCase{"еда", "ЕДА", ""},
                                           TTagsCase{"для дома,еда", "еда", "для дома"},
                                           TTagsCase{"для дома,еда", "для дома", "еда"},
                                           TTagsCase{"хлеб", "для дома", "хлеб,\"для дома\""},
                                           TTagsCase{"", "кафе, бар", "\"кафе, бар\""},
                                           TTagsCase{"", "чай \"с мятой\"", "\"чай \"\"с мятой\"\"\""},
                                           TTagsCase{"хлеб,\"Для дома\"", "для дома", "хлеб"},
                                           TTagsCase{"\"для дома\",хлеб", "хлеб", "\"для дома\""},
                                           TTagsCase{"хлеб, еда", "еда", "хлеб"},
                                           TTagsCase{"\" еда \",хлеб", "еда", "хлеб"}));

// --- the entry point

TEST_F(JournalEditorTest, EntryPointShowsTheDialogModallyOnTheCurrentRecord)
{
    TJournalRecord rec = TJournalRecord::Create(D(2011, 12, 1));
    rec.Link1.ID = FCash;
    rec.Link2.ID = FSalary;
    rec.Sum = 300;
    const int id = FIncomes->AddRecord(rec).ID;

    bool seen = false;
    // The callback runs inside the modal loop, and the click on Save and close ends that loop.
    WhenModal([&](QWidget *modal) {
        auto *e = qobject_cast<TFJournalEditor *>(modal);
        if (e == nullptr) {
            ADD_FAILURE() << "the record editor did not open";
            modal->close();
            return;
        }
        seen = true;
        EXPECT_EQ(e->cbLink1->currentText(), QStringLiteral("Наличные"));
        EXPECT_EQ(e->cSum->text(), QStringLiteral("300"));
        EXPECT_FALSE(e->sButton1->isVisible());
        RetypeText(e->cSum, QStringLiteral("301"));
        QTest::mouseClick(e->sButton2, Qt::LeftButton);
    });
    // Returns only after the modal dialog has closed.
    JournalRecordEditor(FIncomes, emEdit);
    EXPECT_TRUE(seen);
    EXPECT_EQ(Scalar(QStringLiteral("select SumValue from Incomes where ID = %1").arg(id)).toDouble(), 301.0);
    // Nothing modal is left open afterwards.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Closing the modal editor with its close box after filling a valid form stores no row.
TEST_F(JournalEditorTest, EntryPointClosedByTheCloseBoxSavesNothing)
{
    WhenModal([&](QWidget *modal) {
        auto *e = qobject_cast<TFJournalEditor *>(modal);
        if (e == nullptr) {
            ADD_FAILURE() << "the record editor did not open";
            modal->close();
            return;
        }
        // A new record starts on today's date.
        EXPECT_EQ(e->deDate->Date(), Date());
        FillValid(*e);
        e->close();
    });
    JournalRecordEditor(FExpenses, emNew);
    EXPECT_EQ(Count(QStringLiteral("Expenses")), 0);
}

// --- screenshots

TEST_F(JournalEditorTest, Screenshots)
{
    const TJournalKind kinds[] = {jkIncomes, jkExpenses, jkTransfers};
    const char *names[] = {"journal_editor_income", "journal_editor_expense", "journal_editor_transfer"};
    for (int i = 0; i < 3; ++i) {
        auto e = Open(kinds[i], emNew);
        TypeDate(*e, QStringLiteral("15122011"));
        Pick(e->cbLink1, QStringLiteral("Наличные"));
        // The last entry of the second list, whatever the kind.
        Pick(e->cbLink2, e->cbLink2->itemText(e->cbLink2->count() - 1));
        if (kinds[i] == jkExpenses)
            e->ceTags->setText(QStringLiteral("хлеб,молоко"));
        // Set directly without typing, so no amount check runs before the image is taken.
        e->cSum->setText(QStringLiteral("1250,5"));
        e->mDescription->setPlainText(QStringLiteral("Описание операции в две строки,\nс кириллицей"));
        const QString path = SaveScreenshot(e.get(), QString::fromLatin1(names[i]));
        EXPECT_TRUE(QFileInfo::exists(path));
        // Every field lies inside the tab page and every label fits its text.
        for (QWidget *w : {static_cast<QWidget *>(e->deDate), static_cast<QWidget *>(e->chbPlanned),
                           static_cast<QWidget *>(e->cbLink1), static_cast<QWidget *>(e->cbLink2),
                           static_cast<QWidget *>(e->ceTags), static_cast<QWidget *>(e->cSum),
                           static_cast<QWidget *>(e->mDescription)})
            EXPECT_TRUE(e->tsEditor->rect().contains(w->geometry())) << w->objectName().toStdString();
        // Each label must be at least as wide as its text needs.
        for (QLabel *l : {e->Label1, e->lbLink1, e->lbLink2, e->lbTags, e->Label5, e->Label6})
            EXPECT_LE(l->sizeHint().width(), l->width()) << l->text().toStdString();
        // The Save and close button lies inside the dialog.
        EXPECT_TRUE(e->rect().contains(e->sButton2->geometry()));
    }
    // Also saves an image of the edit mode layout, in which Save and continue is hidden.
    auto e = Open(jkExpenses, emEdit);
    SaveScreenshot(e.get(), QStringLiteral("journal_editor_expense_edit"));
}

} // namespace
