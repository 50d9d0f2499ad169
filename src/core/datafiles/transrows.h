#pragma once

// The transaction rows of the open taxpayer file (Buy, Sell, Split, Adjust) as the counts and the
// posts must be able to read them. A row that cannot be read, or that names no block or no single
// row, fails the caller with an unreadable-row error naming the file, the table and the row; the
// file is only read.

#include "platform/db/value.h"

#include <QAnyStringView>
#include <QDate>
#include <QLatin1StringView>
#include <QList>
#include <QtGlobal>

#include <compare>
#include <cstdint>
#include <optional>

class Recordset;
struct RowPlace;

// What the program shows for a stored value that cannot be read, in the lists and the change log.
inline constexpr char UNREADABLE_TEXT[] = "(unreadable)";

// Type codes of the Buy and Split rows; 99 stands for any type where rows are rolled back.
inline constexpr std::int16_t TYPE_BUY = 10;
inline constexpr std::int16_t TYPE_REINVEST = 20;
inline constexpr std::int16_t TYPE_SPLIT = 11;
inline constexpr std::int16_t TYPE_DIVIDEND = 21;
inline constexpr std::int16_t TYPE_ANY = 99;

// Prec Sort: the order of a block's transactions within one day.
inline constexpr std::int16_t PREC_BUY = 10;
inline constexpr std::int16_t PREC_REINVEST = 20;
inline constexpr std::int16_t PREC_ADJUST = 30;
inline constexpr std::int16_t PREC_SELL = 40;
inline constexpr std::int16_t PREC_DIVIDEND = 50;
inline constexpr std::int16_t PREC_SPLIT = 60;

// The table a transaction row is kept in, in the order of a block's rows of one day and Prec Sort.
enum class TransTable : std::int16_t
{
    Buy,
    Adjust,
    Sell,
    Split
};

// True for the table of one of those kinds, named in any letter case.
bool IsTransactionTable(const QString& table);
// The table of that name: "Buy", "Adjust", "Sell" or "Split".
TransTable TransTableNamed(QAnyStringView table);

// Where a row stands among its block's rows. Every reader of a block's rows (a sale's reading, the
// checks of a change, the basis run, the transaction listing) takes them in this one order: the day,
// whatever time of day a stored date may also hold, then Prec Sort, then the table, then Unique ID.
struct BlockRowOrder
{
    qint64 Day = 0; // the Julian day
    std::int16_t PrecSort = 0;
    TransTable Table = TransTable::Buy;
    std::int32_t UniqueID = 0;

    friend auto operator<=>(const BlockRowOrder&, const BlockRowOrder&) = default;
};

// The fields a row of the table must hold, each readable as its type: every reader of a block's rows
// takes each of them (TransRowReader), so a row that lacks one is a row none of them can read, and
// the repair keeps no such row. Empty for a table whose rows are neither transactions nor blocks.
QList<QLatin1StringView> RequiredFields(QAnyStringView table);

// Whether the Type is that of a kind of the table's rows: a Buy's 10 or 20, a Split's 11 or 21.
bool KnownTransType(TransTable table, std::int64_t type);

// Whether the Modify Transaction dialog writes the field of a row of the table anew.
bool ModifyTransactionWrites(TransTable table, QAnyStringView field);

// One transaction row as every reader of a block's rows takes it.
struct TransRowValues
{
    std::int32_t BlockNo = 0;
    BlockRowOrder Order;
    QDate Date; // the day, whatever time of day the stored date also holds
    std::int16_t Type = 0; // the kind of a Buy or Split row
    double Shares = 0;
    Currency Cost;
    Currency SalePrice;
    Currency Fee;
    double PreRatio = 0;
    double PostRatio = 0;
};

// Reads the rows of one transaction table from a statement that holds the table's RequiredFields; a
// field the table lacks reads where the statement has it ("0 AS [Fee]") and is 0 where not. Each field
// reads through the layer's conversion of its type: a Null, a text or blob where a number or a date
// belongs, a date in no form the files know, a key or code with a fraction, a share count or ratio
// beyond MaxShareCount or a Type of no kind of the table fails with the row named (an unreadable-row
// error), so that no reader counts around a row the others refuse.
class TransRowReader
{
public:
    TransRowReader(Recordset& rs, TransTable table);
    // The current row.
    TransRowValues read() const;

private:
    Recordset& m_rs;
    TransTable m_table;
    int m_blockNo;
    int m_uniqueID;
    int m_precSort;
    int m_date;
    int m_shares;
    int m_type;
    int m_cost;
    int m_salePrice;
    int m_fee;
    int m_preRatio;
    int m_postRatio;
};

// Every row names a block of the file. A row whose Block No is Null, a fraction, out of range or no
// block's number would belong to no block and be left out of every count without a word. Only
// another program can write such a row, so the file is looked through once while it stays open,
// and again after another instance or an outside tool has written it.
void RequireRowsInBlocks();

// Every block of the security that holds transactions holds its purchase: without its Buy row a block
// has no cost and no date for them, and its sales would count as all gain.
void RequirePurchases(std::int32_t lSecID);
// Fails naming the block, which holds transactions but no purchase.
[[noreturn]] void FailBlockWithoutPurchase(std::int32_t lBlockNo);

// Every row of the security's blocks holds a number of shares: a Null, a text or a blob, which a
// sum in SQL would pass over as nothing, fails, and so does a count beyond MaxShareCount either way.
void RequireShareCounts(std::int32_t lSecID);

// The Unique ID of the one row of the table that the value names, as the transaction list gives
// it; none when no row has it. A value that is Null or no whole number, or one that several rows
// share (a table that lost its key), fails, so that no other row is changed or deleted in its place.
std::optional<std::int32_t> OneTransaction(QLatin1StringView table, const Value& vUniqueID);

// The Date of that one row, read from the row itself; an invalid date when no row has the Unique ID.
QDate TransactionDate(QLatin1StringView table, const Value& vUniqueID);

// What the user can do about a row of a data file that cannot be read, for the message that names
// it: for a row of the open taxpayer file's blocks, the row (its kind, date, block, security and
// portfolio) and the command that mends or takes it out (Modify Transaction, Delete Transaction,
// Rollback, Delete Block); for a row of the program's files that no command reaches (the central
// file, a taxpayer file that is not open), Repair Files; for a row of the scratch report file, the
// report run again. Empty for a row of any other file. Reads the taxpayer file; nothing it meets
// there stops it.
QString UnreadableRowWayOut(const RowPlace& place);
