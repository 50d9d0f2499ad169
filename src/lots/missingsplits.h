#pragma once

// The stock splits and stock dividends a block bought before them does not hold. A split posted for
// all blocks gives a row only to the blocks that exist then, so a purchase entered later, or moved to
// an earlier date, with a date before it lacks it, and its share count after that date is wrong. The
// program cannot know whether the event was meant for the block (a split entered for one block was
// not), so it changes nothing and tells the user which events the block lacks and how to give it them.
//
// The rule: an event counts when another block of the security holds a split (11) or dividend (21) row
// of it (the same day, type and ratio), dated on or after the block's purchase day, the block holds no
// such row itself, and the block holds shares at the close of that day (as the Stock Split dialog gives
// a row only to a block holding shares then). A row of the purchase's own day counts: the day's rows
// come in Prec Sort order, the purchase before the split, as the Stock Split dialog counts them. Dates
// compare by the day, whatever time a stored date holds.

#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>

// A Split row as the rule compares it.
struct SplitDivRow
{
    std::int32_t BlockNo = 0;
    QDate Date; // the day
    std::int16_t Type = 0; // 11 split, 21 dividend
    double PreRatio = 0;
    double PostRatio = 0;
};

// A row of the block and the shares it adds (a sale's are negative).
struct DayShares
{
    QDate Date;
    double Shares = 0;
};

// The events the block lacks under the rule above, one per event, by day, a day's dividend before its
// split; `securityRows` are the Split rows of every block of the security, the block's own included.
QList<SplitDivRow> MissingSplitDivs(std::int32_t lBlockNo, const QDate& dtPurchase,
                                    const QList<DayShares>& blockRows,
                                    const QList<SplitDivRow>& securityRows);

// "09/01/2005 3:2 split", "10/15/2005 0.1:1 dividend".
QString SplitDivLine(const SplitDivRow& event);

// The notice: the block, its purchase day, the events it lacks and the way to give it them.
QString MissingSplitDivsText(const QString& sBlockID, const QDate& dtPurchase,
                             const QList<SplitDivRow>& missing);
inline constexpr const char* MISSING_SPLITS_TITLE = "Stock Splits and Dividends Missing";

// After a post that made a block or moved its purchase, with no lock held: reads the security's rows
// from the open taxpayer file and shows the notice when the block, given by its number or its label,
// lacks an event; nothing when it lacks none or is gone. A row that cannot be read is reported, after
// sDone, what the post stored (ErrorExitAfterPost), and the program goes on; nothing is written either
// way.
void NoticeMissingSplitDivs(std::int32_t lSecID, std::int32_t lBlockNo, const QString& sDone = QString());
void NoticeMissingSplitDivs(std::int32_t lSecID, const QString& sBlockID, const QString& sDone = QString());
