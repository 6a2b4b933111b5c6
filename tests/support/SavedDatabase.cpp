/*
 * Makes and reads database files for tests: a version-1 file replayed from fixture SQL, every
 * table row read raw, the rows the program's own statements return, and the schema text. TReader
 * holds a read-only plain SQLite connection, which EveryRow and SchemaOf use, so nothing of the
 * program's takes part in those reads. ProgramReports instead connects through TDBConnection and
 * runs the program's list, journal, tag and report statements with filled-in parameters. Each
 * function opens and closes its own connection, so calls can come in any order as long as the file
 * exists.
 */
#include "support/SavedDatabase.h"

#include "db/Constants.h"
#include "db/DBEngine.Core.h"
#include "db/Utils.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/SqlEngine.h"
#include "platform/Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace
{

// A plain read-only connection, closed with the object.
struct TReader
{
    sqlite3 *Db = nullptr;
    explicit TReader(const QString &path)
    {
        // Opened read-only, so comparing a file never changes it; a failed open throws with the
        // path.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw Exception(QStringLiteral("cannot open %1").arg(path));
    }
    // Rows finalizes each statement it prepared before it can throw, so nothing prepared is left
    // when the handle closes.
    ~TReader() { sqlite3_close(Db); }

    // Rows of `sql`, each as its values joined by "|", a value as class:text.
    QStringList Rows(const QString &sql, bool withClass) const
    {
        sqlite3_stmt *stmt = nullptr;
        // A length of -1 makes SQLite read the UTF-8 copy up to its terminator; a prepare error
        // throws with the engine's message and the SQL.
        if (sqlite3_prepare_v2(Db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw Exception(QString::fromUtf8(sqlite3_errmsg(Db)) + QStringLiteral(" in ") + sql);
        QStringList rows;
        int rc;
        // rc keeps the last step result, so an error part way through throws instead of returning
        // a shortened list.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList values;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // A NULL value gives a null pointer and so an empty text; with withClass it still
                // differs from an empty string by its class number, 5 for NULL against 3 for text.
                const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
                // With the class, an integer 42 and a text "abc" in one row read "1:42|3:abc".
                values << (withClass ? QString::number(sqlite3_column_type(stmt, c)) + QLatin1Char(':') + text : text);
            }
            rows << values.join(QLatin1Char('|'));
        }
        // Finalized before the rc check, so a throw leaves no statement open.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw Exception(QString::fromUtf8(sqlite3_errmsg(Db)) + QStringLiteral(" in ") + sql);
        return rows;
    }
};

// Formats a calendar day with MSAccessDate, the form the program's statements take their date
// parameters in.
QString Day(int y, int m, int d)
{
    return MSAccessDate(EncodeDate(y, m, d));
}

} // namespace

// A missing or unreadable fixture throws rather than giving empty SQL that would replay into an
// empty file.
QString SchemaV1Fixture()
{
    QFile file(QStringLiteral(TALLYSET_FIXTURES "/db/schema-v1-demo.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot read %1").arg(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

void CreateSchemaV1Database(const QString &path)
{
    // An existing path is refused, so the fixture never replays on top of another file's tables.
    if (QFileInfo::exists(path))
        throw Exception(QStringLiteral("%1 exists").arg(path));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The version-1 schema declares the collation, so the program's must be there.
    TSqlConnection::RegisterFunctions(db);
    char *error = nullptr;
    // sqlite3_exec runs the statements of the text one after another and stops at the first that
    // fails.
    const int rc = sqlite3_exec(db, SchemaV1Fixture().toUtf8().constData(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free and the connection closed before the throw, so a
    // failed replay leaves no open handle.
    const QString text = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw Exception(QStringLiteral("cannot replay the version-1 fixture: ") + text);
}

QStringList EveryRow(const QString &path)
{
    const TReader reader(path);
    QStringList rows;
    // Tables come in name order, each table's rows after it, so two files with the same content
    // give the same list.
    for (const QString &table :
         reader.Rows(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"), false)) {
        // sqlite_sequence is sorted by its name column, every other table by rowid.
        const QString order = table == QLatin1String("sqlite_sequence") ? QStringLiteral("name") : QStringLiteral("rowid");
        // Each line starts with its table name: a Tags row holding integer 3 and text x reads
        // "Tags 1:3|3:x".
        for (const QString &row : reader.Rows(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order), true))
            rows << table + QLatin1Char(' ') + row;
    }
    return rows;
}

QStringList ProgramReports(const QString &path)
{
    // Goes through the program's connection, so the statements see its functions and collations as
    // the program does.
    IDBConnectionPtr db = TDBConnection::Create();
    db->Connect(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False").arg(path));
    IQueryPtr first = db->CreateQuery();
    // The earliest expense day and the smallest tagged owner id feed the day and tag reports
    // below, so they run on a date and an id taken from the file.
    first->Open(QStringLiteral("select (select min(OperationDate) from Expenses) as Day, (select min(OwnerID) from ExpensesTags) as Tagged"));
    // Fills the named placeholders through SetTextValues with a range from 2000-01-01 to
    // 2099-12-31 and planned=1, then any extra name=value pairs.
    const auto filled = [](const QString &sql, const QStringList &extra) {
        TStrings params;
        params.Add(QStringLiteral("bdate=") + Day(2000, 1, 1));
        params.Add(QStringLiteral("edate=") + Day(2099, 12, 31));
        params.Add(QStringLiteral("planned=1"));
        for (const QString &pair : extra)
            params.Add(pair);
        return SetTextValues(sql, params);
    };
    QStringList statements;
    for (const QString &table : {c_tbIncomeTypes, c_tbExpenseTypes, c_tbCashTypes, c_tbTags})
        statements << Format(c_sqlLibGetRecords, {table});
    // The tag lookup goes by a name passed through QuotedProcess.
    statements << Format(c_sqlLibGetRecordID, {c_tbTags, QuotedProcess(QStringLiteral("ЁЛКА"))})
               << filled(c_sqlJrIncomesGetRecords, {}) << filled(c_sqlJrExpensesGetRecords, {})
               << filled(c_sqlJrTransfersGetRecords, {});
    // Tag lists for types 1, 2 and 3.
    for (int type = 1; type <= 3; ++type)
        statements << Format(c_sqlTagsGetRecords, {type});
    const QString cdate = QStringLiteral("cdate=") + MSAccessDate(first->GetData()->FieldByName(QStringLiteral("Day"))->AsDateTime());
    // The main report takes an extra condition that keeps cash types with an id above 0.
    statements << filled(c_sqlRepMainReport, {QStringLiteral("idset_condition=ct.id > 0")})
               << filled(c_sqlRepIncomesReport, {}) << filled(c_sqlRepExpensesReport, {})
               << filled(c_sqlRepExpensesByTagsReport, {})
               << filled(c_sqlRepExpensesCompare, {QStringLiteral("type_id=1")})
               << filled(c_sqlRepExpensesDayStat, {cdate})
               << filled(c_sqlRepCashTypeRemainders, {QStringLiteral("CashTypeID=1")})
               << filled(c_sqlRepCashTypeRemainders, {QStringLiteral("CashTypeID=2")})
               << filled(c_sqlRepExpensesByType, {QStringLiteral("type_id=1"), cdate});
    statements << filled(c_sqlRepExpensesByTag,
                         {QStringLiteral("id=%1").arg(first->GetData()->FieldByName(QStringLiteral("Tagged"))->AsInteger())});

    QStringList rows;
    // Each statement opens its own query, so one statement's rows cannot run into the next.
    for (const QString &sql : statements) {
        IQueryPtr q = db->CreateQuery();
        q->Open(sql);
        TDataSet *data = q->GetData();
        // A header line holds the first 60 characters of the statement after simplified()
        // collapses its whitespace, so a mismatch in two lists points to the statement.
        rows << QStringLiteral("-- ") + sql.simplified().left(60);
        for (data->First(); !data->Eof(); data->Next()) {
            QStringList values;
            for (int c = 0; c < data->FieldCount(); ++c)
                values << data->Fields(c)->Value().toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

QStringList SchemaOf(const QString &path)
{
    const TReader reader(path);
    // sql IS NOT NULL leaves out the indexes SQLite makes on its own, which have no SQL text.
    QStringList objects = reader.Rows(
        QStringLiteral("SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY type, name"), false);
    // Matches a table row such as "table|Tags|CREATE TABLE "Tags" (" and drops the two quotes,
    // giving "table|Tags|CREATE TABLE Tags ("; only a name of word characters right after CREATE
    // TABLE is touched.
    static const QRegularExpression quotedTable(QStringLiteral("^(\\w+\\|\\w+\\|CREATE TABLE )\"(\\w+)\""));
    for (QString &object : objects)
        object.replace(quotedTable, QStringLiteral("\\1\\2"));
    return objects;
}
