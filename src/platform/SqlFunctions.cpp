/*
 * Supplies the SQL functions and collation that RegisterSqlFunctions installs on a handle. like()
 * case-folds pattern and text, compiles the pattern into TLikeItem entries, matches with a single
 * backtracking point, and keeps the compiled form as auxiliary data of the pattern argument so it
 * is reused while the pattern is unchanged. The name collation compares through a TNameOrder that
 * SQLite owns from registration until it drops the collation and calls DeleteNameOrder.
 */
#include "platform/SqlFunctions.h"

#include "platform/Exception.h"
#include "platform/NameOrder.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace
{

// ---- name collation --------------------------------------------------------

// The collation's state: the order of the locale taken when it was registered.
int CompareNames(void *order, int na, const void *va, int nb, const void *vb)
{
    // Byte-equal texts are equal without decoding; otherwise both are decoded from UTF-8 and
    // TNameOrder decides.
    if (na == nb && std::memcmp(va, vb, size_t(na)) == 0)
        return 0;
    const QString a = QString::fromUtf8(static_cast<const char *>(va), na);
    const QString b = QString::fromUtf8(static_cast<const char *>(vb), nb);
    return static_cast<const TNameOrder *>(order)->Compare(a, b);
}

void DeleteNameOrder(void *order)
{
    delete static_cast<TNameOrder *>(order);
}

// ---- like() with Unicode case folding --------------------------------------

// One element of a compiled pattern: % (any run), _ (any one character), a
// literal character, or a bracketed set [abc], [a-z], [!abc].
struct TLikeItem
{
    // Any is handled by MatchPattern itself, so Matches returns false for it.
    enum Kind { Any, One, Literal, Set } kind = Literal;
    char16_t ch = 0;
    bool negated = false;
    // Inclusive code-unit ranges; a single member is a range from itself to itself.
    std::vector<std::pair<char16_t, char16_t>> ranges;

    bool Matches(char16_t c) const
    {
        switch (kind) {
        case One:
            return true;
        case Literal:
            return c == ch;
        case Set: {
            bool in = false;
            for (const auto &r : ranges)
                if (c >= r.first && c <= r.second) {
                    in = true;
                    break;
                }
            return in != negated;
        }
        case Any:
            break;
        }
        return false;
    }
};

struct TLikePattern
{
    // The raw pattern bytes and escape that items came from, compared on each call to decide
    // whether the cached form still fits.
    QByteArray source;
    char16_t escape = 0;
    bool hasEscape = false;
    std::vector<TLikeItem> items;
};

// Expects a pattern already case-folded, so its literals and sets meet folded text. Runs of %
// collapse into one Any, an escape makes the next character literal (at the very end the escape
// itself is literal), and a [ with no later ] is a literal bracket.
void CompilePattern(const QString &folded, bool hasEscape, char16_t escape, std::vector<TLikeItem> &items)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(folded.utf16());
    const qsizetype n = folded.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        TLikeItem item;
        item.kind = TLikeItem::Literal;
        if (hasEscape && c == escape) {
            item.ch = i + 1 < n ? p[++i] : c;
        } else if (c == u'%') {
            if (!items.empty() && items.back().kind == TLikeItem::Any)
                continue;
            item.kind = TLikeItem::Any;
        } else if (c == u'_') {
            item.kind = TLikeItem::One;
        } else if (c == u'[') {
            // The first character after "[" (or "[!") belongs to the set even
            // when it is "]", so "[]]" and "[[]" match a bracket.
            qsizetype start = i + 1;
            bool negated = false;
            // ! negates only when something other than ] follows it, so [!] is a set holding just
            // !.
            if (start + 1 < n && p[start] == u'!' && p[start + 1] != u']') {
                negated = true;
                ++start;
            }
            qsizetype close = -1;
            // The search starts one past the first set character, which is why a leading ] does
            // not close the set.
            for (qsizetype j = start + 1; j < n; ++j)
                if (p[j] == u']') {
                    close = j;
                    break;
                }
            if (close < 0) {
                item.ch = c;
            } else {
                item.kind = TLikeItem::Set;
                item.negated = negated;
                for (qsizetype j = start; j < close; ++j) {
                    // A - between two characters makes a range with ends in either order, so [z-a]
                    // equals [a-z]; a - first or last, as in [a-], is a plain member.
                    if (j + 2 < close && p[j + 1] == u'-') {
                        item.ranges.emplace_back(std::min(p[j], p[j + 2]), std::max(p[j], p[j + 2]));
                        j += 2;
                    } else {
                        item.ranges.emplace_back(p[j], p[j]);
                    }
                }
                i = close;
            }
        } else {
            item.ch = c;
        }
        items.push_back(std::move(item));
    }
}

// Iterative wildcard matching: every item but % consumes exactly one character,
// so backtracking to the last % is enough (linear per % position).
bool MatchPattern(const std::vector<TLikeItem> &items, const QString &text)
{
    const char16_t *t = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    const size_t m = items.size();
    size_t pi = 0;
    qsizetype ti = 0;
    size_t starItem = size_t(-1);
    qsizetype starText = 0;
    // Each step reads one UTF-16 code unit. Trace of a%c on abc: a matches, % records item 1 at
    // text 1, c fails on b, so matching resumes at item 2 from text 2 and c matches.
    while (ti < n) {
        if (pi < m && items[pi].kind == TLikeItem::Any) {
            starItem = pi++;
            starText = ti;
        } else if (pi < m && items[pi].Matches(t[ti])) {
            ++pi;
            ++ti;
        } else if (starItem != size_t(-1)) {
            pi = starItem + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    // Trailing % items match the empty rest, so an empty text matches only an empty or all-%
    // pattern.
    while (pi < m && items[pi].kind == TLikeItem::Any)
        ++pi;
    return pi == m;
}

void DeletePattern(void *p)
{
    delete static_cast<TLikePattern *>(p);
}

// like(pattern, text[, escape]): X LIKE Y [ESCAPE Z] calls like(Y, X[, Z]).
void LikeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A NULL pattern, text or escape makes the result NULL, as SQL's LIKE does.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    const auto *pat = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int patBytes = sqlite3_value_bytes(argv[0]);
    // sqlite3_limit with -1 reads the current limit without changing it; the length is counted in
    // UTF-8 bytes.
    if (patBytes > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "Слишком длинный шаблон LIKE", -1);
        return;
    }
    bool hasEscape = false;
    char16_t escape = 0;
    if (argc == 3) {
        const QString e = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[2])),
                                            sqlite3_value_bytes(argv[2]))
                              .toCaseFolded();
        // The escape is folded before the check, so a character whose folding yields more than one
        // code unit is refused too.
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "После ESCAPE должен стоять ровно один символ", -1);
            return;
        }
        hasEscape = true;
        escape = e.at(0).unicode();
    }

    // Kept as auxiliary data of argument 0, a constant pattern is compiled once for all rows of a
    // statement.
    auto *compiled = static_cast<TLikePattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!compiled || compiled->source.size() != patBytes || compiled->hasEscape != hasEscape ||
        compiled->escape != escape || std::memcmp(compiled->source.constData(), pat, size_t(patBytes)) != 0) {
        auto fresh = std::make_unique<TLikePattern>();
        fresh->source = QByteArray(pat, patBytes);
        fresh->hasEscape = hasEscape;
        fresh->escape = escape;
        CompilePattern(QString::fromUtf8(pat, patBytes).toCaseFolded(), hasEscape, escape, fresh->items);
        compiled = fresh.get();
        // SQLite takes ownership and frees it with DeletePattern, possibly at once; the check
        // below compares only the pointer.
        sqlite3_set_auxdata(ctx, 0, fresh.release(), DeletePattern);
        // SQLite may drop the auxiliary data at once; then the pattern is gone too.
        if (sqlite3_get_auxdata(ctx, 0) != compiled) {
            // This row is matched from a throw-away compile; the next call tries to cache again.
            TLikePattern local;
            local.hasEscape = hasEscape;
            local.escape = escape;
            CompilePattern(QString::fromUtf8(pat, patBytes).toCaseFolded(), hasEscape, escape, local.items);
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])),
                                                   sqlite3_value_bytes(argv[1]))
                                     .toCaseFolded();
            sqlite3_result_int(ctx, MatchPattern(local.items, text) ? 1 : 0);
            return;
        }
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])),
                                           sqlite3_value_bytes(argv[1]))
                             .toCaseFolded();
    sqlite3_result_int(ctx, MatchPattern(compiled->items, text) ? 1 : 0);
}

} // namespace

void RegisterSqlFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Registering like with two and three arguments replaces SQLite's built-in LIKE on this
    // handle.
    if (sqlite3_create_function_v2(db, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    // SQLite owns the order once registered; a failed registration leaves it to us.
    auto order = std::make_unique<TNameOrder>();
    // The TNameOrder built here takes QLocale() as it is at this call, so a later change of the
    // default locale does not reach this handle.
    if (sqlite3_create_collation_v2(db, c_nameCollation, SQLITE_UTF8, order.get(), CompareNames, DeleteNameOrder) !=
        SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    // Released only after success, once DeleteNameOrder belongs to SQLite.
    order.release();
}
