/*
 * Tests the side panel's cash type filter frame. The frame is filled from the cash types library
 * query, checks every entry, sizes its bar item to the entries, and passes the comma-joined IDs of
 * the checked rows to the period manager on each check mark change. The fixture builds a temporary
 * database holding cash types 1, 3 and 7, each with one March 2024 income. Start fills the frame,
 * sets the manager's period, filter and ID set, and only then refreshes and shows the bar. The
 * tests compare the selection string with the ct_id values the balances report returns. The last
 * test repeats the check inside the running main window.
 */
#include "sidepanel/TaskBar.CashTypeFilterFrame.h"

#include "db/Classes.TallysetManager.h"
#include "db/DBEngine.Core.h"
#include "db/Utils.h"
#include "model/Classes.Libs.h"
#include "model/Classes.Reports.h"
#include "platform/Exception.h"
#include "support/TempDatabase.h"
#include "support/ui/CheckList.h"

#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Cash types 1, 3 and 7 with an income each, the balances report under the period
// manager, and the filter frame in a side panel, wired as the main window wires them.
class CashTypeFilterTest : public ::testing::Test
{
protected:
    CashTypeFilterTest()
    {
        FDB = TDBConnection::Create();
        FDB->Connect(FTemp.ConnectionString());
        FDB->ExecSQL(QStringLiteral("insert into IncomeTypes(Name) values(\"Зарплата\")"));
        const int salary = FDB->GetLastIdentity();
        // IDs are written explicitly so the tests can name 1, 3 and 7. Each cash type gets its own
        // income so that it appears as a balances row.
        for (auto [id, name] : {std::pair{1, "Банк"}, std::pair{3, "Карта"}, std::pair{7, "Наличные"}}) {
            FDB->ExecSQL(QStringLiteral("insert into CashTypes(ID, Name) values(%1, \"%2\")").arg(id).arg(QString::fromUtf8(name)));
            FDB->ExecSQL(QStringLiteral("insert into Incomes(TypeID, CashTypeID, OperationDate, SumValue, Planned) "
                                        "values(%1, %2, %3, 100.00, 0)")
                             .arg(salary)
                             .arg(id)
                             .arg(MSAccessDate(EncodeDate(2024, 3, 5))));
        }
        FCashTypes = std::make_shared<TCashTypesLib>(FDB);
        FManager = TTallysetManager::Create(FDB);
        FReport = TReportMain::New(FDB, FManager->AddQuery());

        Bar.setGeometry(0, 0, 180, 423);
        Bar.SetTitleHeight(18);
        Frame = new TFCashTypeFilterFrame;
        // Mirrors the main window: every check mark change hands the new selection to the manager.
        // Checks counts the calls, so the tests can show that a fill raises none.
        Frame->OnChecked = [this](QWidget *sender) {
            EXPECT_EQ(sender, Frame);
            ++Checks;
            FManager->SetIDSet(Frame->GetSelectedCashTypes());
        };
        // Records every height the frame asks for, then forwards it to the bar, which makes the
        // item the title height plus that request (18 + height in the tests).
        Frame->OnHeightChange = [this](QWidget *sender, int height) {
            Requests.append(height);
            Bar.FrameHeightChange(sender, height);
        };
        Item = Bar.AddItem(QStringLiteral("Фильтр по видам средств"), Frame);
    }

    // The first fill of the program's start.
    void Start()
    {
        // The fill comes before SetIDSet so the first ID set holds every cash type. Refresh comes
        // last, after the period (1 to 31 March, which takes in the 5 March incomes) and the
        // planned flag are in place.
        Fill();
        FManager->SetBDate(EncodeDate(2024, 3, 1));
        FManager->SetEDate(EncodeDate(2024, 3, 31));
        FManager->SetPlannedInclude(false);
        FManager->SetIDSet(Frame->GetSelectedCashTypes());
        FManager->Refresh();
        Bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Bar));
    }

    void Fill()
    {
        FCashTypes->Refresh();
        TDataSet *data = FCashTypes->GetQuery()->GetData();
        // The dataset is put on its first record before it is handed over. The frame walks it
        // forward and leaves it at Eof, as the first test checks.
        data->First();
        Frame->AddCashTypesFromQuery(data);
    }

    QList<int> ReportCashTypes()
    {
        QList<int> ids;
        // Reads ct_id from each balances row and sorts the values, so the comparison does not
        // depend on the report's row order.
        TDataSet *data = FReport->GetQuery()->GetQuery()->GetData();
        for (data->First(); !data->Eof(); data->Next())
            ids << data->FieldByName(QStringLiteral("ct_id"))->AsInteger();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    void ClickCheckBox(int row)
    {
        QListWidget *list = Frame->chlbCashTypes;
        // Clicks the centre of the row's check box, which toggles the mark and raises OnChecked.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CheckBoxCenter(list, row));
    }

    TTempDatabase FTemp;
    IDBConnectionPtr FDB;
    ITallysetLibPtr FCashTypes;
    std::shared_ptr<TTallysetManager> FManager;
    std::shared_ptr<TTallysetCustomReport> FReport;
    TFrameBar Bar;
    TFCashTypeFilterFrame *Frame = nullptr;
    TFrameBarItem *Item = nullptr;
    int Checks = 0;
    QList<int> Requests;
};

TEST_F(CashTypeFilterTest, TheFillChecksEveryCashTypeAndSizesTheItemToThem)
{
    Start();
    ASSERT_EQ(Frame->Count(), 3);
    EXPECT_EQ(Frame->chlbCashTypes->item(1)->text(), QStringLiteral("Карта"));
    EXPECT_EQ(Frame->CashTypeID(1), 3);
    EXPECT_EQ(Frame->GetSelectedCashTypes(), QStringLiteral("1,3,7"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Frame->Checked(i)) << i;
    EXPECT_TRUE(FCashTypes->GetQuery()->GetData()->Eof());
    EXPECT_EQ(Checks, 0);
    // Each row takes ItemHeight + 2 and the frame adds 6. With an ItemHeight of 16 that gives 3 *
    // 18 + 6 = 60, and an item of 18 + 60 = 78.
    const int height = 3 * (Frame->ItemHeight() + 2) + 6;
    // The fill produces exactly one height request.
    EXPECT_EQ(Requests, QList<int>{height});
    EXPECT_EQ(Frame->height(), height);
    EXPECT_EQ(Item->height(), 18 + height);
    // Every entry shows without scrolling.
    EXPECT_FALSE(Frame->chlbCashTypes->verticalScrollBar()->isVisible());
    EXPECT_EQ(ReportCashTypes(), (QList<int>{1, 3, 7}));
}

TEST_F(CashTypeFilterTest, TheSelectionFollowsTheListOrderNotTheIdentities)
{
    // Renaming ID 1 to Сейф sorts it last, so the list order differs from the ID order.
    FDB->ExecSQL(QStringLiteral("update CashTypes set Name = \"Сейф\" where ID = 1"));
    Start();
    // By name: Карта (3), Наличные (7), Сейф (1).
    EXPECT_EQ(Frame->GetSelectedCashTypes(), QStringLiteral("3,7,1"));
    // Row 1 is now Наличные (7), so unchecking it leaves 3 and 1 in list order.
    ClickCheckBox(1);
    EXPECT_EQ(Frame->GetSelectedCashTypes(), QStringLiteral("3,1"));
}

TEST_F(CashTypeFilterTest, UncheckingACashTypeReopensTheBalancesWithTheRest)
{
    Start();
    // Row 1 is Карта in this order. Only OnChecked, through SetIDSet, reaches the report; the test
    // never refreshes it itself.
    ClickCheckBox(1); // Карта, 3
    EXPECT_EQ(Checks, 1);
    EXPECT_FALSE(Frame->Checked(1));
    EXPECT_EQ(Frame->GetSelectedCashTypes(), QStringLiteral("1,7"));
    EXPECT_EQ(ReportCashTypes(), (QList<int>{1, 7}));

    // The keyboard changes a check mark as well.
    Frame->chlbCashTypes->setFocus();
    // Space on the current row toggles its mark and raises OnChecked just as a click does.
    Frame->chlbCashTypes->setCurrentRow(2);
    QTest::keyClick(Frame->chlbCashTypes, Qt::Key_Space);
    EXPECT_EQ(Checks, 2);
    EXPECT_EQ(Frame->GetSelectedCashTypes(), QStringLiteral("1"));
    EXPECT_EQ(ReportCashTypes(), (QList<int>{1}));
}

TEST_F(CashTypeFilterTest, NothingCheckedMeansEveryCashType)
{
    Start();
    // Unchecking all three gives an empty string. The report then shows every cash type rather
    // than none.
    for (int i = 0; i < 3; ++i)
        ClickCheckBox(i);
    EXPECT_EQ(Checks, 3);
    EXPECT_EQ(Frame->GetSelectedCashTypes(), QString());
    EXPECT_EQ(ReportCashTypes(), (QList<int>{1, 3, 7}));
}

TEST_F(CashTypeFilterTest, ARefillChecksAllAgainButTheReportKeepsItsConditionUntilACheckChanges)
{
    Start();
    ClickCheckBox(1);
    ASSERT_EQ(ReportCashTypes(), (QList<int>{1, 7}));
    const int checks = Checks;

    // The cash types list changed: a new cash type with an income of its own.
    TLibRecord added = TLibRecord::Create(QStringLiteral("Вклад"), -1);
    // The record is created with ID -1. AddLibRecord fills in added.ID, which the income below and
    // the expected selection both use.
    FCashTypes->AddLibRecord(added);
    FDB->ExecSQL(QStringLiteral("insert into Incomes(TypeID, CashTypeID, OperationDate, SumValue, Planned) "
                                "values(1, %1, %2, 5.00, 0)")
                     .arg(added.ID)
                     .arg(MSAccessDate(EncodeDate(2024, 3, 6))));
    // A second library is opened on the same database, and its query is used for the refill.
    auto second = std::make_shared<TCashTypesLib>(FDB);
    second->Refresh();
    second->GetQuery()->GetData()->First();
    Frame->AddCashTypesFromQuery(second->GetQuery()->GetData());
    // The report is refreshed while the manager still holds "1,7". The refill itself raises no
    // OnChecked, so the new cash type and Карта stay out.
    FReport->Refresh();

    EXPECT_EQ(Frame->Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Frame->Checked(i)) << i;
    EXPECT_EQ(Checks, checks);
    EXPECT_EQ(Item->height(), 18 + 4 * (Frame->ItemHeight() + 2) + 6);
    EXPECT_EQ(ReportCashTypes(), (QList<int>{1, 7}));

    // The next check mark passes the whole new selection.
    ClickCheckBox(0);
    ClickCheckBox(0);
    EXPECT_EQ(Frame->GetSelectedCashTypes(), QStringLiteral("1,%1,3,7").arg(added.ID));
    EXPECT_EQ(ReportCashTypes(), (QList<int>{1, 3, 7, added.ID}));
}

TEST_F(CashTypeFilterTest, AnEmptyListGivesHeightSixAndAnEmptySelection)
{
    // The incomes are removed together with the cash types, leaving an empty list.
    FDB->ExecSQL(QStringLiteral("delete from Incomes"));
    FDB->ExecSQL(QStringLiteral("delete from CashTypes"));
    Start();
    EXPECT_EQ(Frame->Count(), 0);
    EXPECT_EQ(Frame->GetSelectedCashTypes(), QString());
    // With no rows, only the frame's 6 pixels remain.
    EXPECT_EQ(Frame->height(), 6);
    EXPECT_EQ(Item->height(), 18 + 6);
}

TEST_F(CashTypeFilterTest, TwoHundredCashTypesGrowTheItemAndTheBarScrolls)
{
    for (int i = 0; i < 200; ++i)
        FDB->ExecSQL(QStringLiteral("insert into CashTypes(Name) values(\"Счёт №%1\")").arg(i + 100));
    Start();
    ASSERT_EQ(Frame->Count(), 203);
    const int height = 203 * (Frame->ItemHeight() + 2) + 6;
    EXPECT_EQ(Frame->height(), height);
    EXPECT_EQ(Item->height(), 18 + height);
    // The list never scrolls itself; the bar's own scroll bar takes over instead.
    EXPECT_FALSE(Frame->chlbCashTypes->verticalScrollBar()->isVisible());
    QScrollBar *scroll = Bar.verticalScrollBar();
    EXPECT_TRUE(scroll->isVisible());
    // The bar's scroll range covers the whole item, plus 5, beyond its viewport.
    EXPECT_GE(scroll->maximum(), 18 + height + 5 - Bar.viewport()->height());
    // The last entry is reachable by scrolling the bar.
    scroll->setValue(scroll->maximum());
    QListWidget *list = Frame->chlbCashTypes;
    // Maps the centre of row 202 into the bar viewport's coordinates after the bar is scrolled to
    // its end.
    const QPoint last = list->viewport()->mapTo(Bar.viewport(), list->visualItemRect(list->item(202)).center());
    EXPECT_GE(last.y(), 0);
    EXPECT_LT(last.y(), Bar.viewport()->height());
    EXPECT_EQ(Frame->GetSelectedCashTypes().count(QLatin1Char(',')), 202);
}

TEST_F(CashTypeFilterTest, ADatasetWithoutTheNameColumnIsRefusedAndTheListLeftEmpty)
{
    Start();
    IQueryPtr query = FDB->CreateQuery();
    query->Open(QStringLiteral("select ID from CashTypes"));
    // The dataset has no name column, so the frame throws EDatabaseError. The three rows from
    // Start are gone as well, so the old list is cleared before the new dataset is read.
    EXPECT_THROW(Frame->AddCashTypesFromQuery(query->GetData()), EDatabaseError);
    EXPECT_EQ(Frame->Count(), 0);
    EXPECT_EQ(Frame->GetSelectedCashTypes(), QString());
}

} // namespace

#include "app/Main.h"
#include "support/RecordingDialogHook.h"
#include "support/ui/MainParts.h"
#include "support/ui/MainWindowEnv.h"

namespace {

// The filter in the running main window.
TEST(MainWindowCashTypeFilter, ChecksReachTheBalancesAndARefillShowsEveryCashType)
{
    TRecordedDialogs dialogs;
    TMainWindowEnv env;
    const int bank = env.AddCashType(QStringLiteral("Банк"));
    const int card = env.AddCashType(QStringLiteral("Карта"));
    const int cash = env.AddCashType(QStringLiteral("Наличные"));
    const int salary = env.AddIncomeType(QStringLiteral("Зарплата"));
    const QDate today = QDate::currentDate();
    for (int id : {bank, card, cash})
        env.AddIncome(today, id, salary, 100);
    // The window opens on page 3, where the filter item, item 2 of the bar, is shown.
    env.WriteIni(QStringLiteral("[main]\npage_index=3\n"));
    std::unique_ptr<TFMain> window = env.Open();
    TFCashTypeFilterFrame *filter = TMainParts(*window).FCashTypeFilterFrame;
    ASSERT_NE(filter, nullptr);
    TDataSet *balances = window->FRepMain->GetQuery()->GetQuery()->GetData();
    auto reported = [&] {
        QList<int> ids;
        for (balances->First(); !balances->Eof(); balances->Next())
            ids << balances->FieldByName(QStringLiteral("ct_id"))->AsInteger();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_FALSE(window->FrameBar()->GetItem(2)->isHidden());
    EXPECT_EQ(window->FrameBar()->GetItem(2)->height(), 18 + 3 * (filter->ItemHeight() + 2) + 6);
    EXPECT_EQ(filter->GetSelectedCashTypes(), QStringLiteral("%1,%2,%3").arg(bank).arg(card).arg(cash));
    EXPECT_EQ(reported(), (QList<int>{bank, card, cash}));

    QListWidget *list = filter->chlbCashTypes;
    // Row 1 is Карта, so unchecking it drops card from the window's selection and from the
    // balances.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CheckBoxCenter(list, 1));
    EXPECT_EQ(window->SelectedCashTypes(), QStringLiteral("%1,%2").arg(bank).arg(cash));
    EXPECT_EQ(reported(), (QList<int>{bank, cash}));

    TLibRecord added = TLibRecord::Create(QStringLiteral("Вклад"), -1);
    // Adding a record to the window's own library refills the filter without any explicit call.
    // All four rows come back checked, and the report shows every cash type again; the new one has
    // no income, so it adds no row.
    window->FCashTypes->AddLibRecord(added);
    EXPECT_EQ(filter->Count(), 4);
    // Three commas mean four IDs.
    EXPECT_EQ(filter->GetSelectedCashTypes().count(QLatin1Char(',')), 3);
    EXPECT_EQ(window->FrameBar()->GetItem(2)->height(), 18 + 4 * (filter->ItemHeight() + 2) + 6);
    EXPECT_EQ(reported(), (QList<int>{bank, card, cash}));

    // Row 3 is Наличные in name order, so only bank and card stay in the balances.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CheckBoxCenter(list, 3));
    EXPECT_EQ(reported(), (QList<int>{bank, card}));
    // No dialog was raised along the way. Any recorded texts are printed if one was.
    EXPECT_EQ(dialogs->Count(), 0) << dialogs->Texts().join(" | ").toStdString();
    window.reset();
}

} // namespace
