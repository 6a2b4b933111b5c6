/*
 * Checks that TNameOrder, built from a QLocale, sorts names in each locale's alphabet and behaves
 * as a strict total order. A parameterised suite shuffles each expected list in two ways and sorts
 * it with the order as std::sort's less-than predicate. A second test checks Compare for
 * antisymmetry, exact equality and transitivity over a mixed list of names. A third checks that a
 * default-made order takes the process default locale at construction, and that the C locale sorts
 * as Russian.
 */
#include "platform/NameOrder.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace
{

// One case: a locale name and its names already in the expected order.
struct TOrderCase
{
    const char *Locale;
    QStringList Sorted;
};

// Lets gtest print a failing parameter as its locale name.
void PrintTo(const TOrderCase &c, std::ostream *os)
{
    *os << c.Locale;
}

class NameOrderTest : public ::testing::TestWithParam<TOrderCase>
{
};

// Every case is sorted from the reversed and from a rotated order.
TEST_P(NameOrderTest, SortsInTheAlphabetOfTheLocale)
{
    const TNameOrder order{QLocale(QString::fromLatin1(GetParam().Locale))};
    const QStringList &expected = GetParam().Sorted;
    QStringList reversed = expected;
    std::reverse(reversed.begin(), reversed.end());
    QStringList rotated = expected;
    // Rotating by half the size moves the sixth of ten names to the front, so a sort that passes
    // on only one starting order still fails.
    std::rotate(rotated.begin(), rotated.begin() + rotated.size() / 2, rotated.end());
    for (QStringList names : {reversed, rotated}) {
        std::sort(names.begin(), names.end(), order);
        EXPECT_EQ(names, expected);
    }
}

// The name generator names each instance after its locale, such as ru_RU; gtest accepts only
// letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(
    Locales, NameOrderTest,
    ::testing::Values(
        // Ё beside Е, letter case aside; Cyrillic before Latin.
        TOrderCase{"ru_RU", {"банан", "ёж", "Елка", "Ёлка", "ёлка", "ель", "Жук", "Эхо", "яблоко", "Apple"}},
        // The C locale has no alphabet: Russian stands in.
        TOrderCase{"C", {"банан", "ёж", "Елка", "Ёлка", "ёлка", "ель", "Жук", "Эхо", "яблоко", "Apple"}},
        TOrderCase{"en_US", {"Apple", "банан", "ёж", "Елка", "ёлка", "Эхо"}},
        // Umlauts beside their vowels in German, after Z in Swedish.
        TOrderCase{"de_DE", {"Ähre", "Äpfel", "apple", "oben", "Ofen", "Öl", "Ölen", "Über", "Uhr", "Zebra", "zoo"}},
        TOrderCase{"sv_SE", {"apple", "oben", "Ofen", "Uhr", "Über", "Zebra", "zoo", "Ähre", "Äpfel", "Öl", "Ölen"}}),
    [](const ::testing::TestParamInfo<TOrderCase> &info) { return std::string(info.param.Locale); });

TEST(NameOrder, OnlyIdenticalTextsAreEqualAndTheOrderIsConsistent)
{
    const TNameOrder order{QLocale(QLocale::Russian, QLocale::Russia)};
    EXPECT_EQ(order.Compare(u"ёлка", u"ёлка"), 0);
    EXPECT_EQ(order.Compare(QString(), QString()), 0);
    // Case variants are ordered by their exact code units, never equal.
    EXPECT_LT(order.Compare(u"ЁЛКА", u"Ёлка"), 0);
    EXPECT_LT(order.Compare(u"Ёлка", u"ёлка"), 0);
    // Texts the collation ranks alike (an ignorable character) still differ.
    EXPECT_NE(order.Compare(u"ab", QStringLiteral("a\u00ADb")), 0);

    // The list mixes empty text, a space, punctuation, digits compared as text ("10" against "9"),
    // accented and Cyrillic letters, a soft hyphen and a character outside the BMP, which QString
    // holds as a surrogate pair.
    const QStringList names{"", " ", "-", "1", "10", "9", "a", "A", "á", "Б", "б", "е", "ё", "Ё", "ж", "a\u00ADb", "ab",
                            "😀", "z"};
    for (const QString &a : names)
        for (const QString &b : names) {
            // With 19 names, the inner loop makes 19 × 19 × 19 = 6859 transitivity checks.
            const int ab = order.Compare(a, b), ba = order.Compare(b, a);
            EXPECT_EQ(ab < 0, ba > 0) << a.toStdString() << " / " << b.toStdString();
            EXPECT_EQ(ab == 0, a == b) << a.toStdString() << " / " << b.toStdString();
            for (const QString &c : names) {
                // Transitivity is asserted only where both a < b and b < c hold.
                if (ab < 0 && order.Compare(b, c) < 0) {
                    EXPECT_LT(order.Compare(a, c), 0) << a.toStdString() << " < " << b.toStdString() << " < "
                                                      << c.toStdString();
                }
            }
        }
}

TEST(NameOrder, TakesTheProcessLocaleWhenMade)
{
    // The default is restored before any expectation runs, so a failure cannot leave the Swedish
    // or C default set for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    const TNameOrder swedish;
    QLocale::setDefault(QLocale::c());
    const TNameOrder c;
    QLocale::setDefault(saved);
    EXPECT_EQ(swedish.Locale().language(), QLocale::Swedish);
    EXPECT_GT(swedish.Compare(u"Öl", u"zoo"), 0);
    // Made under the C locale, the order reports Russian and ranks ё before я.
    EXPECT_EQ(c.Locale().language(), QLocale::Russian);
    EXPECT_LT(c.Compare(u"ёлка", u"яблоко"), 0);
}

} // namespace
