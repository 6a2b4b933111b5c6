// The statement import from the main window's "Данные" menu: the bank fixture
// through the real dialog (detection, mapping, missing names, summary, the
// journals and reports refreshed), the same file again adding nothing, the
// mapping remembered per layout, a cancelled long import leaving nothing,
// the program's own export read without a mapping, and unreadable files
// named in the dialog. Screenshots of the preview and the summary.
#include "app/ImportDialog.h"
#include "app/Main.h"
#include "app/ProgramLook.h"
#include "db/DBEngine.ManagedQueries.h"
#include "platform/DataSet.h"
#include "platform/SqlEngine.h"
#include "platform/widgets/ActionList.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/FileDialogs.h"
#include "sidepanel/TaskBar.CashTypeFilterFrame.h"
#include "support/RecordingDialogHook.h"
#include "support/ui/MainParts.h"
#include "support/ui/MainWindowEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Path built at compile time from TALLYSET_FIXTURES. The first test expects the dialog to detect
// windows-1251 and «;» for this file. A later test reopens it with UTF-8 forced, which makes it
// unreadable.
QString BankFixture()
{
    return QStringLiteral(TALLYSET_FIXTURES "/exchange/bank-statement-1251.csv");
}

// Save creates this folder on each call, so nothing has to exist beforehand.
QString ScreenshotFolder()
{
    return QStringLiteral(TALLYSET_BINARY_DIR "/screenshots");
}

// Searches only the menu's own actions by objectName, not its submenus. It returns nullptr when
// nothing matches, and RunImport asserts against that.
QAction *MenuAction(QMenu *menu, const char *name)
{
    for (QAction *action : menu->actions())
        if (action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

class ImportDialogTest : public ::testing::Test
{
protected:
    // Each test gets a fresh TMainWindowEnv, so the cash and expense types created here are the
    // only ones a test starts with.
    void SetUp() override
    {
        // ApplyProgramLook changes the application-wide palette and font. Saving them first lets
        // TearDown put them back, so later tests don't inherit the look.
        FSavedPalette = QApplication::palette();
        FSavedFont = QApplication::font();
        ApplyProgramLook(*qApp);
        // The ini is written before any test calls Env.Open, so the window reads these settings
        // when it opens.
        Env.WriteIni(QStringLiteral("[main]\nbdate=01.03.2024\nedate=31.03.2024\npage_index=1\n"));
        // With Карта as the only cash type, the dialog is expected to preselect it. Еда is the
        // existing expense type that Продукты is mapped onto.
        Card = Env.AddCashType(QStringLiteral("Карта"));
        Food = Env.AddExpenseType(QStringLiteral("Еда"));
    }
    // The open-file hook is cleared so a path chosen in one test can't answer another test's file
    // question. The window is destroyed before the palette and font are restored.
    void TearDown() override
    {
        SetOpenFileDialog(nullptr);
        Window.reset();
        QApplication::setPalette(FSavedPalette);
        QApplication::setFont(FSavedFont);
    }

    // Answers the file question with `path`.
    static void ChooseFile(const QString &path)
    {
        // The lambda captures the path by value, so it stays valid after ChooseFile returns. It
        // hands back the caller's own selected filter unchanged.
        SetOpenFileDialog([path](QWidget *, const TFileRequest &r) { return TFileAnswer{path, r.SelectedFilter}; });
    }

    // Chooses "Импорт выписки..." in the "Данные" menu and runs `body` on the
    // dialog once it shows; the dialog is closed afterwards whatever happens.
    void RunImport(const std::function<void(TFImportDialog &)> &body)
    {
        // The check after trigger() relies on the timer firing inside the modal dialog's own event
        // loop, before trigger() returns. If no dialog is up by then, the ASSERT leaves the lambda
        // and ran stays false.
        bool ran = false;
        QTimer::singleShot(50, [&] {
            auto *dialog = qobject_cast<TFImportDialog *>(QApplication::activeModalWidget());
            // The guard is declared before the ASSERT, so the dialog is rejected even when an
            // assertion returns early from body; otherwise the modal loop would never end. The
            // visibility check skips dialogs that body already closed with btClose.
            const auto close = qScopeGuard([dialog] {
                if (dialog && dialog->isVisible())
                    dialog->done(QDialog::Rejected);
            });
            ASSERT_NE(dialog, nullptr) << "no import dialog shown";
            ran = true;
            body(*dialog);
        });
        // Triggered after the timer is queued, because this call does not return until the dialog
        // closes.
        QAction *import = MenuAction(Ui().pmData, "acImportStatement");
        ASSERT_NE(import, nullptr);
        import->trigger();
        EXPECT_TRUE(ran);
    }

    static void Save(QWidget &widget, const QString &name)
    {
        QDir().mkpath(ScreenshotFolder());
        // The grab follows RunEventLoop(50), so queued updates reach the widget before the picture
        // is taken.
        RunEventLoop(50);
        widget.grab().save(ScreenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Lists one role name per file column, in column order, as CsvColumnName spells them. Tests
    // compare the result against lists such as date, description, type, amount, skip.
    static QStringList Roles(const TFImportDialog &dialog)
    {
        QStringList roles;
        for (int c = 0; c < dialog.FileColumnCount(); ++c)
            roles << CsvColumnName(dialog.ColumnRole(c));
        return roles;
    }

    // Picks the entry of a missing name's choice whose text is `choice`.
    static void ChooseForMissing(TFImportDialog &dialog, const QString &name, const QString &choice)
    {
        // Column 1 holds the missing name and column 3 holds its choice combo. activated is
        // emitted by hand because setCurrentIndex alone emits only currentIndexChanged. The test
        // fails if no row carries the name.
        for (int row = 0; row < dialog.tblMissing->rowCount(); ++row)
            if (dialog.tblMissing->item(row, 1)->text() == name) {
                auto *combo = qobject_cast<QComboBox *>(dialog.tblMissing->cellWidget(row, 3));
                ASSERT_NE(combo, nullptr);
                const int index = combo->findText(choice);
                ASSERT_GE(index, 0) << choice.toStdString();
                combo->setCurrentIndex(index);
                Q_EMIT combo->activated(index);
                return;
            }
        FAIL() << "no missing name " << name.toStdString();
    }

    // Joins the group in column 0 with the name in column 1, as in "Виды расходов: Продукты".
    // Table order is kept, and tests compare it exactly.
    static QStringList MissingNames(const TFImportDialog &dialog)
    {
        QStringList names;
        for (int row = 0; row < dialog.tblMissing->rowCount(); ++row)
            names << dialog.tblMissing->item(row, 0)->text() + QStringLiteral(": ") + dialog.tblMissing->item(row, 1)->text();
        return names;
    }

    // Returns the first column of the first row as text, or an empty string when the query yields
    // no rows.
    QString Scalar(const QString &sql)
    {
        const std::shared_ptr<TRowSet> rows = Env.Db().Select(sql);
        return rows->Rows.isEmpty() ? QString() : rows->Rows.front().front().toString();
    }

    // Only valid once Window is set, that is after Env.Open().
    TMainParts Ui() const { return TMainParts(*Window); }

    TRecordedDialogs Dialogs;
    TMainWindowEnv Env;
    std::unique_ptr<TFMain> Window;
    // Row IDs of the types made in SetUp, used in SQL checks such as CashTypeID = Card.
    int Card = 0;
    int Food = 0;

private:
    QPalette FSavedPalette;
    QFont FSavedFont;
};

} // namespace

TEST_F(ImportDialogTest, BankStatementImportsThroughTheDialogAndAgainAddsNothing)
{
    Window = Env.Open();
    ChooseFile(BankFixture());
    // Everything here is checked before the user changes anything, so it all comes from detection.
    RunImport([&](TFImportDialog &dialog) {
        EXPECT_EQ(dialog.Problem(), QString()) << dialog.lbInfo->text().toStdString();
        // The "авто:" prefix marks a value the dialog detected rather than one the user chose.
        EXPECT_EQ(dialog.cbEncoding->currentText(), QStringLiteral("авто: windows-1251"));
        EXPECT_EQ(dialog.cbDelimiter->currentText(), QStringLiteral("авто: «;» точка с запятой"));
        EXPECT_EQ(dialog.cbDateFormat->currentData().toString(), QStringLiteral("dd.MM.yyyy"));
        EXPECT_EQ(dialog.cbCashType->currentText(), QStringLiteral("Карта")) << "the only cash type";
        // The fixture has five columns; the last one is skipped.
        EXPECT_EQ(Roles(dialog), QStringList({"date", "description", "type", "amount", "skip"}));
        EXPECT_EQ(dialog.LineState(1), QStringLiteral("заголовок"));
        EXPECT_EQ(dialog.LineState(2), QStringLiteral("расход 1") + QChar(0x00A0) + QStringLiteral("234.56"));
        EXPECT_EQ(dialog.LineState(9), QStringLiteral("расход 1") + QChar(0x00A0) + QStringLiteral("099.00")) << "parentheses are a negative";
        EXPECT_EQ(dialog.tblPreview->item(2, 2)->text(), QStringLiteral("Магазин \"Ромашка\"; Москва"));
        // Seven names from the file are unknown to the fresh database.
        EXPECT_EQ(MissingNames(dialog),
                  QStringList({"Виды расходов: Продукты", "Виды доходов: Зарплата", "Виды расходов: Кафе и рестораны",
                               "Виды доходов: Прочие доходы", "Виды расходов: Здоровье", "Виды расходов: Транспорт",
                               "Виды расходов: Книги"}));
        // After mapping Продукты onto Еда, the info line counts 8 operations: 2 incomes and 6
        // expenses.
        ChooseForMissing(dialog, QStringLiteral("Продукты"), QStringLiteral("заменить на «Еда»"));
        EXPECT_TRUE(dialog.lbInfo->text().startsWith(QStringLiteral("Будет загружено операций: 8 (доходов 2, расходов 6)")))
            << dialog.lbInfo->text().toStdString();
        Save(dialog, QStringLiteral("import-preview"));

        // Page 1 of pgPages is the summary, shown once the import has been written.
        QTest::mouseClick(dialog.btImport, Qt::LeftButton);
        ASSERT_EQ(dialog.pgPages->currentIndex(), 1);
        EXPECT_EQ(dialog.lbImported->text(), QStringLiteral("8 (доходов 2, расходов 6)"));
        EXPECT_EQ(dialog.lbDuplicates->text(), QStringLiteral("нет"));
        EXPECT_EQ(dialog.lbRefused->text(), QStringLiteral("0"));
        // Six names are added: the seven missing ones less Продукты, which was mapped.
        EXPECT_EQ(dialog.lbAdded->text(), QStringLiteral("6"));
        // The summary lists added names indented four spaces under their group.
        const QString summary = dialog.mmSummary->toPlainText();
        EXPECT_TRUE(summary.contains(QStringLiteral("\n    Виды доходов: Зарплата\n"))) << summary.toStdString();
        EXPECT_FALSE(summary.contains(QStringLiteral("Продукты"))) << "mapped onto Еда, not added";
        // The window behind shows the new records before the dialog closes.
        EXPECT_EQ(Ui().dbgExpenses->DataSet()->RecordCount(), 6);
        Save(dialog, QStringLiteral("import-summary"));
        QTest::mouseClick(dialog.btClose, Qt::LeftButton);
    });
    // Checked after the dialog has closed, straight from the database.
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")), 6);
    EXPECT_EQ(Env.Count(QStringLiteral("Incomes")), 2);
    // The 1234.56 expense is the line whose type was Продукты. It now points at Еда. The abs
    // comparison avoids exact float equality.
    EXPECT_EQ(Scalar(QStringLiteral("select t.Name from Expenses e join ExpenseTypes t on t.ID = e.TypeID "
                                    "where abs(e.SumValue - 1234.56) < 0.001")),
              QStringLiteral("Еда"));
    // The description with «;» and a comma is stored whole.
    EXPECT_EQ(Scalar(QStringLiteral("select Description from Expenses where abs(SumValue - 312.4) < 0.001")),
              QStringLiteral("Аптека; ул. Ленина, 5"));
    // All six expenses land on Card, the cash type chosen for the file.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Expenses where CashTypeID = %1").arg(Card)), QStringLiteral("6"));
    // The reports follow: the card's balance is incomes less expenses.
    TDataSet *report = Ui().dbgReportMain->DataSet();
    ASSERT_TRUE(report->Locate(QStringLiteral("Name"), QStringLiteral("Карта")));
    // The card's incomes total 90000 and its expenses total 4295.96, so endrem is 85704.04.
    EXPECT_NEAR(report->FieldByName(QStringLiteral("endrem"))->AsFloat(), 90000 - 4295.96, 0.005);
    // The column roles are saved to the ini under Columns, in the order Roles reports them.
    EXPECT_TRUE(Env.ReadIni().contains(QStringLiteral("Columns=date,description,type,amount,skip")))
        << Env.ReadIni().toStdString();

    // The open-file hook still answers with the bank fixture, so this is the same file imported a
    // second time.
    RunImport([&](TFImportDialog &dialog) {
        // The layout is recognised from the earlier import, and every operation line now matches a
        // stored record.
        EXPECT_TRUE(dialog.lbLayout->text().contains(QStringLiteral("как при прошлой загрузке")));
        for (int line = 2; line <= 9; ++line)
            EXPECT_EQ(dialog.LineState(line), QStringLiteral("повтор — пропуск")) << line;
        // The name mapped last time is mapped so again.
        ASSERT_EQ(MissingNames(dialog), QStringList{QStringLiteral("Виды расходов: Продукты")});
        EXPECT_EQ(qobject_cast<QComboBox *>(dialog.tblMissing->cellWidget(0, 3))->currentText(),
                  QStringLiteral("заменить на «Еда»"));
        // With all eight lines repeats there is nothing to write, so Import is disabled.
        EXPECT_FALSE(dialog.btImport->isEnabled());
        EXPECT_TRUE(dialog.lbInfo->text().contains(QStringLiteral("повторы уже записанных пропускаются: 8")))
            << dialog.lbInfo->text().toStdString();
        Save(dialog, QStringLiteral("import-preview-repeats"));
    });
    // Still 6 expenses plus 2 incomes: the second pass wrote nothing.
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")) + Env.Count(QStringLiteral("Incomes")), 8);
}

TEST_F(ImportDialogTest, TheMappingIsRememberedForFilesOfTheSameColumns)
{
    QTemporaryDir dir;
    // EXPECT is used rather than ASSERT because gtest's ASSERT needs a void-returning function,
    // and this lambda returns the file name.
    auto write = [&](const char *name, const QByteArray &text) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    // None of these titles match a known column name, so the roles must be guessed from the
    // values.
    const QString march = write("march.csv", "Код,Когда,Пометка,Итог,Кому\n"
                                              "17,2024-03-02,служебная,-120.50,Булочная\n"
                                              "18,2024-03-04,служебная,-80.00,Аптека\n");
    // Same columns, but the titles differ in case and surrounding spaces. The test expects the
    // mapping saved for march.csv to apply anyway.
    const QString april = write("april.csv", "КОД, когда ,Пометка,Итог,Кому\n"
                                              "19,2024-04-01,служебная,-99.90,Булочная\n"
                                              "20,2024-04-31,служебная,-5.00,Киоск\n");
    Window = Env.Open();
    ChooseFile(march);
    RunImport([&](TFImportDialog &dialog) {
        // Titles tell nothing here: the date and amount are read off the values.
        EXPECT_EQ(Roles(dialog), QStringList({"skip", "date", "description", "amount", "skip"}));
        // The user moves the description from the marker column to the payee column.
        dialog.SetColumnRole(2, ccSkip);
        dialog.SetColumnRole(4, ccDescription);
        // -120.50 shows as "расход 120.50"; below 1000 there is no separator.
        EXPECT_EQ(dialog.LineState(2), QStringLiteral("расход 120.50"));
        QTest::mouseClick(dialog.btImport, Qt::LeftButton);
        EXPECT_EQ(dialog.pgPages->currentIndex(), 1);
    });
    ChooseFile(april);
    RunImport([&](TFImportDialog &dialog) {
        EXPECT_EQ(Roles(dialog), QStringList({"skip", "date", "skip", "amount", "description"}));
        // April has 30 days, so 2024-04-31 fails under the detected yyyy-MM-dd format.
        EXPECT_EQ(dialog.LineState(3), QStringLiteral("ошибка: неверная дата «2024-04-31» (формат yyyy-MM-dd)"));
        // The import still runs; only the bad line is refused.
        QTest::mouseClick(dialog.btImport, Qt::LeftButton);
        // The good lines are written; the summary names the line refused and why.
        EXPECT_EQ(dialog.lbImported->text(), QStringLiteral("1 (доходов 0, расходов 1)"));
        EXPECT_EQ(dialog.lbRefused->text(), QStringLiteral("1"));
        EXPECT_TRUE(dialog.mmSummary->toPlainText().startsWith(
            QStringLiteral("Строки с ошибками:\n    строка 3: неверная дата «2024-04-31»")))
            << dialog.mmSummary->toPlainText().toStdString();
    });
    // Ordered by ID: the two March lines, then April's Булочная. The refused Киоск line is absent.
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(Description, '|') from (select Description from Expenses "
                                    "order by ID)")),
              QStringLiteral("Булочная|Аптека|Булочная"));
}

TEST_F(ImportDialogTest, CancelDuringALongImportLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Дата;Сумма;Описание\n");
        // Line i has day 1 + i % 28 padded to two digits and amount -(i+1),50. For example, i = 0
        // gives "01.03.2024;-1,50;Покупка 0" and i = 28 gives day 01 again.
        for (int i = 0; i < 2500; ++i)
            f.write(QStringLiteral("%1.03.2024;-%2,50;Покупка %3\n").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i + 1).arg(i).toUtf8());
    }
    Window = Env.Open();
    // The dialog is built directly rather than through the menu, so Import() can be called
    // synchronously from the test. OnImported counts how often the caller would be told to
    // refresh.
    TFImportDialog dialog(*Window->FDB, Window.get());
    int refreshed = 0;
    dialog.OnImported = [&] { ++refreshed; };
    dialog.OpenFile(path);
    dialog.show();
    ASSERT_EQ(dialog.Problem(), QString()) << dialog.lbInfo->text().toStdString();
    // The progress bar stays hidden until an import runs.
    EXPECT_TRUE(dialog.pbProgress->isHidden());

    bool sawProgress = false;
    // The handler runs during Import(). A value strictly between 0 and 2500 means the import is
    // mid-way, so Cancel is clicked there. It also records whether the bar was visible at that
    // moment.
    const auto cancel = QObject::connect(dialog.pbProgress, &QProgressBar::valueChanged, [&](int value) {
        if (value > 0 && value < 2500) {
            sawProgress = dialog.pbProgress->isVisible();
            QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
        }
    });
    dialog.Import();
    // Disconnected so the second Import() below runs to the end.
    QObject::disconnect(cancel);
    EXPECT_TRUE(sawProgress);
    // A cancelled import stays on the preview page and writes nothing.
    EXPECT_EQ(dialog.pgPages->currentIndex(), 0);
    EXPECT_EQ(dialog.lbInfo->text(), QStringLiteral("Загрузка отменена; ничего не записано."));
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")), 0);
    // Only Еда from SetUp remains; the type created during the cancelled run must be rolled back
    // too.
    EXPECT_EQ(Env.Count(QStringLiteral("ExpenseTypes")), 1) << "\"Прочие расходы\" is not left behind";
    // The callback is not called on cancel.
    EXPECT_EQ(refreshed, 0);

    // The same dialog can import again after a cancel. This time all 2500 lines are written and
    // the callback runs once.
    dialog.Import();
    ASSERT_EQ(dialog.pgPages->currentIndex(), 1);
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")), 2500);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(dialog.Summary()->ImportedTotal(), 2500);
}

TEST_F(ImportDialogTest, OwnExportNeedsNoMappingAndBadFilesAreNamed)
{
    const int salary = Env.AddIncomeType(QStringLiteral("Зарплата"));
    // This stored income matches the export's first line, so that line is expected to be a repeat.
    Env.AddIncome(QDate(2024, 3, 5), Card, salary, 1000, QStringLiteral("аванс; \"март\""));
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("incomes.csv"));
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Columns in the program's own export: CRLF line ends, doubled quotes inside a quoted
        // field, and a Planned flag. The second line names a cash type that doesn't exist yet.
        f.write("date;cashtype;type;description;amount;planned;id\r\n"
                "2024-03-05;Карта;Зарплата;\"аванс; \"\"март\"\"\";1000.00;0;1\r\n"
                "2024-03-20;Наличные;Зарплата;остаток;2500.00;1;2\r\n");
    }
    Window = Env.Open();
    ASSERT_EQ(Ui().FCashTypeFilterFrame->Count(), 1);
    ChooseFile(own);
    RunImport([&](TFImportDialog &dialog) {
        EXPECT_TRUE(dialog.lbLayout->text().contains(QStringLiteral("журнал «Доходы»"))) << dialog.lbLayout->text().toStdString();
        // The file carries its own cash type column, so the combo for choosing one is disabled.
        EXPECT_FALSE(dialog.cbCashType->isEnabled());
        EXPECT_EQ(dialog.LineState(2), QStringLiteral("повтор — пропуск"));
        EXPECT_EQ(dialog.LineState(3), QStringLiteral("доход 2") + QChar(0x00A0) + QStringLiteral("500.00"));
        EXPECT_EQ(MissingNames(dialog), QStringList{QStringLiteral("Виды денежных средств: Наличные")});
        QTest::mouseClick(dialog.btImport, Qt::LeftButton);
        EXPECT_EQ(dialog.pgPages->currentIndex(), 1);
    });
    // Two incomes, and Planned sums to 1: the second line's flag is kept.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) || '|' || sum(Planned) from Incomes")), QStringLiteral("2|1"));
    // The new cash type joins the side panel's filter.
    EXPECT_EQ(Ui().FCashTypeFilterFrame->Count(), 2);

    // A fresh dialog opened directly, reused for every file below.
    TFImportDialog dialog(*Window->FDB, Window.get());
    struct TBadFile
    {
        QByteArray Bytes;
        const char *Reason;
    };
    // Each entry pairs the file bytes with a word expected in the dialog's Problem text. The third
    // entry opens a quote that never closes.
    const TBadFile bad[] = {
        {QByteArray(), "пуст"},
        {QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "не текстовый"},
        {"Дата;Сумма\n01.03.2024;\"-5\n02.03.2024;-6\n", "кавычка"},
    };
    // A statement read in an encoding the user forces on it that doesn't fit.
    dialog.OpenFile(BankFixture());
    // Наличные was added above, so there are now two cash types and none is preselected. Every
    // line then lacks a cash type.
    EXPECT_EQ(dialog.Problem(), QStringLiteral("В файле нет операций для загрузки.")) << "two cash types, none chosen";
    EXPECT_TRUE(dialog.lbInfo->text().startsWith(QStringLiteral("Выберите вид средств для файла")))
        << dialog.lbInfo->text().toStdString();
    EXPECT_TRUE(dialog.lbInfo->text().contains(QStringLiteral("строка 2: не указан вид средств, и он не выбран для файла")))
        << dialog.lbInfo->text().toStdString();
    // Choosing a cash type for the file clears the problem.
    const int card = dialog.cbCashType->findText(QStringLiteral("Карта"));
    dialog.cbCashType->setCurrentIndex(card);
    Q_EMIT dialog.cbCashType->activated(card);
    ASSERT_EQ(dialog.Problem(), QString());
    dialog.cbEncoding->setCurrentIndex(dialog.cbEncoding->findData(QStringLiteral("UTF-8")));
    Q_EMIT dialog.cbEncoding->activated(dialog.cbEncoding->currentIndex());
    EXPECT_TRUE(dialog.Problem().startsWith(QStringLiteral("Файл не прочитан. Строка 1"))) << dialog.Problem().toStdString();
    EXPECT_FALSE(dialog.btImport->isEnabled());
    // The same path is rewritten each time with Truncate, so a shorter file fully replaces the
    // longer one. OpenFile then re-reads it.
    for (const TBadFile &b : bad) {
        const QString path = dir.filePath(QStringLiteral("bad.csv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b.Bytes);
        f.close();
        dialog.OpenFile(path);
        EXPECT_TRUE(dialog.Problem().startsWith(QStringLiteral("Файл не прочитан."))) << dialog.Problem().toStdString();
        EXPECT_TRUE(dialog.Problem().contains(QString::fromUtf8(b.Reason))) << dialog.Problem().toStdString();
        EXPECT_FALSE(dialog.btImport->isEnabled());
    }
    // Still the two incomes from the export; none of the bad files wrote anything.
    EXPECT_EQ(Env.Count(QStringLiteral("Incomes")), 2);
}

TEST_F(ImportDialogTest, DatesOfSeveralFormatsWaitForTheUsersChoice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("us.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Both dates have parts no greater than 12, so they read equally well day-first and
        // month-first.
        f.write("Дата;Сумма;Описание\n01/02/2024;-5,00;хлеб\n03/04/2024;-6,00;соль\n");
    }
    Window = Env.Open();
    TFImportDialog dialog(*Window->FDB, Window.get());
    dialog.OpenFile(path);
    // Index -1 means no format is chosen, and Import is disabled until the user picks one.
    EXPECT_EQ(dialog.cbDateFormat->currentIndex(), -1);
    EXPECT_EQ(dialog.Problem(),
              QStringLiteral("Даты файла читаются в нескольких форматах (ДД/ММ/ГГГГ, ММ/ДД/ГГГГ); выберите формат даты."));
    EXPECT_FALSE(dialog.btImport->isEnabled());

    // Month first turns 01/02 into 2 January and 03/04 into 4 March.
    const int us = dialog.cbDateFormat->findData(QStringLiteral("MM/dd/yyyy"));
    dialog.cbDateFormat->setCurrentIndex(us);
    Q_EMIT dialog.cbDateFormat->activated(us);
    EXPECT_EQ(dialog.Problem(), QString());
    dialog.Import();
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(OperationDate, '|') from (select OperationDate from Expenses "
                                    "order by ID)")),
              QStringLiteral("2024-01-02|2024-03-04"));
}

// The fixtures' OFX statements and the QIF file through the dialog: each
// account under its own name or the cash type chosen for all, the operations
// read shown with what becomes of them, the second import of a statement
// adding nothing by the FITIDs, and the summary saying what the reader did.
TEST_F(ImportDialogTest, OfxAndQifStatementsImportThroughTheDialog)
{
    Window = Env.Open();
    const QString fixtures = QStringLiteral(TALLYSET_FIXTURES "/exchange/");
    const QString account = QStringLiteral("Счёт 4001234567");

    ChooseFile(fixtures + QStringLiteral("statement-sgml.ofx"));
    RunImport([&](TFImportDialog &dialog) {
        EXPECT_EQ(dialog.FileFormat(), ifOfx);
        EXPECT_EQ(dialog.Problem(), QString()) << dialog.lbInfo->text().toStdString();
        // These controls apply only to CSV (and QIF dates), so they are hidden for OFX.
        for (QWidget *csvOnly : std::initializer_list<QWidget *>{dialog.cbEncoding, dialog.cbDelimiter, dialog.cbDateFormat,
                                                                 dialog.chbReverseSign, dialog.cbQifDates})
            EXPECT_TRUE(csvOnly->isHidden()) << csvOnly->objectName().toStdString();
        // Row 0 of the preview holds the column-role choices; OFX has fixed fields, so that row is
        // hidden.
        EXPECT_TRUE(dialog.tblPreview->isRowHidden(0)) << "no column roles for OFX";
        // An empty cash type means each account goes under its own name, which becomes a missing
        // cash type.
        EXPECT_EQ(dialog.cbCashType->currentText(), QString()) << "the account keeps its name";
        EXPECT_EQ(MissingNames(dialog), QStringList({QStringLiteral("Виды доходов: Прочие доходы"),
                                                     QStringLiteral("Виды денежных средств: ") + account,
                                                     QStringLiteral("Виды расходов: Прочие расходы")}));
        EXPECT_EQ(dialog.LineState(1), QStringLiteral("доход 2") + QChar(0x00A0) + QStringLiteral("500.00"));
        EXPECT_EQ(dialog.LineState(2), QStringLiteral("расход 45.67"));
        // Row 4 column 3 is the fifth operation's description, where two OFX texts are joined with
        // " — ".
        EXPECT_EQ(dialog.tblPreview->item(4, 3)->text(), QStringLiteral("RENT — Apartment, April"));
        EXPECT_TRUE(dialog.lbInfo->text().startsWith(QStringLiteral("Будет загружено операций: 5 (доходов 2, расходов 3)")))
            << dialog.lbInfo->text().toStdString();
        Save(dialog, QStringLiteral("import-preview-ofx"));
        QTest::mouseClick(dialog.btImport, Qt::LeftButton);
        ASSERT_EQ(dialog.pgPages->currentIndex(), 1);
        EXPECT_EQ(dialog.lbImported->text(), QStringLiteral("5 (доходов 2, расходов 3)"));
        EXPECT_TRUE(dialog.mmSummary->toPlainText().contains(QStringLiteral("Виды денежных средств: ") + account))
            << dialog.mmSummary->toPlainText().toStdString();
    });
    // The account's name became a new cash type, and the sgml statement's three expenses sit under
    // it.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Expenses e join CashTypes c on c.ID = e.CashTypeID where c.Name = '%1'")
                         .arg(account)),
              QStringLiteral("3"));

    // OFX 2: two accounts, both into the cash type chosen; their FITIDs repeat
    // across the accounts and are still told apart.
    ChooseFile(fixtures + QStringLiteral("statement-xml.ofx"));
    // Both accounts in this file are missing until Карта is chosen for the whole file; after that
    // none are missing.
    RunImport([&](TFImportDialog &dialog) {
        EXPECT_EQ(dialog.FileFormat(), ifOfx);
        EXPECT_EQ(MissingNames(dialog).filter(QStringLiteral("Виды денежных средств: ")).size(), 2)
            << MissingNames(dialog).join(QStringLiteral(", ")).toStdString();
        const int card = dialog.cbCashType->findText(QStringLiteral("Карта"));
        dialog.cbCashType->setCurrentIndex(card);
        Q_EMIT dialog.cbCashType->activated(card);
        EXPECT_EQ(MissingNames(dialog).filter(QStringLiteral("Виды денежных средств: ")), QStringList());
        EXPECT_EQ(dialog.Problem(), QString()) << dialog.lbInfo->text().toStdString();
        QTest::mouseClick(dialog.btImport, Qt::LeftButton);
        ASSERT_EQ(dialog.pgPages->currentIndex(), 1);
        EXPECT_EQ(dialog.lbImported->text(), QStringLiteral("3 (доходов 1, расходов 2)"));
    });
    // Card had no expenses before this file, so these two come from it.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from Expenses where CashTypeID = %1").arg(Card)), QStringLiteral("2"));

    // Each statement again: every operation a duplicate, nothing to import.
    for (const char *again : {"statement-sgml.ofx", "statement-xml.ofx"}) {
        ChooseFile(fixtures + QLatin1String(again));
        RunImport([&](TFImportDialog &dialog) {
            if (QLatin1String(again) == QLatin1String("statement-xml.ofx")) {
                const int card = dialog.cbCashType->findText(QStringLiteral("Карта"));
                dialog.cbCashType->setCurrentIndex(card);
                Q_EMIT dialog.cbCashType->activated(card);
            }
            for (int line = 1; line <= 3; ++line)
                EXPECT_EQ(dialog.LineState(line), QStringLiteral("повтор — пропуск")) << again << " " << line;
            EXPECT_FALSE(dialog.btImport->isEnabled()) << again;
            // Import is disabled, so the click does nothing and the dialog stays on page 0.
            QTest::mouseClick(dialog.btImport, Qt::LeftButton);
            EXPECT_EQ(dialog.pgPages->currentIndex(), 0);
        });
    }
    // 5 from the sgml file plus 3 from the XML file; the repeat imports added nothing.
    EXPECT_EQ(Env.Count(QStringLiteral("Incomes")) + Env.Count(QStringLiteral("Expenses")), 8);

    // QIF: two !Account blocks, an investment section skipped, split operations.
    ChooseFile(fixtures + QStringLiteral("household.qif"));
    // Filled inside the dialog so the record count can be checked after it closes.
    int imported = 0;
    RunImport([&](TFImportDialog &dialog) {
        EXPECT_EQ(dialog.FileFormat(), ifQif);
        EXPECT_EQ(dialog.Problem(), QString()) << dialog.lbInfo->text().toStdString();
        // A date such as 01/15/2024 can only be month first, since 15 is not a month, so no order
        // choice is offered.
        EXPECT_TRUE(dialog.cbQifDates->isHidden()) << "01/15/2024 tells the order";
        EXPECT_TRUE(MissingNames(dialog).contains(QStringLiteral("Виды денежных средств: Checking")))
            << MissingNames(dialog).join(QStringLiteral(", ")).toStdString();
        QTest::mouseClick(dialog.btImport, Qt::LeftButton);
        ASSERT_EQ(dialog.pgPages->currentIndex(), 1);
        imported = dialog.Summary()->ImportedTotal();
        const QString summary = dialog.mmSummary->toPlainText();
        EXPECT_TRUE(summary.contains(QStringLiteral("разбивкой на части (S/$) в файле: 2"))) << summary.toStdString();
        EXPECT_TRUE(summary.contains(QStringLiteral("Пропущены записи разделов"))) << summary.toStdString();
        Save(dialog, QStringLiteral("import-summary-qif"));
    });
    // Six records from the QIF, on top of the 8 from the OFX statements.
    EXPECT_EQ(imported, 6);
    EXPECT_EQ(Env.Count(QStringLiteral("Incomes")) + Env.Count(QStringLiteral("Expenses")), 8 + imported);
    // The split operation is stored as one record of 25.25, not as one record per part.
    EXPECT_EQ(Scalar(QStringLiteral("select SumValue from Expenses where Description like 'Farmers market%'")),
              QStringLiteral("25.25"))
        << "a split operation is one record of its total";
}

// A truncated OFX is named and writes nothing; QIF dates that fit both orders
// are read month first until the user chooses the other order.
TEST_F(ImportDialogTest, BrokenOfxIsNamedAndQifDateOrderIsChosen)
{
    QTemporaryDir dir;
    const QString truncated = dir.filePath(QStringLiteral("cut.ofx"));
    {
        QFile in(QStringLiteral(TALLYSET_FIXTURES "/exchange/statement-sgml.ofx"));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(truncated);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Only the first 700 bytes of the OFX fixture are kept, so the file ends mid-statement.
        out.write(in.readAll().left(700));
    }
    const QString qif = dir.filePath(QStringLiteral("dates.qif"));
    {
        QFile f(qif);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Both QIF dates fit day-first and month-first orders.
        f.write("!Type:Bank\nD01/02/2024\nT-5.00\nPхлеб\n^\nD03/04/2024\nT-6.00\nPсоль\n^\n");
    }
    Window = Env.Open();
    TFImportDialog dialog(*Window->FDB, Window.get());
    dialog.OpenFile(truncated);
    EXPECT_EQ(dialog.FileFormat(), ifOfx);
    EXPECT_TRUE(dialog.Problem().startsWith(QStringLiteral("Файл не прочитан."))) << dialog.Problem().toStdString();
    EXPECT_FALSE(dialog.btImport->isEnabled());
    // Import() does nothing while there is a problem: the page stays 0, and neither records nor a
    // cash type are created.
    dialog.Import();
    EXPECT_EQ(dialog.pgPages->currentIndex(), 0);
    EXPECT_EQ(Env.Count(QStringLiteral("Expenses")) + Env.Count(QStringLiteral("Incomes")), 0);
    EXPECT_EQ(Env.Count(QStringLiteral("CashTypes")), 1);

    dialog.OpenFile(qif);
    EXPECT_EQ(dialog.FileFormat(), ifQif);
    ASSERT_FALSE(dialog.cbQifDates->isHidden());
    // Month first is the default, so 01/02/2024 is shown as 02.01.2024 (2 January).
    EXPECT_EQ(dialog.cbQifDates->currentData().toInt(), int(qdMonthFirst));
    EXPECT_EQ(dialog.cbCashType->currentText(), QStringLiteral("Карта")) << "no account in the file: the only cash type";
    EXPECT_EQ(dialog.tblPreview->item(1, 1)->text(), QStringLiteral("02.01.2024"));
    // Switching to day first re-reads the dates: 01/02/2024 becomes 01.02.2024.
    const int dayFirst = dialog.cbQifDates->findData(int(qdDayFirst));
    dialog.cbQifDates->setCurrentIndex(dayFirst);
    Q_EMIT dialog.cbQifDates->activated(dayFirst);
    EXPECT_EQ(dialog.tblPreview->item(1, 1)->text(), QStringLiteral("01.02.2024"));
    EXPECT_EQ(dialog.Problem(), QString()) << dialog.lbInfo->text().toStdString();
    dialog.Import();
    ASSERT_EQ(dialog.pgPages->currentIndex(), 1);
    // Since the order came from the dialog, the summary must not contain the text --date-format.
    EXPECT_FALSE(dialog.mmSummary->toPlainText().contains(QStringLiteral("--date-format")))
        << "the order was chosen in the dialog";
    // Stored day first: 1 February and 3 April.
    EXPECT_EQ(Scalar(QStringLiteral("select group_concat(OperationDate, '|') from (select OperationDate from Expenses "
                                    "order by ID)")),
              QStringLiteral("2024-02-01|2024-04-03"));
}
