#pragma once

// The sell method names, the choice of shares oldest first, the post of a sale's rows and the change
// of method in the sale dialog.

#include "core/lockedpost.h"
#include "platform/db/currency.h"
#include "sales/db_meth.h"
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

// The sale's post, in the caller's write transaction (core/lockedpost.h): what it finds for the user
// comes back as a box, to be shown once that transaction is rolled back; an error, a row writer's
// included, reaches the caller as an LqError, the transaction left to be rolled back.

// The shares of a security's blocks chosen oldest first for a sale, or why they could not be.
struct FifoSelection
{
    bool selected = false; // the blocks hold the shares, and sold adds up to them
    QList<BlockShares> sold; // BlockNo and Shares, oldest block first
    PostBox refusal; // when not selected: the shortfall or no-shares message
    BlockReading read; // the security's blocks as they were read for the choice
};

// Chooses the shares of the security's blocks for a sale of dShares on dtDate, oldest first, from the
// blocks as they are read now. Nothing else is changed.
FifoSelection SelectSharesByFIFO(std::int32_t lSecID, double dShares, const QDate& dtDate);

// A sale's rows as they are to be written.
struct SaleToPost
{
    std::int32_t SecID = 0;
    QList<BlockShares> shares; // the blocks it takes from; a block listed twice gives both
    QDate date;
    double totalShares = 0; // what the shares must add up to
    Currency salePrice;
    Currency fee;
    QString notes;
    PostAnswers yes; // the questions of the post answered Yes
    // The blocks of the security as the post read them for the date inside its write transaction, with
    // nothing written to them since; what each block can give is then added up from them rather than
    // read again.
    std::optional<BlockReading> read;
    // When the sale replaces another: the old sale's rows by Block No, as they were read before the
    // post deleted them in its write transaction.
    SaleRows replaced;
};

// Writes one Sell row per block (a block listed twice is written once, with its shares summed), with
// the price and the fee shared out; none comes back when every row is written. An empty list, or one
// that does not fit the sale (its shares do not add up to totalShares, a block of another security or
// bought after the sale date, more shares than the block can give on that date as it stands inside
// the transaction, a row whose count is beyond what the program keeps) comes back refused, with
// nothing written; so does the same-date question of a block that already has a sale that day, unless
// it is among the answers Yes. Nor is a sale written that would take shares from before a block's
// split or dividend row, or leave a block below zero (blockrules.h).
std::optional<PostBox> AddAllSales(const SaleToPost& sale);

// A sale as the sale dialog took it in.
struct SaleEntry
{
    std::int32_t SecID = 0;
    QString symbol;
    QString security; // its name, as the dialog shows it
    QDate date;
    double shares = 0;
    Currency salePrice;
    Currency fee;
    QString notes;
    std::int16_t method = SELL_NOT_SELECTED;
    bool storeMethod = false; // a first method, or one changed in the dialog, is kept with the sale
    QList<BlockShares> picks; // under the methods that pick by hand
    std::optional<QDate> replacing; // the day of the security's sale that this one replaces
};

// How one attempt of the sale's post ended.
enum class SaleStep
{
    Posted, // every row written and committed
    SharesShort, // the blocks do not hold the shares typed: the count is at fault
    BlockGone, // a block picked from is no longer in the file
    SecurityGone, // the security is no longer in the file
    SaleGone, // the sale being modified is no longer in the file
    Stopped, // refused for another reason, or a question asked
};

struct SaleAttempt
{
    SaleStep step = SaleStep::Stopped;
    std::optional<PostBox> box; // what to show, for RunLockedPost
};

// One attempt of the sale's post: under the write lock it reads the security and the blocks the sale
// takes from, replaces the old sale when there is one, chooses the shares oldest first or takes the
// picks, writes the rows and the method to keep, and commits; or it comes back with the box to show,
// nothing written.
SaleAttempt AttemptSale(WriteTransaction& post, const PostAnswers& yes, const SaleEntry& sale);

// The sale dialog's method box was left: a change of a method chosen before is confirmed, stored at
// once and logged; then the dialog is switched to suit the method.
void SellMethodChange();
