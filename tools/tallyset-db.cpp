// tallyset-db: makes, checks, backs up and restores the program's database file.
// Exit codes: 0 done, 1 refused or failed (the reason on stderr), 2 bad arguments.

#include "DemoData.h"

#include "db/Classes.Backups.h"
#include "db/DBEngine.Core.h"
#include "db/Constants.h"
#include "db/DBEngine.Backup.h"
#include "db/DBEngine.Upgrade.h"
#include "db/Schema.h"
#include "exchange/Exchange.Csv.h"
#include "exchange/Exchange.CsvImport.h"
#include "exchange/Exchange.Export.h"
#include "exchange/Exchange.Import.h"
#include "exchange/Exchange.Statement.h"
#include "exchange/Exchange.TextCodec.h"
#include "exchange/Exchange.Values.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/SqlEngine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace
{

// Command-line tool that creates, checks, backs up, restores, exports and imports the program's
// database file. main parses the arguments with QCommandLineParser, refuses options that belong to
// another command, checks each command's positional arguments, and hands off to one function per
// command. Check, backup, export and import first pass the file through Upgrade, so they always
// work on the current schema. Import reads and checks the whole input file before it opens the
// database; FinishImport then either refuses everything or runs the importer. Fail prints to
// stderr and returns the exit code, so a branch can end with `return Fail(...)`.
const char c_Usage[] =
    "Использование:\n"
    "  tallyset-db create [БАЗА] [--demo]   создать базу данных; --demo заполняет её примером: год домашнего бюджета\n"
    "  tallyset-db check [БАЗА]             проверить целостность базы и связи между записями\n"
    "  tallyset-db backup [БАЗА] [ФАЙЛ]     сделать копию базы; без ФАЙЛА копия ложится в папку backups\n"
    "                                       рядом с базой, а старые копии там прореживаются\n"
    "  tallyset-db restore КОПИЯ [БАЗА]     проверить копию, сохранить текущую базу в папку backups\n"
    "                                       и восстановить базу из копии\n"
    "  tallyset-db export incomes|expenses|transfers ФАЙЛ [--db БАЗА] [--from ГГГГ-ММ-ДД] [--until ГГГГ-ММ-ДД]\n"
    "                                       [--delimiter C]\n"
    "                                       выгрузить журнал в CSV (UTF-8): date, cashtype (from и to у переводов),\n"
    "                                       type, description, tags (у расходов), amount, planned, id\n"
    "  tallyset-db import ФАЙЛ [--db БАЗА] [--format csv|ofx|qif] [--cash-type ИМЯ] [--columns СПИСОК]\n"
    "                     [--date-format Ф] [--encoding КОДИРОВКА] [--delimiter C] [--dry-run] [--allow-duplicates]\n"
    "                     [--skip-bad-lines]\n"
    "                                       загрузить выписку (CSV, OFX, QFX, QIF) или выгрузку журнала из CSV.\n"
    "                                       Формат без --format узнаётся по началу файла и расширению.\n"
    "                                       OFX: каждый счёт выписки становится видом средств (или --cash-type);\n"
    "                                       операция с уже загруженным FITID счёта пропускается.\n"
    "                                       QIF: разделы Bank, Cash, CCard; даты с «/» читаются как М/Д/ГГГГ,\n"
    "                                       если не указано --date-format D/M/YYYY. CSV: СПИСОК называет столбцы\n"
    "                                       по порядку: date, amount, income, expense, description, type, cashtype,\n"
    "                                       tags, skip; без него файл должен быть в формате export. Ф: буквы дат Qt\n"
    "                                       (dd.MM.yyyy). Строки, повторяющие записанные операции, пропускаются.\n"
    "                                       Файл с ошибочными строками не загружается (код 1), если не указан\n"
    "                                       --skip-bad-lines\n"
    "  tallyset-db --help | --version\n"
    "БАЗА по умолчанию: база программы в папке данных пользователя (%1).\n"
    "Базу прежней версии каждая команда сначала обновляет, сохранив её копию в папку backups;\n"
    "базу более новой версии программы команды не трогают.\n";

const int c_Done = 0;
const int c_Failed = 1;
const int c_BadArguments = 2;

// The parts are joined with plain `+`, so no separator is added between the user data path and the
// two constants.
QString DefaultDatabasePath()
{
    return UserAppDataPath() + c_pathIniFile + c_DBFile;
}

QString Usage()
{
    // The usage text has a single `%1` placeholder, which is filled with the default database
    // path. The help output and every bad-arguments message therefore show the real default
    // location.
    return QString::fromUtf8(c_Usage).arg(DefaultDatabasePath());
}

// The database file and the engine's side files next to it.
void RemoveCreatedFiles(const QString &path)
{
    // The empty suffix removes the database itself. `QFile::remove` only returns false for a side
    // file that was never made, and that result is ignored, so removing all four names is
    // harmless.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// Prints to stderr and returns `code` unchanged, so callers can write `return Fail(text,
// c_Failed)` in one step.
int Fail(const QString &text, int code)
{
    QTextStream(stderr) << text << Qt::endl;
    return code;
}

// Every argument error ends with the full usage text after the specific message, and exits with
// code 2.
int BadArguments(const QString &text)
{
    return Fail(text + QLatin1Char('\n') + Usage(), c_BadArguments);
}

void Say(const QString &text)
{
    QTextStream(stdout) << text << Qt::endl;
}

// Upgrades an older database before a command works on it and says so; raises
// EUpgradeError when the file is newer or the upgrade failed, the file unchanged.
void Upgrade(const QString &path)
{
    // `UpgradeDatabaseFile` returns the path of the copy it saved before upgrading. An empty
    // result means the file was already current, so nothing is printed.
    const QString copy = UpgradeDatabaseFile(path, QDateTime::currentDateTime());
    if (!copy.isEmpty())
        Say(QStringLiteral("База данных %1 обновлена до версии %2; копия до обновления: %3.")
                .arg(path)
                .arg(c_SchemaVersion)
                .arg(copy));
}

int Create(QString path, bool demo)
{
    if (path.isEmpty())
        path = DefaultDatabasePath();
    // An existing file is refused before any folder is made, so `create` never touches an existing
    // database, not even one of an older version.
    if (QFileInfo::exists(path))
        return Fail(QStringLiteral("Файл %1 уже существует; он не перезаписывается.").arg(path), c_Failed);

    const QString folder = QFileInfo(path).absolutePath();
    // `mkpath` also succeeds when the folder already exists. It creates any missing parent
    // folders, so a path in a new folder tree works.
    if (!QDir().mkpath(folder))
        return Fail(QStringLiteral("Не удалось создать папку %1").arg(folder), c_Failed);

    // CreateDatabaseFile creates the file exclusively and removes it itself when it
    // fails, so a file is ours to remove only once it has returned.
    bool created = false;
    try {
        CreateDatabaseFile(path);
        created = true;
        // The demo data goes through a separate `TSqlConnection` opened on the new file, not
        // through `IDBConnectionPtr`. If filling fails, `created` is already true, so the
        // half-filled file and its side files are removed.
        if (demo) {
            TSqlConnection db;
            db.Open(Format(c_dbConnectionString, {path}));
            DemoData::FillDemoYear(db, QDate::currentDate());
        }
    } catch (const Exception &e) {
        if (created)
            RemoveCreatedFiles(path);
        return Fail(QStringLiteral("Ошибка: %1").arg(e.Message()), c_Failed);
    }
    Say(QStringLiteral("Создана база данных %1%2").arg(path, demo ? QStringLiteral(" с примером данных") : QString()));
    return c_Done;
}

int Check(const QString &path)
{
    // A missing file is reported on its own rather than letting the checks open, or create, an
    // empty one.
    if (!QFileInfo::exists(path))
        return Fail(QStringLiteral("Файл базы данных %1 не найден.").arg(path), c_Failed);
    QStringList problems;
    // Only an `EBackupError` ends the check early with its message. Other problems are collected
    // so that one run reports all of them together.
    try {
        // A refused or failed upgrade is one of the problems; the checks still run.
        try {
            Upgrade(path);
        } catch (const EUpgradeError &e) {
            problems << e.Message();
        }
        for (const QString &table : MissingProgramTables(path))
            problems << QStringLiteral("нет таблицы %1").arg(table);
        // `DatabaseProblems` runs even after a refused upgrade. For a newer file, the list then
        // holds the refusal together with whatever the checks found.
        problems << DatabaseProblems(path);
    } catch (const EBackupError &e) {
        return Fail(e.Message(), c_Failed);
    }
    if (problems.isEmpty()) {
        Say(QStringLiteral("База данных %1 в порядке: целостность и связи между записями проверены.").arg(path));
        return c_Done;
    }
    // The problem list goes to stdout through Say, not stderr, yet the exit code is still
    // `c_Failed`. For example, two problems give a header with "(2)" and two indented lines.
    QString text = QStringLiteral("В базе данных %1 найдены ошибки (%2):").arg(path).arg(problems.size());
    for (const QString &problem : problems)
        text += QStringLiteral("\n  %1").arg(problem);
    Say(text);
    return c_Failed;
}

int Backup(const QString &path, const QString &file)
{
    try {
        // The upgrade runs first, so an explicit copy or a rotated backup is always of the
        // upgraded file. The upgrade's own copy is separate from the one made here.
        Upgrade(path);
        // With an explicit target file, the copy goes exactly there and the backups folder is not
        // rotated.
        if (!file.isEmpty()) {
            CopyDatabaseFile(path, file);
            Say(QStringLiteral("Копия базы данных %1 сохранена в %2.").arg(path, file));
            return c_Done;
        }
        // One timestamp is used both for naming the new backup and as "now" for rotation, so the
        // copy just made is judged by the same clock as the old ones.
        const QDateTime now = QDateTime::currentDateTime();
        const QString copy = MakeBackup(path, now);
        Say(QStringLiteral("Копия базы данных %1 сохранена в %2.").arg(path, copy));
        // The retention counts come from the program's ini file under the user data path. When
        // that path is empty, an empty path is passed and `ReadBackupCounts` decides the counts
        // itself.
        const TBackupCounts counts = ReadBackupCounts(UserAppDataPath().isEmpty()
                                                          ? QString()
                                                          : UserAppDataPath() + c_pathIniFile + c_fileIniFile);
        const QStringList removed = RotateBackups(BackupsFolder(path), now, counts);
        if (!removed.isEmpty())
            Say(QStringLiteral("Удалено старых копий: %1.").arg(removed.size()));
    } catch (const Exception &e) {
        return Fail(e.Message(), c_Failed);
    }
    return c_Done;
}

int Restore(const QString &backup, const QString &path)
{
    try {
        // `RestoreDatabase` gets the backup, the target and the time, and returns the path of the
        // copy it made of the current database. This command does not call Upgrade itself.
        const QString safety = RestoreDatabase(backup, path, QDateTime::currentDateTime());
        Say(QStringLiteral("База данных %1 восстановлена из копии %2.").arg(path, backup));
        // An empty safety path prints only the restore line.
        if (!safety.isEmpty())
            Say(QStringLiteral("Прежнее содержимое базы сохранено в %1.").arg(safety));
    } catch (const EBackupError &e) {
        return Fail(e.Message(), c_Failed);
    }
    return c_Done;
}

// The connection to an existing database file; raises when it is missing.
IDBConnectionPtr OpenDatabase(const QString &path)
{
    // Checking existence first stops Upgrade and Connect from running on a file that is not there.
    if (!QFileInfo::exists(path))
        throw Exception(QStringLiteral("Файл базы данных %1 не найден.").arg(path));
    // The upgrade runs before the connection opens. An `EUpgradeError` for a newer file therefore
    // stops the command before any connection exists.
    Upgrade(path);
    IDBConnectionPtr db = TDBConnection::Create();
    db->Connect(Format(c_dbConnectionString, {path}));
    return db;
}

bool JournalKindByName(const QString &name, TJournalKind &kind)
{
    // The list order must match `TJournalKind`: "incomes" gives index 0, "expenses" gives 1 and
    // "transfers" gives 2. That index is cast straight to the enum.
    static const QStringList names = {QStringLiteral("incomes"), QStringLiteral("expenses"), QStringLiteral("transfers")};
    // `indexOf` returns -1 for any other name, including one in a different case such as
    // "Incomes", so the name is refused.
    const int index = int(names.indexOf(name));
    if (index < 0)
        return false;
    kind = TJournalKind(index);
    return true;
}

int Export(const QString &path, const QString &file, const TJournalExport &what)
{
    try {
        IDBConnectionPtr db = OpenDatabase(path);
        // `ExportJournal` writes the file and returns the number of records written. That number
        // is what is reported.
        const int count = ExportJournal(*db, what, file);
        Say(QStringLiteral("Выгружено записей: %1, файл %2.").arg(count).arg(file));
    } catch (const Exception &e) {
        return Fail(QStringLiteral("Ошибка: %1").arg(e.Message()), c_Failed);
    }
    return c_Done;
}

// Import options collected from the command line. Empty or zero fields mean "detect from the
// file", so main only has to store what the user gave.
struct TImportRequest
{
    QString File;
    // When set, this skips `DetectImportFormat`; when empty, Import detects the format from the
    // file.
    std::optional<TImportFormat> Format;  // empty: told by the file
    // Trimmed in main. An empty value means each line keeps the account name read from the file.
    QString CashType;
    QString Columns;        // empty: the program's export format
    QString DateFormat;     // empty: detected
    QString Encoding;       // empty: detected
    // Filled from a `QChar` that `ReadDelimiter` allows only as comma, semicolon or tab, so the
    // narrowing to `char` loses nothing.
    char Delimiter = 0;     // 0: detected
    // Passed to `TImporter::Run`, which decides what a dry run writes.
    bool DryRun = false;
    bool AllowDuplicates = false;
    bool SkipBadLines = false;
};

// The mapping of a --columns list, or of the export header; raises Exception.
TCsvMapping ImportMapping(const TCsvSource &source, const TImportRequest &request)
{
    TCsvMapping mapping;
    // With no `--columns`, the first record must be the export header. An empty file fails the
    // same way as a file with a wrong header. A `--date-format` given in this case is not used
    // here.
    if (request.Columns.isEmpty()) {
        const std::vector<TCsvRecord> first = source.Records(1);
        mapping.OwnFormat = first.empty() ? std::nullopt : OwnFormatOf(first.front().Fields);
        if (!mapping.OwnFormat)
            throw Exception(QStringLiteral("Файл не в формате выгрузки программы (первая строка не заголовок export); "
                                           "укажите столбцы в --columns."));
        return mapping;
    }
    // Columns are mapped in the order given. For example, "date,skip,amount" maps file fields 0, 1
    // and 2 to `ccDate`, skip and `ccAmount`. An unknown name stops the whole mapping with an
    // exception.
    for (const QString &name : request.Columns.split(QLatin1Char(','))) {
        TCsvColumn column;
        if (!CsvColumnByName(name, column))
            throw Exception(QStringLiteral("Неизвестный столбец «%1» в --columns; можно: date, amount, income, expense, "
                                           "description, type, cashtype, tags, skip.").arg(name.trimmed()));
        mapping.Columns << column;
    }
    // An explicit date format is taken as is and is not checked against the file here.
    if (!request.DateFormat.isEmpty()) {
        mapping.DateFormat = request.DateFormat;
        return mapping;
    }
    const QStringList formats = DetectDateFormats(source, mapping);
    // Finding no format is an error only when a date column was mapped. Without a date column,
    // `formats.value(0)` leaves `DateFormat` empty.
    if (formats.isEmpty() && mapping.Columns.contains(ccDate))
        throw Exception(QStringLiteral("Ни одна дата файла не читается в форматах %1; укажите --date-format.")
                            .arg(KnownDateFormats().join(QStringLiteral(", "))));
    // Two or more formats fit every date, so the tool refuses to guess and lists them. The user
    // then picks one with `--date-format`.
    if (formats.size() > 1)
        throw Exception(QStringLiteral("Даты файла читаются в нескольких форматах (%1); укажите --date-format.")
                            .arg(formats.join(QStringLiteral(", "))));
    mapping.DateFormat = formats.value(0);
    return mapping;
}

// Writes what `importer` holds as the request asks and prints the summary;
// a file with refused lines writes nothing unless they are to be skipped.
int FinishImport(TImporter &importer, const TImportRequest &request)
{
    // When lines are refused and `--skip-bad-lines` is absent, `Run` is never called, so nothing
    // is written and the exit code is 1.
    if (!importer.Refused().isEmpty() && !request.SkipBadLines) {
        QString text = QStringLiteral("Ничего не загружено: в файле %1 ошибочные строки (%2):")
                           .arg(request.File)
                           .arg(importer.Refused().size());
        // Each refused line is listed with its line number and reason, so the user can fix them
        // all in one pass.
        for (const TRefusedLine &r : importer.Refused())
            text += QStringLiteral("\n  строка %1: %2").arg(r.Line).arg(r.Reason);
        text += QStringLiteral("\nИсправьте их или загрузите остальные строки с --skip-bad-lines.");
        return Fail(text, c_Failed);
    }
    // With `--skip-bad-lines`, the refused lines were already handed to the importer and are
    // simply not written. `AllowDuplicates` and `DryRun` are passed in that order.
    const TImportSummary summary = importer.Run(request.AllowDuplicates, request.DryRun);
    Say(summary.Text());
    return c_Done;
}

// An OFX, QFX or QIF statement; raises Exception.
int ImportStatement(const QString &path, const TImportRequest &request, TImportFormat format)
{
    const QString formatName = ImportFormatName(format).toUpper();
    QStringList csvOnly;
    // CSV-only options are collected and reported together. `--columns` and `--delimiter` are
    // refused for both OFX and QIF, while `--encoding` and `--date-format` are refused only for
    // OFX.
    if (!request.Columns.isEmpty())
        csvOnly << QStringLiteral("--columns");
    if (request.Delimiter)
        csvOnly << QStringLiteral("--delimiter");
    if (format == ifOfx && !request.Encoding.isEmpty())
        csvOnly << QStringLiteral("--encoding");
    if (format == ifOfx && !request.DateFormat.isEmpty())
        csvOnly << QStringLiteral("--date-format");
    if (!csvOnly.isEmpty())
        return BadArguments(QStringLiteral("Для файла %1 параметры %2 не нужны.").arg(formatName, csvOnly.join(QStringLiteral(", "))));
    TStatementOptions options;
    options.CashType = request.CashType;
    options.Encoding = request.Encoding;
    // For QIF, `--date-format` is not a Qt pattern but the name of a day order, "M/D/YYYY" or
    // "D/M/YYYY". `QifDateOrderByName` turns it into `options.DateOrder`.
    if (!request.DateFormat.isEmpty() && !QifDateOrderByName(request.DateFormat, options.DateOrder))
        return BadArguments(QStringLiteral("Неверный формат даты для QIF: %1 (нужно M/D/YYYY или D/M/YYYY).").arg(request.DateFormat));
    TStatementLines read = ReadStatementFile(request.File, format, options);
    // Without `--cash-type`, every line needs an account name from the file. A single unnamed line
    // fails the import before the database is opened or upgraded.
    if (request.CashType.isEmpty())
        for (const TImportLine &line : read.Lines)
            if (line.CashTypeName.isEmpty())
                return Fail(QStringLiteral("Ошибка: в файле %1 не назван счёт (нет блока !Account); укажите вид средств "
                                           "в --cash-type.").arg(request.File),
                            c_Failed);
    // The database is opened only after the statement has been read. A file that cannot be read or
    // has no account therefore leaves the database unchanged.
    IDBConnectionPtr db = OpenDatabase(path);
    TImporter importer(*db);
    importer.SetLines(std::move(read.Lines), std::move(read.Refused), request.CashType);
    // Statement notes are passed to the importer; the CSV path has no equivalent call.
    importer.SetNotes(read.Notes);
    return FinishImport(importer, request);
}

int Import(const QString &path, const TImportRequest &request)
{
    try {
        // An explicit `--format` always wins over detection.
        const TImportFormat format = request.Format ? *request.Format : DetectImportFormat(request.File);
        // Statements return through `ImportStatement`, inside this `try`, so their exceptions get
        // the same "Ошибка:" message and exit code 1.
        if (format != ifCsv)
            return ImportStatement(path, request, format);
        // An empty encoding and a zero delimiter are passed on for `TCsvSource` to detect.
        const TCsvSource source = TCsvSource::FromFile(request.File, request.Encoding, request.Delimiter);
        const TCsvMapping mapping = ImportMapping(source, request);
        TCsvLines read = ReadCsvLines(source, mapping);
        // As with statements, the database is opened and upgraded only after the file has been
        // mapped and read without raising.
        IDBConnectionPtr db = OpenDatabase(path);
        TImporter importer(*db);
        importer.SetLines(std::move(read.Lines), std::move(read.Refused), request.CashType);
        return FinishImport(importer, request);
    } catch (const Exception &e) {
        return Fail(QStringLiteral("Ошибка: %1").arg(e.Message()), c_Failed);
    }
}

// The parser's own (English) complaint about an option's value, in Russian.
QString ParserErrorText(const QString &error)
{
    // Takes the first single-quoted text from the parser's English message. For example, an error
    // quoting 'from' gives the option "from".
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    const QString option = quoted.match(error).captured(1);
    // A name that already starts with a dash is kept as is. A single letter gets one dash, for
    // example "v" becomes "-v", and a longer name gets two, for example "from" becomes "--from".
    const QString shown = option.startsWith(QLatin1Char('-')) ? option
                          : option.size() == 1                ? QStringLiteral("-") + option
                                                              : QStringLiteral("--") + option;
    if (error.startsWith(QLatin1String("Missing value")))
        return QStringLiteral("Параметру %1 нужно значение.").arg(shown);
    if (error.startsWith(QLatin1String("Unexpected value")))
        return QStringLiteral("Параметр %1 не принимает значения.").arg(shown);
    // Any other parser message is shown untranslated after a Russian prefix.
    return QStringLiteral("Неверные параметры: %1").arg(error);
}

// "--name" of an option for messages.
QString OptionName(const QCommandLineOption &option)
{
    // Uses the last alias, so an option declared as {"h", "help"} is shown as "--help".
    return QStringLiteral("--") + option.names().constLast();
}

bool ReadIsoDate(const QString &text, QDate &date)
{
    date = QDate::fromString(text, Qt::ISODate);
    // Requiring exactly ten characters accepts only the plain ГГГГ-ММ-ДД form, such as
    // "2024-03-05". Longer text is refused even if Qt reads a valid date from it.
    return date.isValid() && text.size() == 10;
}

// The one character of --delimiter: ",", ";", "tab" or "\t" for a tab.
bool ReadDelimiter(const QString &text, QChar &delimiter)
{
    // Tab can be given as the word "tab", as the two characters backslash and t, or as a literal
    // tab character.
    if (text == QLatin1String("tab") || text == QLatin1String("\\t") || text == QLatin1String("\t")) {
        delimiter = QLatin1Char('\t');
        return true;
    }
    // Any other text must be exactly one of comma, semicolon or tab. For example, "|" or ",,"
    // returns false.
    if (text.size() != 1 || !QStringLiteral(",;\t").contains(text))
        return false;
    delimiter = text.front();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tallyset-db"));
    // `TALLYSET_VERSION` is a build-time macro; `--version` prints it after the tool name.
    QCoreApplication::setApplicationVersion(QStringLiteral(TALLYSET_VERSION));

    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("показать справку"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("показать версию"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("заполнить новую базу примером"));
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("база данных"), QStringLiteral("БАЗА"));
    const QCommandLineOption fromOption(QStringLiteral("from"), QStringLiteral("первый день"), QStringLiteral("ДАТА"));
    const QCommandLineOption untilOption(QStringLiteral("until"), QStringLiteral("последний день"), QStringLiteral("ДАТА"));
    const QCommandLineOption delimiterOption(QStringLiteral("delimiter"), QStringLiteral("разделитель полей"), QStringLiteral("C"));
    const QCommandLineOption cashTypeOption(QStringLiteral("cash-type"), QStringLiteral("вид средств"), QStringLiteral("ИМЯ"));
    const QCommandLineOption columnsOption(QStringLiteral("columns"), QStringLiteral("столбцы"), QStringLiteral("СПИСОК"));
    const QCommandLineOption dateFormatOption(QStringLiteral("date-format"), QStringLiteral("формат даты"), QStringLiteral("Ф"));
    const QCommandLineOption encodingOption(QStringLiteral("encoding"), QStringLiteral("кодировка"), QStringLiteral("КОДИРОВКА"));
    const QCommandLineOption dryRunOption(QStringLiteral("dry-run"), QStringLiteral("только проверить"));
    const QCommandLineOption allowDuplicatesOption(QStringLiteral("allow-duplicates"), QStringLiteral("загружать повторы"));
    const QCommandLineOption skipBadLinesOption(QStringLiteral("skip-bad-lines"), QStringLiteral("пропускать ошибочные строки"));
    const QCommandLineOption formatOption(QStringLiteral("format"), QStringLiteral("формат файла"), QStringLiteral("ФОРМАТ"));
    parser.addOptions({help, version, demo, dbOption, fromOption, untilOption, delimiterOption, cashTypeOption,
                       columnsOption, dateFormatOption, encodingOption, dryRunOption, allowDuplicatesOption,
                       skipBadLinesOption, formatOption});
    parser.addPositionalArgument(QStringLiteral("команда"), QStringLiteral("create, check, backup, restore, export или import"));

    // An unknown option takes priority in the message. Only its first name is shown, with one dash
    // for a single letter and two otherwise.
    if (!parser.parse(app.arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        return BadArguments(unknown.isEmpty() ? ParserErrorText(parser.errorText())
                                              : QStringLiteral("Неизвестный параметр: %1%2")
                                                    .arg(unknown.first().size() == 1 ? "-" : "--", unknown.first()));
    }
    // Help is handled before any command checks, so `--help` works with or without a command.
    // `trimmed` drops the usage text's final newline.
    if (parser.isSet(help)) {
        Say(Usage().trimmed());
        return c_Done;
    }
    if (parser.isSet(version)) {
        Say(QStringLiteral("tallyset-db %1").arg(QCoreApplication::applicationVersion()));
        return c_Done;
    }

    QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return BadArguments(QStringLiteral("Не указана команда."));
    const QString command = args.takeFirst();
    // `--demo` is checked before the ownership table because it belongs to create only and is not
    // listed there.
    if (parser.isSet(demo) && command != QLatin1String("create"))
        return BadArguments(QStringLiteral("Параметр --demo есть только у команды create."));
    const auto tooMany = [&](int most) { return args.size() > most; };
    // Options that belong to some commands only.
    const QList<std::pair<const QCommandLineOption *, QStringList>> owners = {
        {&dbOption, {QStringLiteral("export"), QStringLiteral("import")}},
        {&fromOption, {QStringLiteral("export")}},
        {&untilOption, {QStringLiteral("export")}},
        {&delimiterOption, {QStringLiteral("export"), QStringLiteral("import")}},
        {&cashTypeOption, {QStringLiteral("import")}},
        {&columnsOption, {QStringLiteral("import")}},
        {&dateFormatOption, {QStringLiteral("import")}},
        {&encodingOption, {QStringLiteral("import")}},
        {&dryRunOption, {QStringLiteral("import")}},
        {&allowDuplicatesOption, {QStringLiteral("import")}},
        {&skipBadLinesOption, {QStringLiteral("import")}},
        {&formatOption, {QStringLiteral("import")}},
    };
    // Ownership is checked before any command's arguments. For example, "backup --from 2024-01-01"
    // fails here with the list of owning commands.
    for (const auto &[option, commands] : owners)
        if (parser.isSet(*option) && !commands.contains(command))
            return BadArguments(QStringLiteral("Параметр %1 есть только у команд %2.")
                                    .arg(OptionName(*option), commands.join(QStringLiteral(", "))));

    if (command == QLatin1String("export")) {
        TJournalExport what;
        // Export needs exactly two positionals, and the journal name must be known; both cases
        // give the same message.
        if (args.size() != 2 || !JournalKindByName(args.at(0), what.Kind))
            return BadArguments(QStringLiteral("Команде export нужны журнал (incomes, expenses или transfers) и файл."));
        if (parser.isSet(fromOption) && !ReadIsoDate(parser.value(fromOption), what.From))
            return BadArguments(QStringLiteral("Неверная дата --from: %1 (нужно ГГГГ-ММ-ДД).").arg(parser.value(fromOption)));
        if (parser.isSet(untilOption) && !ReadIsoDate(parser.value(untilOption), what.Until))
            return BadArguments(QStringLiteral("Неверная дата --until: %1 (нужно ГГГГ-ММ-ДД).").arg(parser.value(untilOption)));
        if (parser.isSet(delimiterOption) && !ReadDelimiter(parser.value(delimiterOption), what.Delimiter))
            return BadArguments(QStringLiteral("Неверный разделитель: %1 (нужно «,», «;» или tab).").arg(parser.value(delimiterOption)));
        // An empty `--db` value, or no `--db` at all, falls back to the user's default database.
        return Export(parser.value(dbOption).isEmpty() ? DefaultDatabasePath() : parser.value(dbOption), args.at(1), what);
    }
    if (command == QLatin1String("import")) {
        if (args.size() != 1)
            return BadArguments(QStringLiteral("Команде import нужен один файл."));
        TImportRequest request;
        request.File = args.at(0);
        request.CashType = parser.value(cashTypeOption).trimmed();
        request.Columns = parser.value(columnsOption).trimmed();
        request.DateFormat = parser.value(dateFormatOption).trimmed();
        request.Encoding = parser.value(encodingOption).trimmed();
        request.DryRun = parser.isSet(dryRunOption);
        request.AllowDuplicates = parser.isSet(allowDuplicatesOption);
        request.SkipBadLines = parser.isSet(skipBadLinesOption);
        QChar delimiter;
        if (parser.isSet(delimiterOption)) {
            if (!ReadDelimiter(parser.value(delimiterOption), delimiter))
                return BadArguments(QStringLiteral("Неверный разделитель: %1 (нужно «,», «;» или tab).").arg(parser.value(delimiterOption)));
            // `ReadDelimiter` allows only ASCII characters, so `unicode()` fits in `char` and is
            // never zero. Zero is kept to mean "detect".
            request.Delimiter = char(delimiter.unicode());
        }
        if (parser.isSet(formatOption)) {
            TImportFormat format;
            if (!ImportFormatByName(parser.value(formatOption), format))
                return BadArguments(QStringLiteral("Неизвестный формат: %1 (нужно csv, ofx или qif).").arg(parser.value(formatOption)));
            request.Format = format;
        }
        // `--columns` given with only spaces trims to empty. Without this check, it would silently
        // mean "export format".
        if (parser.isSet(columnsOption) && request.Columns.isEmpty())
            return BadArguments(QStringLiteral("Пустой список --columns."));
        // The encoding is checked here, before any file is read. The empty string from an unset
        // option is never passed to `IsKnownEncoding`.
        if (parser.isSet(encodingOption) && !IsKnownEncoding(request.Encoding))
            return BadArguments(QStringLiteral("Неизвестная кодировка: %1.").arg(request.Encoding));
        return Import(parser.value(dbOption).isEmpty() ? DefaultDatabasePath() : parser.value(dbOption), request);
    }

    if (command == QLatin1String("create")) {
        if (tooMany(1))
            return BadArguments(QStringLiteral("Команде create нужен не больше чем один файл."));
        // `args.value(0)` is empty when no file is given, and Create then substitutes the default
        // path.
        return Create(args.value(0), parser.isSet(demo));
    }
    if (command == QLatin1String("check")) {
        if (tooMany(1))
            return BadArguments(QStringLiteral("Команде check нужен не больше чем один файл."));
        return Check(args.value(0, DefaultDatabasePath()));
    }
    if (command == QLatin1String("backup")) {
        if (tooMany(2))
            return BadArguments(QStringLiteral("Команде backup нужны не больше чем база и файл копии."));
        return Backup(args.value(0, DefaultDatabasePath()), args.value(1));
    }
    if (command == QLatin1String("restore")) {
        // This is checked before `tooMany`, so a bare "restore" gets its own message about the
        // missing copy.
        if (args.isEmpty())
            return BadArguments(QStringLiteral("Команде restore нужна копия, из которой восстанавливать."));
        if (tooMany(2))
            return BadArguments(QStringLiteral("Команде restore нужны не больше чем копия и база."));
        // The first positional is the backup and the second, defaulting to the user's database, is
        // the target. This order is the reverse of the backup command.
        return Restore(args.value(0), args.value(1, DefaultDatabasePath()));
    }
    return BadArguments(QStringLiteral("Неизвестная команда: %1").arg(command));
}
