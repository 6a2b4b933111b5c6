/*
 * Writes journal records, or any list of rows, as CSV files. ExportJournal sets the date bounds
 * and the planned flag as query parameters, opens the journal's record query and picks its export
 * columns by field name, in the same order as JournalExportHeader. It then formats each row and
 * hands the lines to TCsvFile. TCsvFile gathers UTF-8 bytes and writes them through a QSaveFile,
 * so the target file changes only on Commit. A failed open, write or commit cancels the save and
 * raises EExchangeError naming the file.
 */
#include "exchange/Exchange.Export.h"

#include "db/Utils.h"
#include "exchange/Exchange.Csv.h"
#include "exchange/Exchange.Values.h"
#include "platform/DateTime.h"
#include "platform/Strings.h"

#include <QSaveFile>

namespace
{

// These bounds stand in when From or Until is invalid, so the query's date range then reaches
// every record on that side.
const QDate c_firstDay(1, 1, 1);
const QDate c_lastDay(9999, 12, 31);

QString JournalSql(TJournalKind kind)
{
    switch (kind) {
    case jkIncomes: return c_sqlJrIncomesGetRecords;
    case jkExpenses: return c_sqlJrExpensesGetRecords;
    case jkTransfers: return c_sqlJrTransfersGetRecords;
    }
    return QString();
}

class TCsvFile
{
public:
    explicit TCsvFile(const QString &path) : FFile(path)
    {
        if (!FFile.open(QIODevice::WriteOnly))
            Fail();
    }
    void Write(const QString &line)
    {
        FBuffer += line.toUtf8();
        // Bytes are written out once the buffer passes 1 MiB (1048576 bytes), which keeps memory
        // bounded for a large journal; Commit writes whatever remains.
        if (FBuffer.size() > (1 << 20))
            Flush();
    }
    void Commit()
    {
        // The last buffered bytes must reach the temporary file before commit, because QSaveFile
        // moves that file onto the target only when commit succeeds.
        Flush();
        if (!FFile.commit())
            Fail();
    }

private:
    void Flush()
    {
        if (FFile.write(FBuffer) != FBuffer.size())
            Fail();
        FBuffer.clear();
    }
    [[noreturn]] void Fail()
    {
        // The reason is read before cancelWriting, so the message reports the error of the call
        // that failed.
        const QString reason = FFile.errorString();
        FFile.cancelWriting();
        throw EExchangeError(QStringLiteral("Не удалось записать файл %1: %2").arg(FFile.fileName(), reason));
    }

    QSaveFile FFile;
    QByteArray FBuffer;
};

} // namespace

QStringList JournalExportHeader(TJournalKind kind)
{
    switch (kind) {
    case jkIncomes:
        return {"date", "cashtype", "type", "description", "amount", "planned", "id"};
    case jkExpenses:
        return {"date", "cashtype", "type", "description", "tags", "amount", "planned", "id"};
    case jkTransfers:
        return {"date", "from", "to", "description", "amount", "planned", "id"};
    }
    return {};
}

int ExportJournal(IDBConnection &db, const TJournalExport &what, const QString &path)
{
    TStrings params;
    params.Add(QStringLiteral("bdate=") + MSAccessDate(FromQDate(what.From.isValid() ? what.From : c_firstDay)));
    params.Add(QStringLiteral("edate=") + MSAccessDate(FromQDate(what.Until.isValid() ? what.Until : c_lastDay)));
    params.Add(what.Planned ? QStringLiteral("planned=1") : QStringLiteral("planned=0"));
    IQueryPtr query = db.CreateQuery();
    query->Open(SetTextValues(JournalSql(what.Kind), params));
    TDataSet *data = query->GetData();

    const bool transfer = what.Kind == jkTransfers;
    // The columns must line up with JournalExportHeader; for expenses the order is date, cash
    // type, type, description, tags, sum, planned, ID.
    QStringList fields = {c_fldOperationDate};
    if (transfer)
        fields << c_fldSrcCashTypeName << c_fldDstCashTypeName;
    else
        fields << c_fldCashTypeName << c_fldTypeName;
    fields << c_fldDescription;
    if (what.Kind == jkExpenses)
        fields << c_fldTags;
    fields << c_fldSumValue << c_fldPlanned << c_fldID;
    QVector<int> columns;
    for (const QString &f : fields)
        columns << data->FieldByName(f)->Index();

    TCsvFile file(path);
    file.Write(CsvLine(JournalExportHeader(what.Kind), what.Delimiter));
    const int rows = data->RecordCount();
    // In every journal the last three columns are sum, planned and ID, so their positions are
    // counted from the end. With the 8 expense columns, last is 7: the sum at 5 goes through
    // AmountText, planned and ID at 6 and 7 become integers, and column 0 becomes an ISO date.
    const int last = int(columns.size()) - 1;
    QStringList line;
    for (int r = 0; r < rows; ++r) {
        line.clear();
        for (int c = 0; c <= last; ++c) {
            const QVariant v = data->ValueAt(r, columns[c]);
            if (c == 0)
                line << ToQDate(v.toDouble()).toString(Qt::ISODate);
            else if (c == last - 2)
                line << AmountText(v.toDouble());
            else if (c >= last - 1)
                line << QString::number(v.toLongLong());
            else
                line << v.toString();
        }
        file.Write(CsvLine(line, what.Delimiter));
    }
    file.Commit();
    // The count is the number of rows the query returned, which is the number of lines written
    // under the header.
    return rows;
}

void WriteCsvFile(const QString &path, const QStringList &header, const QList<QStringList> &rows, QChar delimiter)
{
    TCsvFile file(path);
    file.Write(CsvLine(header, delimiter));
    for (const QStringList &row : rows)
        file.Write(CsvLine(row, delimiter));
    file.Commit();
}
