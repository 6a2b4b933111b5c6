#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>

enum class TFieldType { Unknown, Integer, Float, String, DateTime };

// A fully fetched result: column names and types, rows of values.
// Integer cells hold qlonglong, Float double, String QString, DateTime a
// TDateTime (double); NULL cells are invalid QVariants.
// A column's type comes from its declared type (DATE/DATETIME, INTEGER,
// REAL/NUMERIC, TEXT); a column of an expression takes it from its values:
// any real makes Float, else integers Integer, else texts that are all ISO
// days or moments DateTime (a date literal selected as a value), else String.
struct TRowSet
{
    QStringList ColumnNames;
    QVector<TFieldType> ColumnTypes;
    QVector<QVector<QVariant>> Rows;
};
