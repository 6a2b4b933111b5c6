#pragma once

#include <QString>

struct sqlite3;
class TSqlConnection;

// Runs the statements of `sql` on `db`; raises EDatabaseError with the engine's text.
void ExecScript(sqlite3 *db, const char *sql);

// Creates the program's tables of schema version c_SchemaVersion with their
// keys, relations and indexes on an empty database and writes the version in
// `PRAGMA user_version`. The schema names no collation, function or virtual
// table of the program's own, so standard SQLite tools read and change the
// file as it is. Raises EDatabaseError with the engine's text; the schema is
// created in one transaction, so a failure leaves nothing behind.
void CreateSchema(sqlite3 *db);
void CreateSchema(TSqlConnection &connection);

// Makes a new SQLite database file at `path` holding the schema (the folder
// is created when missing). Never touches an existing file: raises Exception
// naming the file when it already exists. On failure no file is left behind.
void CreateDatabaseFile(const QString &path);

// The newest schema version this program knows, written in `PRAGMA user_version`.
// Version 1 declared the list names COLLATE NAMECASE; version 2 names no
// collation of the program's; version 3 adds the bin and the FITIDs of imported
// statement operations. A new version appends its step to the upgrade
// list in DBEngine.Upgrade.cpp and changes the schema here alike.
inline constexpr int c_SchemaVersion = 3;
