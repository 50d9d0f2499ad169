/*
 * Replays a block's transactions into running shares, basis and basis per share, then replays the
 * average-cost pools the blocks feed. Under FIFO and specific identification each transaction goes
 * through ReplayFifoSpecID; under average cost it goes through ReplayAverage, whose purchases hand
 * their cost to a pool and whose other transactions are copied into one, with EndOfBlockMove
 * closing a double-category block. ReplayPool sorts and costs a pool's gathered rows, and for the
 * short-term pool returns the arrivals for the long-term one. Both block replays read and rewrite
 * the caller's BlockState. Sales within the tax year become Schedule D lines through SaleLine, and
 * the gauge functions divide 95 percent among symbols, portfolios and blocks.
 */
#include "reports/basiscalc.h"

#include "core/aux1.h"

#include <algorithm>
#include <cmath>

namespace {

const QString Xfer = QStringLiteral("Xfer");
const QString ToBlock = QStringLiteral(" to Block:");
const QString FromBlock = QStringLiteral(" from Block:");

// Running totals after a change of shares and basis; the basis per share is left to the caller,
// which rounds it or not.
struct Advanced
{
    double Shares;
    Currency Cost;
};

// A total that snaps to 0 shares clears the cost too, so no cents stay on an emptied block: 10
// shares at 250.00 plus a sale of -10 shares give {0, 0}.
Advanced advance(double runningShares, Currency runningCost, double shares, Currency cost)
{
    const double total = SnapShares(shares + runningShares);
    if (total == 0) {
        return { 0, Currency() };
    }
    return { total, SnapCost(runningCost + cost) };
}

// The basis per share of running totals. The report keeps it as money: one that Currency cannot
// hold raises Overflow here, where its transaction is known, rather than where its row is written.
double basisPerShareOf(const Advanced& total)
{
    // No shares give a basis per share of 0 instead of a division by zero.
    if (total.Shares == 0) {
        return 0;
    }
    const double perShare = total.Cost.toDouble() / total.Shares;
    // The converted value is dropped; the row and the running totals keep the unrounded quotient.
    static_cast<void>(CCur(perShare));
    return perShare;
}

// Purchases count their fee into the cost. A sale is costed at the basis per share before it, with
// the sign of its shares: -4 shares at 2.50 give -10.00.
Currency transactionCost(TransKind kind, const BlockTrans& t, double basisPerShare)
{
    switch (kind) {
    case TransKind::Purchase:
        return t.Cost + t.Fee;
    case TransKind::Sale:
        return SharesCost(t.Shares, basisPerShare);
    case TransKind::Other:
        break;
    }
    return t.Cost;
}

PoolRow moveToLongTerm(const BlockInfo& block, double shares)
{
    PoolRow move;
    move.Kind = PoolRowKind::MoveToLongTerm;
    // TransNo 100 puts the move after same-day rows with lower numbers when ReplayPool sorts; the
    // shares are negated because they leave the short-term pool.
    move.Row.TransNo = 100;
    move.Row.Transaction = MoveToLongTermText();
    move.Row.Date = block.LongTerm;
    move.Row.DateAcqrd = block.Purchase;
    move.Row.Shares = -shares;
    return move;
}

} // namespace

QDate TaxYearStart(const QDate& yearEnd)
{
    // A year end on the last day of a year gives the first day of that same year.
    return yearEnd.addYears(-1).addDays(1);
}

QDate LongTermDate(const QDate& purchase)
{
    return purchase.addMonths(12).addDays(1);
}

double SnapShares(double shares)
{
    if (shares == 0) {
        return 0;
    }
    // RoundDouble gives 0 only below 0.000005; the test it makes is needed only that near 0.
    if (std::fabs(shares) >= 0.00001) {
        return shares;
    }
    // E.g. 0.000003 left by floating-point error snaps to 0, while 0.00002 was already kept by the
    // test above.
    return RoundDouble(shares, 5) == 0 ? 0.0 : shares;
}

Currency SnapCost(Currency cost)
{
    constexpr std::int64_t cent = Currency::Scale / 100;
    // cent is one cent in raw units, so only raw values strictly between minus and plus one cent
    // become 0.
    return (cost.raw() > -cent && cost.raw() < cent) ? Currency() : cost;
}

Currency SharesCost(double shares, double basisPerShare)
{
    return Currency::fromDoubleCents(shares * basisPerShare);
}

TransKind KindOf(const QString& transaction)
{
    // Matching is exact and case-sensitive; any other text, the empty one included, is Other.
    if (transaction == QLatin1String("Buy") || transaction == QLatin1String("Reinvestment")) {
        return TransKind::Purchase;
    }
    if (transaction == QLatin1String("Sell")) {
        return TransKind::Sale;
    }
    return TransKind::Other;
}

SchedDRow SaleLine(const QDate& acquired, const QDate& sold, double shares, Currency salePrice,
                   Currency blockCost, Currency fee)
{
    SchedDRow line;
    line.DateAcqrd = acquired;
    line.DateSold = sold;
    line.Shares = std::fabs(shares);
    line.SalePrice = salePrice;
    // A sale's blockCost is negative, so the cost is the basis plus the fee: a basis of -100.00, a
    // fee of 5.00 and a sale price of 150.00 give a cost of 105.00 and a gain of 45.00.
    line.Cost = -blockCost + fee;
    line.GainLoss = salePrice - line.Cost;
    line.LongTerm = sold >= LongTermDate(acquired) ? -1 : 0;
    return line;
}

FifoStep ReplayFifoSpecID(const BlockTrans& t, const BlockInfo& block, BlockState& state)
{
    const TransKind kind = KindOf(t.Transaction);
    TotalsRec& running = state.Running;
    // The sale is costed at the basis per share left by the previous transaction, since state is
    // updated only at the end.
    const Currency cost = transactionCost(kind, t, running.BasisPerShare);
    const Advanced total = advance(running.Shares, running.Cost, t.Shares, cost);
    const double basisPerShare = basisPerShareOf(total);

    FifoStep step;
    BATransRow& row = step.Row;
    row.TransNo = state.Counter;
    row.Transaction = t.Transaction;
    row.Date = t.Date;
    row.DateAcqrd = block.Purchase;
    row.Shares = t.Shares;
    row.SalePrice = t.SalePrice;
    row.TotalShares = total.Shares;
    row.Cost = cost;
    row.TotalCost = total.Cost;
    row.Fee = t.Fee;
    row.BasisPerShare = basisPerShare;
    // A sale before the tax year still moves the totals but gives no Schedule D line.
    if (kind == TransKind::Sale && t.Date >= block.TaxYearStart) {
        step.Sale = SaleLine(block.Purchase, t.Date, t.Shares, t.SalePrice, cost, t.Fee);
    }
    running = { total.Shares, total.Cost, basisPerShare };
    return step;
}

QString PoolName(Pool pool)
{
    switch (pool) {
    case Pool::Average:
        return QStringLiteral("Average Cost");
    case Pool::ShortTerm:
        return QStringLiteral("Short Term Cost");
    case Pool::LongTerm:
        break;
    }
    return QStringLiteral("Long Term Cost");
}

QDate PoolDateAcqrd(Pool pool)
{
    return pool == Pool::LongTerm ? QDate(9999, 12, 31) : QDate(1900, 1, 1);
}

QString MoveOutText(Pool pool)
{
    return Xfer + ToBlock + PoolName(pool);
}

QString PoolPurchaseText(const QString& blockID)
{
    return Xfer + FromBlock + blockID;
}

QString MoveToLongTermText()
{
    return Xfer + ToBlock + PoolName(Pool::LongTerm);
}

QString ArrivalText()
{
    return Xfer + FromBlock + PoolName(Pool::ShortTerm);
}

AvgStep ReplayAverage(const BlockTrans& t, const BlockInfo& block, BlockState& state, bool doubleCategory)
{
    const TransKind kind = KindOf(t.Transaction);
    TotalsRec& running = state.Running;
    const Currency cost = transactionCost(kind, t, running.BasisPerShare);

    AvgStep step;
    // Checked before this transaction is added, so the move carries the shares held before it;
    // Counter 0 means nothing was replayed yet, and MovedLongTerm makes the move happen once per
    // block.
    if (doubleCategory && !state.MovedLongTerm && state.Counter != 0 && t.Date >= block.LongTerm) {
        step.MoveToLongTerm = moveToLongTerm(block, running.Shares);
        state.MovedLongTerm = true;
    }
    const Advanced total = advance(running.Shares, running.Cost, t.Shares, cost);
    const double basisPerShare = basisPerShareOf(total);

    BATransRow& row = step.BlockRow;
    row.TransNo = state.Counter;
    row.Transaction = t.Transaction;
    row.Date = t.Date;
    row.DateAcqrd = block.Purchase;
    row.Shares = t.Shares;
    row.TotalShares = total.Shares;
    row.TotalCost = total.Cost;
    row.BasisPerShare = basisPerShare;

    BATransRow& entry = step.PoolEntry.Row;
    entry.DateAcqrd = block.Purchase;
    entry.Shares = t.Shares;
    entry.Cost = cost;

    if (kind == TransKind::Purchase) {
        // The purchase's cost moves to the pool; the block keeps only its shares.
        row.Cost = cost;
        step.Target = doubleCategory ? Pool::ShortTerm : Pool::Average;
        // TransNo 0 puts the pool purchase first among same-day rows when the pool is sorted.
        entry.TransNo = 0;
        entry.Transaction = PoolPurchaseText(block.BlockID);
        entry.Date = block.Purchase;
        // The move-out row takes the next number here, and the caller advances Counter again, so a
        // purchase uses two numbers.
        ++state.Counter;
        BATransRow out;
        out.TransNo = state.Counter;
        out.Transaction = MoveOutText(step.Target);
        out.Date = block.Purchase;
        out.DateAcqrd = block.Purchase;
        out.TotalShares = total.Shares;
        out.Cost = -cost;
        step.MoveOut = out;
        // The block keeps its shares at zero cost and zero basis per share, so its later sales are
        // costed at 0 in the block's own rows.
        running = { total.Shares, Currency(), 0 };
        return step;
    }

    row.SalePrice = t.SalePrice;
    row.Fee = t.Fee;
    // Before its move a double-category block feeds the short-term pool; after it, the long-term
    // one.
    step.Target = !doubleCategory ? Pool::Average : state.MovedLongTerm ? Pool::LongTerm : Pool::ShortTerm;
    step.PoolEntry.Kind = kind == TransKind::Sale ? PoolRowKind::Sale : PoolRowKind::Stored;
    // PrecSort orders the copy among the pool's same-day rows.
    entry.TransNo = t.PrecSort;
    entry.Transaction = t.Transaction;
    entry.Date = t.Date;
    entry.SalePrice = t.SalePrice;
    entry.Fee = t.Fee;
    running = { total.Shares, total.Cost, basisPerShare };
    return step;
}

std::optional<PoolRow> EndOfBlockMove(const BlockInfo& block, const BlockState& state, const QDate& yearEnd)
{
    // No move for a block with nothing replayed, one already moved, or one whose long-term date
    // falls after the year end.
    if (state.Counter == 0 || state.MovedLongTerm || block.LongTerm > yearEnd) {
        return std::nullopt;
    }
    return moveToLongTerm(block, state.Running.Shares);
}

PoolResult ReplayPool(std::vector<PoolRow>& rows, bool shortTerm, const QDate& taxYearStart, std::size_t* at)
{
    // stable_sort keeps rows of equal date and TransNo in the order they were added.
    std::stable_sort(rows.begin(), rows.end(), [](const PoolRow& a, const PoolRow& b) {
        if (a.Row.Date != b.Row.Date) {
            return a.Row.Date < b.Row.Date;
        }
        return a.Row.TransNo < b.Row.TransNo;
    });

    PoolResult result;
    double shares = 0;
    Currency basis;
    double basisPerShare = 0;
    std::int32_t counter = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (at) {
            *at = i;
        }
        PoolRow& entry = rows[i];
        BATransRow& row = entry.Row;
        const bool leaving = entry.Kind != PoolRowKind::Stored;
        // Leaving rows have negative shares, so their cost comes out negative at the current basis
        // per share.
        Currency cost = leaving ? SharesCost(row.Shares, basisPerShare) : row.Cost;
        const double newShares = SnapShares(shares + row.Shares);
        if (leaving && newShares == 0 && shares != 0) {
            // The last shares of the pool take the whole of its basis, not a rounded share of it.
            cost = -basis;
        }
        Currency newBasis;
        Currency newBasisPerShare;
        // An emptied pool keeps 0 basis and 0 basis per share.
        if (newShares != 0) {
            newBasis = SnapCost(basis + cost);
            // Unlike the block replays, the pool rounds its basis per share to Currency and
            // carries the rounded value into the next row.
            newBasisPerShare = CCur(newBasis.toDouble() / newShares);
        }
        // After sorting, TransNo is overwritten with the row's place, counted from 0.
        row.TransNo = counter++;
        row.TotalShares = newShares;
        row.Cost = cost;
        row.TotalCost = newBasis;
        row.BasisPerShare = newBasisPerShare.toDouble();

        if (entry.Kind == PoolRowKind::Sale && row.Date >= taxYearStart) {
            result.Sales.push_back(
                SaleLine(row.DateAcqrd, row.Date, row.Shares, row.SalePrice, cost, row.Fee));
        }
        if (shortTerm && entry.Kind == PoolRowKind::MoveToLongTerm) {
            PoolRow arrival;
            arrival.Row.Transaction = ArrivalText();
            arrival.Row.Date = row.Date;
            arrival.Row.DateAcqrd = row.DateAcqrd;
            // Shares and cost are negated so the arrival adds to the long-term pool what the move
            // took from this one.
            arrival.Row.Shares = -row.Shares;
            arrival.Row.Cost = -cost;
            arrival.Origin = entry.Origin;
            result.Arrivals.push_back(arrival);
        }
        shares = newShares;
        basis = newBasis;
        basisPerShare = newBasisPerShare.toDouble();
    }
    result.Totals = { shares, basis, basisPerShare };
    return result;
}

float SecurityStep(int symbols)
{
    // E.g. 4 symbols give 23.75 each.
    return symbols > 0 ? 95.0f / float(symbols) : 0.0f;
}

float PortfolioStep(float securityStep, int portfolios)
{
    if (portfolios <= 0) {
        return 0;
    }
    // Traced: 23.75 over 5 portfolios rounds to 24 and divides to 4; 1.9 over 3 rounds to 2 and
    // divides to 0, so 1.9 / 3 is returned instead.
    const int whole = static_cast<int>(std::nearbyint(securityStep)) / portfolios;
    if (whole == 0) {
        // With many symbols or portfolios the whole-number share is 0 and the gauge would stand
        // still; the fraction is handed on instead, for GaugeSteps to gather.
        return securityStep / float(portfolios);
    }
    return float(whole);
}

float BlockStep(float portfolioStep, int blocks)
{
    // A zero portfolio step or no blocks gives no step.
    return (portfolioStep == 0 || blocks <= 0) ? 0.0f : portfolioStep / float(blocks);
}

float GaugeSteps::Add(float step)
{
    m_pending += step;
    // E.g. three steps of 0.4 return 0, 0, then 1, with 0.2 kept.
    const float whole = std::floor(m_pending);
    m_pending -= whole;
    return whole;
}
