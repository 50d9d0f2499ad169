#pragma once

// The shares per block of the security the main window shows: the shares still available in each
// block and the shares being sold from each block while a sale is entered. The split and dividend
// post uses the shares-sold list for the shares each block holds on the event's date.
//
// Each list has its empty flag. A list marked empty holds no valid entry, whatever storage it
// keeps; every reader tests the flag before it looks at the list, and whoever empties or erases a
// list marks it empty. A pick dialog's grid shows a list row by row and is refilled from it.

#include "core/datafiles/transrows.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

// One block's label, number and share count.
struct BlockShares
{
    QString BlockID; // "mm/dd/yyyy-N"; left empty where only the number matters
    std::int32_t BlockNo = 0;
    double Shares = 0;
};

// Shares still available per block, in the order of the main window's block list.
extern QList<BlockShares> gaSharesLeft;
extern bool gbSharesLeftEmpty;
// Shares being sold per block, in the order they were picked.
extern QList<BlockShares> gaSharesSold;
extern bool gbSharesSoldEmpty;

// Appends an entry at the end of the list, keeping the earlier ones; a list marked empty starts
// again with this entry alone. The list is then not empty.
void AppendBlockShares(QList<BlockShares>& list, bool& bEmpty, const BlockShares& entry);
// Erases the list and marks it empty.
void EraseBlockShares(QList<BlockShares>& list, bool& bEmpty);
// The list's valid entries: none when it is marked empty.
qsizetype BlockSharesCount(const QList<BlockShares>& list, bool bEmpty);

// A block and the shares it can give to a sale: its balance, or for a sale date the smallest of its
// balances on that date and every later one (SharesAvailableOn), its transactions added up in the
// order the block's transaction list shows them (date, then kind).
struct BlockBalance
{
    std::int32_t BlockNo = 0;
    QString BlockID;
    QDate Date; // of its purchase
    double Shares = 0;
};

// One transaction of a block: its date, its signed share count, and the row that holds it.
struct DatedShares
{
    QDate Date;
    double Shares = 0;
    std::int16_t PrecSort = 0;
    TransTable Table = TransTable::Buy;
    std::int32_t UniqueID = 0;
};

// The blocks of a security bought on or before a date (every block with no date), in the block
// list's order with their shares left at 0, and each one's transactions in the order its
// transaction list shows them, as read at one time. Inside a write transaction that has written
// nothing to them since, they still hold.
struct BlockReading
{
    std::int32_t SecID = 0;
    QDate Latest;
    QList<BlockBalance> blocks;
    QList<QList<DatedShares>> transactions; // one list per block, at the block's place
};

// How a balance is added up: rounded to 5 decimals after each transaction (the choice oldest first),
// or summed as it comes and rounded only where a day's closing balance is taken (the shares left to pick
// from).
enum class BalanceRounding
{
    EachTransaction,
    AtTheEnd
};

// The blocks of a security in the block list's order (the day, whatever time of day a stored date
// holds, then label as text); blocks bought after
// dtLatest are left out (an invalid date leaves none out). Their shares are left at 0. Only the
// dated blocks' dates are read, when those are given; the others' stay invalid.
QList<BlockBalance> ReadBlocks(std::int32_t lSecID, const QDate& dtLatest,
                               const std::optional<QSet<std::int32_t>>& datedBlocks = std::nullopt);
// The same blocks with each one's transactions, read from the open taxpayer file. A block or a row
// that cannot be read, and any row of the file that names no block, fails the reading with its place
// named. The rows a post takes out (TransRowKey) are read whatever they hold, so that such a row, an
// older build's or an outside tool's, can go while the rest of its block is checked: a count beyond
// MaxShareCount as it is, and a count or a date that cannot be read as nothing (no shares, and an
// invalid date for a date). When the changed blocks are given, only their transactions are read (the
// other blocks' lists stay empty, their dates invalid): a post that looks at those alone is not kept
// from its way out by a row of another block.
BlockReading ReadBlockTransactions(std::int32_t lSecID, const QDate& dtLatest,
                                   const QSet<quint64>& takenOut = {},
                                   const std::optional<QSet<std::int32_t>>& changedBlocks = std::nullopt);
// A row of the transaction tables, each table counting its own Unique IDs.
quint64 TransRowKey(TransTable table, std::int32_t uniqueID);
QSet<quint64> TransRowKeys(const QList<DatedShares>& rows);
// The same blocks with the shares each can give to a sale dated dtLatest (with no date, its balance),
// read from the open taxpayer file in two statements; the main window is left as it is.
QList<BlockBalance> ReadBlockBalances(std::int32_t lSecID, const QDate& dtLatest, BalanceRounding rounding);
// Each block's place in a list of blocks, by Block No.
QHash<std::int32_t, qsizetype> BlockPositions(const QList<BlockBalance>& blocks);

// The refusal of a pick larger than its block can give ("Too many shares"), naming what it holds.
QString TooManySharesText(const QString& held);

// Rebuilds the shares-left list from the stored transactions of every block of the displayed
// security: each block that can give more than 0 shares to a sale dated dtLatest gets an entry with
// that count, rounded to 5 decimals, so that the whole of it can be typed and picked. Blocks bought
// after dtLatest are not offered. The main window shows what it showed. Returns the
// number of entries; -1 after a reported error.
std::int16_t BuildSharesLeftList(const QDate& dtLatest = QDate());

// A row of a pick dialog's shares grid: the label, a tab, the shares, a tab and the block's number,
// the numbers in the general number format.
QString BlockSharesRow(const BlockShares& entry);

// The totals of the two lists, rounded to 5 decimals, shown in the pick dialog.
void ComputeSharesLeft();
void ComputeSharesSold();
// Starts the pick afresh: nothing sold, the shares left rebuilt (for the sale dialog's date, when it
// holds one), both grids and totals shown. Returns the number of blocks offered; -1 after a
// reported error.
std::int16_t ResetShareLists();
// Loads the pick dialog for the lists as they stand (a sale being modified): the security, both
// grids and both totals.
void PrepareSellSpecific(const QString& sSecurity);

// The pick: opens the dialog (building the lists when both are marked empty), moves shares of the
// selected block into the sale or back, and hands the chosen total to the sale dialog or drops it.
void ShowSellSpecific();
void SellSpecific_Add();
void SellSpecific_Remove();
void SellSpecific_OK();
void SellSpecific_Cancel();
// The number prompt's buttons: OK takes a number from 0 up to the block's maximum, Cancel is 0.
void NumShares_OK();
void NumShares_Cancel();
