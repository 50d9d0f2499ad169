#pragma once

// The sell method names, the choice of shares oldest first, the post of a sale's rows and the change
// of method in the sale dialog.

#include "platform/db/currency.h"
#include "sales/salemath.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>

// The rows of a sale, by Block No.
using SaleRows = QHash<std::int32_t, QList<DatedShares>>;

// The display name of a method code; another code shows an error box and gives "".
QString GetSellName(std::int16_t iMethod);
// The code of a display name, compared exactly; another text shows an error box and gives 255 (not
// selected), so that a text nobody chose never stands for a method.
std::int16_t GetSellMethod(const QString& sName);

// Fills gaSharesSold with the shares of the selected security's blocks, oldest first, for a sale of
// dShares on dtDate. False after the shortfall or no-shares message; the list is then marked empty.
// pRead, when given, receives the blocks as they were read for the choice.
bool SelectSharesByFIFO(double dShares, const QDate& dtDate, BlockReading* pRead = nullptr);

// Writes one Sell row per block of the list (a block listed twice is written once, with its shares
// summed), with the price and the fee shared out, in one database transaction. An empty list, or one
// that does not fit the sale (its shares do not add up to dShares, a block of another security or
// bought after the sale date, more shares than the block can give on that date as it stands inside
// the transaction), is refused with a message. False when nothing was written. pRead: the blocks of
// the selected security as the caller read them for dtDate inside its own write transaction, still
// open and with nothing written to them since; what each block can give is then added up from them
// rather than read again.
//
// Nor is a sale written that would take shares from before a block's split or dividend row, or leave a
// block below zero (blockrules.h). pReplaced: when the sale replaces another, the old sale's rows by
// Block No, as they were read before the caller deleted them in its write transaction.
bool AddAllSales(QList<BlockShares>& list, const QDate& dtDate, double dShares, Currency cSalePrice,
                 Currency cFee, const QString& sNotes, const BlockReading* pRead = nullptr,
                 const SaleRows* pReplaced = nullptr);

// The sale dialog's method box was left: a change of a method chosen before is confirmed, stored at
// once and logged; then the dialog is switched to suit the method.
void SellMethodChange();
