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

// Adds the symbol's row with the code when the table has none; an existing row keeps its code.
// False after a reported error, as for ModSellMethod.
bool AddSellMethod(const QString& sSymbol, std::int16_t iMethod);
// Sets the symbol's code: the existing row is changed, a missing one added. False after a reported
// error, so that a caller writing more in the same transaction can undo it all.
bool ModSellMethod(const QString& sSymbol, std::int16_t iMethod);
