#pragma once

// The taxpayer file's Sell Method table: one method code per security symbol, for every portfolio
// of the file that holds the symbol. Rows are never deleted, so a symbol added again finds its old
// method. Neither writer begins a transaction, asks anything or writes the change log.

#include "core/datafiles/sellmethods.h"

#include <QString>

#include <cstdint>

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
