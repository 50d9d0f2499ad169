/*
 * Converts a fixed-point amount, held as a signed 64-bit count of ten-thousandths, to and from
 * doubles and text. Every step that drops precision rounds half to even, using nearbyint for
 * doubles and a quotient-and-remainder test elsewhere. The double conversions raise Err::Overflow
 * when the scaled value won't fit, while fromString returns no value instead.
 */
#include "platform/db/currency.h"

#include "platform/db/lqerror.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The ±9.2e18 bounds sit just inside the int64 range, which keeps the cast defined. NaN and
// infinities raise Overflow too.
std::int64_t roundedScaled(double scaled)
{
    // nearbyint follows the default rounding mode: half to even.
    const double r = std::nearbyint(scaled);
    if (!std::isfinite(r) || r >= 9.2e18 || r <= -9.2e18) {
        throwError(Err::Overflow);
    }
    return static_cast<std::int64_t>(r);
}

} // namespace

void Currency::overflow()
{
    throwError(Err::Overflow);
}

Currency Currency::fromDouble(double value)
{
    return fromRaw(roundedScaled(value * Scale));
}

// 0.125 becomes 12.5 cents, which rounds half to even to 12, giving raw 1200.
Currency Currency::fromDoubleCents(double value)
{
    // The cents fit where the ten-thousandths may not: their scaling is checked too.
    return fromRaw(roundedScaled(value * 100)) * (Scale / 100);
}

// Raw 12350 gives quotient 123 and remainder 50, exactly half with an odd quotient, so the result
// is 12400. Raw -12350 gives -12400, and 12250 stays 12200.
Currency Currency::roundedToCents() const
{
    const std::int64_t unit = 100; // ten-thousandths per cent
    std::int64_t q = m_raw / unit;
    const std::int64_t r = m_raw % unit;
    const std::int64_t twice = 2 * (r < 0 ? -r : r);
    if (twice > unit || (twice == unit && (q % 2 != 0))) {
        q += (m_raw < 0) ? -1 : 1;
    }
    return fromRaw(q * unit);
}

// Raw 12500 gives "1.25", and raw 30000 gives "3".
QString Currency::toString() const
{
    QString s = format(4, false);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) {
            s.chop(1);
        }
        if (s.endsWith(QLatin1Char('.'))) {
            s.chop(1);
        }
    }
    if (s == QLatin1String("-0")) {
        s = QStringLiteral("0");
    }
    return s;
}

QString Currency::format(int decimals, bool grouping) const
{
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t divisor = 1;
    for (int i = decimals; i < 4; ++i) {
        divisor *= 10;
    }
    // Round half to even at the asked number of decimals.
    std::int64_t q = m_raw / divisor;
    const std::int64_t r = m_raw % divisor;
    const std::int64_t twice = 2 * (r < 0 ? -r : r);
    if (twice > divisor || (twice == divisor && (q % 2 != 0))) {
        q += (m_raw < 0) ? -1 : 1;
    }
    const bool negative = q < 0;
    // The magnitude is formed as -(q+1)+1, so the lowest int64 is never negated directly.
    const std::uint64_t mag
        = negative ? static_cast<std::uint64_t>(-(q + 1)) + 1 : static_cast<std::uint64_t>(q);
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    QString whole = QString::number(mag / scale);
    if (grouping) {
        // "1234567" becomes "1,234,567".
        for (int i = whole.size() - 3; i > 0; i -= 3) {
            whole.insert(i, QLatin1Char(','));
        }
    }
    QString s = negative ? QStringLiteral("-") + whole : whole;
    if (decimals > 0) {
        s += QLatin1Char('.') + QStringLiteral("%1").arg(mag % scale, decimals, 10, QLatin1Char('0'));
    }
    return s;
}

std::optional<Currency> Currency::fromString(QStringView text)
{
    QString t = text.trimmed().toString();
    bool negative = false;
    // "(1.50)" and "-$1.50" read as negative, "(-2)" as positive, and "$-3" as negative.
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.startsWith(QLatin1Char('-'))) {
        negative = !negative;
        t = t.mid(1).trimmed();
    } else if (t.startsWith(QLatin1Char('+'))) {
        t = t.mid(1).trimmed();
    }
    if (t.startsWith(QLatin1Char('$'))) {
        t = t.mid(1).trimmed();
    }
    if (t.startsWith(QLatin1Char('-')) && !negative) {
        negative = true;
        t = t.mid(1).trimmed();
    }
    const int dot = t.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? t : t.left(dot);
    const QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    if (whole.isEmpty() && frac.isEmpty()) {
        return std::nullopt;
    }
    // Grouping commas are accepted only in groups of three.
    if (whole.contains(QLatin1Char(','))) {
        const QStringList groups = whole.split(QLatin1Char(','));
        for (int i = 0; i < groups.size(); ++i) {
            const qsizetype n = groups[i].size();
            if ((i == 0 && (n < 1 || n > 3)) || (i > 0 && n != 3)) {
                return std::nullopt;
            }
        }
        whole.remove(QLatin1Char(','));
    }
    for (const QChar c : whole + frac) {
        // isDigit also accepts non-ASCII digits, which the code-point test refuses. A second point
        // fails here too.
        if (!c.isDigit() || c.unicode() > 127) {
            return std::nullopt;
        }
    }
    // Built with its sign, so that the whole range down to its lowest value reads, and an amount
    // beyond the range is refused rather than wrapped.
    const std::int64_t sign = negative ? -1 : 1;
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) {
        whole.remove(0, 1);
    }
    // Fifteen digits keep toLongLong in range, and larger products are caught by the overflow
    // checks.
    if (whole.size() > 15) {
        return std::nullopt;
    }
    const std::int64_t units = whole.isEmpty() ? 0 : whole.toLongLong();
    QString digits = frac.left(4);
    while (digits.size() < 4) {
        digits += QLatin1Char('0');
    }
    std::int64_t raw = 0;
    if (__builtin_mul_overflow(units, sign * Scale, &raw)
        || __builtin_add_overflow(raw, sign * digits.toLongLong(), &raw)) {
        return std::nullopt;
    }
    // "0.00015" keeps raw 1, which is odd, so it becomes 2. "0.00005" stays 0, and "0.000051"
    // becomes 1.
    if (frac.size() > 4) {
        // Half to even on the first dropped digit and the rest.
        const QString rest = frac.mid(4);
        const int first = rest.at(0).digitValue();
        bool beyond = false;
        for (const QChar c : rest.mid(1)) {
            beyond = beyond || c != QLatin1Char('0');
        }
        if ((first > 5 || (first == 5 && (beyond || raw % 2 != 0)))
            && __builtin_add_overflow(raw, sign, &raw)) {
            return std::nullopt;
        }
    }
    return fromRaw(raw);
}
