// A column's settings and the texts it shows for values and footer sums.
#include "platform/widgets/DBGridEh.h"

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Format.h"

#include <cmath>

namespace {

// Integer and Float are the field types that get right alignment by default and the number branch
// of DisplayText.
bool IsNumericType(TFieldType type)
{
    return type == TFieldType::Integer || type == TFieldType::Float;
}

// Used only when no field is found (type Unknown), so the QVariant's own type decides whether a
// value is treated as a number.
bool IsNumericVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// An empty format, or one that FormatFloat rejects with an Exception, falls back to FloatToStr. A
// bad format string therefore shows the plain number and raises nothing.
QString FormatNumber(const QString &format, double value)
{
    if (format.isEmpty())
        return FloatToStr(value);
    try {
        return FormatFloat(format, value);
    } catch (const Exception &) {
        return FloatToStr(value);
    }
}

} // namespace

TColumnEh::TColumnEh(TDBGridEh *grid, QString fieldName) : FGrid(grid), FFieldName(std::move(fieldName)) {}

// Linear search of the grid's column list by pointer. The result is -1 when this column is not
// among the grid's columns.
int TColumnEh::Index() const
{
    for (int i = 0; i < FGrid->ColumnCount(); ++i)
        if (FGrid->Columns(i) == this)
            return i;
    return -1;
}

// Setters whose change can alter sizes pass true: the field name, width, footer value type and
// footer field name. The others pass nothing and use the header's default.
void TColumnEh::Changed(bool layout)
{
    FGrid->ColumnChanged(this, layout);
}

void TColumnEh::SetFieldName(const QString &value)
{
    if (FFieldName == value)
        return;
    FFieldName = value;
    Changed(true);
}

// The field is looked up again on each call, with no caching. The result is null while there is no
// dataset, it is inactive, or it has no field of this name.
TField *TColumnEh::Field() const
{
    TDataSet *ds = FGrid->DataSet();
    return ds && ds->Active() ? ds->FindField(FFieldName) : nullptr;
}

void TColumnEh::SetTitle(const QString &value)
{
    FTitle = value;
    Changed();
}

void TColumnEh::SetTitleAlignment(Qt::Alignment value)
{
    // Only the horizontal bits are kept. Titles always add AlignVCenter when painted.
    FTitleAlignment = value & Qt::AlignHorizontal_Mask;
    Changed();
}

void TColumnEh::SetTitleEndEllipsis(bool value)
{
    FTitleEndEllipsis = value;
    Changed();
}

bool TColumnEh::TitleButton() const
{
    // The column's own setting wins. While it is unset, the grid-wide ColumnDefValues decides, so
    // changing those defaults affects every column that never set its own.
    return FTitleButton.value_or(FGrid->ColumnDefValues().TitleButton);
}

void TColumnEh::SetTitleButton(bool value)
{
    FTitleButton = value;
    Changed();
}

void TColumnEh::SetWidth(int value)
{
    FWidth = qMax(0, value);
    Changed(true);
}

void TColumnEh::SetDisplayFormat(const QString &value)
{
    FDisplayFormat = value;
    Changed();
}

// An explicit alignment wins. Otherwise numeric fields are right-aligned, and every other case is
// left-aligned, including a missing field.
Qt::Alignment TColumnEh::Alignment() const
{
    if (FAlignment)
        return *FAlignment;
    TField *field = Field();
    return field && IsNumericType(field->DataType()) ? Qt::AlignRight : Qt::AlignLeft;
}

void TColumnEh::SetAlignment(Qt::Alignment value)
{
    FAlignment = value & Qt::AlignHorizontal_Mask;
    Changed();
}

void TColumnEh::SetLayout(TTextLayout value)
{
    FLayout = value;
    Changed();
}

void TColumnEh::SetWordWrap(bool value)
{
    FWordWrap = value;
    Changed();
}

bool TColumnEh::EndEllipsis() const
{
    return FEndEllipsis.value_or(FGrid->ColumnDefValues().EndEllipsis);
}

void TColumnEh::SetEndEllipsis(bool value)
{
    FEndEllipsis = value;
    Changed();
}

// The marker is not stored here. An equal value returns at once; otherwise the grid is handed the
// column and the new value.
void TColumnEh::SetSortMarker(TSortMarker value)
{
    if (FSortMarker == value)
        return;
    FGrid->SortMarkerChanged(this, value);
}

void TColumnEh::SetFooterValueType(TFooterValueType value)
{
    FFooterValueType = value;
    Changed(true);
}

void TColumnEh::SetFooterFieldName(const QString &value)
{
    FFooterFieldName = value;
    Changed(true);
}

void TColumnEh::SetFooterDisplayFormat(const QString &value)
{
    FFooterDisplayFormat = value;
    Changed();
}

void TColumnEh::SetFooterEndEllipsis(bool value)
{
    FFooterEndEllipsis = value;
    Changed();
}

// fvtNone, or a NaN footer value (no sum), gives empty text. Example: footer format empty, display
// format "0.00" and a sum of 3.5 give FormatNumber("0.00", 3.5).
QString TColumnEh::FooterText() const
{
    if (FFooterValueType == TFooterValueType::fvtNone)
        return QString();
    const double value = FGrid->FooterValue(Index());
    if (std::isnan(value))
        return QString();
    return FormatNumber(FFooterDisplayFormat.isEmpty() ? FDisplayFormat : FFooterDisplayFormat, value);
}

QString TColumnEh::DisplayText(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    TField *field = Field();
    const TFieldType type = field ? field->DataType() : TFieldType::Unknown;
    if (type == TFieldType::DateTime)
        return DateTimeToStr(value.toDouble());
    if (IsNumericType(type) || (type == TFieldType::Unknown && IsNumericVariant(value))) {
        if (!FDisplayFormat.isEmpty())
            return FormatNumber(FDisplayFormat, value.toDouble());
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return FloatToStr(value.toDouble());
        return value.toString();
    }
    return value.toString();
}
