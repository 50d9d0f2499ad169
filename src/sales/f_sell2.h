#pragma once

// The sell method names, the choice of shares oldest first, the post of a sale's rows and the change
// of method in the sale dialog.

#include "core/lockedpost.h"
#include "platform/db/currency.h"
#include "sales/salemath.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The rows of a sale, by Block No.
using SaleRows = QHash<std::int32_t, QList<DatedShares>>;

// The display name of a method code; another code shows an error box and gives "".
QString GetSellName(std::int16_t iMethod);
// The code of a display name, compared exactly; another text shows an error box and gives 255 (not
// selected), so that a text nobody chose never stands for a method.
std::int16_t GetSellMethod(const QString& sName);

// Steps of the sale's post, in the caller's write transaction (core/lockedpost.h): what they find for
// the user comes back as a box, to be shown once that transaction is rolled back, and an error
// reaches the caller.
//
// Fills gaSharesSold with the shares of the selected security's blocks, oldest first, for a sale of
// dShares on dtDate. When the blocks do not hold them, the list is marked empty and the shortfall or
// no-shares message comes back. pRead, when given, receives the blocks as they were read for the
// choice.
std::optional<PostBox> SelectSharesByFIFO(double dShares, const QDate& dtDate, BlockReading* pRead = nullptr);

// Writes one Sell row per block of the list (a block listed twice is written once, with its shares
// summed), with the price and the fee shared out. An empty list, or one that does not fit the sale
// (its shares do not add up to dShares, a block of another security or bought after the sale date,
// more shares than the block can give on that date as it stands inside the transaction), comes back
// refused, with nothing written; so does the same-date question of a block that already has a sale
// that day, unless it is among the answers Yes. Otherwise nothing comes back, and posted tells
// whether every row was written. pRead: the blocks of the selected security as the caller read them
// for dtDate inside its write transaction, with nothing written to them since; what each block can
// give is then added up from them rather than read again.
//
// Nor is a sale written that would take shares from before a block's split or dividend row, or leave a
// block below zero (blockrules.h). pReplaced: when the sale replaces another, the old sale's rows by
// Block No, as they were read before the caller deleted them in its write transaction.
std::optional<PostBox> AddAllSales(QList<BlockShares>& list, const QDate& dtDate, double dShares,
                                   Currency cSalePrice, Currency cFee, const QString& sNotes,
                                   const PostAnswers& yes, bool& posted, const BlockReading* pRead = nullptr,
                                   const SaleRows* pReplaced = nullptr);

// The sale dialog's method box was left: a change of a method chosen before is confirmed, stored at
// once and logged; then the dialog is switched to suit the method.
void SellMethodChange();
