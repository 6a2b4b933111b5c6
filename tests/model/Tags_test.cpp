/*
 * Tests how the expense journal turns a record's typed tag text into rows of the Tags and
 * ExpensesTags tables. The text is stored as typed in the Tags column, while each distinct item
 * links to a tag found or created by name. One period manager feeds the journal's query, and the
 * helper queries read links, tags and stored text straight from the tables. Further tests cover
 * updates, the tags manager's SaveTags and GetTagsByType, and saves that a trigger breaks
 * part-way, which must leave no change.
 */
#include "ModelFixture.h"

#include "db/Classes.TallysetManager.h"
#include "model/Classes.Journals.h"

namespace
{

// Seeds a card cash type, two expense types and one tag, then opens December 2011 with planned
// records included, so every added expense is listed.
class TagsTest : public TModelTest
{
protected:
    TagsTest()
    {
        FCard = AddName(QStringLiteral("CashTypes"), QStringLiteral("Карта"));
        FFood = AddName(QStringLiteral("ExpenseTypes"), QStringLiteral("Еда"));
        FTravel = AddName(QStringLiteral("ExpenseTypes"), QStringLiteral("Поездки"));
        // The existing tag lets the cases check that a matching item reuses it instead of creating
        // a second row.
        AddName(QStringLiteral("Tags"), QStringLiteral("отпуск"));
        FManager = TTallysetManager::Create(FDB);
        FJournal = TExpensesJournal::New(FDB, FManager->AddQuery());
        FManager->SetBDate(D(2011, 12, 1));
        FManager->SetEDate(D(2011, 12, 31));
        FManager->SetPlannedInclude(true);
        FManager->SetIDSet(QString());
        FManager->Refresh();
    }

    // A typeID of zero means the food expense type. Each expense is dated 5 December and paid by
    // card.
    TJournalRecord Expense(const QString &tags, double sum = 10, int typeID = 0)
    {
        TJournalRecord rec = TJournalRecord::Create(D(2011, 12, 5));
        rec.ExpenseCashType() = TLink::Create(FCard, QString());
        rec.ExpenseType() = TLink::Create(typeID ? typeID : FFood, QString());
        rec.Sum = sum;
        rec.Tags = tags;
        return rec;
    }
    // Names of the tags linked to the expense, in link order.
    QStringList Linked(int expenseID)
    {
        return Column(QStringLiteral("select t.Name as Name from ExpensesTags et inner join Tags t on t.ID = et.TagID "
                                     "where et.OwnerID = %1 order by et.rowid")
                          .arg(expenseID));
    }
    // Tags in ID order: the seeded tag first, then new tags in the order they were created.
    QStringList AllTags() { return Column(QStringLiteral("select Name from Tags order by ID")); }
    QString StoredText(int expenseID)
    {
        return Scalar(QStringLiteral("select Tags from Expenses where ID = %1").arg(expenseID)).toString();
    }

    int FCard = 0, FFood = 0, FTravel = 0;
    std::shared_ptr<TTallysetManager> FManager;
    std::shared_ptr<TCommonJournal> FJournal;
};

struct TTagTextCase
{
    // Text typed into the record, the tag names expected to be linked to it, and the whole tag
    // table afterwards.
    const char *Text;
    QStringList Linked;
    QStringList AllTags;
};

void PrintTo(const TTagTextCase &c, std::ostream *os)
{
    *os << c.Text;
}

class TagTextTest : public TagsTest, public ::testing::WithParamInterface<TTagTextCase>
{
};

// The stored text and the journal's Tags field keep the typing exactly, quotes and repeats
// included; only the links are normalized.
TEST_P(TagTextTest, ItemsBecomeLinksAndTheTextStaysAsTyped)
{
    const TTagTextCase c = GetParam();
    const QString text = QString::fromUtf8(c.Text);
    const int id = FJournal->AddRecord(Expense(text)).ID;
    EXPECT_EQ(Linked(id), c.Linked);
    EXPECT_EQ(AllTags(), c.AllTags);
    EXPECT_EQ(StoredText(id), text);
    EXPECT_EQ(FJournal->GetCurrentRecord().Tags, text);
}

const QString c_holiday = QStringLiteral("отпуск");
const QString c_sea = QStringLiteral("море");

// Items are separated by commas or spaces, and double quotes keep a space inside one item. Empty
// and blank items are dropped, and spaces around quoted items are trimmed. An item matching a tag
// case-insensitively reuses it, so a capitalized holiday links the seeded tag. Repeats in other
// cases link once, and % and _ are kept as ordinary characters.
INSTANTIATE_TEST_SUITE_P(
    Texts, TagTextTest,
    ::testing::Values(TTagTextCase{"", {}, {c_holiday}},
                      TTagTextCase{"Отпуск", {c_holiday}, {c_holiday}},
                      TTagTextCase{"отпуск море", {c_holiday, c_sea}, {c_holiday, c_sea}},
                      TTagTextCase{"\"отпуск море\",еда",
                                   {QStringLiteral("отпуск море"), QStringLiteral("еда")},
                                   {c_holiday, QStringLiteral("отпуск море"), QStringLiteral("еда")}},
                      TTagTextCase{"a,,b", {"a", "b"}, {c_holiday, "a", "b"}},
                      TTagTextCase{"море,", {c_sea}, {c_holiday, c_sea}},
                      TTagTextCase{"\" \",,море", {c_sea}, {c_holiday, c_sea}},
                      TTagTextCase{"еда,Еда,ЕДА", {QStringLiteral("еда")}, {c_holiday, QStringLiteral("еда")}},
                      TTagTextCase{"море отпуск МОРЕ", {c_sea, c_holiday}, {c_holiday, c_sea}},
                      TTagTextCase{"50%,5_", {"50%", "5_"}, {c_holiday, "50%", "5_"}},
                      TTagTextCase{"\" отпуск\",\"море \"", {c_holiday, c_sea}, {c_holiday, c_sea}}));

// An update with unchanged text must not duplicate links. A changed text replaces the links but
// keeps tags no longer used, and an empty text clears both links and stored text.
TEST_F(TagsTest, UpdateRebuildsTheLinks)
{
    TJournalRecord rec = FJournal->AddRecord(Expense(QStringLiteral("a,b")));
    FJournal->UpdateRecord(rec);
    EXPECT_EQ(Linked(rec.ID), (QStringList{"a", "b"}));

    rec.Tags = QStringLiteral("b,c");
    FJournal->UpdateRecord(rec);
    EXPECT_EQ(Linked(rec.ID), (QStringList{"b", "c"}));
    EXPECT_EQ(AllTags(), (QStringList{c_holiday, "a", "b", "c"}));

    rec.Tags.clear();
    FJournal->UpdateRecord(rec);
    EXPECT_EQ(Linked(rec.ID), QStringList{});
    EXPECT_EQ(StoredText(rec.ID), QString());
}

// SaveTags on an expense other than the current one stores its text and links and moves the
// journal onto that expense; new tags keep their typed capitals.
TEST_F(TagsTest, SaveTagsStoresTheTextAndRefreshesTheJournalOntoTheExpense)
{
    const int first = FJournal->AddRecord(Expense(QString())).ID;
    // This expense is inserted directly, so Refresh is needed before the journal lists it.
    const int second = AddExpense(D(2011, 12, 6), FFood, FCard, 5);
    FJournal->Refresh();
    ASSERT_EQ(FJournal->GetCurrentRecord().ID, first);

    FJournal->GetTagsManager()->SaveTags(QStringLiteral("Кафе \"Ромашка\" море"), second);
    EXPECT_EQ(FJournal->GetCurrentRecord().ID, second);
    EXPECT_EQ(FJournal->GetCurrentRecord().Tags, QStringLiteral("Кафе \"Ромашка\" море"));
    EXPECT_EQ(Linked(second), (QStringList{QStringLiteral("Кафе"), QStringLiteral("Ромашка"), c_sea}));
}

// GetTagsByType collects the tags linked to expenses of one type, each once despite different
// spellings, sorted by name with the tag ID as each item's object. For a type without tagged
// expenses it empties the list it was given.
TEST_F(TagsTest, TagsByTypeListsEachTagOnceInNameOrder)
{
    FJournal->AddRecord(Expense(QStringLiteral("море,отпуск")));
    FJournal->AddRecord(Expense(QStringLiteral("Отпуск,Автобус")));
    FJournal->AddRecord(Expense(QString(), 10, FTravel));

    TStrings food;
    FJournal->GetTagsManager()->GetTagsByType(FFood, food);
    EXPECT_EQ(food.ToStringList(), (QStringList{QStringLiteral("Автобус"), c_sea, c_holiday}));
    // Index 2 is the seeded tag, linked by both expenses, so its ID is that of the existing row.
    EXPECT_EQ(food.Objects(2), Scalar(QStringLiteral("select ID from Tags where Name = 'отпуск'")).toInt());

    TStrings travel;
    // A stale entry checks that the list is cleared rather than appended to.
    travel.AddObject(QStringLiteral("old"), 1);
    FJournal->GetTagsManager()->GetTagsByType(FTravel, travel);
    EXPECT_EQ(travel.Count(), 0);
}

// A statement of the save fails part-way: nothing of the save stays, and the
// engine's error reaches the caller.
TEST_F(TagsTest, FailedAddLeavesNothing)
{
    // The trigger lets an expense's first link in and aborts the second, so the save fails
    // part-way through writing links.
    ExecNative("CREATE TRIGGER fail_second_link BEFORE INSERT ON ExpensesTags "
               "WHEN (SELECT count(*) FROM ExpensesTags WHERE OwnerID = NEW.OwnerID) >= 1 "
               "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    try
    {
        FJournal->AddRecord(Expense(QStringLiteral("новый,отпуск")));
        ADD_FAILURE() << "the save went through";
    }
    catch (const EDatabaseError &e)
    {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("injected failure"))) << e.Message().toStdString();
    }
    // Everything the failed save wrote is rolled back: no expense, no link, no new tag, and no
    // open transaction.
    EXPECT_EQ(Count(QStringLiteral("Expenses")), 0);
    EXPECT_EQ(Count(QStringLiteral("ExpensesTags")), 0);
    EXPECT_EQ(AllTags(), QStringList{c_holiday});
    EXPECT_EQ(FDB->Engine().TransactionDepth(), 0);

    // The connection goes on working, and a save that succeeds is committed.
    ExecNative("DROP TRIGGER fail_second_link");
    const int id = FJournal->AddRecord(Expense(QStringLiteral("новый,отпуск"))).ID;
    auto other = FTemp.OpenConnection();
    EXPECT_EQ(other->Select(QStringLiteral("select count(*) from ExpensesTags where OwnerID = %1").arg(id))->Rows.at(0).at(0).toInt(), 2);
}

TEST_F(TagsTest, FailedUpdateKeepsTheOldRecordLinksAndTags)
{
    TJournalRecord rec = Expense(QStringLiteral("отпуск"));
    rec.Description = QStringLiteral("старое");
    rec = FJournal->AddRecord(rec);
    // Any update that writes Expenses.Tags aborts, so the sum, description and links written in
    // the same save must roll back with it.
    ExecNative("CREATE TRIGGER fail_tag_text BEFORE UPDATE OF Tags ON Expenses "
               "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");

    TJournalRecord changed = rec;
    changed.Sum = 20;
    changed.Description = QStringLiteral("новое");
    changed.Tags = QStringLiteral("море,новый");
    EXPECT_THROW(FJournal->UpdateRecord(changed), EDatabaseError);

    EXPECT_EQ(Scalar(QStringLiteral("select SumValue from Expenses where ID = %1").arg(rec.ID)).toDouble(), 10.0);
    EXPECT_EQ(Scalar(QStringLiteral("select Description from Expenses where ID = %1").arg(rec.ID)).toString(),
              QStringLiteral("старое"));
    EXPECT_EQ(StoredText(rec.ID), QStringLiteral("отпуск"));
    EXPECT_EQ(Linked(rec.ID), QStringList{c_holiday});
    EXPECT_EQ(AllTags(), QStringList{c_holiday});

    // The tags manager on its own is whole as well.
    EXPECT_THROW(FJournal->GetTagsManager()->SaveTags(QStringLiteral("море"), rec.ID), EDatabaseError);
    EXPECT_EQ(Linked(rec.ID), QStringList{c_holiday});
    EXPECT_EQ(AllTags(), QStringList{c_holiday});
    EXPECT_EQ(FDB->Engine().TransactionDepth(), 0);
}

} // namespace
