// The reports and diagrams pages on awkward data: an empty database, a period
// without operations, one expense type with a very long name, and a record
// added on the expenses page reaching the reports at once.

#include "app/Main.h"
#include "platform/DataSet.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/Chart.h"
#include "platform/widgets/DBGridEh.h"
#include "support/RecordingDialogHook.h"
#include "support/ui/MainParts.h"
#include "support/ui/MainWindowEnv.h"

#include <QComboBox>
#include <QListWidget>
#include <QPieSeries>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Clicks the middle of the row's rectangle on the list's viewport, the space that visualItemRect
// measures in, so the list reacts as it would to a real mouse click and not to a programmatic
// change of the current row.
void ClickEntry(QListWidget *list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Unwraps the report's query twice to reach the dataset that its grid and these checks read.
TDataSet *Data(const ITallysetCustomJournalPtr &report)
{
    return report->GetQuery()->GetQuery()->GetData();
}

class MainPagesTest : public ::testing::Test
{
protected:
    // Destroys the window first, while the environment and the dialog recorder it was opened with
    // still exist.
    void TearDown() override { Window.reset(); }

    // Writes a settings file whose only content is a [main] section with the period in dd.mm.yyyy
    // form; each test here calls it before Env.Open.
    void UsePeriod(const char *bdate, const char *edate)
    {
        Env.WriteIni(QStringLiteral("[main]\nbdate=%1\nedate=%2\n").arg(QLatin1String(bdate), QLatin1String(edate)));
    }

    // Clicks every chart of the list in turn; returns the point counts.
    QVector<int> DrawEveryChart()
    {
        // The chart list sits on the diagrams page, so that page is shown before its entries are
        // clicked.
        Window->SetJournalPage(jpDiagrams);
        QVector<int> counts;
        for (int i = 0; i < Ui().lbReportsList->count(); ++i) {
            ClickEntry(Ui().lbReportsList, i);
            // Flush applies the pending drawing, so the count read next belongs to the chart just
            // clicked.
            Ui().DiagramChart->Flush();
            // The first three entries draw into the pie series and the fourth, the comparison,
            // draws into the bar series, so the result holds one count per entry in list order.
            counts << (i < 3 ? Ui().Series1->Count() : Ui().Series2->Count());
        }
        return counts;
    }

    // The window's components, looked up afresh.
    TMainParts Ui() const { return TMainParts(*Window); }

    TRecordedDialogs Dialogs;
    TMainWindowEnv Env;
    std::unique_ptr<TFMain> Window;
};

TEST_F(MainPagesTest, AnEmptyDatabaseLeavesEveryPageUsableAndEveryChartEmpty)
{
    Window = Env.Open();
    Window->SetJournalPage(jpReports);
    EXPECT_EQ(Data(Window->FRepMain)->RecordCount(), 0);
    EXPECT_EQ(Data(Window->FRepIncomes)->RecordCount(), 0);
    EXPECT_EQ(Data(Window->FRepExpenses)->RecordCount(), 0);
    EXPECT_EQ(DrawEveryChart(), (QVector<int>{0, 0, 0, 0}));
    // The last chart drawn was the comparison: its type list stays empty without expense types,
    // while its parameter panel is still shown.
    EXPECT_EQ(Ui().cbParam1->count(), 0);
    EXPECT_TRUE(Ui().pnParams->isVisible());
    // Lets deferred work run, so a dialog raised late is recorded before the count is checked.
    RunEventLoop(50);
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Texts().join(" | ").toStdString();
}

TEST_F(MainPagesTest, APeriodWithoutOperationsKeepsTheBalancesAndEmptiesThePies)
{
    const int card = Env.AddCashType(QStringLiteral("Карта"));
    const int salary = Env.AddIncomeType(QStringLiteral("Зарплата"));
    const int food = Env.AddExpenseType(QStringLiteral("Еда"));
    Env.AddIncome(QDate(2012, 1, 10), card, salary, 1000);
    Env.AddExpense(QDate(2012, 1, 12), card, food, 250.5);
    UsePeriod("01.02.2012", "29.02.2012");
    Window = Env.Open();

    TDataSet *balances = Data(Window->FRepMain);
    ASSERT_EQ(balances->RecordCount(), 1);
    balances->First();
    // Both balances are 1000 − 250.5 = 749.5: January's operations form the opening balance and
    // February adds nothing to it.
    EXPECT_DOUBLE_EQ(balances->FieldByName("startrem")->AsFloat(), 749.5);
    EXPECT_DOUBLE_EQ(balances->FieldByName("endrem")->AsFloat(), 749.5);
    EXPECT_DOUBLE_EQ(balances->FieldByName("debet")->AsFloat(), 0);
    EXPECT_EQ(Data(Window->FRepExpenses)->RecordCount(), 0);
    // The comparison ignores the period: January's expense is still a bar.
    EXPECT_EQ(DrawEveryChart(), (QVector<int>{0, 0, 0, 1}));
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Texts().join(" | ").toStdString();
}

TEST_F(MainPagesTest, OneExpenseTypeWithAFiveHundredCharacterName)
{
    const QString longName = QString(500, QChar(0x0416)); // "ЖЖЖ..."
    const int card = Env.AddCashType(QString(500, QLatin1Char('c')));
    const int type = Env.AddExpenseType(longName);
    Env.AddExpense(QDate(2012, 2, 5), card, type, 40);
    Env.AddExpense(QDate(2012, 3, 5), card, type, 60);
    // The period covers both expenses, so the single type adds up to 40 + 60 = 100 in the expense
    // pie and in the report.
    UsePeriod("01.02.2012", "31.03.2012");
    Window = Env.Open();

    // Untagged expenses make one point with an empty label in the by-tag chart.
    EXPECT_EQ(DrawEveryChart(), (QVector<int>{0, 1, 1, 2}));
    ClickEntry(Ui().lbReportsList, 1);
    Ui().DiagramChart->Flush();
    EXPECT_EQ(Ui().Series1->Label(0), longName);
    EXPECT_DOUBLE_EQ(Ui().Series1->Value(0), 100);
    ClickEntry(Ui().lbReportsList, 3);
    // The comparison's type list holds the one type under its full, uncut name.
    ASSERT_EQ(Ui().cbParam1->count(), 1);
    EXPECT_EQ(Ui().cbParam1->itemText(0), longName);

    Window->SetJournalPage(jpReports);
    TDataSet *expenses = Data(Window->FRepExpenses);
    ASSERT_EQ(expenses->RecordCount(), 1);
    EXPECT_EQ(expenses->FieldByName("Name")->AsString(), longName);
    // The footer of the sum column shows the total of 100 with two decimals.
    EXPECT_EQ(Ui().dbgExpensesReport->Columns(1)->FooterText(), QStringLiteral("100.00"));
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Texts().join(" | ").toStdString();
}

TEST_F(MainPagesTest, AnExpenseAddedOnTheExpensesPageShowsInTheReportsAtOnce)
{
    const int card = Env.AddCashType(QStringLiteral("Карта"));
    const int food = Env.AddExpenseType(QStringLiteral("Еда"));
    Env.AddExpense(QDate(2012, 2, 5), card, food, 40);
    UsePeriod("01.02.2012", "29.02.2012");
    Window = Env.Open();
    // The editor is replaced by a lambda that adds a record of 0.35 on 10 February, so the
    // fractional total 40 + 0.35 = 40.35 checks how the sums add up.
    Window->JournalEditor = [&](const ITallysetJournalPtr &journal, TEditorMode) {
        TJournalRecord rec = TJournalRecord::Create(EncodeDate(2012, 2, 10));
        rec.Link1 = TLink::Create(card, QString());
        rec.Link2 = TLink::Create(food, QString());
        rec.Sum = 0.35;
        journal->AddRecord(rec);
    };

    Window->SetJournalPage(jpExpenses);
    // The add action only posts its request; ProcessPosted delivers it, which runs the editor and
    // then the report refresh.
    ASSERT_TRUE(Ui().acJournalAdd->Execute());
    ProcessPosted();

    TDataSet *expenses = Data(Window->FRepExpenses);
    ASSERT_EQ(expenses->RecordCount(), 1);
    expenses->First();
    EXPECT_DOUBLE_EQ(expenses->FieldByName("sv")->AsFloat(), 40.35);
    TDataSet *balances = Data(Window->FRepMain);
    ASSERT_EQ(balances->RecordCount(), 1);
    balances->First();
    // The card's balance row carries the same 40.35 as credit, and the grid footer shows it with
    // two decimals.
    EXPECT_DOUBLE_EQ(balances->FieldByName("credit")->AsFloat(), 40.35);
    EXPECT_EQ(Ui().dbgReportMain->FindColumn("credit")->FooterText(), QStringLiteral("40.35"));
    EXPECT_EQ(Dialogs->Count(), 0) << Dialogs->Texts().join(" | ").toStdString();
}

} // namespace
