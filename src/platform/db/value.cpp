/*
 * Converts a Value, a variant of Null, whole number, double, text, Currency, date or Boolean, into
 * each kind the layer asks for, raising where a conversion cannot be made. A date is held as a
 * Julian day and milliseconds, and becomes a UTC QDateTime only on request. dateToStorage writes
 * the stored text form and fromStorageDate reads it back, both for dateFromStorage and for
 * toDateTime's text case.
 */
#include "platform/db/value.h"

#include "platform/db/lqerror.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double parseNumber(const QString& text)
{
    bool ok = false;
    const QString t = text.trimmed();
    // Digits, signs, a point and an exponent, as the files write numbers: a minus sign of another
    // script, other digits, "inf" or "nan" make no number.
    const bool plain = std::all_of(t.cbegin(), t.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E';
    });
    const double d = plain ? t.toDouble(&ok) : 0;
    if (!ok || t.isEmpty() || !std::isfinite(d)) {
        throwError(Err::TypeMismatch);
    }
    return d;
}

// Under the default rounding mode 2.5 gives 2 and 3.5 gives 4; with hi 32767, 32767.5 gives 32768
// and raises Overflow.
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
        const double n
            = static_cast<double>(v.kind() == Value::Kind::Boolean ? (v.toBool() ? -1 : 0) : v.toDouble());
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
{
    if (d.isValid()) {
        m_data = DateParts { d.toJulianDay(), 0 };
    }
}

Value::Value(const QDateTime& dt)
{
    if (dt.isValid()) {
        m_data = DateParts { dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay() };
    }
}

QDateTime makeDateTime(QDate date, QTime time)
{
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

namespace {

// Fixed-width digits, written and read by hand: dates are read for every row of every listing.
void putDigits(QChar*& out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out += width;
}

} // namespace

// Only a time of exactly midnight leaves the time out; milliseconds are dropped, so a time 500 ms
// past midnight is written with "00:00:00" after the date.
QString dateToStorage(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    const bool withTime = t != QTime(0, 0);
    QString s(withTime ? 19 : 10, Qt::Uninitialized);
    QChar* out = s.data();
    putDigits(out, d.year(), 4);
    *out++ = u'-';
    putDigits(out, d.month(), 2);
    *out++ = u'-';
    putDigits(out, d.day(), 2);
    if (withTime) {
        *out++ = u' ';
        putDigits(out, t.hour(), 2);
        *out++ = u':';
        putDigits(out, t.minute(), 2);
        *out++ = u':';
        putDigits(out, t.second(), 2);
    }
    return s;
}

// The valid lengths are 10, 16, 19 and 21 to 29; any other length, a character out of place, a day
// that does not exist or a time field out of range gives ok false and Null.
Value Value::fromStorageDate(const char* utf8, qsizetype n, bool* ok)
{
    // Reads width digits at position at into *v; false when they would run past n or one is not an
    // ASCII digit, *v then unchanged.
    auto digits = [&](qsizetype at, int width, int* v) {
        if (at + width > n) {
            return false;
        }
        int x = 0;
        for (int i = 0; i < width; ++i) {
            const char c = utf8[at + i];
            if (c < '0' || c > '9') {
                return false;
            }
            x = x * 10 + (c - '0');
        }
        *v = x;
        return true;
    };
    int y = 0;
    int m = 0;
    int d = 0;
    int hh = 0;
    int mm = 0;
    int ss = 0;
    bool good = n >= 10 && digits(0, 4, &y) && utf8[4] == '-' && digits(5, 2, &m) && utf8[7] == '-'
        && digits(8, 2, &d);
    if (good && n > 10) {
        // A time of day as other tools write it: after a blank or a "T", hours and minutes, then
        // seconds and a fraction of a second if they are there. The day is what counts; the fraction
        // is passed over. A time zone would move the day, so a text that names one is no date here.
        constexpr qsizetype MostFractionDigits = 9;
        good = n >= 16 && (utf8[10] == ' ' || utf8[10] == 'T') && digits(11, 2, &hh) && utf8[13] == ':'
            && digits(14, 2, &mm);
        if (good && n > 16) {
            good = n >= 19 && utf8[16] == ':' && digits(17, 2, &ss);
        }
        if (good && n > 19) {
            int fraction = 0;
            // One to nine digits must follow the point: a bare trailing "." (n == 20) or a tenth
            // digit fails, and nine digits always fit the int fraction.
            good = n > 20 && n <= 20 + MostFractionDigits && utf8[19] == '.'
                && digits(20, int(n - 20), &fraction);
        }
    }
    const QDate date = good ? QDate(y, m, d) : QDate();
    good = good && date.isValid() && hh < 24 && mm < 60 && ss < 60;
    if (ok) {
        *ok = good;
    }
    Value v;
    if (good) {
        // 13:45:30 gives ((13 * 60 + 45) * 60 + 30) * 1000 = 49530000 ms.
        v.m_data = DateParts { date.toJulianDay(), ((hh * 60 + mm) * 60 + ss) * 1000 };
    }
    return v;
}

Value Value::fromDayAndTime(qint64 julianDay, int msecs)
{
    Value v;
    v.m_data = DateParts { julianDay, msecs };
    return v;
}

bool Value::dayAndTime(qint64* julianDay, int* msecs) const
{
    if (kind() != Kind::Date) {
        return false;
    }
    const DateParts& p = std::get<DateParts>(m_data);
    *julianDay = p.julianDay;
    *msecs = p.msecs;
    return true;
}

QDateTime dateFromStorage(const QString& text, bool* ok)
{
    const QByteArray utf8 = text.toUtf8();
    bool good = false;
    const Value v = Value::fromStorageDate(utf8.constData(), utf8.size(), &good);
    if (ok) {
        *ok = good;
    }
    return good ? v.toDateTime() : QDateTime();
}

// "MM/dd/yyyy", the way the program shows a date.
QString formatUsDate(QDate date)
{
    QString s(10, Qt::Uninitialized);
    QChar* out = s.data();
    putDigits(out, date.month(), 2);
    *out++ = u'/';
    putDigits(out, date.day(), 2);
    *out++ = u'/';
    putDigits(out, date.year(), 4);
    return s;
}

// Zero, -0 included, gives "0". QString::number writes an exponent as "e+20" or "e-05", which
// leaves as "E+20" or "E-05": zeros are stripped only while more than two digits remain, so two
// are always kept.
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
        const DateParts& p = std::get<DateParts>(m_data);
        QString s = formatUsDate(QDate::fromJulianDay(p.julianDay));
        // Any nonzero millisecond count adds a 12-hour time, so 500 ms past midnight shows
        // "12:00:00 AM" after the date.
        if (p.msecs != 0) {
            s += QLatin1Char(' ')
                + QTime::fromMSecsSinceStartOfDay(p.msecs).toString(QStringLiteral("hh:mm:ss AP"));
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
        const DateParts& p = std::get<DateParts>(m_data);
        const double days = static_cast<double>(p.julianDay - QDate(1899, 12, 30).toJulianDay());
        const double frac = p.msecs / 86400000.0;
        // The fraction is taken away from a negative day count: 06:00 on the day after the base
        // gives 1.25, and on the day before it -1.25, which toDateTime reads back with trunc and
        // fabs.
        return days >= 0 ? days + frac : days - frac;
    }
    case Kind::Boolean:
        return std::get<bool>(m_data) ? -1.0 : 0.0;
    }
    return 0;
}

std::int32_t Value::toLong() const
{
    return static_cast<std::int32_t>(
        toWhole(*this, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int16_t Value::toInteger() const
{
    return static_cast<std::int16_t>(toWhole(*this, -32768, 32767));
}

std::uint8_t Value::toByte() const
{
    return static_cast<std::uint8_t>(toWhole(*this, 0, 255));
}

std::int64_t Value::toInt64() const
{
    if (kind() == Kind::Integer) {
        return std::get<std::int64_t>(m_data);
    }
    // Integers return exactly; other kinds are bounded at ±9.2e18, inside the int64 range of about
    // ±9.22e18, so a value that passes converts without overflow.
    return toWhole(*this, -9.2e18, 9.2e18);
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
    case Kind::Date: {
        const DateParts& p = std::get<DateParts>(m_data);
        return makeDateTime(QDate::fromJulianDay(p.julianDay), QTime::fromMSecsSinceStartOfDay(p.msecs));
    }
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
                // Qt reads yy as 1900 to 1999, so 00 to 29 move on a century to 2000 to 2029.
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
        // The whole part picks the day and the fraction's absolute value the time, so -1.25 is
        // 06:00 on the day before the base.
        const double days = std::trunc(n);
        const double frac = std::fabs(n - days);
        const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
        const QTime t = QTime(0, 0).addMSecs(static_cast<int>(std::llround(frac * 86400000.0)));
        return makeDateTime(d, t);
    }
    }
}

// A Date returns its day directly; every other kind goes through toDateTime and drops the time.
QDate Value::toDate() const
{
    if (kind() == Kind::Date) {
        return QDate::fromJulianDay(std::get<DateParts>(m_data).julianDay);
    }
    return toDateTime().date();
}

// Text "True" or "False", in any case and with blanks around, gives that; any other text must be a
// number, true when nonzero.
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

// Byte, Integer and Long are range-checked, then held as a 64-bit whole number, so 300 for a Byte
// field raises Overflow; Single and Double both give a double, Text and Memo the text toString
// gives.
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
