/*
 * Orders list names by the given locale's collator with letter case ignored, using the Russian
 * alphabet for the C locale.
 */
#include "platform/NameOrder.h"

QLocale TNameOrder::AlphabetLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::Russian, QLocale::Russia);
    return locale;
}

TNameOrder::TNameOrder(const QLocale &locale) : FCollator(AlphabetLocale(locale))
{
    FCollator.setCaseSensitivity(Qt::CaseInsensitive);
    FCollator.setNumericMode(false);
    FCollator.setIgnorePunctuation(false);
}

int TNameOrder::Compare(QStringView a, QStringView b) const
{
    if (a == b)
        return 0;
    const int c = FCollator.compare(a, b);
    if (c != 0)
        return c < 0 ? -1 : 1;
    // For texts the collator ranks equal, case-folded and then exact code-unit order break the
    // tie, so only identical texts give 0.
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0 ? -1 : 1;
    const int exact = a.compare(b, Qt::CaseSensitive);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}
