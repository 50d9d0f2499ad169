#pragma once

// The taxpayer file's Sell Method table: one method code per security symbol, for every portfolio
// of the file that holds the symbol. Rows are never deleted, so a symbol added again finds its old
// method. Neither writer begins a transaction, asks anything or writes the change log.

#include <QString>

#include <cstdint>

// The sell method codes.
constexpr std::int16_t SELL_SPECIFIC_ID = 0;
constexpr std::int16_t SELL_FIFO = 1;
constexpr std::int16_t SELL_AVERAGE_SINGLE = 2;
constexpr std::int16_t SELL_AVERAGE_DOUBLE = 3;
constexpr std::int16_t SELL_NOT_SELECTED = 255;

// The methods whose sale takes the shares picked block by block rather than a typed count.
constexpr bool PicksByHand(std::int16_t iMethod)
{
    return iMethod == SELL_SPECIFIC_ID || iMethod == SELL_AVERAGE_DOUBLE;
}

// Adds the symbol's row with the code when the table has none; an existing row keeps its code.
// False after a reported error.
bool AddSellMethod(const QString& sSymbol, std::int16_t iMethod);
// The same for a post under its lock: it shows nothing, and an error reaches the caller as an LqError.
void AddSellMethodRow(const QString& sSymbol, std::int16_t iMethod);
// Sets the symbol's code: the existing row is changed, a missing one added. It shows nothing, so that a
// post may call it under its lock: an error reaches the caller as an LqError, and a caller writing
// more in the same transaction undoes it all.
void ModSellMethod(const QString& sSymbol, std::int16_t iMethod);
