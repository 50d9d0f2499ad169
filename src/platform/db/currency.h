#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

// Money, held exactly in ten-thousandths as the engine's Currency type holds it.
class Currency
{
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;

    static constexpr Currency fromRaw(std::int64_t tenThousandths)
    {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }
    static constexpr Currency fromWhole(std::int64_t units) { return fromRaw(units * Scale); }

    // CCur: the double scaled by 10000 and rounded half to even. Raises Overflow out of range.
    static Currency fromDouble(double value);
    // A double rounded half to even at 2 decimals, the way money is shared out.
    static Currency fromDoubleCents(double value);
    // Reads "1234.5", "-0.25", "1,234.56", "$1,234.56" and "(12.50)"; nothing else.
    static std::optional<Currency> fromString(QStringView text);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }

    // Rounded half to even at 2 decimals, exactly, in decimal.
    Currency roundedToCents() const;

    // The shortest text with "." as decimal point, as a number converts to text: "12.5", "3", "-0.0001".
    QString toString() const;
    // Fixed decimals with "." and, when asked, "," grouping: format(2, true) of 1234.5 is "1,234.50".
    QString format(int decimals = 2, bool grouping = false) const;

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Currency& operator+=(Currency o)
    {
        m_raw += o.m_raw;
        return *this;
    }
    constexpr Currency& operator-=(Currency o)
    {
        m_raw -= o.m_raw;
        return *this;
    }
    constexpr Currency operator*(std::int64_t n) const { return fromRaw(m_raw * n); }

    constexpr auto operator<=>(const Currency&) const = default;

private:
    std::int64_t m_raw = 0;
};

inline Currency CCur(double value)
{
    return Currency::fromDouble(value);
}
