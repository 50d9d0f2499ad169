#pragma once

// The transaction store: the blocks of the taxpayer file and their purchases, reinvestments, sales,
// splits, stock dividends and adjustments. The row writers store every value exactly as passed and
// raise what the file raises (LqError), never showing a box: they are called inside a post's attempt
// (core/lockedpost.h), which asks the same-date questions first (SameDateQuestion) and reports a
// failure once the lock is let go. A writer called while a database transaction is open writes inside
// it. The callers check the input and refresh the main window.

#include "core/datafiles/transrows.h"
#include "core/lockedpost.h"
#include "platform/db/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The rows a same-date question is about.
enum class SameDateRow
{
    Purchase, // AddBuy's: a purchase (10) of the security
    MovedPurchase, // UpdateBlock's: a purchase or reinvestment of the security
    Adjustment, // of the block
    Sale,
    Split, // a split or dividend row of the block, asked as a split's question
    Dividend, // the same, asked as a dividend's question
};

// The question a post asks before a writer adds its row, when the security (the two purchase rows) or
// the block (the others), read now, already holds a row of the kind on that day; none when it holds none, or
// when the post has had its Yes already. Its key names the kind, the security or block and the day.
std::optional<PostBox> SameDateQuestion(SameDateRow row, std::int32_t lOwner, const QDate& dtDate,
                                        const PostAnswers& yes);

// A purchase (10) or reinvestment (20), each in a new block, whose label comes back in sBlockID.
// The block and its buy row are written together or not at all, under the write lock, which is let
// go while the same-date question is asked. False after a declined question or a reported error,
// after the refusal of a security another program removed, the main window's lists read again, and
// after the refusal of a taxpayer file another program removed or replaced.
bool AddBuy(std::int32_t lSecID, QString& sBlockID, std::int16_t iType, const QDate& dtDate, Currency cCost,
            double dShares, Currency cFee, const QString& sNotes);
// An adjustment, a sale row (shares negative) or a split (11) or dividend (21) row of a block. A block
// no longer in the file fails on the file's relation (3201): the post reads its block first.
void AddAdjust(std::int32_t lBlockNo, const QDate& dtDate, double dShares, Currency cCost,
               const QString& sNotes);
void AddSell(std::int32_t lBlockNo, const QDate& dtDate, double dShares, Currency cSalePrice, Currency cFee,
             const QString& sNotes);
void AddSplit(std::int32_t lBlockNo, const QDate& dtDate, std::int16_t iType, double dPreRatio,
              double dPostRatio, double dShares, const QString& sNotes);
// Deletes the block's rows of the table ("Buy", "Sell", "Split", "Adjust") dated after the day, of
// one Type unless 99.
void RollBackTable(const QString& sTable, std::int16_t iType, std::int32_t lBlockNo, const QDate& dtDate);
// Deletes the block when it lists no transaction any more, in the open database transaction; true
// when it went. Raises what the file raises, for the post that calls it to report.
bool DeleteBlockIfEmpty(std::int32_t lBlockNo);

// Change one stored row, found by its Unique ID, and log each changed date, amount and share count
// in the change log, all in one database transaction. The notes are written every time and never
// logged. A refusal or question is shown with the write lock let go, and so is the notice of a log
// line cut to fit. A row no longer in the file is told (TransactionNotFound) and the main window's
// lists read again. Anything but Modified leaves the row, its block and the log as they were.
enum class ModifyEnd
{
    Modified,
    Refused, // the block's rules refused the change, which kept the stored date, and said why
    RefusedNewDate, // they refused the change, which gave the row a new date
    NotModified, // the row was not found, a question declined, or an error reported
    FileReplaced, // another program removed or replaced the taxpayer file, which the user was told
};
// Told once a modification is stored, before a row the display after it cannot read.
inline constexpr const char* MODIFICATION_STORED = "The modification was stored in the file.";
ModifyEnd ModifyAdjust(const QString& sPortName, std::int32_t lSecID, std::int32_t lUniqueID,
                       const QDate& dtDate, Currency cCost, double dShares, const QString& sNotes);
// A new date re-dates and re-labels the purchase's block (UpdateBlock) and shows it selected.
ModifyEnd ModifyBuy(const QString& sPortName, std::int32_t lSecID, std::int32_t lUniqueID,
                    const QDate& dtDate, Currency cCost, Currency cFee, double dShares,
                    const QString& sNotes);
ModifyEnd ModifySell(const QString& sPortName, std::int32_t lSecID, std::int32_t lUniqueID,
                     const QDate& dtDate, Currency cSalePrice, Currency cFee, double dShares,
                     const QString& sNotes);
ModifyEnd ModifySplit(const QString& sPortName, std::int32_t lSecID, std::int32_t lUniqueID,
                      const QDate& dtDate, double dShares, const QString& sNotes);
// Tells the user that no row of the table has that Unique ID any more.
void TransactionNotFound(std::int32_t lUniqueID);
// Gives the block the new purchase date and its label of that day (RedatedBlockLabel); the post that calls it
// has asked about another purchase or reinvestment of the security that day
// (SameDateRow::MovedPurchase). The label is chosen under the file's write lock: inside the open
// database transaction, or else under one of its own. A block the security does not hold fails (3021).
void UpdateBlock(std::int32_t lSecID, std::int32_t lBlockNo, const QDate& dtDate);
// Reads the block list again and selects the block, with its transactions under the chosen filter.
void ShowUpdatedBlock(std::int32_t lBlockNo);

// The refusal of a post about a security, block or transaction that another program removed after the
// main window listed it: sWhat names it ("Block 03/15/2004-1"), sList the list read again ("blocks").
PostBox RemovedByOtherProgram(const QString& sWhat, const QString& sList);
// The same refusal of the security, and of the block labelled sBlockID.
PostBox SecurityRemovedByOtherProgram();
PostBox BlockRemovedByOtherProgram(const QString& sBlockID);
// After that refusal: the main window's lists read again as the file holds them now; the security
// shown and the block selected stay so while they are there.
void ShowWhatTheFileHolds();
// True while the taxpayer file holds the security, or the block; read in the open transaction, if any.
bool SecurityHeld(std::int32_t lSecID);
bool BlockStored(std::int32_t lBlockNo);

// Block labels: the purchase date as mm/dd/yyyy, "-" and a number, the lowest from 1 that no other
// block of the security bears.
QString BlockLabel(const QDate& dtDate, int number);
int FreeBlockNumber(const QDate& dtDate, const QStringList& takenLabels);
// The label of a block given the date: its own while that already bears the date and no other block
// of the security bears it, else the lowest free one.
QString RedatedBlockLabel(const QDate& dtDate, const QString& sOwnLabel, const QStringList& otherLabels);

// A change log description: "Changed Buy (Unique ID = 7), field 'Cost' from 100 to 150.25". The
// values are written as the log writes them (see LogText).
QString ChangeDescription(const QString& sTableWord, std::int32_t lUniqueID, const QString& sField,
                          const QString& sFrom, const QString& sTo);
// Dates as mm/dd/yyyy, amounts with up to 4 decimals and no trailing zeros, share counts with up to
// 15 significant digits.
QString LogText(const QDate& date);
QString LogText(Currency amount);
QString LogText(double shares);
