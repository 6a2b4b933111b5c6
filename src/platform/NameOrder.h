#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringView>

// The order of names in the user's alphabet: the Unicode collation of a
// locale (ICU through QCollator), letter case aside. The C and POSIX locales,
// which have no alphabet of their own, collate as Russian. Names the
// collation ranks alike are ordered by their case-folded code units, then by
// their exact code units, so the order is total and only identical texts
// compare equal. An object is used from one thread at a time.
class TNameOrder
{
public:
    // Orders by the alphabet of `locale` (by default the process's locale).
    explicit TNameOrder(const QLocale &locale = QLocale());

    // Negative, zero or positive as `a` sorts before, with or after `b`.
    int Compare(QStringView a, QStringView b) const;
    bool operator()(QStringView a, QStringView b) const { return Compare(a, b) < 0; }

    // The locale whose alphabet is used.
    QLocale Locale() const { return FCollator.locale(); }

    // `locale`, or Russian in place of the C and POSIX locales.
    static QLocale AlphabetLocale(const QLocale &locale);

private:
    QCollator FCollator;
};
