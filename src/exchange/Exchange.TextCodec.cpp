/*
 * Turns a file's raw bytes into UTF-8 with ICU. DecodeText rejects empty and binary files, then
 * picks an encoding: the one given, else a byte order mark, else UTF-8 when the bytes are valid
 * UTF-8, else ICU's detector. It then converts. Convert does the conversion with a stop callback,
 * so the first unreadable sequence raises an error whose line number comes from LineAt.
 * IsValidUtf8 runs the same kind of conversion into a scratch buffer only as a test.
 */
#include "exchange/Exchange.TextCodec.h"

#include "exchange/Exchange.Csv.h"

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ucsdet.h>

namespace
{

int LineAt(const QByteArray &raw, qsizetype offset)
{
    return int(QByteArrayView(raw.constData(), offset).count('\n')) + 1;
}

// `from` converted to UTF-8; stops at the first byte sequence the encoding
// cannot read and raises naming its line.
QByteArray Convert(const QByteArray &raw, qsizetype skip, const char *from, const QString &shownName)
{
    UErrorCode status = U_ZERO_ERROR;
    // The unique_ptr closes the converter on every way out, including the throws below.
    std::unique_ptr<UConverter, void (*)(UConverter *)> cnv(ucnv_open(from, &status), ucnv_close);
    if (U_FAILURE(status))
        throw EExchangeError(QStringLiteral("Неизвестная кодировка «%1».").arg(shownName));
    // The stop callback makes ucnv_toUnicode fail at the first unreadable sequence instead of
    // putting in a replacement character.
    ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);

    QString text;
    // Starts with one UTF-16 unit per input byte plus a margin of 16; the loop below grows the
    // buffer when an encoding yields more.
    text.resize(raw.size() - skip + 16);
    const char *source = raw.constData() + skip;
    const char *sourceEnd = raw.constData() + raw.size();
    UChar *target = reinterpret_cast<UChar *>(text.data());
    UChar *targetStart = target;
    UChar *targetEnd = target + text.size();
    for (;;) {
        status = U_ZERO_ERROR;
        ucnv_toUnicode(cnv.get(), &target, targetEnd, &source, sourceEnd, nullptr, true, &status);
        // On overflow ICU has already moved source and target forward. The buffer doubles, and the
        // pointers are rebuilt from the count of units written, because resize may move the data.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            const qsizetype used = target - targetStart;
            text.resize(text.size() * 2);
            targetStart = reinterpret_cast<UChar *>(text.data());
            target = targetStart + used;
            targetEnd = targetStart + text.size();
            continue;
        }
        break;
    }
    if (U_FAILURE(status)) {
        // The source stands just past the sequence that failed.
        const qsizetype bad = qMax<qsizetype>(skip, source - raw.constData() - 1);
        throw EExchangeError(QStringLiteral("Строка %1: байты, которые нельзя прочитать в кодировке %2; "
                                            "файл записан в другой кодировке.")
                                 .arg(LineAt(raw, bad))
                                 .arg(shownName));
    }
    // Cuts off the unused tail of the buffer before the UTF-8 conversion.
    text.truncate(target - targetStart);
    return text.toUtf8();
}

// ICU's best guess; Windows-1251 when it is among the candidates of a text
// in an 8-bit encoding, as Russian banks write their files.
QString Detect(const QByteArray &raw)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, void (*)(UCharsetDetector *)> det(ucsdet_open(&status), ucsdet_close);
    if (U_FAILURE(status))
        return QString();
    // Only the first 1 << 18 bytes (256 KiB) go to the detector.
    const QByteArray sample = raw.left(1 << 18);
    ucsdet_setText(det.get(), sample.constData(), int32_t(sample.size()), &status);
    int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(det.get(), &count, &status);
    if (U_FAILURE(status) || count == 0)
        return QString();
    const QString first = QString::fromLatin1(ucsdet_getName(matches[0], &status));
    // A Unicode guess is taken as it is; the candidate list is searched only when the best guess
    // is an 8-bit encoding.
    if (first == QLatin1String("UTF-8") || first.startsWith(QLatin1String("UTF-16")) || first.startsWith(QLatin1String("UTF-32")))
        return first;
    for (int32_t i = 0; i < count; ++i) {
        status = U_ZERO_ERROR;
        const char *name = ucsdet_getName(matches[i], &status);
        if (U_SUCCESS(status) && qstrcmp(name, "windows-1251") == 0)
            return QStringLiteral("windows-1251");
    }
    return first;
}

bool IsValidUtf8(const QByteArray &raw, qsizetype skip)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter *)> cnv(ucnv_open("UTF-8", &status), ucnv_close);
    ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Converts in chunks of 4096 units into a scratch buffer and throws the output away; only
    // whether the stop callback fired matters.
    UChar buffer[4096];
    const char *source = raw.constData() + skip;
    const char *end = raw.constData() + raw.size();
    do {
        UChar *target = buffer;
        status = U_ZERO_ERROR;
        ucnv_toUnicode(cnv.get(), &target, buffer + 4096, &source, end, nullptr, true, &status);
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    return U_SUCCESS(status);
}

} // namespace

bool IsKnownEncoding(const QString &encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *cnv = ucnv_open(encoding.toLatin1().constData(), &status);
    if (cnv)
        ucnv_close(cnv);
    // A blank name counts as unknown, whatever ucnv_open makes of it.
    return U_SUCCESS(status) && !encoding.trimmed().isEmpty();
}

TDecodedText DecodeText(const QByteArray &raw, const QString &encoding)
{
    static const QByteArray utf8Bom("\xEF\xBB\xBF");
    qsizetype skip = raw.startsWith(utf8Bom) ? utf8Bom.size() : 0;
    // A file holding only a UTF-8 byte order mark and blanks counts as empty.
    if (QByteArrayView(raw.constData() + skip, raw.size() - skip).trimmed().isEmpty())
        throw EExchangeError(QStringLiteral("Файл пуст: в нём нет ни одной строки."));

    QString name = encoding.trimmed();
    const bool utf16Bom = raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF");
    if (name.isEmpty()) {
        // A byte order mark picks the encoding only when none was given; UTF-16 covers both byte
        // orders.
        if (skip > 0)
            name = QStringLiteral("UTF-8");
        else if (utf16Bom)
            name = QStringLiteral("UTF-16");
    }
    const bool wide = name.startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive) ||
                      name.startsWith(QLatin1String("UTF-32"), Qt::CaseInsensitive);
    // Zero bytes are normal in UTF-16 and UTF-32, so the binary check runs only for other
    // encodings. A UTF-16 file without a byte order mark, read with no encoding given, therefore
    // stops here.
    if (!wide) {
        const qsizetype zero = raw.indexOf('\0', skip);
        if (zero >= 0)
            throw EExchangeError(QStringLiteral("Строка %1: нулевой байт; файл не текстовый (выписку сохраняют в CSV).")
                                     .arg(LineAt(raw, zero)));
    }
    if (name.isEmpty())
        name = IsValidUtf8(raw, skip) ? QStringLiteral("UTF-8") : Detect(raw);
    if (name.isEmpty())
        throw EExchangeError(QStringLiteral("Не удалось определить кодировку файла; укажите её."));
    if (!IsKnownEncoding(name))
        throw EExchangeError(QStringLiteral("Неизвестная кодировка «%1».").arg(name));

    TDecodedText result;
    result.Encoding = name;
    // Valid UTF-8 is kept byte for byte after the mark; Convert is reached only to raise the error
    // that names the bad line.
    if (!wide && name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0) {
        if (!IsValidUtf8(raw, skip))
            result.Utf8 = Convert(raw, skip, "UTF-8", name); // raises naming the line
        result.Utf8 = raw.mid(skip);
    } else {
        result.Utf8 = Convert(raw, skip, name.toLatin1().constData(), name);
        // A byte order mark that the conversion carried over as U+FEFF comes out as the UTF-8 mark
        // and is dropped here.
        if (result.Utf8.startsWith(utf8Bom))
            result.Utf8.remove(0, utf8Bom.size());
    }
    return result;
}
