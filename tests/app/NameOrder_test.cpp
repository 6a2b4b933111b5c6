/*
 * Checks, for each locale in the parameter list, that names come out in that locale's alphabetical
 * order everywhere the program shows them: the list editor's grid, the journal editor's cash-type
 * and expense-kind combos, the tag picker and two reports. TLocaleScope is the first base, so the
 * locale is set before TEditorTest is constructed. Base destructors run in reverse order, so the
 * locale is restored after TEditorTest is torn down. The fixture constructor inserts the expected
 * names in reverse, so insertion or ID order cannot pass for sorted order. The single test reads
 * each view back and compares it with the case's Sorted list.
 */
#include "EditorFixture.h"

#include "app/JournalEditor.h"
#include "app/LibEditor.h"
#include "app/Tags.h"
#include "model/Classes.Reports.h"
#include "platform/widgets/DBGridEh.h"

#include <QComboBox>
#include <QListWidget>
#include <QToolButton>
#include <memory>

namespace
{

// One parameter: a locale name and its names in the order that locale's alphabet is expected to
// give them.
struct TNamesCase
{
    const char *Locale;
    QStringList Sorted;
};

// Lets gtest name a failing case by its locale instead of dumping the struct's bytes.
void PrintTo(const TNamesCase &c, std::ostream *os)
{
    *os << c.Locale;
}

// Sets the process locale before the fixture opens its connection (the
// connection's collation takes the locale it is opened in) and restores it last.
class TLocaleScope
{
protected:
    explicit TLocaleScope(const char *locale) { QLocale::setDefault(QLocale(QString::fromLatin1(locale))); }
    ~TLocaleScope() { QLocale::setDefault(FSaved); }

private:
    // Default-constructed before the constructor body runs, so it keeps the default locale as it
    // was before the change; the destructor puts that back.
    QLocale FSaved;
};

// The same names as cash types, expense kinds and tags, entered in reverse
// order: an expense of each kind on the cash type of its name, and one of the
// kind "*" carrying every tag.
class NameOrderTest : public TLocaleScope, public TEditorTest, public ::testing::WithParamInterface<TNamesCase>
{
protected:
    NameOrderTest() : TLocaleScope(GetParam().Locale)
    {
        QStringList names = GetParam().Sorted;
        std::reverse(names.begin(), names.end());
        // Added before the reversed names, the "*" kind is expected first in every kind list.
        FKind = AddName(QStringLiteral("ExpenseTypes"), QStringLiteral("*"));
        FBalances = TReportMain::New(FDB, FManager->AddQuery());
        FByKind = TReportExpenses::New(FDB, FManager->AddQuery());
        // The reports' queries are registered with the manager before OpenAll; the records added
        // after it are reread by the final Refresh.
        OpenAll();
        // Every record shares the date and sum 1, and only the links differ, so any order a view
        // shows comes from the names alone.
        TJournalRecord rec = TJournalRecord::Create(D(2011, 12, 1));
        rec.Sum = 1;
        // For de_DE, "Яблоко" is inserted first and "Ähre" last; each name gets a cash type, an
        // expense kind and one expense linking the two.
        for (const QString &name : names) {
            rec.Link1.ID = AddName(QStringLiteral("CashTypes"), name);
            rec.Link2.ID = AddName(QStringLiteral("ExpenseTypes"), name);
            FExpenses->AddRecord(rec);
        }
        rec.Link2.ID = FKind;
        // The extra expense of kind "*" carries every name, comma-joined, as its tags.
        rec.Tags = names.join(QLatin1Char(','));
        FExpenses->AddRecord(rec);
        FManager->Refresh();
    }
    static QStringList Items(QComboBox *combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    // Reads the report's Name column from the first row of its data set to the last.
    static QStringList Names(const std::shared_ptr<TTallysetCustomReport> &report)
    {
        QStringList names;
        TDataSet *data = report->GetQuery()->GetQuery()->GetData();
        for (data->First(); !data->Eof(); data->Next())
            names << data->FieldByName(QStringLiteral("Name"))->AsString();
        return names;
    }

    // ID of the "*" expense kind.
    int FKind = 0;
    // FBalances is expected to list the cash types; FByKind is expected to list the kinds,
    // including "*".
    std::shared_ptr<TTallysetCustomReport> FBalances, FByKind;
};

TEST_P(NameOrderTest, ListsCombosPickerAndReportsFollowTheAlphabet)
{
    const QStringList &sorted = GetParam().Sorted;
    const QStringList kinds = QStringList{QStringLiteral("*")} + sorted;

    TFLibEditor lib;
    lib.Initialize(FCashTypes);
    QStringList listed;
    // Reads the grid's data set, not its painted rows.
    TDataSet *data = lib.dbgLib->DataSet();
    for (data->First(); !data->Eof(); data->Next())
        listed << data->FieldByName(QStringLiteral("Name"))->AsString();
    EXPECT_EQ(listed, sorted) << "list editor";

    TFJournalEditor editor(FExpenses);
    editor.Prepare(emNew);
    editor.show();
    // The combos are read only once the editor is shown and exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_EQ(Items(editor.cbLink1), sorted) << "cash type combo";
    EXPECT_EQ(Items(editor.cbLink2), kinds) << "expense kind combo";

    // Selects "*", the kind of the expense that carries every tag, before the picker is opened.
    editor.cbLink2->setCurrentIndex(editor.cbLink2->findText(QStringLiteral("*")));
    QStringList picked;
    // The handler is registered before the click because the picker runs modally. It reads the
    // list, then Escape closes the picker.
    WhenModalOf<TFTags>(
        [&](TFTags *picker) {
            for (int i = 0; i < picker->lbTags->count(); ++i)
                picked << picker->lbTags->item(i)->text();
            QTest::keyClick(picker->lbTags, Qt::Key_Escape);
        },
        "the tag picker");
    QTest::mouseClick(editor.ceTags->Button(), Qt::LeftButton);
    EXPECT_EQ(picked, sorted) << "tag picker";

    EXPECT_EQ(Names(FBalances), sorted) << "balances report";
    EXPECT_EQ(Names(FByKind), kinds) << "expenses report";
}

// Each case is named after its locale; each list mixes letter case, accented letters and one name
// in another script.
INSTANTIATE_TEST_SUITE_P(
    Locales, NameOrderTest,
    ::testing::Values(TNamesCase{"ru_RU", {"банан", "ёж", "Ёлка", "ель", "Жук", "Эхо", "яблоко", "Apple"}},
                      TNamesCase{"de_DE", {"Ähre", "apple", "Ofenrohr", "Öl", "Ölen", "Über", "Uhr", "zoo", "Яблоко"}}),
    [](const ::testing::TestParamInfo<TNamesCase> &info) { return std::string(info.param.Locale); });

} // namespace
