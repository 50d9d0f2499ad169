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
    static constexpr Currency fromWhole(std::int64_t units) { return fromRaw(Scale) * units; }

    // CCur: the double scaled by 10000 and rounded half to even. Raises Overflow out of range.
    static Currency fromDouble(double value);
    // A double rounded half to even at 2 decimals, the way money is shared out. Raises Overflow out
    // of range, as fromDouble does.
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

    // Checked, as the engine's Currency is: a result out of range raises Overflow and never wraps.
    constexpr Currency operator-() const { return Currency() - *this; }
    constexpr Currency operator+(Currency o) const
    {
        std::int64_t r = 0;
        if (__builtin_add_overflow(m_raw, o.m_raw, &r)) {
            overflow();
        }
        return fromRaw(r);
    }
    constexpr Currency operator-(Currency o) const
    {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(m_raw, o.m_raw, &r)) {
            overflow();
        }
        return fromRaw(r);
    }
    constexpr Currency& operator+=(Currency o) { return *this = *this + o; }
    constexpr Currency& operator-=(Currency o) { return *this = *this - o; }
    constexpr Currency operator*(std::int64_t n) const
    {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(m_raw, n, &r)) {
            overflow();
        }
        return fromRaw(r);
    }
    constexpr Currency& operator*=(std::int64_t n) { return *this = *this * n; }

    constexpr auto operator<=>(const Currency&) const = default;

private:
    [[noreturn]] static void overflow();

    std::int64_t m_raw = 0;
};

// The largest amount, either way, that a money box takes: sums of a great many such amounts stay
// far inside what Currency holds.
inline constexpr Currency MaxEntryMoney = Currency::fromRaw(9'999'999'999'999'900); // 999,999,999,999.99

inline bool IsEntryMoney(Currency amount)
{
    return amount <= MaxEntryMoney && amount >= -MaxEntryMoney;
}

inline Currency CCur(double value)
{
    return Currency::fromDouble(value);
}
