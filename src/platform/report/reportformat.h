#pragma once

#include "platform/db/value.h"

#include <QString>

// How a report shows a value, the same on every machine whatever its locale: United States forms,
// because the records serve United States income tax.
namespace report {

enum class Format
{
    Text, // as the value converts to text; a date as m/d/yyyy
    Money, // 1,234.50 and (1,234.50) for a negative amount
    Shares, // up to five decimals, no trailing zeros: 1,234.5
    PerShare, // always four decimals: 1,234.5000, and (1,234.5000) for a negative amount
    Date, // m/d/yyyy
    Number, // the shortest form with up to 15 digits
    Integer, // whole, grouped: 1,234
    YesNo, // "Yes" or "No"
};

// A Null value shows as the empty text in every format. blankZero leaves a zero amount empty.
QString formatValue(const Value& value, Format format, bool blankZero = false);

QString formatMoney(const Value& value);
QString formatShares(double shares);
QString formatPerShare(double amount);
// Amounts in parentheses when negative: a positive one leaves the closing parenthesis's room
// beside it, so that the figures of a column line up on their decimal points.
bool isSignedAmount(Format format);
QString formatReportDate(const QDate& date);

} // namespace report
