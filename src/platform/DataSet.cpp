/*
 * Provides an in-memory table with a current row, over a shared TRowSet of column names, column
 * types and rows. FVisible lists, in display order, the indices of the rows that pass the filter,
 * sorted by the sort keys. Rebuild recomputes it and Reset puts the cursor back on its first
 * entry, so Open, SetSort and SetFilter each end with Rebuild then Reset. Each TField holds its
 * column index and reads through CurrentValue, which maps FCurrent through FVisible. DataChanged
 * marks new content, and AfterScroll marks a move of the current row.
 */
#include "platform/DataSet.h"

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/NameOrder.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace
{

// CurrentValue returns a reference, so a missing cell needs an object that lives for the whole
// program.
const QVariant c_null;

bool IsIntegral(int typeId)
{
    // Bool counts as integral, so a true cell reads as 1 and prints as "1".
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool IsNumeric(int typeId)
{
    return IsIntegral(typeId) || typeId == QMetaType::Double || typeId == QMetaType::Float;
}

QString CellText(const QVariant &v, TFieldType type)
{
    // NULL shows as empty text. On a DateTime column a number is the stored date-time value and is
    // formatted as such. Integers print without a fraction, so 7 stays "7".
    if (v.isNull())
        return QString();
    const int t = v.typeId();
    if (t == QMetaType::QString)
        return v.toString();
    if (type == TFieldType::DateTime && IsNumeric(t))
        return DateTimeToStr(v.toDouble());
    if (IsIntegral(t))
        return QString::number(v.toLongLong());
    if (t == QMetaType::Double || t == QMetaType::Float)
        return FloatToStr(v.toDouble());
    return v.toString();
}

// Sort key of one cell: NULLs first, then numbers, then texts in name order
// (a text's number is its rank among the column's distinct texts).
struct TKey
{
    int Class = 0; // 0 NULL, 1 number, 2 text
    double Number = 0;
};

int CompareKeys(const TKey &a, const TKey &b)
{
    // The class decides first, so every NULL sorts before every number and every number before
    // every text, whatever their values.
    if (a.Class != b.Class)
        return a.Class < b.Class ? -1 : 1;
    return a.Number < b.Number ? -1 : (a.Number > b.Number ? 1 : 0);
}

// Keys of one column over `rows`. Each distinct text is ranked once, so a
// column of repeated names costs one collation per name, not per row.
std::vector<TKey> MakeKeys(const QVector<QVector<QVariant>> &all, const std::vector<int> &rows, int field,
                           const TNameOrder &order)
{
    std::vector<TKey> keys(rows.size());
    QHash<QString, qsizetype> distinct;
    std::vector<QString> texts;
    std::vector<size_t> textRows;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QVector<QVariant> &row = all.at(rows[i]);
        // A missing or NULL cell keeps the default key, class 0.
        if (field >= row.size() || row.at(field).isNull())
            continue;
        const QVariant &v = row.at(field);
        if (IsNumeric(v.typeId())) {
            keys[i] = TKey{1, v.toDouble()};
            continue;
        }
        const QString text = v.toString();
        auto it = distinct.find(text);
        if (it == distinct.end()) {
            it = distinct.insert(text, qsizetype(texts.size()));
            texts.push_back(text);
        }
        // Until the ranks are known, Number holds the text's index in texts; the last loop swaps
        // it for the rank.
        keys[i] = TKey{2, double(it.value())};
        textRows.push_back(i);
    }
    if (texts.empty())
        return keys;
    std::vector<qsizetype> byName(texts.size());
    for (size_t t = 0; t < texts.size(); ++t)
        byName[t] = qsizetype(t);
    std::sort(byName.begin(), byName.end(),
              [&](qsizetype a, qsizetype b) { return order.Compare(texts[size_t(a)], texts[size_t(b)]) < 0; });
    // Texts that differ in letter case only share a rank, so they keep their order.
    std::vector<double> rank(texts.size());
    double current = 0;
    // If the order puts "apple", "Apple", "pear" in that sequence, their ranks are 0, 0 and 1.
    for (size_t r = 0; r < byName.size(); ++r) {
        const QString &text = texts[size_t(byName[r])];
        if (r > 0 && text.compare(texts[size_t(byName[r - 1])], Qt::CaseInsensitive) != 0)
            ++current;
        rank[size_t(byName[r])] = current;
    }
    for (const size_t i : textRows)
        keys[i].Number = rank[size_t(keys[i].Number)];
    return keys;
}

QString Unbracket(QString name)
{
    name = name.trimmed();
    // " [Due Date] " becomes "Due Date"; a name without brackets is only trimmed.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2).trimmed();
    return name;
}

// "Field = 'text'" with '' standing for one quote; the value may also be
// written without quotes (a number). False for anything else.
bool ParseFilter(const QString &expression, QString &field, QString &value)
{
    const qsizetype eq = expression.indexOf(QLatin1Char('='));
    // No "=" at all, or one at the very start, leaves no field name.
    if (eq <= 0)
        return false;
    field = Unbracket(expression.left(eq));
    if (field.isEmpty())
        return false;
    const QString rest = expression.mid(eq + 1).trimmed();
    if (rest.startsWith(QLatin1Char('\''))) {
        value.clear();
        qsizetype i = 1;
        for (; i < rest.size(); ++i) {
            if (rest.at(i) == QLatin1Char('\'')) {
                if (i + 1 < rest.size() && rest.at(i + 1) == QLatin1Char('\'')) {
                    value.append(QLatin1Char('\''));
                    ++i;
                    continue;
                }
                break;
            }
            value.append(rest.at(i));
        }
        // True only when the loop stopped on a closing quote that is the last character. "Name =
        // 'O''Brien'" gives O'Brien, while a missing closing quote or text after it fails.
        return i == rest.size() - 1;
    }
    // An unquoted value must be a single word with no quote, such as 42.
    if (rest.isEmpty() || rest.contains(QLatin1Char(' ')) || rest.contains(QLatin1Char('\'')))
        return false;
    value = rest;
    return true;
}

bool ValuesEqual(const QVariant &cell, const QVariant &value)
{
    // NULL equals only NULL.
    if (cell.isNull() || value.isNull())
        return cell.isNull() && value.isNull();
    const int ct = cell.typeId();
    int vt = value.typeId();
    QVariant v = value;
    // Dates and date-times become the numeric TDateTime, so they compare with numeric cells.
    if (vt == QMetaType::QDate) {
        v = FromQDate(value.toDate());
        vt = QMetaType::Double;
    } else if (vt == QMetaType::QDateTime) {
        v = FromQDateTime(value.toDateTime());
        vt = QMetaType::Double;
    }
    if (IsNumeric(ct) && IsNumeric(vt)) {
        // Two integers compare as 64-bit values, so large IDs are not rounded through double.
        if (IsIntegral(ct) && IsIntegral(vt))
            return cell.toLongLong() == v.toLongLong();
        return cell.toDouble() == v.toDouble();
    }
    if (ct == QMetaType::QString && vt == QMetaType::QString)
        return cell.toString() == v.toString();
    // A number against a text: equal when the text is that number.
    bool ok = false;
    if (IsNumeric(ct)) {
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok && d == cell.toDouble();
    }
    if (IsNumeric(vt)) {
        const double d = cell.toString().trimmed().toDouble(&ok);
        return ok && d == v.toDouble();
    }
    return cell == v;
}

} // namespace

// ---- TField ------------------------------------------------------------------

bool TField::IsNull() const
{
    return FOwner->CurrentValue(FIndex).isNull();
}

QVariant TField::Value() const
{
    return FOwner->CurrentValue(FIndex);
}

int TField::AsInteger() const
{
    const QVariant &v = FOwner->CurrentValue(FIndex);
    if (v.isNull())
        return 0;
    const int t = v.typeId();
    if (IsIntegral(t))
        return int(v.toLongLong());
    // A fractional value rounds to nearest with ties to even: 2.5 gives 2 and 3.5 gives 4.
    if (IsNumeric(t))
        return int(std::nearbyint(v.toDouble())); // half to even, as a classic dataset rounds
    int result = 0;
    // Text is parsed after trimming. Anything that is not an integer raises EConvertError rather
    // than returning 0.
    if (!TryStrToInt(v.toString().trimmed(), result))
        throw EConvertError(QStringLiteral("Значение «%1» не является целым числом").arg(v.toString()));
    return result;
}

double TField::AsFloat() const
{
    const QVariant &v = FOwner->CurrentValue(FIndex);
    if (v.isNull())
        return 0;
    if (IsNumeric(v.typeId()))
        return v.toDouble();
    double result = 0;
    if (!TryStrToFloat(v.toString().trimmed(), result))
        throw EConvertError(QStringLiteral("Значение «%1» не является числом").arg(v.toString()));
    return result;
}

TDateTime TField::AsDateTime() const
{
    const QVariant &v = FOwner->CurrentValue(FIndex);
    // NULL gives 0, the zero date-time value.
    if (v.isNull())
        return 0;
    const int t = v.typeId();
    if (IsNumeric(t))
        return v.toDouble();
    if (t == QMetaType::QDate)
        return FromQDate(v.toDate());
    if (t == QMetaType::QDateTime)
        return FromQDateTime(v.toDateTime());
    const QString text = v.toString().trimmed();
    TDateTime result = 0;
    // ISO text is tried before the locale's date form.
    if (TryIsoToDateTime(text, result) || TryStrToDateTime(text, result))
        return result;
    throw EConvertError(QStringLiteral("Значение «%1» не является датой и временем").arg(v.toString()));
}

QString TField::AsString() const
{
    // The column's declared type is passed, so a number in a DateTime column comes back as date
    // text.
    return CellText(FOwner->CurrentValue(FIndex), FDataType);
}

// ---- TDataSet ------------------------------------------------------------------

TDataSet::TDataSet(QObject *parent) : QObject(parent) {}

TDataSet::~TDataSet() = default;

void TDataSet::CheckActive() const
{
    // Cursor moves, counts and RecNo need an open set; Eof, Bof and IsEmpty instead report a
    // closed set as empty.
    if (!FActive)
        throw EDatabaseError(QStringLiteral("Набор данных не открыт"));
}

void TDataSet::Open(std::shared_ptr<TRowSet> rows)
{
    // A null row set opens as an empty set with no columns.
    if (!rows)
        rows = std::make_shared<TRowSet>();
    const int columns = int(rows->ColumnNames.size());
    // When names and types match column by column, the existing TField objects are kept, so
    // pointers taken from FieldByName before a reopen still work.
    bool sameFields = int(FFields.size()) == columns;
    for (int c = 0; sameFields && c < columns; ++c)
        sameFields = FFields[size_t(c)]->FieldName() == rows->ColumnNames.at(c) &&
                     FFields[size_t(c)]->DataType() == rows->ColumnTypes.value(c, TFieldType::Unknown);

    FActive = false;
    FCurrent = -1;
    FEof = FBof = true;
    FVisible.clear();
    FSort.clear();
    FSortKeys.clear();
    if (!sameFields) {
        FFields.clear();
        for (int c = 0; c < columns; ++c)
            FFields.push_back(std::make_unique<TField>(this, c, rows->ColumnNames.at(c),
                                                       rows->ColumnTypes.value(c, TFieldType::Unknown)));
    }
    FRows = std::move(rows);

    int filterField = -1;
    try {
        // The filter field is resolved against the new columns. If the filter names a column the
        // new rows lack, the rows are dropped, the set stays closed, DataChanged is raised and the
        // error passes on.
        filterField = FilterFieldFor(FFilterFieldName);
    } catch (...) {
        FRows.reset();
        Q_EMIT DataChanged();
        throw;
    }
    FFilterField = filterField;
    // The set turns active only after the filter field is known, and before Rebuild and Reset read
    // FRows and emit their signals.
    FActive = true;
    Rebuild();
    Reset();
}

void TDataSet::Close()
{
    const bool was = FActive;
    FActive = false;
    FRows.reset();
    FVisible.clear();
    FCurrent = -1;
    FEof = FBof = true;
    FFilterField = -1;
    // Closing an already closed set signals nothing.
    if (was)
        Q_EMIT DataChanged();
}

TField *TDataSet::FindField(const QString &name) const
{
    // The match ignores letter case, and the first field with the name wins.
    for (const auto &f : FFields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("Поле «%1» не найдено").arg(name));
    return f;
}

void TDataSet::MoveTo(int visibleIndex, bool eof)
{
    FCurrent = visibleIndex;
    FBof = false;
    FEof = eof;
    Q_EMIT AfterScroll();
}

void TDataSet::Reset()
{
    // After a reset Bof is true, and AfterScroll fires only when there is a row to stand on.
    FCurrent = FVisible.empty() ? -1 : 0;
    FBof = true;
    FEof = FVisible.empty();
    Q_EMIT DataChanged();
    if (FCurrent >= 0)
        Q_EMIT AfterScroll();
}

void TDataSet::First()
{
    CheckActive();
    if (FVisible.empty()) {
        FBof = FEof = true;
        return;
    }
    FCurrent = 0;
    FBof = true;
    FEof = false;
    Q_EMIT AfterScroll();
}

void TDataSet::Next()
{
    CheckActive();
    if (FVisible.empty()) {
        FBof = FEof = true;
        return;
    }
    // Past the last row the cursor stays put and only Eof is set, without AfterScroll, so a loop
    // of Next until Eof ends standing on the last row.
    if (FCurrent + 1 < int(FVisible.size())) {
        MoveTo(FCurrent + 1);
    } else {
        FBof = false;
        FEof = true;
    }
}

void TDataSet::Prior()
{
    CheckActive();
    if (FVisible.empty()) {
        FBof = FEof = true;
        return;
    }
    // Before the first row the cursor stays put and only Bof is set, without AfterScroll.
    if (FCurrent > 0) {
        MoveTo(FCurrent - 1);
    } else {
        FBof = true;
        FEof = false;
    }
}

void TDataSet::Last()
{
    CheckActive();
    if (FVisible.empty()) {
        FBof = FEof = true;
        return;
    }
    FCurrent = int(FVisible.size()) - 1;
    FBof = false;
    FEof = true;
    Q_EMIT AfterScroll();
}

bool TDataSet::Eof() const
{
    return !FActive || FEof;
}

bool TDataSet::Bof() const
{
    return !FActive || FBof;
}

bool TDataSet::IsEmpty() const
{
    return !FActive || FVisible.empty();
}

int TDataSet::RecordCount() const
{
    CheckActive();
    return int(FVisible.size());
}

int TDataSet::RecNo() const
{
    CheckActive();
    // RecNo is 1-based and is 0 when there is no current row.
    return FCurrent + 1;
}

void TDataSet::SetRecNo(int value)
{
    CheckActive();
    if (FVisible.empty())
        return;
    // Out-of-range numbers are clamped: with 4 rows, 5 goes to row 4 and 0 to row 1. Staying on
    // the same row emits nothing.
    const int index = std::clamp(value, 1, int(FVisible.size())) - 1;
    if (index != FCurrent)
        MoveTo(index);
}

bool TDataSet::Locate(const QString &fieldName, const QVariant &value)
{
    CheckActive();
    const int field = FieldByName(fieldName)->Index();
    // Only visible rows are searched, in display order, and the first match becomes current. With
    // no match the cursor does not move.
    for (size_t i = 0; i < FVisible.size(); ++i) {
        const QVector<QVariant> &row = FRows->Rows.at(FVisible[i]);
        if (field < row.size() && ValuesEqual(row.at(field), value)) {
            MoveTo(int(i));
            return true;
        }
    }
    return false;
}

void TDataSet::SetSort(const QString &expression)
{
    CheckActive();
    std::vector<TSortKey> keys;
    const QString text = expression.trimmed();
    if (!text.isEmpty()) {
        for (const QString &part : text.split(QLatin1Char(','))) {
            QString item = part.trimmed();
            bool descending = false;
            // Only the last word is checked. "Name DESC" sorts descending, "[Due Date] ASC"
            // ascending, and a name with neither word ascending.
            const qsizetype blank = item.lastIndexOf(QLatin1Char(' '));
            if (blank > 0) {
                const QString word = item.mid(blank + 1);
                if (word.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
                    descending = true;
                    item = item.left(blank);
                } else if (word.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0) {
                    item = item.left(blank);
                }
            }
            item = Unbracket(item);
            if (item.isEmpty())
                throw EDatabaseError(QStringLiteral("Неверно задан порядок сортировки: %1").arg(expression));
            // FieldByName throws on an unknown column before anything is stored, so a bad
            // expression leaves the old sort in place.
            keys.push_back({FieldByName(item)->Index(), descending});
        }
    }
    FSort = expression;
    FSortKeys = std::move(keys);
    Rebuild();
    Reset();
}

int TDataSet::FilterFieldFor(const QString &name) const
{
    if (name.isEmpty())
        return -1;
    return FieldByName(name)->Index();
}

void TDataSet::SetFilter(const QString &expression)
{
    const QString text = expression.trimmed();
    // Clearing a filter that is already clear does nothing, so no Reset moves the cursor.
    if (text.isEmpty() && FFilter.isEmpty())
        return;
    QString field, value;
    if (!text.isEmpty() && !ParseFilter(text, field, value))
        throw EDatabaseError(QStringLiteral("Неверно задан фильтр: %1").arg(expression));
    int filterField = -1;
    // A closed set only stores the filter, and Open resolves its field later.
    if (FActive)
        filterField = FilterFieldFor(field);
    FFilter = text.isEmpty() ? QString() : expression;
    FFilterFieldName = field;
    FFilterValue = value;
    if (!FActive)
        return;
    FFilterField = filterField;
    Rebuild();
    Reset();
}

std::vector<int> TDataSet::VisibleRows(int filterField) const
{
    std::vector<int> rows;
    const QVector<QVector<QVariant>> &all = FRows->Rows;
    if (filterField < 0) {
        rows.resize(size_t(all.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = int(i);
        return rows;
    }
    const TFieldType type = FFields.at(size_t(filterField))->DataType();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QVector<QVariant> &row = all.at(i);
        // A row matches when the cell's text, as AsString would show it, equals the value exactly.
        // So a numeric cell 5 matches the value "5", and a date matches only its formatted text.
        if (filterField < row.size() && CellText(row.at(filterField), type) == FFilterValue)
            rows.push_back(int(i));
    }
    return rows;
}

void TDataSet::SortRows(std::vector<int> &rows, const std::vector<TSortKey> &keys) const
{
    // No keys, or fewer than two rows, leave the order as it is.
    if (keys.empty() || rows.size() < 2)
        return;
    // Keys are made once per visible row and sort key, then compared.
    const size_t n = rows.size();
    const TNameOrder names;
    std::vector<std::vector<TKey>> made(keys.size());
    for (size_t k = 0; k < keys.size(); ++k)
        made[k] = MakeKeys(FRows->Rows, rows, keys[k].Field, names);
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = int(i);
    // This is a stable sort over positions: rows equal on every key keep their order from the row
    // set, and a descending key flips only that key's comparison.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int c = CompareKeys(made[k][size_t(a)], made[k][size_t(b)]);
            if (c != 0)
                return keys[k].Descending ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<int> sorted(n);
    // The sorted positions are mapped back to row indices of the row set.
    for (size_t i = 0; i < n; ++i)
        sorted[i] = rows[size_t(order[i])];
    rows.swap(sorted);
}

void TDataSet::Rebuild()
{
    std::vector<int> rows = VisibleRows(FFilterField);
    SortRows(rows, FSortKeys);
    FVisible.swap(rows);
}

QVariant TDataSet::ValueAt(int visibleRow, int fieldIndex) const
{
    // Unlike CurrentValue, ValueAt returns a copy: an invalid QVariant for any row or column
    // outside the set.
    if (!FActive || visibleRow < 0 || visibleRow >= int(FVisible.size()))
        return QVariant();
    const QVector<QVariant> &row = FRows->Rows.at(FVisible[size_t(visibleRow)]);
    return fieldIndex >= 0 && fieldIndex < row.size() ? row.at(fieldIndex) : QVariant();
}

const QVariant &TDataSet::CurrentValue(int fieldIndex) const
{
    // No current row, or a missing column, gives c_null, which fields read as NULL.
    if (!FActive || FCurrent < 0 || FCurrent >= int(FVisible.size()))
        return c_null;
    const QVector<QVariant> &row = FRows->Rows.at(FVisible[size_t(FCurrent)]);
    return fieldIndex >= 0 && fieldIndex < row.size() ? row.at(fieldIndex) : c_null;
}
