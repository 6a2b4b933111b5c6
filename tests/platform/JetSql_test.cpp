/*
 * Table-driven tests for TranslateJetSql, which turns Jet-dialect SQL text into SQLite text or
 * raises EDatabaseError. Each TCase pairs a name, an input and the exact expected output; each
 * TRefusal pairs an input with a piece of the expected error message. The Name fields become gtest
 * test names, so each must be unique and usable as an identifier. The cases cover quoting, #date#
 * literals, DatePart, @@identity, parenthesised union all members and the NAMECASE collation added
 * to a column named Name where its order matters, while literals, comments and brackets pass
 * untouched.
 */
#include "platform/Exception.h"
#include "platform/JetSql.h"

#include <gtest/gtest.h>

namespace
{

struct TCase
{
    const char *Name;
    const char *Jet;
    const char *Sqlite;
};

// Makes gtest label a case by its name instead of its raw fields.
void PrintTo(const TCase &c, std::ostream *os)
{
    *os << c.Name;
}

class JetTranslation : public ::testing::TestWithParam<TCase>
{
};

TEST_P(JetTranslation, Translates)
{
    const TCase &c = GetParam();
    // Comparing std::string values lets gtest print both texts in a failure.
    EXPECT_EQ(TranslateJetSql(QString::fromUtf8(c.Jet)).toStdString(), std::string(c.Sqlite));
}

// Trace for the doubled quotes: "a""b'c" holds a"b'c, which single-quoted doubles the ' to give
// 'a"b''c'; the quotes-only case holds "''" and becomes '"''''"'.
const TCase c_cases[] = {
    {"PlainTextUnchanged", "select * from Incomes where ID = 5", "select * from Incomes where ID = 5"},
    {"DoubledDoubleQuoteAndSingleQuote", R"(insert into T(Name) values("a""b'c"))", R"(insert into T(Name) values('a"b''c'))"},
    {"LiteralKeepsSpecialCharacters", "select id from T where Name like \"Кафе #1/2/2011# 100% _x_ ; union all (select\nвторая\"",
     "select id from T where Name like 'Кафе #1/2/2011# 100% _x_ ; union all (select\nвторая'"},
    {"EmptyDoubleQuoted", R"(update T set Name = "" where ID = 1)", R"(update T set Name = '' where ID = 1)"},
    {"OnlyQuotesInside", R"(select """''""")", R"(select '"''''"')"},
    {"SingleQuotedLiteralUntouched", R"(select 'it''s "x" #1/1/2000# @@identity' from T)",
     R"(select 'it''s "x" #1/1/2000# @@identity' from T)"},
    {"CommentsUntouched", "select 1 -- \"x\" #bad#\n, 2 /* \"y\"; */", "select 1 -- \"x\" #bad#\n, 2 /* \"y\"; */"},
    {"BracketIdentifierUntouched", R"(select [a "b] from T)", R"(select [a "b] from T)"},
    {"DateLiteral", "where d >= #12/1/2011# and d <= #1/5/2012#", "where d >= '2011-12-01' and d <= '2012-01-05'"},
    {"DateLiteralEndOfYear", "select #12/31/2011# as OperationDate", "select '2011-12-31' as OperationDate"},
    {"DateLiteralWithTime", "values(#12/31/2011 7:05:09#)", "values('2011-12-31 07:05:09')"},
    {"DateLiteralMidnightIsADay", "values(#2/29/2012 0:00:00#)", "values('2012-02-29')"},
    {"DateLiteralPm", "values(#1/5/2012 1:30 PM#)", "values('2012-01-05 13:30:00')"},
    {"DateLiteralIso", "values(#2011-12-01#)", "values('2011-12-01')"},
    {"DatePartYearAndMonth", R"(select DatePart("yyyy", e.OperationDate) as g, datepart("m",e.OperationDate) from Expenses e)",
     "select CAST(strftime('%Y', e.OperationDate) AS INTEGER) as g, CAST(strftime('%m',e.OperationDate) AS INTEGER) from Expenses e"},
    {"DatePartOfAnExpression", R"(select DatePart("m", IIF(x, #1/2/2012#, (d))) from T)",
     "select CAST(strftime('%m', IIF(x, '2012-01-02', (d))) AS INTEGER) from T"},
    {"Identity", "select @@identity", "select last_insert_rowid()"},
    {"IdentityAnyCase", "SELECT @@IDENTITY", "SELECT last_insert_rowid()"},
    {"UnionAllMember", "select 1 union all (select 2)", "select 1 union all select * from (select 2)"},
    {"UnionAllMemberWithOrderBy", "select a from t union all (select b from u order by b )",
     "select a from t union all select * from (select b from u order by b )"},
    {"UnionAllFirstMember", "(select 1) union all (select 2)", "select * from (select 1) union all select * from (select 2)"},
    {"UnionAllNestedMembers", "select * from ((select 1) union all (select 2)) x",
     "select * from (select * from (select 1) union all select * from (select 2)) x"},
    {"DerivedTableUntouched", "select * from (select 1 union all select 2) t where id in (select 1)",
     "select * from (select 1 union all select 2) t where id in (select 1)"},
    {"ScalarSubqueryUntouched", "select all (select 1) union all select 2", "select all (select 1) union all select 2"},
    {"DialectPassesAsIs",
     "select IIF(Planned = 0, SumValue, 0), - SumValue, -Sum(x), SUM(a), sum(b), avg(c) from T where d between 1 and 2 and "
     "ct.id in (1,3) order by 5",
     "select IIF(Planned = 0, SumValue, 0), - SumValue, -Sum(x), SUM(a), sum(b), avg(c) from T where d between 1 and 2 and "
     "ct.id in (1,3) order by 5"},
    {"TrailingSemicolon", "select 1;", "select 1;"},
    // The name collation: where a list name's order matters, and nowhere else.
    {"NameOrderTerm", "select * from Tags order by Name", "select * from Tags order by Name COLLATE NAMECASE"},
    {"NameOrderTermsQualifiedWithDirection", "select * from T t order by t.name desc, ID, ct.NAME asc nulls last",
     "select * from T t order by t.name COLLATE NAMECASE desc, ID, ct.NAME COLLATE NAMECASE asc nulls last"},
    {"NameOrderTermInAUnionMember",
     "select a from t union all (select Name from u order by u.Name)",
     "select a from t union all select * from (select Name from u order by u.Name COLLATE NAMECASE)"},
    {"NameOrderTermInAWindow", "select row_number() over (order by Name) from T",
     "select row_number() over (order by Name COLLATE NAMECASE) from T"},
    {"NameOrderTermBeforeLimit", "select Name from T order by Name limit 3",
     "select Name from T order by Name COLLATE NAMECASE limit 3"},
    {"NameRangeComparisons", "select * from T where Name > 'а' and t.Name <= \"я\" and Name between 'б' and 'в'",
     "select * from T where Name COLLATE NAMECASE > 'а' and t.Name COLLATE NAMECASE <= 'я' and Name COLLATE NAMECASE between 'б' and 'в'"},
    {"NameRightOfAComparison", "select * from T where 'м' >= Name", "select * from T where 'м' >= Name COLLATE NAMECASE"},
    {"NameMinAndMax", "select min(Name), max(t.Name) from T t", "select min(Name COLLATE NAMECASE), max(t.Name COLLATE NAMECASE) from T t"},
    {"NameWhereOrderDoesNotMatter",
     "select Name, t.Name as TagName, count(*) as Name from T t where Name = 'x' and Name <> 'y' and Name in ('z') "
     "and Name like 'a%' group by Name order by Name || '', lower(Name), 2",
     "select Name, t.Name as TagName, count(*) as Name from T t where Name = 'x' and Name <> 'y' and Name in ('z') "
     "and Name like 'a%' group by Name order by Name || '', lower(Name), 2"},
    {"NameInWritesUntouched", R"(update T set Name = "a" where ID = 1)", "update T set Name = 'a' where ID = 1"},
    {"NameInAnInsertUntouched", R"(insert into T(Name) values("a"))", "insert into T(Name) values('a')"},
    {"NameWithItsOwnCollation", "select * from T order by Name collate nocase", "select * from T order by Name collate nocase"},
    {"NameAsQualifierOrFunctionUntouched", "select Name.x, name(y) from T order by Name.x, name(y)",
     "select Name.x, name(y) from T order by Name.x, name(y)"},
    {"NameInLiteralsAndBracketsUntouched", "select * from T order by [Name], 'Name'", "select * from T order by [Name], 'Name'"},
    {"NameInSchemaStatementsUntouched", "create view V as select Name from T order by Name",
     "create view V as select Name from T order by Name"},
    {"NameInAnIndexUntouched", "CREATE INDEX IX ON T(Name)", "CREATE INDEX IX ON T(Name)"},
    {"TrailingSemicolonsAndBlanks", "select 1 ; ;\n ", "select 1 ; ;\n "},
};

// The test name suffix is the case's Name field.
INSTANTIATE_TEST_SUITE_P(Cases, JetTranslation, ::testing::ValuesIn(c_cases),
                         [](const ::testing::TestParamInfo<TCase> &info) { return std::string(info.param.Name); });

struct TRefusal
{
    const char *Name;
    const char *Jet;
    const char *MessagePart;
};

void PrintTo(const TRefusal &c, std::ostream *os)
{
    *os << c.Name;
}

class JetRefusal : public ::testing::TestWithParam<TRefusal>
{
};

TEST_P(JetRefusal, RaisesDatabaseError)
{
    const TRefusal &c = GetParam();
    try {
        TranslateJetSql(QString::fromUtf8(c.Jet));
        ADD_FAILURE() << "accepted: " << c.Jet;
    } catch (const EDatabaseError &e) {
        // Only a part of the message is checked, so it may carry more context around it.
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.MessagePart))) << e.Message().toStdString();
    }
}

// A second statement is refused even after repeated semicolons or a comment; #bdate#, 30 February
// 2011, month 13 and a lone # are not date literals; the "ww" DatePart interval, unterminated text
// and case_sensitive_like are refused too.
const TRefusal c_refusals[] = {
    {"SecondStatement", "select 1; select 2", "more than one statement"},
    {"SecondStatementAfterSemicolons", "delete from T where ID = 1;; drop table T", "more than one statement"},
    {"SecondStatementAfterComment", "select 1; -- x\n delete from T", "more than one statement"},
    {"Placeholder", "select * from T where d >= #bdate#", "Invalid date literal #bdate#"},
    {"ImpossibleDay", "select #2/30/2011#", "Invalid date literal #2/30/2011#"},
    {"ImpossibleMonth", "select #13/1/2011#", "Invalid date literal"},
    {"LoneHash", "select 1 # 2", "Invalid date literal"},
    {"DatePartWeek", R"(select DatePart("ww", d) from T)", "DatePart"},
    {"UnterminatedText", R"(select "abc)", "Unterminated"},
    {"CaseSensitiveLike", "PRAGMA case_sensitive_like = 1", "case_sensitive_like"},
};

INSTANTIATE_TEST_SUITE_P(Cases, JetRefusal, ::testing::ValuesIn(c_refusals),
                         [](const ::testing::TestParamInfo<TRefusal> &info) { return std::string(info.param.Name); });

} // namespace
