/*
 * Checks how a CSV layout is recognised. CsvLayoutKey reduces the title line to an ASCII key under
 * which a layout can be remembered, and GuessCsvMapping gives each column a role from its title
 * or, without titles, from its values, and also spots the program's own export by its header.
 * CsvColumnsFromText reads a comma-separated list of roles back into columns, the same text that
 * ColumnsText produces.
 */
#include "exchange/Exchange.CsvLayout.h"

#include "exchange/Exchange.Export.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

TCsvSource Source(const char *utf8)
{
    return TCsvSource::FromBytes(QByteArray(utf8), QString(), 0);
}

// The roles as comma-separated names, for example "date,amount,skip".
QString Roles(const TCsvMapping &mapping)
{
    return mapping.ColumnsText();
}

} // namespace

TEST(CsvLayout, KeyFollowsTheTitlesNotTheLinesBelow)
{
    // Two files with the same titles must share a key whatever their rows, so a mapping saved for
    // one fits the next.
    const QString march = CsvLayoutKey(Source("Дата;Сумма;Описание\n01.03.2024;-5;хлеб\n"));
    EXPECT_EQ(CsvLayoutKey(Source(" дата ;СУММА;описание\n02.04.2024;-7;молоко\n03.04.2024;-1;соль\n")), march)
        << "letter case and blanks around a title don't count";
    EXPECT_NE(CsvLayoutKey(Source("Дата;Сумма;Назначение\n01.03.2024;-5;хлеб\n")), march);
    EXPECT_NE(CsvLayoutKey(Source("Дата;Сумма;Описание;Валюта\n01.03.2024;-5;хлеб;RUB\n")), march);
    // Without titles only the number of columns tells layouts apart.
    EXPECT_EQ(CsvLayoutKey(Source("01.03.2024;-5;хлеб\n")), QStringLiteral("columns3"));
    EXPECT_EQ(CsvLayoutKey(Source("05.05.2024;-50;такси\n")), QStringLiteral("columns3"));
    // Every character of the key is an ASCII letter or digit, even though the titles are Cyrillic.
    for (const QChar c : march)
        EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128) << march.toStdString();
}

TEST(CsvLayout, GuessesTheBankFixtureFromItsTitles)
{
    QFile file(QStringLiteral(TALLYSET_FIXTURES "/exchange/bank-statement-1251.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const TCsvMapping mapping = GuessCsvMapping(TCsvSource::FromBytes(file.readAll()));
    // There is no OwnFormat, so the bank file is mapped column by column, with the date format
    // read off the values.
    EXPECT_FALSE(mapping.OwnFormat.has_value());
    EXPECT_EQ(Roles(mapping), QStringLiteral("date,description,type,amount,skip"));
    EXPECT_EQ(mapping.DateFormat, QStringLiteral("dd.MM.yyyy"));
}

TEST(CsvLayout, GuessesOtherLayouts)
{
    struct TCase
    {
        const char *Text;
        const char *Roles;
        const char *DateFormat;
    };
    const TCase cases[] = {
        // Income and expense columns, named; the plain "Сумма" title then loses.
        {"Дата платежа,Списание,Поступление,Назначение платежа,Счёт\n2024-03-01,120.00,,Кафе,40817\n",
         "date,expense,income,description,skip", "yyyy-MM-dd"},
        // No titles: the date and the signed amount are read off the values, the
        // longest text is the description.
        {"15;01/02/2024;-1 200,50;Оплата услуг связи;RUB\n16;02/02/2024;300,00;Кешбэк;RUB\n",
         "skip,date,amount,description,skip", ""},
        // Tags, a cash type column and a category are taken as named.
        {"Date;Amount;Category;Вид средств;Теги;Memo\n31.01.2024;-5;Еда;Карта;дом;хлеб\n",
         "date,amount,type,cashtype,tags,description", "dd.MM.yyyy"},
    };
    for (const TCase &c : cases) {
        const TCsvMapping mapping = GuessCsvMapping(Source(c.Text));
        EXPECT_EQ(Roles(mapping), QString::fromUtf8(c.Roles)) << c.Text;
        // DateFormat stays empty when more than one format fits. For example, 01/02/2024 and
        // 02/02/2024 read the same way day-first or month-first.
        EXPECT_EQ(mapping.DateFormat, QString::fromUtf8(c.DateFormat)) << c.Text << ": one format only when only one fits";
    }
}

TEST(CsvLayout, OwnExportIsRecognisedAndColumnsTextReadsBack)
{
    // The transfers export header, with from, to and id columns, is what marks the file as the
    // program's own.
    const TCsvSource own = Source("date;from;to;description;amount;planned;id\n2024-03-01;Карта;Наличные;;500.00;0;1\n");
    const TCsvMapping mapping = GuessCsvMapping(own);
    ASSERT_TRUE(mapping.OwnFormat.has_value());
    EXPECT_EQ(*mapping.OwnFormat, jkTransfers);

    // columns starts out non-empty so the failing call below can be seen to leave it untouched.
    QVector<TCsvColumn> columns{ccSkip};
    // Blanks around names and letter case are ignored when a role list is read back.
    ASSERT_TRUE(CsvColumnsFromText(QStringLiteral("date, amount,skip,Description"), columns));
    EXPECT_EQ(columns, (QVector<TCsvColumn>{ccDate, ccAmount, ccSkip, ccDescription}));
    // "sum" is not a role name, so the whole text is rejected.
    EXPECT_FALSE(CsvColumnsFromText(QStringLiteral("date,sum"), columns));
    EXPECT_EQ(columns.size(), 4) << "unchanged after a bad text";
}
