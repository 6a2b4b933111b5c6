#pragma once

#include <QString>

// The collation the engine registers on every connection for list names: the
// user's alphabet, letter case aside, ties broken by the exact text (so under
// it "=" still compares exact texts). Statements name it; the schema never does.
inline constexpr const char *c_NameCollation = "NAMECASE";

// Translates one statement of the Jet dialect the program writes into SQLite,
// in one pass over the text:
// - #m/d/yyyy# (also #yyyy-m-d#, optionally with a time "h:mm[:ss] [AM|PM]")
//   becomes 'yyyy-mm-dd', with ' HH:MM:SS' only when the time is not midnight;
// - a double-quoted text becomes a single-quoted literal (a doubled double
//   quote inside stands for one, a single quote inside is doubled);
// - DatePart("yyyy"|"q"|"m"|"d"|"h"|"n"|"s", x) becomes an integer taken from
//   the ISO text of x;
// - @@identity becomes last_insert_rowid(), the connection's last insert;
// - a parenthesised select that is a member of a compound select (union all)
//   becomes select * from (select ...), keeping its own order by;
// - a column reference `Name` or `t.Name` (any letter case, not bracketed)
//   gets " COLLATE NAMECASE" where its order matters: as a whole ORDER BY term
//   (before ASC/DESC/NULLS, never where a COLLATE is written already), as an
//   operand of <, <=, >, >= or the left one of BETWEEN, and as the sole
//   argument of min() or max(). Equality, IN, DISTINCT, GROUP BY and LIKE need
//   no collation (the name collation's equality is exact), an ORDER BY by
//   position or by another expression gets none, and neither does a CREATE,
//   ALTER or DROP statement.
// Everything else passes unchanged, character for character; single-quoted
// literals, [names] and comments are never touched.
// Raises EDatabaseError for a text holding a second statement after the first
// (trailing ";" alone are fine), for an invalid date literal (a placeholder
// like #bdate# left in the text included), an unsupported DatePart interval, an
// unterminated double-quoted text and PRAGMA case_sensitive_like.
QString TranslateJetSql(const QString &jetSql);
