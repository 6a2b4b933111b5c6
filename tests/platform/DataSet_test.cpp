/*
 * Drives TDataSet with in-memory TRowSet ledgers: Ledger builds a four-column row set, Row builds
 * one row, and Sample gives five rows with a row of nulls, two names that differ only in case and
 * two rows sharing a sum and a date. The fixture saves and restores the global FormatSettings and
 * records every DataChanged and AfterScroll emission in FEvents, in order, so tests can compare
 * whole signal sequences. A dataset must be opened before it can move, sort or locate. Sort,
 * filter and Locate are checked through the ID order they leave, and TDataSource is checked as a
 * forwarder of the same signals.
 */
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"

#include <QDate>
#include <gtest/gtest.h>

namespace
{

// ID, Name, SumValue, OperationDate
std::shared_ptr<TRowSet> Ledger(const QVector<QVector<QVariant>> &rows)
{
    auto r = std::make_shared<TRowSet>();
    // Names and types go by position and must match the value order that Row builds.
    r->ColumnNames = {"ID", "Name", "SumValue", "OperationDate"};
    r->ColumnTypes = {TFieldType::Integer, TFieldType::String, TFieldType::Float, TFieldType::DateTime};
    r->Rows = rows;
    return r;
}

QVector<QVariant> Row(qlonglong id, const QVariant &name, const QVariant &sum, const QVariant &date)
{
    return {QVariant(id), name, sum, date};
}

std::shared_ptr<TRowSet> Sample()
{
    // Row 5 uses d2 + 0.5, noon of 2 December, so its text form carries a time and it sorts after
    // row 2 on the same day.
    const double d1 = EncodeDate(2011, 12, 1), d2 = EncodeDate(2011, 12, 2);
    return Ledger({
        Row(1, QStringLiteral("Молоко"), 12.5, d1),
        Row(2, QStringLiteral("хлеб"), 3.0, d2),
        Row(3, QStringLiteral("Хлеб"), 12.5, d1),
        Row(4, QVariant(), QVariant(), QVariant()),
        Row(5, QStringLiteral("O'Brien"), 7.25, d2 + 0.5),
    });
}

// Reads column 0 by position for every visible record, so the list shows the order and the
// selection left by sort and filter.
QList<qlonglong> Ids(TDataSet &ds)
{
    QList<qlonglong> ids;
    for (int i = 0; i < ds.RecordCount(); ++i)
        ids << ds.ValueAt(i, 0).toLongLong();
    return ids;
}

class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSaved = FormatSettings();
        // FDs is a member of the fixture, so these connections live exactly as long as the
        // captured this.
        QObject::connect(&FDs, &TDataSet::DataChanged, [this] { FEvents << "data"; });
        QObject::connect(&FDs, &TDataSet::AfterScroll, [this] { FEvents << "scroll"; });
    }
    // FormatSettings() is a global reference; restoring it stops separators changed here from
    // leaking into later tests.
    void TearDown() override { FormatSettings() = FSaved; }

    TFormatSettings FSaved;
    TDataSet FDs;
    QStringList FEvents;
};

TEST_F(DataSetTest, CursorWalksAndStopsAtBothEnds)
{
    FDs.Open(Sample());
    EXPECT_EQ(FDs.RecNo(), 1);
    EXPECT_TRUE(FDs.Bof());
    EXPECT_FALSE(FDs.Eof());
    QList<int> seen;
    while (!FDs.Eof()) {
        seen << FDs.FieldByName("id")->AsInteger();
        FDs.Next();
    }
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5}));
    // Next on the last row only sets Eof.
    EXPECT_EQ(FDs.RecNo(), 5) << "past the end the cursor stays on the last row";
    EXPECT_EQ(FDs.FieldByName("Name")->AsString(), QStringLiteral("O'Brien"));

    FDs.Prior();
    EXPECT_FALSE(FDs.Eof());
    EXPECT_EQ(FDs.RecNo(), 4);
    FDs.First();
    // Prior on the first row only sets Bof.
    FDs.Prior();
    EXPECT_TRUE(FDs.Bof());
    EXPECT_EQ(FDs.RecNo(), 1);
    FDs.Last();
    EXPECT_TRUE(FDs.Eof());
    EXPECT_FALSE(FDs.Bof());
    EXPECT_EQ(FDs.RecNo(), 5);

    FDs.SetRecNo(3);
    EXPECT_EQ(FDs.FieldByName("ID")->AsInteger(), 3);
    EXPECT_FALSE(FDs.Eof());
    // SetRecNo clamps out-of-range numbers: 99 lands on row 5 and 0 lands on row 1.
    FDs.SetRecNo(99);
    EXPECT_EQ(FDs.RecNo(), 5);
    FDs.SetRecNo(0);
    EXPECT_EQ(FDs.RecNo(), 1);
}

TEST_F(DataSetTest, EmptyAndClosedDatasets)
{
    EXPECT_TRUE(FDs.Eof());
    EXPECT_TRUE(FDs.Bof());
    EXPECT_TRUE(FDs.IsEmpty());
    // Even RecNo, which only reads, must raise on a dataset that was never opened.
    for (const auto &call : std::vector<std::function<void()>>{[&] { FDs.First(); }, [&] { FDs.Next(); },
                                                               [&] { FDs.RecNo(); }, [&] { FDs.SetSort("ID"); },
                                                               [&] { FDs.Locate("ID", 1); }}) {
        try {
            call();
            ADD_FAILURE() << "a closed dataset moved";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Набор данных не открыт"));
        }
    }

    FDs.Open(Ledger({}));
    EXPECT_TRUE(FDs.Active());
    EXPECT_TRUE(FDs.IsEmpty());
    EXPECT_TRUE(FDs.Eof());
    EXPECT_TRUE(FDs.Bof());
    // An open but empty dataset reports RecNo 0, ignores moves, and its fields read as zero or an
    // empty string.
    EXPECT_EQ(FDs.RecNo(), 0);
    FDs.Next();
    FDs.Last();
    EXPECT_EQ(FDs.FieldByName("ID")->AsInteger(), 0);
    EXPECT_EQ(FDs.FieldByName("SumValue")->AsFloat(), 0.0);
    EXPECT_EQ(FDs.FieldByName("Name")->AsString(), QString());
    // Open emits DataChanged once; with no row to stand on there is no AfterScroll.
    EXPECT_EQ(FEvents, QStringList{"data"}) << "no row, no scroll";
}

TEST_F(DataSetTest, FieldsByNameAndNulls)
{
    FDs.Open(Sample());
    // Field lookup ignores case, and both lookups return the same field object.
    EXPECT_EQ(FDs.FieldByName("sumvalue"), FDs.FindField("SUMVALUE"));
    EXPECT_EQ(FDs.FindField("Missing"), nullptr);
    try {
        FDs.FieldByName("Missing");
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Поле «Missing» не найдено"));
    }
    // Row 4 is all nulls, so each accessor reads its type's empty value instead of raising.
    FDs.SetRecNo(4);
    TField *name = FDs.FieldByName("Name");
    EXPECT_TRUE(name->IsNull());
    EXPECT_EQ(name->AsString(), QString());
    EXPECT_EQ(FDs.FieldByName("SumValue")->AsFloat(), 0.0);
    EXPECT_EQ(FDs.FieldByName("SumValue")->AsInteger(), 0);
    EXPECT_EQ(FDs.FieldByName("OperationDate")->AsDateTime(), 0.0);

    FDs.Open(Sample());
    EXPECT_EQ(FDs.FieldByName("Name"), name) << "a reopen with the same columns keeps the field objects";
}

TEST_F(DataSetTest, TextFormsFollowTheFormatSettings)
{
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    FormatSettings().ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    FDs.Open(Sample());
    // 12.5 shows with the comma from the settings; a midnight date shows without a time, while row
    // 5 at noon shows one.
    EXPECT_EQ(FDs.FieldByName("SumValue")->AsString(), QStringLiteral("12,5"));
    EXPECT_EQ(FDs.FieldByName("OperationDate")->AsString(), QStringLiteral("01.12.2011"));
    EXPECT_EQ(FDs.FieldByName("ID")->AsString(), QStringLiteral("1"));
    FDs.Last();
    EXPECT_TRUE(FDs.FieldByName("OperationDate")->AsString().startsWith(QStringLiteral("02.12.2011 12")));
    // The text "Молоко" cannot become a number, so AsInteger raises EConvertError.
    EXPECT_THROW(FDs.FieldByName("Name")->AsInteger(), EConvertError);
}

TEST_F(DataSetTest, LocateMatchesExactlyOrStays)
{
    FDs.Open(Sample());
    FDs.SetRecNo(2);
    EXPECT_TRUE(FDs.Locate("ID", 3));
    EXPECT_EQ(FDs.RecNo(), 3);
    // A miss leaves the cursor where it was, here on row 3.
    EXPECT_FALSE(FDs.Locate("ID", 42));
    EXPECT_EQ(FDs.RecNo(), 3);
    EXPECT_FALSE(FDs.Locate("Name", QStringLiteral("молоко"))) << "texts compare exactly";
    EXPECT_TRUE(FDs.Locate("name", QStringLiteral("Молоко")));
    EXPECT_EQ(FDs.RecNo(), 1);
    EXPECT_TRUE(FDs.Locate("SumValue", 7.25));
    EXPECT_EQ(FDs.RecNo(), 5);
    // A QDate matches row 2 at midnight but not row 5, which is at noon of the same day.
    EXPECT_TRUE(FDs.Locate("OperationDate", QDate(2011, 12, 2)));
    EXPECT_EQ(FDs.RecNo(), 2);
    // An invalid QVariant matches the null Name of row 4.
    EXPECT_TRUE(FDs.Locate("Name", QVariant()));
    EXPECT_EQ(FDs.RecNo(), 4);
}

TEST_F(DataSetTest, SortIsStableMultiColumnAndCaseInsensitive)
{
    FDs.Open(Sample());
    // Trace: 12.5 (rows 1, 3), 7.25 (row 5), 3.0 (row 2), null (row 4); the 12.5 tie is settled by
    // Name ASC, "Молоко" before "Хлеб".
    FDs.SetSort("SumValue DESC, Name ASC");
    EXPECT_EQ(Ids(FDs), (QList<qlonglong>{1, 3, 5, 2, 4})) << "NULLs count lowest";
    // Null date first (row 4), then the d1 rows by ID DESC (3, 1), then row 2 at d2 midnight, then
    // row 5 at d2 noon.
    FDs.SetSort("OperationDate, ID DESC");
    EXPECT_EQ(Ids(FDs), (QList<qlonglong>{4, 3, 1, 2, 5}));
    // "хлеб" and "Хлеб" tie without case and keep their order either way;
    // the C locale of the tests sorts names as Russian, Cyrillic first.
    FDs.SetSort("Name");
    // Null first, then "Молоко", then the tied "хлеб"/"Хлеб" as 2, 3, then Latin "O'Brien"; DESC
    // reverses all but the tie, which stays 2, 3.
    EXPECT_EQ(Ids(FDs), (QList<qlonglong>{4, 1, 2, 3, 5}));
    FDs.SetSort("Name DESC");
    EXPECT_EQ(Ids(FDs), (QList<qlonglong>{5, 2, 3, 1, 4}));
    // A new sort puts the cursor on the first row.
    EXPECT_EQ(FDs.RecNo(), 1);
    EXPECT_EQ(FDs.FieldByName("ID")->AsInteger(), 5);

    // A sort naming an unknown column raises and the previous sort stays in force.
    EXPECT_THROW(FDs.SetSort("Nope DESC"), EDatabaseError);
    EXPECT_EQ(FDs.Sort(), QStringLiteral("Name DESC"));
    // An empty sort brings back the order the rows were opened in.
    FDs.SetSort("");
    EXPECT_EQ(Ids(FDs), (QList<qlonglong>{1, 2, 3, 4, 5}));
}

TEST_F(DataSetTest, SortOrdersTextsInTheAlphabet)
{
    FDs.Open(Ledger({Row(1, QStringLiteral("яблоко"), 1.0, 0.0), Row(2, QStringLiteral("ёлка"), 1.0, 0.0),
                     Row(3, QStringLiteral("Ель"), 1.0, 0.0), Row(4, QStringLiteral("елка"), 1.0, 0.0),
                     Row(5, QStringLiteral("Apple"), 1.0, 0.0)}));
    FDs.SetSort("Name");
    // "ё" sorts with "е", so "ёлка" falls just after "елка" and before "Ель" (к before ь), then
    // "яблоко", with Latin last; DESC is the exact reverse.
    EXPECT_EQ(Ids(FDs), (QList<qlonglong>{4, 2, 3, 1, 5}));
    FDs.SetSort("Name DESC");
    EXPECT_EQ(Ids(FDs), (QList<qlonglong>{5, 1, 3, 2, 4}));
}

TEST_F(DataSetTest, FilterComparesTextFormsAndSurvivesOpen)
{
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    FDs.Open(Sample());
    FDs.SetRecNo(3);
    // With no filter in force, clearing one neither moves nor refreshes the cursor.
    FDs.SetFilter("");
    EXPECT_EQ(FDs.RecNo(), 3) << "switching off a filter that is not on changes nothing";

    // The filter compares text forms, so '12,5' matches the sum 12.5 under the comma separator;
    // rows 1 and 3 stay and the cursor goes to the first.
    FDs.SetFilter("SumValue = '12,5'");
    EXPECT_EQ(Ids(FDs), (QList<qlonglong>{1, 3}));
    EXPECT_EQ(FDs.RecNo(), 1);
    // A doubled quote inside the literal stands for one quote.
    FDs.SetFilter("Name = 'O''Brien'");
    EXPECT_EQ(Ids(FDs), (QList<qlonglong>{5}));
    // Text comparison keeps case: 'хлеб' matches row 2 but not "Хлеб" in row 3.
    FDs.SetFilter("Name = 'хлеб'");
    EXPECT_EQ(Ids(FDs), (QList<qlonglong>{2}));
    FDs.SetFilter("OperationDate = '" + DateToStr(EncodeDate(2011, 12, 1)) + "'");
    EXPECT_EQ(Ids(FDs), (QList<qlonglong>{1, 3}));

    FDs.SetSort("ID DESC");
    // Reopening keeps the filter and drops the sort.
    FDs.Open(Sample());
    EXPECT_EQ(Ids(FDs), (QList<qlonglong>{1, 3})) << "the filter stays, the sort goes";
    EXPECT_EQ(FDs.Sort(), QString());

    // A refused filter raises EDatabaseError and keeps the one already in force.
    EXPECT_THROW(FDs.SetFilter("Name like 'x'"), EDatabaseError);
    EXPECT_THROW(FDs.SetFilter("Nope = 'x'"), EDatabaseError);
    EXPECT_EQ(Ids(FDs), (QList<qlonglong>{1, 3})) << "a refused filter leaves the one in force";
    FDs.SetFilter("");
    EXPECT_EQ(FDs.RecordCount(), 5);
}

TEST_F(DataSetTest, SignalsFollowChangesAndMoves)
{
    // The source reports binding as DataSetChanged and forwards data and cursor changes as
    // DataChange and CurrentChanged.
    TDataSource source;
    QStringList forwarded;
    QObject::connect(&source, &TDataSource::DataSetChanged, [&] { forwarded << "bound"; });
    QObject::connect(&source, &TDataSource::DataChange, [&] { forwarded << "data"; });
    QObject::connect(&source, &TDataSource::CurrentChanged, [&] { forwarded << "scroll"; });
    source.SetDataSet(&FDs);
    EXPECT_EQ(source.DataSet(), &FDs);

    FDs.Open(Sample());
    FDs.Next();
    FDs.Last();
    FDs.Next(); // already on the last row
    FDs.SetRecNo(5);
    FDs.SetSort("Name");
    FDs.SetFilter("Name = 'нет такого'");
    // Trace: Open gives data and scroll; Next and Last give a scroll each; Next on the last row
    // and SetRecNo(5) give nothing; the sort gives data and scroll; a filter that leaves no row
    // gives data only.
    EXPECT_EQ(FEvents, (QStringList{"data", "scroll", "scroll", "scroll", "data", "scroll", "data"}));
    EXPECT_EQ(forwarded, (QStringList{"bound", "data", "scroll", "scroll", "scroll", "data", "scroll", "data"}));

    FDs.SetFilter("");
    forwarded.clear();
    {
        TDataSet other;
        // Rebinding emits bound, and after it FDs.First() is no longer forwarded; other.Open gives
        // data and scroll, and destroying other emits bound and unbinds the source.
        source.SetDataSet(&other);
        FDs.First();
        other.Open(Sample());
    }
    EXPECT_EQ(forwarded, (QStringList{"bound", "data", "scroll", "bound"}));
    EXPECT_EQ(source.DataSet(), nullptr);
}

} // namespace
