/*
 * Reads an OFX statement into import lines by checking the raw bytes before libofx sees them, so
 * that libofx's silent defaults for bad input never reach the lines. The checks cover the header
 * of either version, the closing </OFX>, every DTPOSTED and TRNAMT value, and the presence of both
 * in each STMTTRN. A 1.x file in a code page libofx cannot read is re-encoded to UTF-8 into a
 * temporary file, with its header rewritten to match. libofx then parses under a global mutex with
 * the C numeric locale, calling OnAccount and OnTransaction, which fill one TOfxReading: accounts
 * by ID, lines, skip counts and the first unreadable operation. ReadOfxFile finally turns that
 * shared state into errors, cash type names and notes.
 */
#include "exchange/Exchange.Ofx.h"

#include "exchange/Exchange.Csv.h"
#include "exchange/Exchange.TextCodec.h"
#include "exchange/Exchange.Values.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QTimeZone>
#include <clocale>
#include <cmath>
#include <string>
#include <libofx/libofx.h>

namespace
{

// libofx keeps its parser state and message switches in globals.
QMutex g_libofx;

// Quotes trimmed text for error messages, cut to its first 40 characters followed by an ellipsis
// when longer, so a 50-character value shows 40 of them.
QString Shown(const QByteArray &text)
{
    const QString s = QString::fromUtf8(text).trimmed();
    return QStringLiteral("«%1»").arg(s.size() > 40 ? s.left(40) + QStringLiteral("…") : s);
}

int LineAt(const QByteArray &text, qsizetype offset) { return int(text.left(offset).count('\n')) + 1; }

// Returns the first position at or after pos that is neither whitespace nor a NUL byte. A UTF-8
// byte order mark at the very start is stepped over first, so the header tests see the first real
// character.
qsizetype SkipBlanks(const QByteArray &text, qsizetype pos)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        pos = qMax<qsizetype>(pos, 3);
    while (pos < text.size() && (std::isspace(static_cast<unsigned char>(text[pos])) || text[pos] == '\0'))
        ++pos;
    return pos;
}

// A case-insensitive prefix test at pos. Near the end, mid gives a shorter slice than the prefix,
// so the comparison fails rather than reading past the text.
bool StartsWithAt(const QByteArray &text, qsizetype pos, const char *prefix)
{
    const QByteArray p(prefix);
    return text.mid(pos, p.size()).compare(p, Qt::CaseInsensitive) == 0;
}

// The 1.x header: "NAME:value" lines up to the markup; returns the values by name.
QHash<QString, QString> CheckSgmlHeader(const QByteArray &text, qsizetype pos)
{
    // Names must be upper-case letters, so a line such as "ofxheader:100" is not of the form and
    // throws with its line number.
    static const QRegularExpression field(QStringLiteral("^([A-Z]+):(.*)$"));
    QHash<QString, QString> values;
    int line = LineAt(text, pos);
    // Set when a line starting with '<' is reached; the header ends there and nothing after it is
    // scanned as header.
    bool markup = false;
    while (pos < text.size()) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            end = text.size();
        // Header lines are read as Latin-1 because the charset is not yet known; trimmed() also
        // drops a trailing '\r' of CRLF files.
        const QString content = QString::fromLatin1(text.mid(pos, end - pos)).trimmed();
        if (content.startsWith(QLatin1Char('<'))) {
            markup = true;
            break;
        }
        if (!content.isEmpty()) {
            const QRegularExpressionMatch m = field.match(content);
            if (!m.hasMatch())
                throw EExchangeError(QStringLiteral("Заголовок OFX повреждён: строка %1 %2 не вида «ИМЯ:значение».")
                                         .arg(line)
                                         .arg(Shown(content.toUtf8())));
            // When a name repeats, the later line's value replaces the earlier one.
            values.insert(m.captured(1), m.captured(2).trimmed());
        }
        pos = end + 1;
        ++line;
    }
    // Throws when a name is absent or its whole value doesn't match the pattern; the message names
    // the value that was expected.
    const auto require = [&](const QString &name, const QRegularExpression &valid, const QString &expected) {
        const auto it = values.constFind(name);
        if (it == values.constEnd())
            throw EExchangeError(QStringLiteral("Заголовок OFX повреждён: в нём нет строки %1:%2.").arg(name, expected));
        if (!valid.match(*it).hasMatch())
            throw EExchangeError(QStringLiteral("Заголовок OFX повреждён: %1:%2, а нужно %1:%3.").arg(name, *it, expected));
    };
    // Only OFXHEADER 100, DATA OFXSGML and versions 100 to 199 pass: VERSION:102 passes, while
    // VERSION:200 fails and the message asks for 1xx.
    require(QStringLiteral("OFXHEADER"), QRegularExpression(QStringLiteral("^100$")), QStringLiteral("100"));
    require(QStringLiteral("DATA"), QRegularExpression(QStringLiteral("^OFXSGML$")), QStringLiteral("OFXSGML"));
    require(QStringLiteral("VERSION"), QRegularExpression(QStringLiteral("^1\\d\\d$")), QStringLiteral("1xx"));
    // Checked after the fields, so a broken header is reported before a missing statement body.
    if (!markup)
        throw EExchangeError(QStringLiteral("Файл OFX обрезан: после заголовка нет выписки."));
    return values;
}

// The 2.x header: an XML declaration, then <?OFX OFXHEADER="200" VERSION="2xx" ...?>.
void CheckXmlHeader(const QByteArray &text, qsizetype pos)
{
    static const QRegularExpression instruction(
        QStringLiteral("<\\?OFX\\s([^?>]*)\\?>"), QRegularExpression::CaseInsensitiveOption);
    // The <?OFX instruction is searched only between pos and the <OFX> element, or within the next
    // 4096 bytes when there is no such element. An instruction-like text inside the body is
    // therefore never taken for the header.
    const qsizetype body = text.indexOf("<OFX>", pos);
    const QRegularExpressionMatch m =
        instruction.match(QString::fromLatin1(text.mid(pos, body < 0 ? qMin<qsizetype>(text.size() - pos, 4096) : body - pos)));
    if (!m.hasMatch())
        throw EExchangeError(QStringLiteral("Заголовок OFX повреждён: после объявления XML нет указания "
                                            "<?OFX OFXHEADER=\"200\" VERSION=\"2xx\" ...?>."));
    const QString attributes = m.captured(1);
    // Attribute names and quotes are matched case-sensitively here, though the instruction name
    // itself is not; attributes may appear in any order.
    if (!QRegularExpression(QStringLiteral("OFXHEADER\\s*=\\s*\"200\"")).match(attributes).hasMatch())
        throw EExchangeError(QStringLiteral("Заголовок OFX повреждён: в указании <?OFX ...?> нет OFXHEADER=\"200\"."));
    if (!QRegularExpression(QStringLiteral("VERSION\\s*=\\s*\"2\\d\\d\"")).match(attributes).hasMatch())
        throw EExchangeError(QStringLiteral("Заголовок OFX повреждён: в указании <?OFX ...?> нет версии 2xx (VERSION=\"2xx\")."));
    // A missing body is reported only once the instruction has passed.
    if (body < 0)
        throw EExchangeError(QStringLiteral("Файл OFX обрезан: после заголовка нет выписки."));
}

// Checks the header; returns the 1.x header's values (empty for 2.x).
QHash<QString, QString> CheckHeader(const QByteArray &text)
{
    // Three starts are accepted after blanks and a BOM: a 1.x text header, an XML declaration, or
    // a bare <OFX> element with no header. Only the first yields header values; the other two
    // return an empty hash, which ForeignCharset reads as needing no conversion.
    const qsizetype pos = SkipBlanks(text, 0);
    if (StartsWithAt(text, pos, "OFXHEADER"))
        return CheckSgmlHeader(text, pos);
    if (StartsWithAt(text, pos, "<?xml"))
        CheckXmlHeader(text, pos);
    else if (!StartsWithAt(text, pos, "<OFX>"))
        throw EExchangeError(QStringLiteral("Заголовок OFX повреждён или его нет: файл начинается не с OFXHEADER:100, "
                                            "не с <?xml ...?> и не с <OFX>."));
    return {};
}

// The encoding a 1.x header names that libofx cannot read itself (it reads
// US-ASCII, Latin-1, Windows-1252 and UTF-8): "windows-1251" for CHARSET:1251.
// Empty when libofx reads the file as it is.
QString ForeignCharset(const QHash<QString, QString> &header)
{
    // Values are upper-cased, so CHARSET:none and NONE are alike. An absent CHARSET gives an empty
    // text, which is in the own list.
    const QString encoding = header.value(QStringLiteral("ENCODING")).toUpper();
    const QString charset = header.value(QStringLiteral("CHARSET")).toUpper();
    static const QStringList own = {QString(), QStringLiteral("NONE"), QStringLiteral("1252"), QStringLiteral("ISO-8859-1"),
                                    QStringLiteral("8859-1"), QStringLiteral("UTF-8"), QStringLiteral("65001")};
    // ENCODING:UTF-8 wins over any CHARSET; any charset in the own list also needs no conversion.
    if (encoding == QLatin1String("UTF-8") || own.contains(charset))
        return QString();
    // A numeric charset names a Windows code page, so CHARSET:1251 gives "windows-1251"; a
    // non-numeric one is used as it stands.
    bool number = false;
    charset.toInt(&number);
    const QString name = number ? QStringLiteral("windows-") + charset : charset;
    // An unknown charset is refused before parsing, so the message names it instead of reporting a
    // libofx failure.
    if (!IsKnownEncoding(name))
        throw EExchangeError(QStringLiteral("Заголовок OFX: неизвестная кодировка CHARSET:%1.").arg(charset));
    return name;
}

// The file in UTF-8 with a header that says so, for libofx.
QByteArray ToUtf8(const QByteArray &text, const QString &charset)
{
    static const QRegularExpression encoding(QStringLiteral("^ENCODING:[^\\r\\n]*"), QRegularExpression::MultilineOption);
    static const QRegularExpression set(QStringLiteral("^CHARSET:[^\\r\\n]*"), QRegularExpression::MultilineOption);
    // Decodes the whole file, header included, from the named charset.
    QString utf8 = QString::fromUtf8(DecodeText(text, charset).Utf8);
    // The header is everything before the first '<'. Only there are the ENCODING and CHARSET lines
    // rewritten to UTF-8 and NONE, so the body text is left untouched and libofx reads the
    // converted bytes as UTF-8.
    const qsizetype body = utf8.indexOf(QLatin1Char('<'));
    QString header = utf8.left(body);
    header.replace(encoding, QStringLiteral("ENCODING:UTF-8"));
    header.replace(set, QStringLiteral("CHARSET:NONE"));
    return (header + utf8.mid(body)).toUtf8();
}

// A statement ends with </OFX>; a file cut short does not, and libofx would
// still read the operations before the cut.
void CheckComplete(const QByteArray &text)
{
    // Trailing whitespace and NUL bytes are ignored. The last six remaining bytes must then be
    // </OFX> in any case, so a file shorter than six bytes fails.
    qsizetype end = text.size();
    while (end > 0 && (std::isspace(static_cast<unsigned char>(text[end - 1])) || text[end - 1] == '\0'))
        --end;
    if (end < 6 || text.mid(end - 6, 6).compare("</OFX>", Qt::CaseInsensitive) != 0)
        throw EExchangeError(QStringLiteral("Файл OFX обрезан: выписка не закрыта (в конце нет </OFX>). "
                                            "Скачайте выписку из банка заново."));
}

// libofx reads a malformed date as the current time and a malformed amount
// as zero; such values are caught in the text before it reads them.
void CheckValues(const QByteArray &text)
{
    struct TRule
    {
        const char *Tag;
        QRegularExpression Valid;
        const char *What;
    };
    // DTPOSTED takes YYYYMMDD, optionally followed by HHMM, then SS, then a 1 to 3 digit fraction,
    // plus an optional bracketed zone. TRNAMT takes an optional sign and digits with a '.' or ','
    // fraction, or a fraction alone such as ",5"; thousands separators and exponents fail.
    static const TRule rules[] = {
        {"DTPOSTED", QRegularExpression(QStringLiteral("^\\d{8}(\\d{4}(\\d{2}(\\.\\d{1,3})?)?)?\\s*(\\[[^\\]]*\\])?$")), "дата"},
        {"TRNAMT", QRegularExpression(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$")), "сумма"},
    };
    for (const TRule &rule : rules) {
        const QByteArray open = QByteArray("<") + rule.Tag + ">";
        // Every occurrence of the opening tag is checked, each search resuming one byte after the
        // last. A value runs up to the next '<' or line end, which fits both SGML, where closing
        // tags may be absent, and XML. The tag match is case-sensitive.
        for (qsizetype at = text.indexOf(open); at >= 0; at = text.indexOf(open, at + 1)) {
            const qsizetype start = at + open.size();
            qsizetype end = start;
            while (end < text.size() && text[end] != '<' && text[end] != '\n' && text[end] != '\r')
                ++end;
            const QByteArray value = text.mid(start, end - start).trimmed();
            // Bytes are read as Latin-1 so that any byte is one character; a non-ASCII byte then
            // fails the patterns.
            if (!rule.Valid.match(QString::fromLatin1(value)).hasMatch())
                throw EExchangeError(QStringLiteral("Файл OFX повреждён: строка %1: неверная %2 %3 в %4.")
                                         .arg(LineAt(text, at))
                                         .arg(QString::fromUtf8(rule.What), Shown(value), QString::fromLatin1(rule.Tag)));
        }
    }
    // Without its date libofx takes 1970, without its amount zero.
    for (qsizetype at = text.indexOf("<STMTTRN>"); at >= 0; at = text.indexOf("<STMTTRN>", at + 1)) {
        // A block runs to its </STMTTRN>, or to the end of the file when there is none. The first
        // block lacking either tag is reported with the line of its <STMTTRN>.
        const qsizetype end = text.indexOf("</STMTTRN>", at);
        const QByteArray block = text.mid(at, end < 0 ? -1 : end - at);
        for (const auto &[tag, what] : {std::pair{"<DTPOSTED>", "даты (DTPOSTED)"}, std::pair{"<TRNAMT>", "суммы (TRNAMT)"}})
            if (!block.contains(tag))
                throw EExchangeError(QStringLiteral("Файл OFX повреждён: строка %1: у операции нет %2.")
                                         .arg(LineAt(text, at))
                                         .arg(QString::fromUtf8(what)));
    }
}

// Converts a libofx string: valid UTF-8 decodes as such, and any other bytes as Latin-1, then the
// result is trimmed. The decoder is stateless, so hasError reflects only this value.
QString Text(const char *value)
{
    const QByteArray bytes(value);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // libofx converts 1.x files to UTF-8; text it left alone is read as Latin-1.
    return (utf8.hasError() ? QString::fromLatin1(bytes) : text).trimmed();
}

// State for one parse, shared by both callbacks through libofx's context pointer. Transactions
// numbers every operation, Investment counts those skipped for investment accounts, and
// ZeroAmounts counts those dropped for a zero sum.
struct TOfxReading
{
    TOfxStatement Result;
    QHash<QString, int> AccountIndex;   // account ID -> index in Result.Accounts
    QString CashType;
    int Transactions = 0;
    int ZeroAmounts = 0;
    int Investment = 0;
    QString Problem;                    // an operation that cannot be read
};

// Finds or appends an account by ID, keeping AccountIndex in step with positions in Accounts. A
// new account gets a provisional name built from its ID, which OnAccount may later replace. An
// empty ID is a key like any other, so operations without an account share one entry.
TOfxAccount &AccountOf(TOfxReading &r, const QString &id)
{
    auto it = r.AccountIndex.find(id);
    if (it == r.AccountIndex.end()) {
        TOfxAccount account;
        account.ID = id;
        account.Name = QStringLiteral("Счёт %1").arg(id.simplified());
        it = r.AccountIndex.insert(id, int(r.Result.Accounts.size()));
        r.Result.Accounts.append(account);
    }
    return r.Result.Accounts[*it];
}

// Runs for each account libofx reports, and one without an ID is ignored. The name uses the
// account number when given, else the simplified ID, with the card wording for credit-card
// accounts. Investment covers both the investment and 401(k) types. Returning 0 lets libofx go on.
int OnAccount(const OfxAccountData data, void *context)
{
    auto &r = *static_cast<TOfxReading *>(context);
    if (!data.account_id_valid)
        return 0;
    TOfxAccount &account = AccountOf(r, Text(data.account_id));
    const QString number = data.account_number_valid ? Text(data.account_number) : account.ID.simplified();
    const bool card = data.account_type_valid && data.account_type == OfxAccountData::OFX_CREDITCARD;
    account.Investment = data.account_type_valid && (data.account_type == OfxAccountData::OFX_INVESTMENT ||
                                                     data.account_type == OfxAccountData::OFX_401K);
    account.Name = (card ? QStringLiteral("Карта %1") : QStringLiteral("Счёт %1")).arg(number);
    return 0;
}

int OnTransaction(const OfxTransactionData data, void *context)
{
    auto &r = *static_cast<TOfxReading *>(context);
    // The running number is taken before any skip, so Line and the messages give the position
    // among all of the file's operations.
    const int number = ++r.Transactions;
    const QString accountID = data.account_id_valid ? Text(data.account_id) : QString();
    TOfxAccount &account = AccountOf(r, accountID);
    ++account.Transactions;
    // An operation is skipped when its account is marked as investment or libofx gives it an
    // investment transaction type. The latter also marks the account, so it is named in the note.
    if (account.Investment || data.invtransactiontype_valid) {
        account.Investment = true;
        ++r.Investment;
        return 0;
    }
    const QString fitid = data.fi_id_valid ? Text(data.fi_id) : QString();
    const QString which = fitid.isEmpty() ? QStringLiteral("Операция %1").arg(number)
                                          : QStringLiteral("Операция %1 (FITID %2)").arg(number).arg(fitid);
    // Only the first operation lacking a date or amount is kept. ReadOfxFile raises it after
    // parsing, so one such operation discards the whole file.
    if (!data.date_posted_valid) {
        if (r.Problem.isEmpty())
            r.Problem = which + QStringLiteral(": нет даты (DTPOSTED).");
        return 0;
    }
    if (!data.amount_valid) {
        if (r.Problem.isEmpty())
            r.Problem = which + QStringLiteral(": нет суммы (TRNAMT).");
        return 0;
    }
    // Amounts are compared in cents, and one that rounds to zero is counted instead of kept: 0.004
    // gives 0.4, which rounds to 0 and is dropped, while 0.01 is kept.
    if (std::llround(data.amount * 100) == 0) {
        ++r.ZeroAmounts;
        return 0;
    }
    TImportLine line;
    line.Line = number;
    // A negative amount becomes an expense and a positive one an income; Sum is stored as the
    // absolute value because the journal carries the direction.
    line.Kind = data.amount < 0 ? jkExpenses : jkIncomes;
    line.Sum = std::fabs(data.amount);
    // libofx gives the posting as epoch seconds, and the day is read in UTC, not local time, so
    // the machine's time zone cannot move it.
    line.Date = QDateTime::fromSecsSinceEpoch(qint64(data.date_posted), QTimeZone::utc()).date();
    const QString name = data.name_valid ? Text(data.name) : QString();
    const QString memo = data.memo_valid ? Text(data.memo) : QString();
    line.Description = OperationDescription(name, memo);
    line.Account = accountID;
    line.FITID = fitid;
    line.CashTypeName = r.CashType;  // the account's name is set once every account is known
    r.Result.Lines.push_back(std::move(line));
    return 0;
}

} // namespace

// A head passes with a 1.x header or a bare <OFX> at its start, or with an XML declaration plus an
// <?OFX instruction anywhere in the given bytes. The instruction test is case-sensitive.
bool LooksLikeOfx(const QByteArray &head)
{
    const qsizetype pos = SkipBlanks(head, 0);
    if (StartsWithAt(head, pos, "OFXHEADER") || StartsWithAt(head, pos, "<OFX>"))
        return true;
    return StartsWithAt(head, pos, "<?xml") && head.indexOf("<?OFX") >= 0;
}

TOfxStatement ReadOfxFile(const QString &path, const QString &cashType)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EExchangeError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    const QByteArray text = file.readAll();
    file.close();
    // A file holding only whitespace counts as empty.
    if (text.trimmed().isEmpty())
        throw EExchangeError(QStringLiteral("Файл %1 пуст.").arg(path));
    // The raw-byte checks run in order: header and charset, then the closing tag, then the values.
    // Any failure raises before libofx reads the file.
    const QString charset = ForeignCharset(CheckHeader(text));
    CheckComplete(text);
    CheckValues(text);
    // A code page libofx doesn't know is read here and handed over as UTF-8.
    QTemporaryFile converted(QDir::tempPath() + QStringLiteral("/tallyset-ofx-XXXXXX.ofx"));
    QString source = path;
    if (!charset.isEmpty()) {
        if (!converted.open() || converted.write(ToUtf8(text, charset)) < 0 || !converted.flush())
            throw EExchangeError(QStringLiteral("Не удалось записать временный файл: %1").arg(converted.errorString()));
        source = converted.fileName();
    }

    TOfxReading r;
    r.CashType = cashType.trimmed();
    int status = 0;
    {
        // The mutex guards libofx's globals as well as the process-wide numeric locale switch. The
        // scope guard restores the saved locale on every exit from the block.
        QMutexLocker lock(&g_libofx);
        // Amounts are read as in the C locale, whatever the user's decimal separator.
        const std::string numeric = setlocale(LC_NUMERIC, nullptr);
        setlocale(LC_NUMERIC, "C");
        const auto restore = qScopeGuard([&] { setlocale(LC_NUMERIC, numeric.c_str()); });
        // Every libofx message switch is turned off, so it prints nothing while parsing.
        ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg = ofx_DEBUG5_msg = 0;
        ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = ofx_show_position = 0;
        LibofxContextPtr context = libofx_get_new_context();
        ofx_set_account_cb(context, OnAccount, &r);
        ofx_set_transaction_cb(context, OnTransaction, &r);
        // The callbacks run during this call with r as their context, and the context is freed
        // right after it.
        status = libofx_proc_file(context, QFile::encodeName(source).constData(), OFX);
        libofx_free_context(context);
    }
    // A non-zero status fails the whole file, even when some operations were read.
    if (status != 0)
        throw EExchangeError(QStringLiteral("Файл OFX повреждён: его разметка не читается до конца (libofx, код %1).").arg(status));
    if (!r.Problem.isEmpty())
        throw EExchangeError(QStringLiteral("Файл OFX повреждён: %1").arg(r.Problem));

    TOfxStatement &result = r.Result;
    QStringList investments;
    for (const TOfxAccount &a : result.Accounts)
        if (a.Investment)
            investments << a.ID.simplified();
    // This applies only when nothing at all was read. Investment accounts get their own message;
    // with no accounts, or none that is not investment, the file is refused. A bank account
    // without operations yields an empty statement rather than an error.
    if (result.Lines.empty() && r.ZeroAmounts == 0) {
        if (!investments.isEmpty())
            throw EExchangeError(QStringLiteral("В файле OFX выписка инвестиционного счёта (%1): банковских операций "
                                                "в нём нет, загружать нечего.").arg(investments.join(QStringLiteral(", "))));
        bool bank = false;
        for (const TOfxAccount &a : result.Accounts)
            bank = bank || !a.Investment;
        if (!bank)
            throw EExchangeError(QStringLiteral("В файле OFX нет выписки банковского счёта или карты."));
    }
    // Cash types are filled in after parsing, so names set by OnAccount also reach operations
    // reported before their account. A chosen cash type was already set on each line.
    if (r.CashType.isEmpty())
        for (TImportLine &line : result.Lines)
            line.CashTypeName = AccountOf(r, line.Account).Name;
    // The note counts every skipped investment operation and lists the investment accounts by
    // simplified ID.
    if (r.Investment > 0)
        result.Notes << QStringLiteral("Пропущены операции инвестиционного счёта (%1): %2.")
                            .arg(investments.join(QStringLiteral(", ")))
                            .arg(r.Investment);
    if (r.ZeroAmounts > 0)
        result.Notes << QStringLiteral("Пропущены операции с нулевой суммой: %1.").arg(r.ZeroAmounts);
    return result;
}
