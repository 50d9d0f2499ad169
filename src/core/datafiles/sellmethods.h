#pragma once

// The sell method codes a taxpayer file's Sell Method table holds, and which of them a sale and the
// basis run work by.

#include <cstdint>

constexpr std::int16_t SELL_SPECIFIC_ID = 0;
constexpr std::int16_t SELL_FIFO = 1;
constexpr std::int16_t SELL_AVERAGE_SINGLE = 2;
constexpr std::int16_t SELL_AVERAGE_DOUBLE = 3;
constexpr std::int16_t SELL_NOT_SELECTED = 255;

// A method a sale and the basis run work by.
constexpr bool IsSellMethod(long long code)
{
    return code >= SELL_SPECIFIC_ID && code <= SELL_AVERAGE_DOUBLE;
}

// A code a Sell Method row can hold: a method, or none chosen yet.
constexpr bool IsSellMethodCode(long long code)
{
    return IsSellMethod(code) || code == SELL_NOT_SELECTED;
}
