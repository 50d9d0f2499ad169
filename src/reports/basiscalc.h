#pragma once

// The arithmetic of the basis run, over values and without a file: the tax year and holding
// periods, the replay of one transaction of a block under each sell method, the replay of an
// average-cost pool, and the shares of the progress gauge.

#include "platform/db/currency.h"

#include <QDate>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Shares, basis and basis per share, as the run passes them between its levels.
struct TotalsRec
{
    double Shares = 0;
    Currency Cost;
    double BasisPerShare = 0;
};

// The first day of the tax year that ends on the day given: one calendar year back, one day on.
QDate TaxYearStart(const QDate& yearEnd);
// The first day a block's shares are held long-term: twelve calendar months after the purchase
// (the month's last day when the day does not exist), then one day on.
QDate LongTermDate(const QDate& purchase);

// Share totals keep every digit; only a total that rounds to 0 at 5 decimals becomes 0.
double SnapShares(double shares);
// A basis strictly within a cent of 0 becomes 0.
Currency SnapCost(Currency cost);
// The basis of shares at a basis per share, rounded half to even to the cent.
Currency SharesCost(double shares, double basisPerShare);

// The kinds the replay tells apart, by the transaction's text.
enum class TransKind
{
    Purchase, // "Buy" or "Reinvestment"
    Sale, // "Sell"
    Other // adjustments, splits and dividends: their stored cost
};
TransKind KindOf(const QString& transaction);

// One transaction of a block as the taxpayer file lists it.
struct BlockTrans
{
    QString Transaction;
    std::int16_t PrecSort = 0;
    QDate Date;
    double Shares = 0;
    Currency Cost;
    Currency SalePrice;
    Currency Fee;
};

// One row of the report's transaction table, before it is given its block.
struct BATransRow
{
    std::int32_t TransNo = 0;
    QString Transaction;
    QDate Date;
    QDate DateAcqrd;
    double Shares = 0;
    double TotalShares = 0;
    Currency SalePrice;
    Currency Cost;
    Currency TotalCost;
    Currency Fee;
    double BasisPerShare = 0;
};

// One Schedule D line, before it is given its symbol.
struct SchedDRow
{
    QDate DateAcqrd;
    QDate DateSold;
    double Shares = 0;
    Currency SalePrice;
    Currency Cost;
    Currency GainLoss;
    std::int16_t LongTerm = 0; // -1 long-term, 0 short-term
};

// A sale's Schedule D line: its cost is the basis of the shares sold (blockCost, negative) plus
// the sale's fee; long-term from the block's long-term date on.
SchedDRow SaleLine(const QDate& acquired, const QDate& sold, double shares, Currency salePrice,
                   Currency blockCost, Currency fee);

// The block being replayed and what the replay keeps of it between transactions.
struct BlockInfo
{
    QString BlockID;
    QDate Purchase;
    QDate LongTerm; // LongTermDate(Purchase)
    QDate TaxYearStart;
};
struct BlockState
{
    TotalsRec Running;
    std::int32_t Counter = 0;
    bool MovedLongTerm = false; // average cost double category: the block is in the long-term pool
};

// Specific identification and FIFO: each block keeps its own basis.
struct FifoStep
{
    BATransRow Row;
    std::optional<SchedDRow> Sale; // a sale within the tax year
};
// Replays one transaction; the counter is the caller's to advance. Money that Currency cannot hold,
// the basis per share included, raises Overflow.
FifoStep ReplayFifoSpecID(const BlockTrans& t, const BlockInfo& block, BlockState& state);

// The average-cost pools of a symbol.
enum class Pool
{
    Average,
    ShortTerm,
    LongTerm
};
QString PoolName(Pool pool); // "Average Cost", "Short Term Cost", "Long Term Cost"
QDate PoolDateAcqrd(Pool pool); // 1/1/1900, or 12/31/9999 for the long-term pool

// How the pool replay costs a row.
enum class PoolRowKind
{
    Stored, // purchases, arrivals and copies of adjustments, splits and dividends: their own cost
    Sale, // a copy of a sale: shares at the pool's basis per share
    MoveToLongTerm // shares leaving the short-term pool: costed as a sale
};
struct PoolRow
{
    BATransRow Row; // TransNo orders the rows of one day until the replay numbers them
    PoolRowKind Kind = PoolRowKind::Stored;
    std::size_t Origin = 0; // the caller's: the transaction the row comes from, to name it by
};

// Average cost: the block hands its purchase cost and its transactions to a pool.
struct AvgStep
{
    std::optional<PoolRow> MoveToLongTerm; // double category, written before the rest
    BATransRow BlockRow;
    std::optional<BATransRow> MoveOut; // after a purchase
    Pool Target = Pool::Average;
    PoolRow PoolEntry; // the pool purchase, or the copy of the transaction
};
// Replays one transaction under average cost, single (2) or double (3) category; the counter is
// the caller's to advance. Money that Currency cannot hold raises Overflow, as it does for FIFO.
AvgStep ReplayAverage(const BlockTrans& t, const BlockInfo& block, BlockState& state, bool doubleCategory);
// Double category: the move of a block whose long-term date came by the year end without a
// transaction on or after it.
std::optional<PoolRow> EndOfBlockMove(const BlockInfo& block, const BlockState& state, const QDate& yearEnd);

// The replay of a pool: its rows ordered by date, then TransNo, then the order they came in,
// numbered from 0 and given their cost and running totals. Money that Currency cannot hold raises
// Overflow; *at, when asked for, is then the position in rows of the row it was figured for.
struct PoolResult
{
    TotalsRec Totals;
    std::vector<SchedDRow> Sales; // the sales within the tax year, in order
    std::vector<PoolRow> Arrivals; // short-term pool: what its moves bring to the long-term pool
};
PoolResult ReplayPool(std::vector<PoolRow>& rows, bool shortTerm, const QDate& taxYearStart,
                      std::size_t* at = nullptr);

// The transfer texts of the pools.
QString MoveOutText(Pool pool); // "Xfer to Block:Average Cost"
QString PoolPurchaseText(const QString& blockID); // "Xfer from Block:03/15/2004-1"
QString MoveToLongTermText(); // "Xfer to Block:Long Term Cost"
QString ArrivalText(); // "Xfer from Block:Short Term Cost"

// The progress gauge: 95 percent shared among the symbols, a symbol's share among its
// portfolios (rounded to a whole number, then divided in whole numbers, or the plain fraction when
// that comes to 0), a portfolio's among its blocks.
float SecurityStep(int symbols);
float PortfolioStep(float securityStep, int portfolios);
float BlockStep(float portfolioStep, int blocks);

// The gauge adds a step to the whole percent it shows, so steps under one percent, as a portfolio
// of many blocks gives them, would never move it. They are gathered here: Add gives the whole
// percents to hand on now, 0 while less than one has gathered.
class GaugeSteps
{
public:
    float Add(float step);

private:
    float m_pending = 0;
};
