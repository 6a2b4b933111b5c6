#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Lists of rows print one row a line in test failures.
inline void PrintTo(const QStringList &rows, std::ostream *os)
{
    *os << "\n" << rows.join(QLatin1Char('\n')).toStdString();
}

// Files of the program's database as earlier versions made them, and what a
// test compares before and after a change of the file.

// The SQL text of a demo database of schema version 1 (list names declared
// COLLATE NAMECASE), thinned to a few hundred operations.
QString SchemaV1Fixture();
// Makes the database file `path` (it must not exist) from SchemaV1Fixture().
// Raises Exception on failure.
void CreateSchemaV1Database(const QString &path);

// Every row of every table of the file (sqlite_sequence included), in table
// name and rowid order, values with their storage class; read with plain
// SQLite, no function or collation of the program's.
QStringList EveryRow(const QString &path);

// The rows the program's statements read from the file through its engine,
// as the lists, journals, tag lists, reports and charts run them over all
// time, planned operations included.
QStringList ProgramReports(const QString &path);

// The file's schema: type, name and SQL of every object, the quotes SQLite
// puts round a renamed table's name left out.
QStringList SchemaOf(const QString &path);
