#pragma once

struct sqlite3;

// The bin: journal records deleted by the user, each kept with the names of the
// entries it pointed to, its tag links and the moment of its deletion, until
// it is restored, purged or the bin is emptied. One table per journal with the
// journal's columns, so the journals' own statements never see the bin; plain
// SQLite types only, so the tables read well in any SQLite tool.
extern const char c_sqlBinSchema[];

// Creates the bin tables when missing, inside a savepoint: works on its own and
// inside an open transaction, and a failure leaves nothing of it. Raises
// EDatabaseError with the engine's text.
void CreateBinTables(sqlite3 *db);
