#include "platform/db/value.h"

#include "platform/db/lqerror.h"

#include <cmath>
#include <limits>

namespace {

double parseNumber(const QString& text)
{
    bool ok = false;
    const QString t = text.trimmed();
    const double d = t.toDouble(&ok);
    if (!ok || t.isEmpty()) {
        throwError(Err::TypeMismatch);
    }
    return d;
}

std::int64_t roundToWhole(double d, double lo, double hi)
{
    const double r = std::nearbyint(d); // half to even, as whole-number conversions round
    if (!std::isfinite(r) || r < lo || r > hi) {
        throwError(Err::Overflow);
    }
    return static_cast<std::int64_t>(r);
}

std::int64_t toWhole(const Value& v, double lo, double hi)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        throwError(Err::InvalidUseOfNull);
    case Value::Kind::Integer:
    case Value::Kind::Boolean: {
        const double n = static_cast<double>(v.kind() == Value::Kind::Boolean ? (v.toBool() ? -1 : 0)
                                                                             : v.toDouble());
        if (n < lo || n > hi) {
            throwError(Err::Overflow);
        }
        return static_cast<std::int64_t>(n);
    }
    default:
        return roundToWhole(v.toDouble(), lo, hi);
    }
}

} // namespace

Value::Value(QDate d)
    : m_data(makeDateTime(d))
{
    if (!d.isValid()) {
        m_data = std::monostate {};
    }
}

Value::Value(const QDateTime& dt)
    : m_data(makeDateTime(dt.date(), dt.time()))
{
    if (!dt.isValid()) {
        m_data = std::monostate {};
    }
}

QDateTime makeDateTime(QDate date, QTime time)
{
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

QString dateToStorage(const QDateTime& dt)
{
    const QTime t = dt.time();
    if (t == QTime(0, 0)) {
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    }
    return dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + t.toString(QStringLiteral("HH:mm:ss"));
}

QDateTime dateFromStorage(const QString& text, bool* ok)
{
    QDate d;
    QTime t(0, 0);
    if (text.size() == 10) {
        d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    } else if (text.size() == 19) {
        d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        t = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    }
    const bool good = d.isValid() && t.isValid();
    if (ok) {
        *ok = good;
    }
    return good ? makeDateTime(d, t) : QDateTime();
}

QString formatGeneralNumber(double d)
{
    if (d == 0) {
        return QStringLiteral("0");
    }
    QString s = QString::number(d, 'g', 15);
    const int e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // 1e+20 is written 1E+20, as numbers convert to text.
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        const QChar sign = exp.at(0);
        exp = exp.mid(1);
        while (exp.size() > 2 && exp.startsWith(QLatin1Char('0'))) {
            exp.remove(0, 1);
        }
        s = mant + QLatin1Char('E') + sign + exp;
    }
    return s;
}

QString Value::toString() const
{
    switch (kind()) {
    case Kind::Null:
        throwError(Err::InvalidUseOfNull);
    case Kind::Integer:
        return QString::number(std::get<std::int64_t>(m_data));
    case Kind::Real:
        return formatGeneralNumber(std::get<double>(m_data));
    case Kind::Text:
        return std::get<QString>(m_data);
    case Kind::Currency:
        return std::get<Currency>(m_data).toString();
    case Kind::Date: {
        const QDateTime& dt = std::get<QDateTime>(m_data);
        QString s = dt.date().toString(QStringLiteral("MM/dd/yyyy"));
        if (dt.time() != QTime(0, 0)) {
            s += QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss AP"));
        }
        return s;
    }
    case Kind::Boolean:
        return std::get<bool>(m_data) ? QStringLiteral("True") : QStringLiteral("False");
    }
    return {};
}

double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Null:
        throwError(Err::InvalidUseOfNull);
    case Kind::Integer:
        return static_cast<double>(std::get<std::int64_t>(m_data));
    case Kind::Real:
        return std::get<double>(m_data);
    case Kind::Text:
        return parseNumber(std::get<QString>(m_data));
    case Kind::Currency:
        return std::get<Currency>(m_data).toDouble();
    case Kind::Date: {
        // Days since 30 December 1899, the way dates count as numbers.
        const QDateTime& dt = std::get<QDateTime>(m_data);
        const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(dt.date()));
        const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
        return days >= 0 ? days + frac : days - frac;
    }
    case Kind::Boolean:
        return std::get<bool>(m_data) ? -1.0 : 0.0;
    }
    return 0;
}

std::int32_t Value::toLong() const
{
    return static_cast<std::int32_t>(toWhole(*this, std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max()));
}

std::int16_t Value::toInteger() const
{
    return static_cast<std::int16_t>(toWhole(*this, -32768, 32767));
}

std::uint8_t Value::toByte() const
{
    return static_cast<std::uint8_t>(toWhole(*this, 0, 255));
}

Currency Value::toCurrency() const
{
    switch (kind()) {
    case Kind::Null:
        throwError(Err::InvalidUseOfNull);
    case Kind::Currency:
        return std::get<Currency>(m_data);
    case Kind::Integer:
        return Currency::fromWhole(std::get<std::int64_t>(m_data));
    case Kind::Text: {
        const auto c = Currency::fromString(std::get<QString>(m_data));
        if (!c) {
            throwError(Err::TypeMismatch);
        }
        return *c;
    }
    default:
        return Currency::fromDouble(toDouble());
    }
}

QDateTime Value::toDateTime() const
{
    switch (kind()) {
    case Kind::Null:
        throwError(Err::InvalidUseOfNull);
    case Kind::Date:
        return std::get<QDateTime>(m_data);
    case Kind::Text: {
        const QString& t = std::get<QString>(m_data);
        bool ok = false;
        QDateTime dt = dateFromStorage(t, &ok);
        if (ok) {
            return dt;
        }
        const QString trimmed = t.trimmed();
        for (const char* fmt : { "M/d/yyyy", "M/d/yyyy h:mm:ss AP", "M/d/yyyy H:mm:ss", "M/d/yy" }) {
            QDateTime parsed = QDateTime::fromString(trimmed, QString::fromLatin1(fmt));
            if (parsed.isValid()) {
                QDate d = parsed.date();
                if (QLatin1String(fmt) == QLatin1String("M/d/yy") && d.year() < 1930) {
                    d = d.addYears(100); // two-digit years 30 to 99 are 1930 to 1999
                }
                return makeDateTime(d, parsed.time());
            }
        }
        throwError(Err::TypeMismatch);
    }
    case Kind::Boolean:
        throwError(Err::TypeMismatch);
    default: {
        const double n = toDouble();
        if (!std::isfinite(n) || n < -657434.0 || n > 2958465.99999) {
            throwError(Err::Overflow);
        }
        const double days = std::trunc(n);
        const double frac = std::fabs(n - days);
        const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
        const QTime t = QTime(0, 0).addMSecs(static_cast<int>(std::llround(frac * 86400000.0)));
        return makeDateTime(d, t);
    }
    }
}

QDate Value::toDate() const
{
    return toDateTime().date();
}

bool Value::toBool() const
{
    switch (kind()) {
    case Kind::Null:
        throwError(Err::InvalidUseOfNull);
    case Kind::Boolean:
        return std::get<bool>(m_data);
    case Kind::Text: {
        const QString t = std::get<QString>(m_data).trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            return false;
        }
        return parseNumber(t) != 0;
    }
    default:
        return toDouble() != 0;
    }
}

Value Value::convertedTo(FieldType type) const
{
    if (isNull()) {
        return {};
    }
    switch (type) {
    case FieldType::Boolean:
        return Value(toBool());
    case FieldType::Byte:
        return Value(int(toByte()));
    case FieldType::Integer:
        return Value(int(toInteger()));
    case FieldType::Long:
        return Value(int(toLong()));
    case FieldType::Currency:
        return Value(toCurrency());
    case FieldType::Single:
    case FieldType::Double:
        return Value(toDouble());
    case FieldType::Date:
        return Value(toDateTime());
    case FieldType::Text:
    case FieldType::Memo:
        return Value(toString());
    }
    return *this;
}
