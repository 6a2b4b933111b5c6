#pragma once

#include "db/DBEngine.Backup.h"

#include <QDateTime>
#include <QString>
#include <vector>

struct sqlite3;

// An upgrade refused or failed; the message names the file and the reason and
// says that the file was left as it was.
class EUpgradeError : public Exception
{
public:
    using Exception::Exception;
};

// One step of the schema: turns a database of version `From` into version
// From + 1. It runs inside the upgrade's transaction with foreign keys off,
// raises EDatabaseError on failure, and must keep every row and ID. It must
// also take a file that has its change already: a file rebuilt from a text
// dump by a standard tool has lost its version and reads as version 1.
struct TSchemaStep
{
    int From;
    void (*Run)(sqlite3 *db);
};

// The steps in order, one for each version from 1 up to c_SchemaVersion - 1.
// A new schema version appends its step to this list.
const std::vector<TSchemaStep> &SchemaSteps();

// Leads the open database `db` from its schema version to c_SchemaVersion in
// one write transaction: foreign keys off around it, each step, the new
// version, a foreign-key check (no broken link may appear that was not there
// before), commit. A current file is left alone. Raises EUpgradeError for a
// newer file and EDatabaseError with the engine's text on failure, rolled
// back. `progress` hears (steps done, steps in all) after each step and may
// stop before the commit (EBackupCancelled, rolled back). Returns the
// version found.
int UpgradeSchema(sqlite3 *db, const TCopyProgress &progress = {});

// The check every entry point makes before it opens the program's database.
// A missing file, one that is no SQLite database or lacks the program's
// tables, and a current one are left alone (opening them says what is wrong);
// a newer one is refused with EUpgradeError and not touched. An older one is
// first copied into its backups folder (MakeBackup, named after `now`), then
// upgraded by UpgradeSchema; a failure of either raises EUpgradeError with the
// reason, the file as it was. Returns the path of the copy, empty when nothing
// was upgraded. `progress` hears per mille of the copy (first half) and the
// steps (second half); stopping it raises EBackupCancelled, the file unchanged.
QString UpgradeDatabaseFile(const QString &path, const QDateTime &now, const TCopyProgress &progress = {});

// Upgrades a private copy (a backup about to be restored) in place, with no
// copy of its own; a current copy is left alone. Raises EUpgradeError.
void UpgradeDatabaseCopy(const QString &path);
