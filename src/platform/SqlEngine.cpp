/*
 * Runs the program's SQL on an SQLite file through TSqlConnection. Open checks the Data Source
 * file, opens and configures the handle and registers the program's functions before any statement
 * runs. Execute and Select each build a TStatement, which translates the Jet text, prepares
 * exactly one statement and steps it. Select turns every cell into a QVariant by its column's
 * declared type while recording which kinds of values each column held, then settles the type of
 * each undeclared column from that record. Repeated texts within a column share one string through
 * that column's TTextCache.
 */
#include "platform/SqlEngine.h"

#include "platform/Exception.h"
#include "platform/JetSql.h"
#include "platform/SqlFunctions.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace
{

// How long, in milliseconds, a statement waits for another connection's lock before SQLite reports
// the database busy.
const int c_busyTimeoutMs = 10000;

// The message of the latest failed call on `db`; it must be read before another call on the handle
// replaces it.
QString EngineText(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// ---- statements -------------------------------------------------------------

// A prepared statement; finalized with its owner.
struct TStatementDeleter
{
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using TStatementHandle = std::unique_ptr<sqlite3_stmt, TStatementDeleter>;

// Prepares exactly one statement of the translated text.
class TStatement
{
public:
    // Accepts trailing semicolons, blanks or comments after the first statement, and refuses
    // anything that prepares to a second statement: for "SELECT 1; SELECT 2" the skipped tail is
    // "SELECT 2", which prepares, so construction throws.
    TStatement(sqlite3 *db, const QString &jetSql) : FDb(db)
    {
        const QByteArray sql = TranslateJetSql(jetSql).toUtf8();
        const char *tail = nullptr;
        sqlite3_stmt *stmt = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, &tail);
        // Owned before the error check, so the handle is finalized on every way out of the
        // constructor, a throw included.
        FStmt.reset(stmt);
        if (rc != SQLITE_OK)
            throw EDatabaseError(EngineText(db));
        // SQLite reports OK with no statement when the text holds only blanks or comments.
        if (!FStmt)
            throw EDatabaseError(QStringLiteral("В тексте SQL нет ни одного оператора"));
        // The translator refuses a second statement; this keeps the engine honest too.
        const char *end = sql.constData() + sql.size();
        // Only separators are skipped here; a comment left in the tail prepares below to no
        // statement, so it passes.
        while (tail && tail < end && (*tail == ';' || *tail == ' ' || *tail == '\t' || *tail == '\r' || *tail == '\n'))
            ++tail;
        if (tail && tail < end) {
            sqlite3_stmt *next = nullptr;
            const char *rest = nullptr;
            const int nextRc = sqlite3_prepare_v2(db, tail, int(end - tail), &next, &rest);
            const TStatementHandle nextHandle(next);
            // A syntax error in the rest counts as a second statement too; nextHandle finalizes
            // whatever was prepared when it leaves scope.
            if (nextRc != SQLITE_OK || nextHandle)
                throw EDatabaseError(QStringLiteral("В тексте SQL больше одного оператора"));
        }
    }

    sqlite3_stmt *Get() const { return FStmt.get(); }
    // Steps once; true while a row is ready. Raises on an engine error.
    bool Step()
    {
        const int rc = sqlite3_step(FStmt.get());
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw EDatabaseError(EngineText(FDb));
    }

private:
    sqlite3 *FDb;
    TStatementHandle FStmt;
};

// ---- values -------------------------------------------------------------------

TFieldType TypeFromDeclaration(const char *decl)
{
    // SQLite gives no declaration for expressions; Unknown makes Select type such a column by its
    // values.
    if (!decl || !*decl)
        return TFieldType::Unknown;
    // The first matching substring wins: DATETIME is DateTime, BIGINT Integer, VARCHAR String,
    // DECIMAL(10,2) Float; a name matching none, such as BOOLEAN or BLOB, is String.
    const QByteArray d = QByteArray(decl).toUpper();
    if (d.contains("DATE") || d.contains("TIME"))
        return TFieldType::DateTime;
    if (d.contains("INT"))
        return TFieldType::Integer;
    if (d.contains("CHAR") || d.contains("CLOB") || d.contains("TEXT"))
        return TFieldType::String;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB") || d.contains("NUM") || d.contains("DEC") ||
        d.contains("CURRENCY") || d.contains("MONEY"))
        return TFieldType::Float;
    return TFieldType::String;
}

// Shares the text of repeated values (list names in journals) instead of
// allocating one string per cell. Gives up on columns of distinct texts.
class TTextCache
{
public:
    QString Get(const char *s, int n)
    {
        // A zero-length text returns QString() without hashing or touching the table.
        if (n == 0)
            return QString();
        if (FOff)
            return QString::fromUtf8(s, n);
        // The table is allocated at the first non-empty text, so a column without text costs
        // nothing.
        if (FSlots.empty())
            FSlots.resize(c_slots);
        const quint64 h = Hash(s, n);
        // c_slots is a power of two, so the mask keeps the low 13 bits, an index from 0 to 8191.
        size_t i = size_t(h) & (c_slots - 1);
        // Linear probing over a table kept at most half full.
        while (FSlots[i].used) {
            const TSlot &slot = FSlots[i];
            // A slot matches only on equal hash, length and bytes, so a hash collision never
            // returns another text.
            if (slot.hash == h && slot.bytes.size() == n && std::memcmp(slot.bytes.constData(), s, size_t(n)) == 0) {
                ++FHits;
                return slot.text;
            }
            i = (i + 1) & (c_slots - 1);
        }
        QString text = QString::fromUtf8(s, n);
        // Gives up once misses pass 256 and exceed four times the hits: 300 misses with 70 hits
        // turn the cache off, with 80 hits it stays. The table is then freed and later calls only
        // decode.
        if (++FMisses > 256 && FMisses > 4 * FHits) {
            FOff = true;
            std::vector<TSlot>().swap(FSlots);
        } else if (FCount < c_slots / 2) {
            FSlots[i] = TSlot{true, h, QByteArray(s, n), text};
            ++FCount;
        }
        return text;
    }

private:
    static constexpr size_t c_slots = 8192;
    struct TSlot
    {
        bool used = false;
        quint64 hash = 0;
        QByteArray bytes;
        QString text;
    };
    static quint64 Hash(const char *s, int n)
    {
        // The length is mixed in first, then each full 8-byte block; the last 0 to 7 bytes go into
        // a zeroed word, so n = 13 gives one block and a five-byte tail.
        quint64 h = quint64(n) * 0x9E3779B97F4A7C15ull;
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 k;
            std::memcpy(&k, s + i, 8);
            h = (h ^ k) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        quint64 k = 0;
        std::memcpy(&k, s + i, size_t(n - i));
        h = (h ^ k) * 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 32);
    }
    std::vector<TSlot> FSlots;
    size_t FCount = 0;
    qint64 FHits = 0;
    qint64 FMisses = 0;
    bool FOff = false;
};

// Stores a value into a cell that holds no value yet (a default QVariant owns
// nothing, so it is overwritten in place instead of being assigned to).
template <typename T>
inline void Put(QVariant &cell, T &&value)
{
    // Select calls Put at most once per cell of a freshly sized row, so no cell is written twice;
    // a NULL cell keeps its default.
    new (&cell) QVariant(std::forward<T>(value));
}

// What Select learns about one column over all rows; the any* flags and allTextIsDate settle the
// type of a column declared Unknown.
struct TColumnScan
{
    TFieldType declared = TFieldType::Unknown;
    bool anyReal = false;
    bool anyInteger = false;
    bool anyText = false;
    // Starts true and drops at the first text that is no ISO day or moment; it counts only
    // together with anyText.
    bool allTextIsDate = true;
    TTextCache cache;
};

} // namespace

// Takes the first part whose trimmed key equals Data Source in any case: "Provider=X; data source
// = base.db ;" gives "base.db". Parts without '=' are skipped; no such key gives an empty string.
QString ConnectionStringDataSource(const QString &connectionString)
{
    const QStringList parts = connectionString.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (part.left(eq).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return QString();
}

TSqlConnection::TSqlConnection() = default;

TSqlConnection::~TSqlConnection()
{
    Close();
}

void TSqlConnection::RegisterFunctions(sqlite3 *db)
{
    RegisterSqlFunctions(db);
}

void TSqlConnection::ExecPlain(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw EDatabaseError(text);
    }
}

void TSqlConnection::Open(const QString &connectionString)
{
    // Any open handle is closed first; if the new file then fails, the connection stays closed.
    Close();
    const QString fileName = ConnectionStringDataSource(connectionString);
    if (fileName.isEmpty())
        throw EDatabaseError(QStringLiteral("В строке подключения не указан файл базы данных (Data Source)"));
    // Checked before opening since no create flag is passed, giving messages that name the file.
    const QFileInfo info(fileName);
    if (!info.exists())
        throw EDatabaseError(QStringLiteral("Файл базы данных %1 не найден").arg(fileName));
    if (!info.isFile())
        throw EDatabaseError(QStringLiteral("%1 не является файлом базы данных").arg(fileName));

    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(fileName);
    // A connection belongs to one thread, so SQLite's per-call locking is not needed.
    const int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        // sqlite3_open_v2 can return a handle even on failure; its message is then used and the
        // catch below closes it.
        if (rc != SQLITE_OK)
            throw EDatabaseError(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        // Opening read-write falls back to read-only when the file cannot be written, so that case
        // is caught here.
        if (sqlite3_db_readonly(db, "main") == 1)
            throw EDatabaseError(QStringLiteral("файл доступен только для чтения"));
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, c_busyTimeoutMs);
        // With double-quoted strings off, a quoted word always names a column; one that names none
        // is an error, not a text.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        RegisterFunctions(db);
        // Reading the schema proves the file is an SQLite database.
        ExecPlain(db, "SELECT count(*) FROM sqlite_schema");
        // SQLite leaves foreign keys off unless each connection asks for them.
        ExecPlain(db, "PRAGMA foreign_keys = ON");
        // A write-ahead log lets a second running program read while this one
        // writes; both wait for each other's writes through the busy timeout.
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    } catch (const Exception &e) {
        // sqlite3_close accepts a null handle, so this also covers an open that produced none.
        sqlite3_close(db);
        throw EDatabaseError(QStringLiteral("Не удаётся открыть базу данных %1: %2").arg(fileName, e.Message()));
    }
    // Fields change only after every step succeeded, so a failed Open leaves the connection closed
    // at depth zero.
    FDb = db;
    FFileName = fileName;
    FTransactionDepth = 0;
}

void TSqlConnection::Close()
{
    if (!FDb)
        return;
    // sqlite3_close_v2 defers the close while statements remain unfinalized rather than failing.
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    FFileName.clear();
    FTransactionDepth = 0;
}

sqlite3 *TSqlConnection::OpenHandle() const
{
    if (!FDb)
        throw EDatabaseError(QStringLiteral("Нет соединения с базой данных"));
    return FDb;
}

void TSqlConnection::Execute(const QString &jetSql)
{
    TStatement stmt(OpenHandle(), jetSql);
    while (stmt.Step()) {
    }
}

std::shared_ptr<TRowSet> TSqlConnection::Select(const QString &jetSql)
{
    TStatement stmt(OpenHandle(), jetSql);
    sqlite3_stmt *s = stmt.Get();
    auto result = std::make_shared<TRowSet>();
    // Names and declared types are read before the first step, so a query without rows still
    // reports its columns.
    const int columns = sqlite3_column_count(s);
    std::vector<TColumnScan> scan(static_cast<size_t>(columns));
    result->ColumnNames.reserve(columns);
    result->ColumnTypes.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        result->ColumnNames.append(QString::fromUtf8(sqlite3_column_name(s, c)));
        scan[size_t(c)].declared = TypeFromDeclaration(sqlite3_column_decltype(s, c));
    }

    QVector<QVector<QVariant>> &rows = result->Rows;
    // One column access per cell; the values are read on this connection's own thread.
    while (stmt.Step()) {
        // Each row starts as `columns` invalid QVariants, which is how a NULL cell stays NULL.
        QVector<QVariant> row(columns);
        QVariant *cells = row.data();
        for (int c = 0; c < columns; ++c) {
            TColumnScan &col = scan[size_t(c)];
            sqlite3_value *value = sqlite3_column_value(s, c);
            switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER: {
                const qlonglong v = sqlite3_value_int64(value);
                col.anyInteger = true;
                // In a Float or DateTime column an integer becomes a double (45000 reads as
                // 45000.0); in a String column its decimal text; otherwise a qlonglong.
                if (col.declared == TFieldType::Float || col.declared == TFieldType::DateTime)
                    Put(cells[c], double(v));
                else if (col.declared == TFieldType::String)
                    Put(cells[c], QString::number(v));
                else
                    Put(cells[c], v);
                break;
            }
            case SQLITE_FLOAT: {
                col.anyReal = true;
                // A real in a String column is taken as SQLite's own text rendering of it.
                if (col.declared == TFieldType::String)
                    Put(cells[c], QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                                          sqlite3_value_bytes(value)));
                else
                    Put(cells[c], sqlite3_value_double(value));
                break;
            }
            case SQLITE_NULL:
                break;
            default: { // text; a blob is read as text too
                const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
                const int bytes = sqlite3_value_bytes(value);
                col.anyText = true;
                TDateTime date;
                // Parsing is tried in a DateTime column for every text, elsewhere only until the
                // first text that fails; after that allTextIsDate stays false and later texts skip
                // the parse.
                const bool isDate = (col.declared == TFieldType::DateTime || col.allTextIsDate) &&
                                    TryIsoToDateTime(text, bytes, date);
                if (!isDate)
                    col.allTextIsDate = false;
                // In an Unknown column a date text stays a string until the pass below knows all
                // texts were dates; a text that fails to parse in a DateTime column stays a
                // string.
                if (isDate && col.declared == TFieldType::DateTime)
                    Put(cells[c], date);
                else
                    Put(cells[c], col.cache.Get(text, bytes));
                break;
            }
            }
        }
        rows.append(std::move(row));
    }

    // Columns of expressions take their type from their values: any real makes
    // a number column, integers an integer column, texts that are all days or
    // moments (a date literal as a selected value) a date column, else texts.
    for (int c = 0; c < columns; ++c) {
        TColumnScan &col = scan[size_t(c)];
        // Declared types are kept; only Unknown columns are resolved, and one that was all NULL or
        // had no rows becomes String.
        TFieldType type = col.declared;
        if (type == TFieldType::Unknown) {
            if (col.anyReal)
                type = TFieldType::Float;
            else if (col.anyInteger)
                type = TFieldType::Integer;
            else if (col.anyText && col.allTextIsDate)
                type = TFieldType::DateTime;
            else
                type = TFieldType::String;
            // Rewrites cells stored under the earlier guess: with values 3 and 2.5 the column is
            // Float and 3 becomes 3.0; a column of ISO texts has each string parsed into a
            // TDateTime. NULL cells pass both tests untouched.
            if (type == TFieldType::Float || type == TFieldType::DateTime) {
                for (QVector<QVariant> &row : rows) {
                    QVariant &v = row[c];
                    if (type == TFieldType::Float && v.typeId() == QMetaType::LongLong) {
                        v = QVariant(double(v.toLongLong()));
                    } else if (type == TFieldType::DateTime && v.typeId() == QMetaType::QString) {
                        TDateTime date = 0;
                        // Every text here already parsed during the scan, so the result is not
                        // checked again.
                        TryIsoToDateTime(v.toString(), date);
                        v = QVariant(date);
                    }
                }
            }
        }
        result->ColumnTypes.append(type);
    }
    return result;
}

qint64 TSqlConnection::LastInsertId() const
{
    // The rowid of this connection's latest successful insert, 0 if there was none.
    return sqlite3_last_insert_rowid(OpenHandle());
}
