/*
 * Tests DecodeText, which turns raw file bytes into UTF-8 and reports the encoding it detected or
 * was given. It covers UTF-8 with and without a mark, Windows-1251 detection, UTF-16 with a mark
 * and an encoding forced by the user. Failures are read through ErrorOf as EExchangeError messages
 * that name the line and the reason.
 */
#include "exchange/Exchange.Csv.h"
#include "exchange/Exchange.TextCodec.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

// Reads a fixture as raw bytes. A failed open is reported but the test goes on with empty data.
QByteArray Fixture(const char *name)
{
    QFile f(QStringLiteral(TALLYSET_FIXTURES "/exchange/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The message of the EExchangeError `work` raises; empty when none.
template <typename F>
QString ErrorOf(F work)
{
    try {
        work();
    } catch (const EExchangeError &e) {
        return e.Message();
    }
    return QString();
}

// Cyrillic text with guillemets and comma decimals, so each encoding test has non-ASCII bytes to
// tell encodings apart.
const QString c_russian = QStringLiteral("Дата;Описание;Сумма\n01.03.2024;Магазин «Ромашка», продукты на неделю;-1234,56\n"
                                         "02.03.2024;Зарплата за февраль;85000,00\n");

} // namespace

TEST(TextCodec, ReadsUtf8WithAndWithoutAMark)
{
    const QByteArray utf8 = c_russian.toUtf8();
    TDecodedText plain = DecodeText(utf8);
    EXPECT_EQ(plain.Encoding, QStringLiteral("UTF-8"));
    // Without a mark, valid UTF-8 comes back byte for byte.
    EXPECT_EQ(plain.Utf8, utf8);
    TDecodedText marked = DecodeText("\xEF\xBB\xBF" + utf8);
    EXPECT_EQ(marked.Encoding, QStringLiteral("UTF-8"));
    EXPECT_EQ(marked.Utf8, utf8) << "the mark is dropped";
}

TEST(TextCodec, DetectsWindows1251AsBanksWriteIt)
{
    TDecodedText bank = DecodeText(Fixture("bank-statement-1251.csv"));
    EXPECT_EQ(bank.Encoding, QStringLiteral("windows-1251"));
    EXPECT_TRUE(QString::fromUtf8(bank.Utf8).startsWith(QStringLiteral("Дата операции;Описание;Категория")));
    // Decoding leaves CSV quoting alone: the doubled quotes and the semicolon inside the field
    // survive.
    EXPECT_TRUE(QString::fromUtf8(bank.Utf8).contains(QStringLiteral("\"Магазин \"\"Ромашка\"\"; Москва\"")));
}

TEST(TextCodec, ReadsUtf16WithAMark)
{
    QByteArray raw("\xFF\xFE");
    const QString text = QStringLiteral("Дата\tСумма\n");
    // Appends the string's UTF-16 code units in host byte order, which on a little-endian machine
    // matches the FF FE mark.
    raw.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    EXPECT_EQ(QString::fromUtf8(DecodeText(raw).Utf8), text);
}

TEST(TextCodec, TheUserCanOverrideTheEncoding)
{
    const QByteArray koi8 = QByteArray("\xe4\xc1\xd4\xc1;\xf3\xd5\xcd\xcd\xc1\n"); // "Дата;Сумма" in KOI8-R
    EXPECT_EQ(QString::fromUtf8(DecodeText(koi8, QStringLiteral("KOI8-R")).Utf8), QStringLiteral("Дата;Сумма\n"));
}

TEST(TextCodec, BadInputNamesTheLineAndTheReason)
{
    // Both an empty input and one holding only a mark and whitespace count as empty.
    EXPECT_TRUE(ErrorOf([] { DecodeText(QByteArray()); }).contains(QStringLiteral("пуст")));
    EXPECT_TRUE(ErrorOf([] { DecodeText(QByteArray("\xEF\xBB\xBF \r\n\n")); }).contains(QStringLiteral("пуст")));

    QByteArray binary("a;b\nc;d\n\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 27);
    const QString binaryError = ErrorOf([&] { DecodeText(binary); });
    EXPECT_TRUE(binaryError.startsWith(QStringLiteral("Строка 5:"))) << binaryError.toStdString();
    EXPECT_TRUE(binaryError.contains(QStringLiteral("не текстовый"))) << binaryError.toStdString();

    // Windows-1251 read as UTF-8: the first Cyrillic byte is on line 2.
    const QByteArray cp1251 = QByteArray("date;amount\n") + QByteArray("01.03.2024;\xcc\xe0\xe3\xe0\xe7\xe8\xed\n");
    // A forced UTF-8 reading of bytes that are not valid UTF-8 is an error naming the line and the
    // encoding.
    const QString wrong = ErrorOf([&] { DecodeText(cp1251, QStringLiteral("UTF-8")); });
    EXPECT_TRUE(wrong.startsWith(QStringLiteral("Строка 2:"))) << wrong.toStdString();
    EXPECT_TRUE(wrong.contains(QStringLiteral("UTF-8"))) << wrong.toStdString();

    EXPECT_TRUE(ErrorOf([] { DecodeText("a;b\n", QStringLiteral("no-such-encoding")); }).contains(QStringLiteral("Неизвестная кодировка")));
}
