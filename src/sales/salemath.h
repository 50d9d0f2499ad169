#pragma once

// The arithmetic of a sale over plain values, apart from the files and the windows: how the price and
// the fee are shared out over the blocks, how shares are taken oldest first, and how the pick moves
// shares between the lists of shares left and shares sold.

#include "platform/db/currency.h"
#include "sales/f_selspc.h"

#include <QDate>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

// Shares a sale's total (its price or its fee) out over the blocks by the shares taken from each:
// each part is the total per share times the block's shares, rounded half to even to the cent, and
// the last block takes what rounding left over. Where that would give a part of the opposite sign to
// the total, every part is cut from the running share total instead: part i is the total times the
// shares of blocks 0 to i over dShares, rounded, less the same for blocks 0 to i - 1. Either way the
// parts add up to the total exactly.
QList<Currency> ShareOutAmount(Currency cTotal, const QList<double>& shares, double dShares);

// A block's balance at the close of a day on which it has transactions, its rows added up in the
// block's order: summed and rounded to 5 decimals at the close, or rounded to 5 decimals after each
// row. Every count of what a block holds takes its closings from here: the shares a sale may take,
// the pick's list and the checks of a change.
struct DayClosing
{
    QDate Day;
    double Summed = 0;
    double EachRow = 0;

    double in(BalanceRounding rounding) const;
    // The balance a change is checked against, as the sale's post reads it.
    double Largest() const { return std::max(Summed, EachRow); }
};
QList<DayClosing> DayClosings(const QList<DatedShares>& transactions);

// The shares a block can give to a sale dated dtSale: the smallest of its closing balances on dtSale
// and on every later date on which it has a transaction. A later sale stays covered and a later
// split, dividend or adjustment adds nothing. The transactions come in the block's order. Without a
// sale date, the block's closing balance.
double SharesAvailableOn(const QList<DatedShares>& transactions, const QDate& dtSale,
                         BalanceRounding rounding);

// The blocks of a reading with the shares each can give to a sale dated on the reading's date (with
// no date, each one's balance), added up in the given rounding; and with the larger of the two
// roundings' counts.
QList<BlockBalance> BlockBalancesOf(const BlockReading& read, BalanceRounding rounding);
QList<BlockBalance> LargestBlockBalancesOf(const BlockReading& read);

// A row not yet written: its counter will be the highest of its table, so it comes after the stored
// rows of its day and kind.
inline constexpr std::int32_t NewRowID = std::numeric_limits<std::int32_t>::max();

// A row's place in the one order of its block's rows (BlockRowOrder).
BlockRowOrder OrderOf(const DatedShares& row);
bool BlockOrderBefore(const DatedShares& x, const DatedShares& y);
// The rows in that order.
QList<DatedShares> InBlockOrder(QList<DatedShares> rows);

// A change to one block's transactions: stored rows taken out (matched by table and Unique ID) and rows
// put in. A stored row that is modified is taken out and put in again with its own Unique ID.
struct BlockChange
{
    QList<DatedShares> removed;
    QList<DatedShares> added;
};

// The first rule a change would break in a block.
struct BlockBreach
{
    enum class Rule
    {
        None,
        LaterSplit, // a split or dividend row kept was figured from a balance the change alters
        BelowZero, // the block would close a day holding fewer than no shares
        NoPurchase, // the block would keep transactions without its purchase (its Buy row)
        BeyondBound // a row written, or a day's closing, would pass MaxShareCount either way
    };
    Rule rule = Rule::None;
    DatedShares split; // LaterSplit: that row
    QDate date; // BelowZero, BeyondBound: the first such day
    double shortfall = 0; // BelowZero: the shares missing that day, above 0
    double count = 0; // BeyondBound: the row's count or the day's closing
    bool row = false; // BeyondBound: a row the change writes, not a closing
};

// Checks a change against the block's stored transactions, given in the block's order. A split or
// dividend row holds shares figured from what its block held before it (every row before it in that
// order), so a change that alters that balance by 0.00001 or more breaks the first rule. A day's
// closing after the change is its closing before it (the larger of its two roundings, as the sale's
// post reads it) plus what the change adds up to that day, each to 5 decimals: one below zero and
// below what the block held that day before breaks the second. So whatever a sale's reading offered
// may be sold, and a change that leaves a day's rows as they were leaves that day as it was. A
// change that takes out the block's purchase and leaves other rows breaks the third. A row put in
// beyond MaxShareCount either way, or a day's closing that passes it and moves further from 0 than it
// was, breaks the bound: the rows put in are looked at first, the closings with the second rule. The
// rules are looked at in that order, the earliest row or day named. A stored row beyond the bound (an
// older build's, read for the change that takes it out) may only be taken out: the closings after
// such a change are added up afresh from the rows kept, and any split after it counts as altered.
BlockBreach CheckBlockChange(const QList<DatedShares>& stored, const BlockChange& change);

// The outcome of taking shares oldest first.
struct FifoChoice
{
    enum class Outcome
    {
        Selected, // sold holds the blocks, adding up to the shares asked for
        Shortfall, // the blocks hold only `available` shares
        NoShares // no block holds any
    };
    Outcome outcome = Outcome::NoShares;
    QList<BlockShares> sold; // BlockNo and Shares only
    double available = 0;
};

// Takes dShares from the blocks in their order: whole blocks, then the remainder from the last one
// needed; the shares still to place are rounded to 5 decimals after each block. Blocks without
// shares are passed over, and so are blocks bought after the sale date: a sale cannot sell shares
// not yet bought.
FifoChoice ChooseSharesByFIFO(const QList<BlockBalance>& blocks, double dShares, const QDate& dtSaleDate);

// The total of a list's entries, rounded to 5 decimals; 0 for a list marked empty.
double SharesTotal(const QList<BlockShares>& list, bool bEmpty);

// Moves n shares of the shares-left entry i into the sale: the sold entry of the same block gains
// them, or a new one is appended. Returns the position of that sold entry. Counts are rounded to 5
// decimals.
qsizetype AddPickedShares(QList<BlockShares>& left, qsizetype i, QList<BlockShares>& sold, bool& bSoldEmpty,
                          double n);

// Moves n shares of the sold entry k back to its block's shares-left entry, appending one when the
// block has none. A sold entry left with 0 shares leaves the list. Returns the position of the
// shares-left entry.
qsizetype RemovePickedShares(QList<BlockShares>& sold, bool& bSoldEmpty, qsizetype k,
                             QList<BlockShares>& left, bool& bLeftEmpty, double n);

// What the number prompt makes of a typed count against the block's maximum.
enum class PickedCount
{
    Accepted, // 0 (nothing changes) up to the maximum itself
    Negative,
    TooMany
};
PickedCount CheckPickedCount(double number, double maximum);

// Whether a count as a box shows it, commas, spaces and leading zeros aside, has thirteen whole digits
// or more: a count no row may hold. Twelve, with the five decimals a box takes at most, never pass
// MaxShareCount, however near their double comes to 1e12.
bool SharesTextBeyondBound(const QString& shown);
// The refusal of such a count in the box of that name: "The Number of Shares can not be more than
// 999,999,999,999.99999. Please re-enter the Number of Shares".
QString SharesBeyondBoundText(const QString& box, bool negative);
// That refusal of the count a box shows, or none when the count has twelve whole digits or fewer.
std::optional<QString> SharesShownRangeRefusal(const QString& shown, const QString& box);

// Share counts and money as the dialogs' boxes show them, "20.00000" and "$1,234.50" ("($5.00)" below
// zero), and read back however they were typed; a blank box, or one that holds no number or an
// amount beyond what a money box takes, is 0.
QString SaleSharesText(double shares);
QString SaleMoneyText(Currency amount);
double ReadSaleShares(const QString& shown);
Currency ReadSaleMoney(const QString& shown);
