#include "platform/report/reportformat.h"

#include "platform/db/lqerror.h"

#include <cmath>

namespace report {

namespace {

QString grouped(QString digits)
{
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) {
        digits.insert(i, QLatin1Char(','));
    }
    return digits;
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
        return false;
    }
}

} // namespace

QString formatMoney(const Value& value)
{
    // Amounts are exact Currency; a Double is taken to the engine's four decimals first.
    const Currency amount
        = value.kind() == Value::Kind::Currency ? value.toCurrency() : Currency::fromDouble(value.toDouble());
    const QString text = amount.format(2, true);
    return text.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + text.mid(1) + QLatin1Char(')') : text;
}

QString formatShares(double shares)
{
    // A half goes away from zero, as computed share counts are rounded.
    const double scaled = std::round(std::abs(shares) * 100000.0);
    if (scaled == 0) {
        return QStringLiteral("0");
    }
    QString digits = QString::number(scaled, 'f', 0);
    while (digits.size() < 6) {
        digits.prepend(QLatin1Char('0'));
    }
    QString whole = digits.left(digits.size() - 5);
    QString fraction = digits.right(5);
    while (fraction.endsWith(QLatin1Char('0'))) {
        fraction.chop(1);
    }
    QString text = grouped(whole);
    if (!fraction.isEmpty()) {
        text += QLatin1Char('.') + fraction;
    }
    return shares < 0 ? QLatin1Char('-') + text : text;
}

QString formatReportDate(const QDate& date)
{
    return date.isValid() ? QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year())
                          : QString();
}

QString formatValue(const Value& value, Format format, bool blankZero)
{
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
    case Format::Date:
        return value.kind() == Value::Kind::Text ? value.toString() : formatReportDate(value.toDate());
    case Format::Number:
        return value.kind() == Value::Kind::Text ? value.toString() : formatGeneralNumber(value.toDouble());
    case Format::Integer: {
        if (value.kind() == Value::Kind::Text) {
            return value.toString();
        }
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
