#pragma once

// The shares per block of the security the main window shows: the shares still available in each
// block and the shares being sold from each block while a sale is entered. The split and dividend
// post uses the shares-sold list for the shares each block holds on the event's date.
//
// Each list has its empty flag. A list marked empty holds no valid entry, whatever storage it
// keeps; every reader tests the flag before it looks at the list, and whoever empties or erases a
// list marks it empty. A pick dialog's grid shows a list row by row and is refilled from it.

#include <QList>
#include <QString>

#include <cstdint>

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

// Rebuilds the shares-left list from the stored transactions of every block of the displayed
// security, read through the main window's own grids: each block whose transactions add up to more
// than 0 shares gets an entry with that sum, unrounded. The main window shows the same block and
// filter afterwards. Returns the number of entries; 0 after a reported error.
std::int16_t BuildSharesLeftList();

// A row of a pick dialog's shares grid: the label, a tab, the shares, a tab and the block's number,
// the numbers in the general number format.
QString BlockSharesRow(const BlockShares& entry);
