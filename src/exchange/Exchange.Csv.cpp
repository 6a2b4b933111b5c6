/*
 * Quotes and joins fields for export, and reads delimited text by driving libcsv through
 * TCsvParser, which builds each TCsvRecord, tracks file lines and passes finished records to the
 * caller's callback until it returns false. DetectCsvDelimiter parses a sample with ReadCsv under
 * each candidate delimiter and keeps the one whose records most often share one field count.
 */
#include "exchange/Exchange.Csv.h"

#include <csv.h>
#include <map>

namespace
{

// Every delimiter kind triggers quotes, not just the one in use, so the field reads the same under
// any of them; empty text stays bare.
bool NeedsQuotes(const QString &text)
{
    if (text.isEmpty())
        return false;
    if (text.front().isSpace() || text.back().isSpace())
        return true;
    for (QChar c : text) {
        switch (c.unicode()) {
        case ',': case ';': case '\t': case '"': case '\r': case '\n':
            return true;
        default:
            break;
        }
    }
    return false;
}

// libcsv's parser state while the current field is inside open quotes.
constexpr int c_csvFieldBegun = 2;

// Matches no character, so libcsv keeps blanks at the ends of fields.
int NoSpaces(unsigned char) { return 0; }

class TCsvParser
{
public:
    TCsvParser(char delimiter, const std::function<bool(TCsvRecord &)> &onRecord, qsizetype maxRecordBytes)
        : FOnRecord(onRecord), FMaxBytes(maxRecordBytes)
    {
        // CSV_REPALL_NL reports each newline character as a record end, empty lines included;
        // RecordEnd counts lines from that.
        csv_init(&FParser, CSV_REPALL_NL);
        csv_set_delim(&FParser, static_cast<unsigned char>(delimiter));
        csv_set_space_func(&FParser, NoSpaces);
    }
    ~TCsvParser() { csv_free(&FParser); }

    void Run(const QByteArray &utf8)
    {
        // Fed in blocks so a stop request ends the work early.
        const qsizetype block = 1 << 16;
        for (qsizetype pos = 0; pos < utf8.size() && !FStopped; pos += block) {
            const size_t len = size_t(qMin(block, utf8.size() - pos));
            if (csv_parse(&FParser, utf8.constData() + pos, len, OnField, OnRecordEnd, this) != len)
                throw EExchangeError(QStringLiteral("Строка %1: %2")
                                         .arg(CurrentLine())
                                         .arg(QString::fromUtf8(csv_strerror(csv_error(&FParser)))));
        }
        if (FStopped)
            return;
        // Checked before csv_fini, while the parser state still shows the open quote.
        if (FParser.pstate == c_csvFieldBegun && FParser.quoted)
            throw EExchangeError(
                QStringLiteral("Строка %1: кавычка, открывающая поле, не закрыта до конца файла.").arg(CurrentLine()));
        csv_fini(&FParser, OnField, OnRecordEnd, this);
    }

private:
    // The line the record being read starts on.
    int CurrentLine() const { return FInRecord ? FRecord.Line : FLine; }

    static void OnField(void *data, size_t len, void *self) { static_cast<TCsvParser *>(self)->Field(static_cast<const char *>(data), len); }
    static void OnRecordEnd(int c, void *self) { static_cast<TCsvParser *>(self)->RecordEnd(c); }

    // Each field counts its length plus one delimiter byte: fields "ab" and "c" make 5. Past the
    // limit the record turns TooLong and keeps no fields, though libcsv still reads it to its end.
    // Newlines inside quoted fields advance FLine, so later records get the right line.
    void Field(const char *data, size_t len)
    {
        if (FStopped)
            return;
        if (!FInRecord) {
            FInRecord = true;
            FRecord.Line = FLine;
            FRecord.Fields.clear();
            FRecord.TooLong = false;
            FBytes = 0;
        }
        for (size_t i = 0; i < len; ++i)
            if (data[i] == '\n')
                ++FLine;
        FBytes += qsizetype(len) + 1;
        if (FBytes > FMaxBytes) {
            FRecord.TooLong = true;
            FRecord.Fields.clear();
        }
        if (!FRecord.TooLong)
            FRecord.Fields.append(QString::fromUtf8(data, qsizetype(len)));
    }

    // An LF straight after a CR finishes one CR LF and adds no line. A record end with no field
    // before it is an empty line: nothing is passed on, yet the line still counts.
    void RecordEnd(int c)
    {
        if (FStopped)
            return;
        const bool lineFeedOfCrLf = c == CSV_LF && FLastWasCr;
        FLastWasCr = c == CSV_CR;
        if (FInRecord) {
            FInRecord = false;
            if (!FOnRecord(FRecord))
                FStopped = true;
        }
        if ((c == CSV_LF || c == CSV_CR) && !lineFeedOfCrLf)
            ++FLine;
    }

    csv_parser FParser{};
    const std::function<bool(TCsvRecord &)> &FOnRecord;
    qsizetype FMaxBytes;
    TCsvRecord FRecord;
    qsizetype FBytes = 0;
    int FLine = 1;
    bool FInRecord = false;
    bool FLastWasCr = false;
    bool FStopped = false;
};

} // namespace

QString CsvField(const QString &text)
{
    if (!NeedsQuotes(text))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvLine(const QStringList &fields, QChar delimiter)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += delimiter;
        line += CsvField(fields.at(i));
    }
    line += QLatin1String("\r\n");
    return line;
}

void ReadCsv(const QByteArray &utf8, char delimiter, const std::function<bool(TCsvRecord &)> &onRecord,
             qsizetype maxRecordBytes)
{
    TCsvParser parser(delimiter, onRecord, maxRecordBytes);
    parser.Run(utf8);
}

char DetectCsvDelimiter(const QByteArray &utf8)
{
    // The first lines only: cut at a line end within the first 64 KB.
    QByteArray sample = utf8.left(1 << 16);
    if (sample.size() < utf8.size()) {
        const qsizetype end = sample.lastIndexOf('\n');
        if (end > 0)
            sample.truncate(end + 1);
    }
    char best = ';';
    double bestShare = 0;
    int bestCount = 1;
    // Each candidate reads up to 50 records; its modal field count (ties go to the larger count)
    // and that count's share of the records decide. A larger share wins, near-equal shares go to
    // more fields, and full ties keep the earlier candidate. Example: 9 of 10 records in 5 fields
    // by ';' beat 6 of 10 in 3 by ','. A modal count below 2 never wins.
    for (char delimiter : {';', ',', '\t'}) {
        std::map<int, int> counts;
        int records = 0;
        try {
            ReadCsv(sample, delimiter, [&](TCsvRecord &r) {
                ++counts[int(r.Fields.size())];
                return ++records < 50;
            });
        } catch (const EExchangeError &) {
            // A quote the sample cut open: the counts so far still tell.
        }
        if (records == 0)
            continue;
        int modal = 1, modalRecords = 0;
        for (const auto &[fields, n] : counts)
            if (n > modalRecords || (n == modalRecords && fields > modal)) {
                modal = fields;
                modalRecords = n;
            }
        const double share = double(modalRecords) / records;
        if (modal < 2)
            continue;
        if (share > bestShare + 1e-9 || (share > bestShare - 1e-9 && modal > bestCount)) {
            best = delimiter;
            bestShare = share;
            bestCount = modal;
        }
    }
    return best;
}
