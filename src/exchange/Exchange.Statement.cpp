/*
 * Works out a statement file's format and hands the file to the OFX, QIF or CSV reader, copying
 * that reader's result into one TStatementLines. DetectImportFormat looks at the file's first
 * bytes before its extension. ReadStatementFile uses the format it is given and does not detect it
 * again.
 */
#include "exchange/Exchange.Statement.h"

#include "exchange/Exchange.Csv.h"
#include "exchange/Exchange.Ofx.h"

#include <QFile>
#include <QFileInfo>

QString ImportFormatName(TImportFormat format)
{
    // Indexed by the enum value, so the entries must stay in the order of TImportFormat.
    static const QString names[] = {QStringLiteral("csv"), QStringLiteral("ofx"), QStringLiteral("qif")};
    return names[format];
}

bool ImportFormatByName(const QString &name, TImportFormat &format)
{
    // Letter case and surrounding blanks are ignored; "qfx" is checked first because no entry of
    // the name table spells it.
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("qfx")) {
        format = ifOfx;
        return true;
    }
    // Walks the enum from ifCsv to ifQif, so a format added after ifQif would not be found unless
    // this bound moves.
    for (int f = ifCsv; f <= ifQif; ++f)
        if (key == ImportFormatName(TImportFormat(f))) {
            format = TImportFormat(f);
            return true;
        }
    return false;
}

TImportFormat DetectImportFormat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EExchangeError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    // Only the first 4096 bytes are examined, and content wins over the extension: a file named
    // .csv that holds an OFX header is read as OFX.
    const QByteArray head = file.read(4096);
    if (LooksLikeOfx(head))
        return ifOfx;
    if (LooksLikeQif(head))
        return ifQif;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("ofx") || suffix == QLatin1String("qfx"))
        return ifOfx;
    if (suffix == QLatin1String("qif"))
        return ifQif;
    return ifCsv;
}

TStatementLines ReadStatementFile(const QString &path, TImportFormat format, const TStatementOptions &options)
{
    TStatementLines result;
    result.Format = format;
    switch (format) {
    case ifOfx: {
        TOfxStatement read = ReadOfxFile(path, options.CashType);
        result.Lines = std::move(read.Lines);
        result.Notes = read.Notes;
        // Account names are offered for mapping only when no cash type was chosen, and investment
        // accounts are left out.
        if (options.CashType.trimmed().isEmpty())
            for (const TOfxAccount &account : read.Accounts)
                if (!account.Investment)
                    result.Accounts << account.Name;
        break;
    }
    case ifQif: {
        TQifStatement read = ReadQifFile(path, options.Encoding, options.CashType, options.DateOrder);
        result.Lines = std::move(read.Lines);
        result.Refused = read.Refused;
        result.Notes = read.Notes;
        result.AmbiguousDates = read.AmbiguousDates;
        // Collects each distinct cash type of the lines in first-seen order, leaving out the one
        // given in options, which needs no mapping.
        for (const TImportLine &line : result.Lines)
            if (!line.CashTypeName.isEmpty() && !result.Accounts.contains(line.CashTypeName) &&
                line.CashTypeName != options.CashType.trimmed())
                result.Accounts << line.CashTypeName;
        break;
    }
    // CSV gives no notes, accounts or date ambiguity, so those fields keep their defaults.
    case ifCsv: {
        const TCsvSource source = TCsvSource::FromFile(path, options.Encoding, options.Delimiter);
        TCsvLines read = ReadCsvLines(source, options.Csv);
        result.Lines = std::move(read.Lines);
        result.Refused = read.Refused;
        break;
    }
    }
    return result;
}
