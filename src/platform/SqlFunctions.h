#pragma once

struct sqlite3;

// The name collation's registered name; statements that order or compare
// names say "COLLATE NAMECASE".
inline constexpr char c_nameCollation[] = "NAMECASE";

// Registers on `db` the program's SQL functions: like() with two and with
// three arguments (X LIKE Y [ESCAPE Z] calls like(Y, X[, Z])), which matches
// with Unicode case folding and the wildcards % and _ and the sets [abc],
// [a-z] and [!abc]; and the name collation, which orders as TNameOrder does in
// the locale of this call. Raises EDatabaseError with the engine's text.
void RegisterSqlFunctions(sqlite3 *db);
