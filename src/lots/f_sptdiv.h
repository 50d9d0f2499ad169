#pragma once

// Stock splits and stock dividends: entered once, as a date and a ratio, for the selected block or
// every block of the displayed security; each block that holds shares on that date gets a Split row
// with the shares the event adds. A whole event posted that way can be modified as one.

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

// The security and date of the event opened for modification.
extern std::int32_t glModSplitSecID;
extern QDate gdtModSplitDate;

// The main window's Stock Split and Stock Dividend commands, with the caption "Stock Split" or
// "Stock Dividend".
void ShowSplit(const QString& sCaption);
// The Modify Entire Split and Modify Entire Dividend commands: the type, the security and the date
// of the selected transaction. Every split or dividend of that type and date in the security is
// taken for one event.
void ShowModEntSplitDiv(std::int16_t iType, std::int32_t lSecID, const QDate& dtDate);
// The dialog's OK; bModify in the two modify modes.
void SplitDiv_OK(bool bModify);
// The checks as the user leaves a field.
void CheckDateSD();
void CheckPreRatioSD();
void CheckPostRatioSD();

// The dialog's captions.
inline constexpr const char* STOCK_SPLIT = "Stock Split";
inline constexpr const char* STOCK_DIVIDEND = "Stock Dividend";
inline constexpr const char* MODIFY_ENTIRE_SPLIT = "Modify Entire Split";
inline constexpr const char* MODIFY_ENTIRE_DIVIDEND = "Modify Entire Stock Dividend";

// A stored split (11) or dividend (21): every Split row of its type and date in the security's blocks.
struct SplitDivEvent
{
    std::int32_t lSecID = 0;
    QDate dtDate;
    std::int16_t iType = 0;
};

// The shares an event adds to a block holding S shares: first part / second part x S for a
// dividend, that less S for a split (a 1 for 2 split takes S / 2 away), 0 when the second part is 0;
// rounded to 5 decimals.
double SplitDivShares(std::int16_t iType, double dPreRatio, double dPostRatio, double S);
// Whether a block holding S shares gets a row: only when S rounded to 5 decimals is above 0, so that
// the residue of a sold-out block does not.
bool HoldsShares(double S);

// Posts the event in one database transaction over every block of the displayed security (scope 1)
// or the block at the bookmark of the main window's block grid (any other scope). The blocks are those
// the file holds under the post's write lock, whatever the grid has loaded. A replaced event's rows go
// in the same transaction, before the shares held are counted, and the new event covers the blocks
// they covered. A refusal or a block's same-date question is shown with the lock let go; after a Yes
// the post is read and checked again under a new lock. True when the post was committed, also when it
// added no row; False when nothing was written. The main window shows the block and filter it showed
// before. When another program removed the security, the chosen block or the replaced event, the post
// is refused, the dialog closed and the main window's lists read again.
bool AddAllSplitDivs(std::int16_t iType, const QDate& dtDate, double dPreRatio, double dPostRatio,
                     const QString& sNotes, std::int16_t iScope, qint64 vBookmark,
                     const std::optional<SplitDivEvent>& replaced = std::nullopt);
