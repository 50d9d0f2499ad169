/*
 * Turns report values into display text. Money and per-share amounts get fixed decimals and
 * parentheses for negatives, share counts get up to five decimals and a minus sign, and whole
 * numbers and dates are written out too, with commas every three digits. The numeric writers fill
 * a fixed char16_t buffer from its right end, then build the string from where they stopped.
 */
#include "platform/report/reportformat.h"

#include "platform/db/lqerror.h"

#include <cmath>

namespace report {

namespace {

QString grouped(QString digits)
{
    // Inserts commas from the right: for "1234567" at 4 and then 1, giving "1,234,567". Any sign
    // must be added afterwards.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) {
        digits.insert(i, QLatin1Char(','));
    }
    return digits;
}

// Writes a whole number leftwards, ending before buffer[at], in groups of three digits.
void writeGroupedWhole(char16_t* buffer, int& at, std::uint64_t whole)
{
    int digits = 0;
    // The do-while makes zero still write "0", and a comma goes before every fourth, seventh and
    // later digit. A full 64-bit value needs 26 places.
    do {
        if (digits > 0 && digits % 3 == 0) {
            buffer[--at] = u',';
        }
        buffer[--at] = char16_t(u'0' + whole % 10);
        whole /= 10;
        ++digits;
    } while (whole > 0);
}

bool isZero(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Currency:
        return value.toCurrency().raw() == 0;
    case Value::Kind::Integer:
    case Value::Kind::Real:
        return value.toDouble() == 0;
    default:
        // Text, dates and other kinds never count as zero, so blankZero leaves them shown.
        return false;
    }
}

// The magnitude in units of the last decimal, in parentheses when negative: decimals, then the
// whole part in groups of three, built from the right.
QString accountingText(std::uint64_t magnitude, int decimals, bool negative)
{
    char16_t buffer[48];
    int at = 48;
    if (negative) {
        buffer[--at] = u')';
    }
    // Writes exactly decimals digits, zeros kept: magnitude 5 with 2 decimals gives "0.05", and
    // 123456 negative gives "(1,234.56)".
    for (int i = 0; i < decimals; ++i) {
        buffer[--at] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    }
    buffer[--at] = u'.';
    writeGroupedWhole(buffer, at, magnitude);
    if (negative) {
        buffer[--at] = u'(';
    }
    return QString(reinterpret_cast<const QChar*>(buffer + at), 48 - at);
}

} // namespace

QString formatMoney(const Value& value)
{
    // Amounts are exact Currency; a Double is taken to the engine's four decimals first.
    const Currency amount
        = value.kind() == Value::Kind::Currency ? value.toCurrency() : Currency::fromDouble(value.toDouble());
    // Currency keeps four decimals, so the raw value rounded to cents and divided by 100 counts
    // cents: raw 123400 is 1234 cents, "12.34".
    const std::int64_t cents = amount.roundedToCents().raw() / 100;
    const bool negative = cents < 0;
    const std::uint64_t magnitude
        = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    return accountingText(magnitude, 2, negative);
}

QString formatShares(double shares)
{
    // A half goes away from zero, as computed share counts are rounded.
    const double scaled = std::round(std::abs(shares) * 100000.0);
    // Anything under half a unit of the fifth decimal shows as "0", without a sign.
    if (scaled == 0) {
        return QStringLiteral("0");
    }
    // Written as a negated comparison so NaN also takes the general format.
    if (!(scaled < 9.0e18)) {
        return formatGeneralNumber(shares); // beyond any holding; shown as it is
    }
    std::uint64_t rest = static_cast<std::uint64_t>(scaled);
    // Built from the right: the decimals without their trailing zeros, then the grouped whole part.
    char16_t buffer[48];
    int at = 48;
    bool anyDecimal = false;
    for (int i = 0; i < 5; ++i) {
        const int digit = int(rest % 10);
        rest /= 10;
        // Zero decimals are skipped until the first non-zero one: 1234.5 scales to 123450000 and
        // shows as "1,234.5".
        if (digit != 0 || anyDecimal) {
            buffer[--at] = char16_t(u'0' + digit);
            anyDecimal = true;
        }
    }
    if (anyDecimal) {
        buffer[--at] = u'.';
    }
    writeGroupedWhole(buffer, at, rest);
    if (shares < 0) {
        buffer[--at] = u'-';
    }
    return QString(reinterpret_cast<const QChar*>(buffer + at), 48 - at);
}

QString formatPerShare(double amount)
{
    const double scaled = std::round(std::abs(amount) * 10000.0);
    if (!(scaled < 9.0e18)) {
        return formatGeneralNumber(amount); // beyond any price; shown as it is
    }
    // A value that rounds to zero shows as "0.0000", not in parentheses.
    const bool negative = amount < 0 && scaled != 0;
    std::uint64_t rest = static_cast<std::uint64_t>(scaled);
    return accountingText(rest, 4, negative);
}

bool isSignedAmount(Format format)
{
    return format == Format::Money || format == Format::PerShare;
}

QString formatReportDate(const QDate& date)
{
    if (!date.isValid()) {
        return QString();
    }
    QString text;
    text.reserve(10);
    text += QString::number(date.month());
    text += QLatin1Char('/');
    text += QString::number(date.day());
    text += QLatin1Char('/');
    text += QString::number(date.year());
    return text;
}

QString formatValue(const Value& value, Format format, bool blankZero)
{
    // Null, and a numeric zero when blankZero is set, give an empty cell; in every format but
    // YesNo a Text value passes through unformatted.
    if (value.isNull() || (blankZero && isZero(value))) {
        return QString();
    }
    switch (format) {
    case Format::Text:
        return value.kind() == Value::Kind::Date ? formatReportDate(value.toDate()) : value.toString();
    case Format::Money:
        return value.kind() == Value::Kind::Text ? value.toString() : formatMoney(value);
    case Format::Shares:
        return value.kind() == Value::Kind::Text ? value.toString() : formatShares(value.toDouble());
    case Format::PerShare:
        return value.kind() == Value::Kind::Text ? value.toString() : formatPerShare(value.toDouble());
    case Format::Date:
        return value.kind() == Value::Kind::Text ? value.toString() : formatReportDate(value.toDate());
    case Format::Number:
        return value.kind() == Value::Kind::Text ? value.toString() : formatGeneralNumber(value.toDouble());
    case Format::Integer: {
        if (value.kind() == Value::Kind::Text) {
            return value.toString();
        }
        // Rounds half away from zero. -0.4 rounds to -0.0, which is not below zero, so it shows as
        // "0".
        const double n = std::round(value.toDouble());
        const QString digits = grouped(QString::number(std::abs(n), 'f', 0));
        return n < 0 ? QLatin1Char('-') + digits : digits;
    }
    case Format::YesNo:
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    return value.toString();
}

} // namespace report
