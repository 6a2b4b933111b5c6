/*
 * Checks the CSV reader and writer. CsvLine quotes each field that needs it so that ReadCsv gives
 * it back exactly, and ReadCsv passes every record, with the line it starts on, to a callback that
 * can stop the read. A record longer than the limit is flagged and skipped without ending the
 * read, and DetectCsvDelimiter picks the delimiter from sample text. The tests are parametrized
 * over the three delimiters and over sample texts.
 */
#include "exchange/Exchange.Csv.h"

#include <gtest/gtest.h>

namespace
{

// Copies every record into a vector. The limit defaults to 1 << 20 = 1048576 bytes, far above
// every record here except in the test of the limit.
std::vector<TCsvRecord> Read(const QByteArray &text, char delimiter, qsizetype limit = 1 << 20)
{
    std::vector<TCsvRecord> records;
    ReadCsv(text, delimiter, [&](TCsvRecord &r) {
        records.push_back(r);
        return true;
    }, limit);
    return records;
}

class CsvRoundTrip : public ::testing::TestWithParam<char>
{
};

} // namespace

// Texts with every character that needs quoting come back exactly, under each delimiter.
TEST_P(CsvRoundTrip, TrickyTextsComeBackExactly)
{
    const char delimiter = GetParam();
    const QStringList texts = {QStringLiteral("plain"), QStringLiteral("a,b"), QStringLiteral("a;b"), QStringLiteral("a\tb"),
                               QStringLiteral("Магазин \"Ромашка\""), QStringLiteral("\"\""), QStringLiteral("two\nlines"),
                               QStringLiteral("crlf\r\nend"), QStringLiteral("  padded  "), QString(),
                               QStringLiteral("ООО \"Ёлка\"; склад, ряд 5")};
    // A second record follows, so its line number shows how many physical lines the first record
    // took.
    QString text = CsvLine(texts, QLatin1Char(delimiter)) + CsvLine({QStringLiteral("next")}, QLatin1Char(delimiter));
    const std::vector<TCsvRecord> records = Read(text.toUtf8(), delimiter);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Fields, texts);
    EXPECT_EQ(records[0].Line, 1);
    // The first record spans three lines: two inner line breaks.
    EXPECT_EQ(records[1].Line, 4);
    EXPECT_EQ(records[1].Fields, QStringList{QStringLiteral("next")});
}

INSTANTIATE_TEST_SUITE_P(Delimiters, CsvRoundTrip, ::testing::Values(',', ';', '\t'));

TEST(CsvReader, CountsLinesOverBlankLinesAndLineEnds)
{
    const std::vector<TCsvRecord> records = Read("a;1\r\n\r\nb;2\n\nc;3\rd;4", ';');
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].Line, 1);
    EXPECT_EQ(records[1].Line, 3);
    EXPECT_EQ(records[2].Line, 5);
    EXPECT_EQ(records[3].Line, 6);
    EXPECT_EQ(records[3].Fields, (QStringList{"d", "4"}));
}

TEST(CsvReader, QuoteInsideAnUnquotedFieldIsKept)
{
    // A quote that does not open a field is kept as a literal character.
    const std::vector<TCsvRecord> records = Read("ООО \"Ёлка\";5\n", ';');
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Fields.at(0), QStringLiteral("ООО \"Ёлка\""));
}

TEST(CsvReader, UnclosedQuoteNamesTheLineItOpensOn)
{
    try {
        Read("a;1\nb;2\n\"c;3\nd;4\n", ';');
        FAIL() << "no error";
    } catch (const EExchangeError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Строка 3:"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("кавычка"))) << e.what();
    }
}

TEST(CsvReader, RecordOverTheLimitIsFlaggedAndTheNextReadsOn)
{
    QByteArray text = "a;1\n" + QByteArray(5000, 'x') + ";2\nb;3\n";
    const std::vector<TCsvRecord> records = Read(text, ';', 1000);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FALSE(records[0].TooLong);
    EXPECT_TRUE(records[1].TooLong);
    EXPECT_TRUE(records[1].Fields.isEmpty());
    EXPECT_EQ(records[2].Line, 3);
    EXPECT_EQ(records[2].Fields, (QStringList{"b", "3"}));
}

TEST(CsvReader, StopsWhenAsked)
{
    int seen = 0;
    // Returning false ends the read: the first call returns true (1 < 2) and the second false, so
    // the third record is never passed.
    ReadCsv("a\nb\nc\n", ',', [&](TCsvRecord &) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

struct DelimiterCase
{
    const char *Text;
    char Expected;
};

class DelimiterDetection : public ::testing::TestWithParam<DelimiterCase>
{
};

TEST_P(DelimiterDetection, PicksTheSplitOfOneCount)
{
    EXPECT_EQ(DetectCsvDelimiter(QByteArray(GetParam().Text)), GetParam().Expected) << GetParam().Text;
}

// The quoted "a;b" fields appear in both a ',' sample and a ';' sample. The last sample contains
// no delimiter at all and expects ';'.
INSTANTIATE_TEST_SUITE_P(
    Samples, DelimiterDetection,
    ::testing::Values(
        // Comma decimals under ";" split each line in two under ",", in three under ";".
        DelimiterCase{"01.03.2024;Магазин;-1234,56\n02.03.2024;Кафе;-750,00\n", ';'},
        DelimiterCase{"date,amount,description\n2024-03-01,12.50,\"a;b\"\n2024-03-02,3.00,c\n", ','},
        DelimiterCase{"date\tamount\n2024-03-01\t1,5\n2024-03-02\t2,5\n", '\t'},
        DelimiterCase{"\"a;b\";c\n\"d;e\";f\n", ';'},
        DelimiterCase{"one column\nonly\n", ';'}));
