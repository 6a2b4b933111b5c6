// Benchmarks of the main window's data work on generated databases of ten years.
// Every BM_X has a BM_XRaw twin that replays, through plain sqlite3, exactly the
// statements BM_X made the engine run (captured with sqlite3_trace_v2), so the
// ratio X / XRaw is the cost of the program's layers over SQLite.

#include "BenchData.h"

#include "db/Classes.AutoBackup.h"
#include "db/Classes.TallysetManager.h"
#include "db/Constants.h"
#include "db/DBEngine.Backup.h"
#include "db/DBEngine.Core.h"
#include "db/DBEngine.Upgrade.h"
#include "db/Schema.h"
#include "exchange/Exchange.CsvImport.h"
#include "exchange/Exchange.Export.h"
#include "exchange/Exchange.Import.h"
#include "exchange/Exchange.Statement.h"
#include "model/Classes.Diagrams.h"
#include "model/Classes.History.h"
#include "model/Classes.Journals.h"
#include "model/Classes.Libs.h"
#include "model/Classes.Reports.h"
#include "platform/DateTime.h"
#include "platform/SqlEngine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unicode/ucnv.h>

namespace
{

double PeakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The object graph of the main window on one database.
struct TApp
{
    IDBConnectionPtr DB;
    ITallysetLibPtr IncomeTypes, ExpenseTypes, CashTypes;
    ITallysetManagerPtr Manager;
    ITallysetJournalPtr Incomes, Expenses, Transfers;
    ITallysetCustomReportPtr RepMain, RepIncomes, RepExpenses;
    std::unique_ptr<TDiagramManager> Diagrams;
    // Saves and deletes record their steps here, as in the main window.
    std::unique_ptr<THistory> History;
    TDateTime BDate = EncodeDate(2025, 12, 1);
    TDateTime EDate = EncodeDate(2025, 12, 31);

    explicit TApp(const QString &path)
    {
        DB = TDBConnection::Create();
        History = std::make_unique<THistory>(DB);
        IncomeTypes = std::make_shared<TIncomeTypesLib>(DB);
        ExpenseTypes = std::make_shared<TExpenseTypesLib>(DB);
        CashTypes = std::make_shared<TCashTypesLib>(DB);
        Manager = TTallysetManager::Create(DB);
        Incomes = TIncomesJournal::New(DB, Manager->AddQuery());
        Expenses = TExpensesJournal::New(DB, Manager->AddQuery());
        Transfers = TTransfersJournal::New(DB, Manager->AddQuery());
        Incomes->SetLib(CashTypes, IncomeTypes);
        Expenses->SetLib(CashTypes, ExpenseTypes);
        Transfers->SetLib(CashTypes, CashTypes);
        RepMain = TReportMain::New(DB, Manager->AddQuery());
        RepIncomes = TReportIncomes::New(DB, Manager->AddQuery());
        RepExpenses = TReportExpenses::New(DB, Manager->AddQuery());
        Diagrams = std::make_unique<TDiagramManager>(DB, Manager);
        DB->Connect(BenchData::ConnectionString(path));
        Manager->SetBDate(BDate);
        Manager->SetEDate(EDate);
        Manager->SetPlannedInclude(false);
        Manager->SetIDSet(QString());
        Manager->Refresh();
    }
};

TApp &AppFor(int operations)
{
    static std::map<int, std::unique_ptr<TApp>> apps;
    auto &app = apps[operations];
    if (!app)
        app = std::make_unique<TApp>(BenchData::DatabaseFor(operations));
    return *app;
}

// Statements SQLite ran while `work` ran on `db`.
QStringList Capture(TSqlConnection &db, const std::function<void()> &work)
{
    QStringList statements;
    auto cb = [](unsigned, void *ctx, void *, void *x) -> int {
        const char *sql = static_cast<const char *>(x);
        if (sql && strncmp(sql, "--", 2) != 0)
            static_cast<QStringList *>(ctx)->append(QString::fromUtf8(sql));
        return 0;
    };
    sqlite3_trace_v2(db.Handle(), SQLITE_TRACE_STMT, cb, &statements);
    work();
    sqlite3_trace_v2(db.Handle(), 0, nullptr, nullptr);
    return statements;
}

// A plain sqlite3 connection with the program's functions and collation.
struct TRawDb
{
    sqlite3 *Db = nullptr;
    explicit TRawDb(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &Db, SQLITE_OPEN_READWRITE, nullptr);
        TSqlConnection::RegisterFunctions(Db);
        sqlite3_exec(Db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    }
    ~TRawDb() { sqlite3_close(Db); }

    // Runs the statements and reads every value of every row.
    void Replay(const QList<QByteArray> &statements, benchmark::State &state)
    {
        for (const QByteArray &sql : statements) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(Db, sql.constData(), sql.size(), &stmt, nullptr) != SQLITE_OK) {
                state.SkipWithError(sqlite3_errmsg(Db));
                return;
            }
            const int columns = sqlite3_column_count(stmt);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c)); break;
                    case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(stmt, c)); break;
                    case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(stmt, c)); break;
                    default: break;
                    }
                }
            }
            sqlite3_finalize(stmt);
        }
    }
};

QList<QByteArray> Utf8(const QStringList &list)
{
    QList<QByteArray> out;
    for (const QString &s : list)
        out << s.toUtf8();
    return out;
}

void Finish(benchmark::State &state)
{
    state.counters["peak_rss_mb"] = PeakRssMb();
}

// Times `work` through the program, then records what SQLite ran for the twin.
void RunProgram(benchmark::State &state, TApp &app, const std::function<void()> &work,
                std::map<QString, QStringList> &captured, const QString &key)
{
    for (auto _ : state)
        work();
    captured[key] = Capture(app.DB->Engine(), work);
    Finish(state);
}

std::map<QString, QStringList> &Captured()
{
    static std::map<QString, QStringList> c;
    return c;
}

void RunRaw(benchmark::State &state, const QString &key, int operations,
            const std::function<void(TApp &)> &capture)
{
    TApp &app = AppFor(operations);
    auto it = Captured().find(key);
    if (it == Captured().end()) {
        Captured()[key] = Capture(app.DB->Engine(), [&] { capture(app); });
        it = Captured().find(key);
    }
    const QList<QByteArray> statements = Utf8(it->second);
    TRawDb raw(BenchData::DatabaseFor(operations));
    for (auto _ : state)
        raw.Replay(statements, state);
    state.counters["statements"] = double(statements.size());
    Finish(state);
}

QString Key(const char *name, int operations) { return QStringLiteral("%1/%2").arg(QLatin1String(name)).arg(operations); }

// Opening the nine registered queries of the main window.
void OpenAll(TApp &app) { app.Manager->Refresh(); }

// One change of the working period: the begin date moves by a month and back.
void PeriodChange(TApp &app)
{
    static bool flip = false;
    flip = !flip;
    app.Manager->SetBDate(flip ? IncMonth(app.BDate, -1) : app.BDate);
}

// Adding an expense with three tags through the expenses journal.
void SaveExpense(TApp &app)
{
    TJournalRecord rec = TJournalRecord::Create(EncodeDate(2025, 12, 15));
    rec.Link1 = TLink::Create(1, QString());
    rec.Link2 = TLink::Create(2, QString());
    rec.Sum = 123.45;
    rec.Description = QStringLiteral("Покупки на неделю");
    rec.Tags = QStringLiteral("еда,дети,рынок");
    app.Expenses->AddRecord(rec);
}

} // namespace

#define TALLYSET_BENCH_PAIR(Name, Work)                                                              \
    void BM_##Name(benchmark::State &state)                                                          \
    {                                                                                                \
        const int ops = int(state.range(0));                                                         \
        TApp &app = AppFor(ops);                                                                     \
        RunProgram(state, app, [&] { Work; }, Captured(), Key(#Name, ops));                          \
    }                                                                                                \
    void BM_##Name##Raw(benchmark::State &state)                                                     \
    {                                                                                                \
        const int ops = int(state.range(0));                                                         \
        RunRaw(state, Key(#Name, ops), ops, [&](TApp &app) { Work; });                               \
    }                                                                                                \
    BENCHMARK(BM_##Name)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);     \
    BENCHMARK(BM_##Name##Raw)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)

TALLYSET_BENCH_PAIR(OpenAll, OpenAll(app));
TALLYSET_BENCH_PAIR(PeriodChange, PeriodChange(app));
TALLYSET_BENCH_PAIR(ReportMain, app.RepMain->Refresh());
TALLYSET_BENCH_PAIR(ReportIncomes, app.RepIncomes->Refresh());
TALLYSET_BENCH_PAIR(ReportExpenses, app.RepExpenses->Refresh());
TALLYSET_BENCH_PAIR(ReportExpensesByTags, app.Manager->GetQuery(8)->Refresh());
TALLYSET_BENCH_PAIR(ReportExpensesCompare, {
    struct TNullSeries : TChartSeries
    {
        int N = 0;
        void Clear() override { N = 0; }
        void AddPoint(double, const QString &, TColor) override { ++N; }
        void SetActive(bool) override {}
        bool Active() const override { return true; }
        int Count() const override { return N; }
    } series;
    app.Diagrams->ShowExpensesCompareChart(series, 1, false);
});
// A consistent copy of the database while the program holds it open, as the
// start-of-day backup makes it (copy, sync, rename).
void BM_Backup(benchmark::State &state)
{
    const int ops = int(state.range(0));
    const QString source = AppFor(ops).DB->Engine().FileName();
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    for (auto _ : state) {
        CopyDatabaseFile(source, copy);
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
    }
    state.counters["size_mb"] = double(QFileInfo(source).size()) / (1024.0 * 1024.0);
    Finish(state);
}
BENCHMARK(BM_Backup)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The program's start up to its first statement on a current file: the schema
// version check every entry point makes, then the connection.
void BM_OpenWithUpgradeCheck(benchmark::State &state)
{
    const QString path = BenchData::DatabaseFor(int(state.range(0)));
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) {
        if (!UpgradeDatabaseFile(path, now).isEmpty()) {
            state.SkipWithError("the file was upgraded");
            break;
        }
        IDBConnectionPtr db = TDBConnection::Create();
        db->Connect(BenchData::ConnectionString(path));
    }
    Finish(state);
}
BENCHMARK(BM_OpenWithUpgradeCheck)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Gives a copy of a current file the list tables of schema version 1 back, as
// a file kept since then has them.
void MakeVersionOne(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    TSqlConnection::RegisterFunctions(db);
    QString sql = QStringLiteral("PRAGMA foreign_keys = OFF; BEGIN;");
    for (const QString &table : {c_tbIncomeTypes, c_tbExpenseTypes, c_tbCashTypes, c_tbTags})
        sql += QStringLiteral("CREATE TABLE %1_v1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL COLLATE NAMECASE);"
                              "INSERT INTO %1_v1 SELECT ID, Name FROM %1; DROP TABLE %1; ALTER TABLE %1_v1 RENAME TO %1;")
                   .arg(table);
    sql += QStringLiteral("PRAGMA user_version = 1; COMMIT;");
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The one-time upgrade of a file of schema version 1: its copy into the
// backups folder, then the steps in one transaction.
void BM_UpgradeFromVersionOne(benchmark::State &state)
{
    const QString source = BenchData::DatabaseFor(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tallyset.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(dir.filePath(QStringLiteral("backups"))).removeRecursively();
        QFile::remove(path);
        CopyDatabaseFile(source, path);
        MakeVersionOne(path);
        state.ResumeTiming();
        if (UpgradeDatabaseFile(path, QDateTime::currentDateTime()).isEmpty()) {
            state.SkipWithError("nothing was upgraded");
            break;
        }
    }
    Finish(state);
}
BENCHMARK(BM_UpgradeFromVersionOne)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The damaged-file check of every start: the file probed and `pragma quick_check`.
void BM_DamageCheck(benchmark::State &state)
{
    const QString path = BenchData::DatabaseFor(int(state.range(0)));
    for (auto _ : state)
        if (!DatabaseDamage(path).isEmpty())
            state.SkipWithError("the database is damaged");
    Finish(state);
}
BENCHMARK(BM_DamageCheck)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The start of the program up to its first views on a private copy of the
// database: the damaged-file check, the day's copy begun on its worker thread
// when due (second argument 1) or not (0), the connection and the nine
// queries, as the program starts. The copy runs on beside the start; it is
// waited for (its pause cut short) and removed outside the timing. The two
// rows differ by what the copy costs the start.
void BM_StartWithBackup(benchmark::State &state)
{
    const int ops = int(state.range(0));
    const bool due = state.range(1) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tallyset.mdb"));
    CopyDatabaseFile(BenchData::DatabaseFor(ops), path);
    // As the program's files are: in write-ahead-log mode.
    TDBConnection::Create()->Connect(BenchData::ConnectionString(path));
    const QDateTime now = QDateTime::currentDateTime();
    if (!due)
        MakeBackup(path, now);
    int started = 0;
    for (auto _ : state) {
        auto backups = std::make_unique<TAutoBackup>(path, TBackupCounts{});
        backups->SetPause(c_StartCopyPauseMs);
        if (!DatabaseDamage(path).isEmpty())
            state.SkipWithError("the database is damaged");
        started += backups->StartIfDue(now) ? 1 : 0;
        auto app = std::make_unique<TApp>(path);
        benchmark::DoNotOptimize(app.get());
        state.PauseTiming();
        app.reset();
        backups->Wait();
        backups.reset();
        if (due)
            QDir(BackupsFolder(path)).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["copies_started"] = started;
    Finish(state);
}
BENCHMARK(BM_StartWithBackup)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// The expenses journal of the whole decade written to CSV.
void BM_ExportCsv(benchmark::State &state)
{
    const int ops = int(state.range(0));
    TApp &app = AppFor(ops);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("expenses.csv"));
    int rows = 0;
    for (auto _ : state)
        rows = ExportJournal(*app.DB, {jkExpenses, QDate(), QDate(), QLatin1Char(';')}, file);
    state.counters["rows"] = rows;
    state.counters["size_mb"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    Finish(state);
}
BENCHMARK(BM_ExportCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A bank statement of `lines` lines as banks write it: Windows-1251, ";",
// dates with a time, comma decimals, quoted descriptions, a kind and tags.
QByteArray BankStatement(int lines)
{
    const QStringList kinds = {"Продукты", "Транспорт", "Кафе и рестораны", "Здоровье", "Связь и интернет", "Зарплата"};
    const QStringList places = {"Магазин \"Ромашка\"; Москва", "Такси", "Кафе \"У моря\"", "Аптека", "Оператор связи",
                                "ООО \"Работа\""};
    QString text = QStringLiteral("Дата операции;Описание;Категория;Сумма;Теги\r\n");
    for (int i = 0; i < lines; ++i) {
        const int k = i % kinds.size();
        const QDate day = QDate(2016, 1, 1).addDays(i * 3650 / lines);
        const double amount = k == 5 ? 85000 + i % 1000 : -(100 + (i * 37) % 9000 + (i % 100) / 100.0);
        text += CsvLine({day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" 12:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                         places.at(k) + QStringLiteral(" №%1").arg(i), kinds.at(k),
                         QString::number(amount, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')),
                         k == 0 ? QStringLiteral("еда,рынок") : QString()},
                        QLatin1Char(';'));
    }
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_convert("windows-1251", "UTF-16LE", bytes.data(), int32_t(bytes.size()),
                                   reinterpret_cast<const char *>(text.utf16()), int32_t(text.size() * 2), &status);
    bytes.truncate(U_SUCCESS(status) ? n : 0);
    return bytes;
}

// A statement file of the given bytes and an empty database to import it into.
struct TImportBench
{
    TImportBench(const QString &name, const QByteArray &bytes)
        : File(Dir.filePath(name)), Empty(Dir.filePath(QStringLiteral("empty.mdb")))
    {
        QFile f(File);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        CreateDatabaseFile(Empty);
    }

    // A connection to a new copy of the empty database.
    IDBConnectionPtr FreshTarget() const
    {
        const QString path = Dir.filePath(QStringLiteral("target.mdb"));
        QFile::remove(path);
        QFile::copy(Empty, path);
        IDBConnectionPtr db = TDBConnection::Create();
        db->Connect(BenchData::ConnectionString(path));
        return db;
    }

    QTemporaryDir Dir;
    QString File, Empty;
};

// Reads the bank statement `file` (BankStatement's columns), imports it into
// `db` onto the debit card and returns the operations written.
int ImportBankStatement(IDBConnection &db, const QString &file)
{
    const TCsvSource source = TCsvSource::FromFile(file);
    TCsvMapping mapping;
    mapping.Columns = {ccDate, ccDescription, ccType, ccAmount, ccTags};
    mapping.DateFormat = DetectDateFormats(source, mapping).value(0);
    TCsvLines read = ReadCsvLines(source, mapping);
    TImporter importer(db);
    importer.SetLines(std::move(read.Lines), std::move(read.Refused), QStringLiteral("Дебетовая карта"));
    return importer.Run(false, false).ImportedTotal();
}

// The bank statement imported into an empty database: read, decode, map,
// look for duplicates, write in one transaction and record the undo.
void BM_ImportCsv(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const TImportBench bench(QStringLiteral("statement.csv"), BankStatement(lines));
    const QString &file = bench.File;
    int imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        IDBConnectionPtr db = bench.FreshTarget();
        state.ResumeTiming();
        // As in the program: the import is recorded as one undoable change.
        THistory history(db);
        imported = ImportBankStatement(*db, file);
        if (history.UndoCount() != 1)
            state.SkipWithError("the import was not recorded in the history");
    }
    if (imported != lines)
        state.SkipWithError("not every line was imported");
    state.counters["lines"] = imported;
    Finish(state);
}
BENCHMARK(BM_ImportCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Undo and then redo of that import (timed apart: the import itself is not).
void BM_UndoImportCsv(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const TImportBench bench(QStringLiteral("statement.csv"), BankStatement(lines));
    const QString &file = bench.File;
    for (auto _ : state) {
        state.PauseTiming();
        IDBConnectionPtr db = bench.FreshTarget();
        THistory history(db);
        ImportBankStatement(*db, file);
        state.ResumeTiming();
        history.Undo();
        history.Redo();
        state.PauseTiming();
        if (history.UndoCount() != 1)
            state.SkipWithError("the import was not undone and redone");
        state.ResumeTiming();
    }
    Finish(state);
}
BENCHMARK(BM_UndoImportCsv)->Arg(100000)->Unit(benchmark::kMillisecond);

// Last: it adds rows to the databases the others read.
TALLYSET_BENCH_PAIR(SaveExpense, SaveExpense(app));

// --- Deleting an expense with its tags into the bin (the history records it).
// Each iteration deletes the same expense; its undo (untimed) puts it back with
// its ID, so the program and the plain sqlite3 twin replay the same work.
namespace
{

struct TDeleteWork
{
    int ID = -1;
    QStringList Delete, Back;
};

TDeleteWork &DeleteWorkFor(int operations)
{
    static std::map<int, TDeleteWork> works;
    TDeleteWork &work = works[operations];
    if (work.ID < 0) {
        TApp &app = AppFor(operations);
        TJournalRecord rec = TJournalRecord::Create(EncodeDate(2025, 12, 16));
        rec.Link1 = TLink::Create(1, QString());
        rec.Link2 = TLink::Create(2, QString());
        rec.Sum = 54.32;
        rec.Description = QStringLiteral("Удаляемая покупка");
        rec.Tags = QStringLiteral("еда,дети,рынок");
        work.ID = app.Expenses->AddRecord(rec).ID;
        work.Delete = Capture(app.DB->Engine(), [&] { app.Expenses->DeleteRecord(work.ID); });
        work.Back = Capture(app.DB->Engine(), [&] { app.History->Undo(); });
    }
    return work;
}

} // namespace

void BM_DeleteExpense(benchmark::State &state)
{
    const int ops = int(state.range(0));
    TApp &app = AppFor(ops);
    const int id = DeleteWorkFor(ops).ID;
    for (auto _ : state) {
        app.Expenses->DeleteRecord(id);
        state.PauseTiming();
        app.History->Undo();
        state.ResumeTiming();
    }
    Finish(state);
}

void BM_DeleteExpenseRaw(benchmark::State &state)
{
    const int ops = int(state.range(0));
    const TDeleteWork &work = DeleteWorkFor(ops);
    const QList<QByteArray> del = Utf8(work.Delete), back = Utf8(work.Back);
    TRawDb raw(BenchData::DatabaseFor(ops));
    for (auto _ : state) {
        raw.Replay(del, state);
        state.PauseTiming();
        raw.Replay(back, state);
        state.ResumeTiming();
    }
    state.counters["statements"] = double(del.size());
    Finish(state);
}
BENCHMARK(BM_DeleteExpense)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteExpenseRaw)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// --- OFX import
namespace
{

// An OFX 1.x bank statement of `count` operations over ten years.
QByteArray OfxStatement(int count)
{
    QByteArray text = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
                      "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n<SIGNONMSGSRSV1><SONRS><STATUS>"
                      "<CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20260101<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\r\n"
                      "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD"
                      "<BANKACCTFROM><BANKID>121000248<ACCTID>4001234567<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n"
                      "<BANKTRANLIST><DTSTART>20160101<DTEND>20251231\r\n";
    const char *const names[] = {"CORNER GROCERY", "CITY TAXI", "PHARMACY", "ACME PAYROLL", "PHONE COMPANY"};
    for (int i = 0; i < count; ++i) {
        const QDate day = QDate(2016, 1, 1).addDays(i * 3650 / count);
        const bool income = i % 5 == 3;
        const double amount = income ? 2500 + i % 100 : -(10 + (i * 37) % 900 + (i % 100) / 100.0);
        text += "<STMTTRN>\r\n<TRNTYPE>" + QByteArray(income ? "CREDIT" : "DEBIT") + "\r\n<DTPOSTED>" +
                day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\r\n<TRNAMT>" + QByteArray::number(amount, 'f', 2) +
                "\r\n<FITID>" + QByteArray::number(100000 + i) + "\r\n<NAME>" + names[i % 5] + "\r\n<MEMO>Operation " +
                QByteArray::number(i) + "\r\n</STMTTRN>\r\n";
    }
    text += "</BANKTRANLIST><LEDGERBAL><BALAMT>0.00<DTASOF>20251231</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1>\r\n</OFX>\r\n";
    return text;
}

// The statement imported into an empty database: checked, read by libofx,
// looked up for FITIDs and duplicates, written with its FITIDs in one transaction.
void BM_ImportOfx(benchmark::State &state)
{
    const int count = int(state.range(0));
    const TImportBench bench(QStringLiteral("statement.ofx"), OfxStatement(count));
    const QString &file = bench.File;
    int imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        IDBConnectionPtr db = bench.FreshTarget();
        state.ResumeTiming();
        TStatementLines read = ReadStatementFile(file, DetectImportFormat(file), TStatementOptions());
        TImporter importer(*db);
        importer.SetLines(std::move(read.Lines), std::move(read.Refused));
        imported = importer.Run(false, false).ImportedTotal();
    }
    if (imported != count)
        state.SkipWithError("not every operation was imported");
    state.counters["operations"] = imported;
    Finish(state);
}
BENCHMARK(BM_ImportOfx)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
