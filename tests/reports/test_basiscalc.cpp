/*
 * Checks the basis calculation pieces on numbers small enough to trace by hand: tax-year start,
 * holding period, snapping of shares and cost, cent rounding, the FIFO and specific-identification
 * replay, the average-cost pool replay and the progress gauge steps. trans builds a BlockTrans
 * with the sort precedence of its kind. AverageWorld feeds a block's transactions through
 * ReplayAverage and sends each step's pool entry, long-term move and block rows into its vectors.
 * ReplayPool then sorts and replays a pool vector in place. In double category, the short-term
 * pool's Arrivals are appended to the long-term pool before that pool is replayed.
 */
#include "reports/basiscalc.h"

#include "platform/db/lqerror.h"

#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

Currency money(const char* text)
{
    // The optional is dereferenced unchecked, so every literal passed here must parse as Currency.
    return *Currency::fromString(QString::fromLatin1(text));
}

BlockTrans trans(const char* text, const QDate& date, double shares, const char* cost = "0",
                 const char* salePrice = "0", const char* fee = "0")
{
    const QString t = QLatin1String(text);
    // Sort precedence by kind: Buy 10, Reinvestment 20, Adjustment 30, Sell 40, anything starting
    // with "Stock Div." 50, and any other 60.
    const std::int16_t precSort = t == QLatin1String("Buy") ? 10
        : t == QLatin1String("Reinvestment")                ? 20
        : t == QLatin1String("Adjustment")                  ? 30
        : t == QLatin1String("Sell")                        ? 40
        : t.startsWith(QLatin1String("Stock Div."))         ? 50
                                                            : 60;
    // Fields in order: kind, precedence, date, shares, cost, sale price, fee. Sales pass negative
    // shares.
    return { t, precSort, date, shares, money(cost), money(salePrice), money(fee) };
}

BlockInfo blockOf(const QString& id, const QDate& purchase, const QDate& yearEnd)
{
    // The block's long-term date comes from its purchase date, and its tax-year start from the
    // year end.
    return { id, purchase, LongTermDate(purchase), TaxYearStart(yearEnd) };
}

// Replays a block's transactions under average cost into the pools, as the run does.
struct AverageWorld
{
    // Passed to ReplayAverage and gates EndOfBlockMove. The true cases fill the short- and
    // long-term pools, and the false ones fill the average pool.
    bool doubleCategory;
    QDate yearEnd;
    // Indexed by the Pool enum cast to int.
    std::vector<PoolRow> pools[3];
    // Block rows of every replayed block in replay order, each move-out right after its step's
    // row.
    std::vector<BATransRow> blockRows;

    void replay(const BlockInfo& block, const std::vector<BlockTrans>& transactions)
    {
        BlockState state;
        for (const BlockTrans& t : transactions) {
            AvgStep step = ReplayAverage(t, block, state, doubleCategory);
            // A move to long term is pushed into the short-term pool, ahead of the step's own pool
            // entry.
            if (step.MoveToLongTerm) {
                pools[int(Pool::ShortTerm)].push_back(*step.MoveToLongTerm);
            }
            pools[int(step.Target)].push_back(step.PoolEntry);
            blockRows.push_back(step.BlockRow);
            if (step.MoveOut) {
                blockRows.push_back(*step.MoveOut);
            }
            // Advanced between steps, as in the FIFO tests, where the sale after one increment has
            // TransNo 1.
            ++state.Counter;
        }
        if (doubleCategory) {
            // A move that EndOfBlockMove yields after the last transaction joins the short-term
            // pool. Single category never asks for one.
            if (auto move = EndOfBlockMove(block, state, yearEnd)) {
                pools[int(Pool::ShortTerm)].push_back(*move);
            }
        }
    }
    std::vector<PoolRow>& pool(Pool p) { return pools[int(p)]; }
};

// Each row becomes "TransNo date kind" with an ISO date, so the comparisons check both the order
// and the numbering left by ReplayPool.
QStringList texts(const std::vector<PoolRow>& rows)
{
    QStringList list;
    for (const PoolRow& r : rows) {
        list << QStringLiteral("%1 %2 %3")
                    .arg(r.Row.TransNo)
                    .arg(r.Row.Date.toString(Qt::ISODate), r.Row.Transaction);
    }
    return list;
}

} // namespace

class TestBasisCalc : public QObject
{
    Q_OBJECT

private slots:
    void taxYearStart_data();
    void taxYearStart();
    void holdingPeriod_data();
    void holdingPeriod();
    void snaps_data();
    void snaps();
    void sharesCost_data();
    void sharesCost();
    void fifoBuyAndSell();
    void fifoBlockRunsOut();
    void fifoSmallHoldingsKeepTheirBasis();
    void fifoSalesOutsideTheTaxYear();
    void averageSingleCategory();
    void averageDoubleCategory_data();
    void averageDoubleCategory();
    void poolOrder();
    void poolMoneyBeyondCurrency();
    void poolSnapsAndRounding_data();
    void poolSnapsAndRounding();
    void poolSaleOfEveryShareTakesTheWholeBasis_data();
    void poolSaleOfEveryShareTakesTheWholeBasis();
    void gaugeSteps_data();
    void gaugeSteps();
    void gaugeRun_data();
    void gaugeRun();
};

void TestBasisCalc::taxYearStart_data()
{
    QTest::addColumn<QDate>("yearEnd");
    QTest::addColumn<QDate>("start");
    QTest::newRow("calendar year") << QDate(2005, 12, 31) << QDate(2005, 1, 1);
    QTest::newRow("fiscal year") << QDate(2005, 6, 30) << QDate(2004, 7, 1);
    // The start is the day after the same date a year earlier. 28 February 2004 is followed by the
    // leap day, and a year before 29 February 2004 is 28 February 2003, so that start is 1 March
    // 2003.
    QTest::newRow("28 February after a leap year") << QDate(2005, 2, 28) << QDate(2004, 2, 29);
    QTest::newRow("29 February") << QDate(2004, 2, 29) << QDate(2003, 3, 1);
}

void TestBasisCalc::taxYearStart()
{
    QFETCH(QDate, yearEnd);
    QFETCH(QDate, start);
    QCOMPARE(TaxYearStart(yearEnd), start);
}

void TestBasisCalc::holdingPeriod_data()
{
    QTest::addColumn<QDate>("bought");
    QTest::addColumn<QDate>("sold");
    QTest::addColumn<int>("longTerm");
    // LongTerm is -1 only when the sale falls after the purchase's anniversary; a sale on the
    // anniversary itself gives 0.
    QTest::newRow("anniversary") << QDate(2004, 3, 15) << QDate(2005, 3, 15) << 0;
    QTest::newRow("day after the anniversary") << QDate(2004, 3, 15) << QDate(2005, 3, 16) << -1;
    QTest::newRow("31 January, a year on") << QDate(2004, 1, 31) << QDate(2005, 1, 31) << 0;
    QTest::newRow("31 January, then 1 February") << QDate(2004, 1, 31) << QDate(2005, 2, 1) << -1;
    // A leap-day purchase has its anniversary on 28 February, so 1 March is the first long-term
    // day.
    QTest::newRow("29 February, then 28 February") << QDate(2004, 2, 29) << QDate(2005, 2, 28) << 0;
    QTest::newRow("29 February, then 1 March") << QDate(2004, 2, 29) << QDate(2005, 3, 1) << -1;
    QTest::newRow("31 August, then 31 August") << QDate(2004, 8, 31) << QDate(2005, 8, 31) << 0;
}

void TestBasisCalc::holdingPeriod()
{
    QFETCH(QDate, bought);
    QFETCH(QDate, sold);
    QFETCH(int, longTerm);
    // Only LongTerm is compared; the shares and amounts stay fixed.
    const SchedDRow line = SaleLine(bought, sold, -1, money("10"), money("-8"), money("0"));
    QCOMPARE(int(line.LongTerm), longTerm);
}

void TestBasisCalc::snaps_data()
{
    QTest::addColumn<double>("shares");
    QTest::addColumn<double>("snapped");
    // SnapShares zeroes values under 0.000005 in magnitude; exactly 0.000005 is kept.
    QTest::newRow("within half a unit of the fifth decimal") << 0.0000049 << 0.0;
    QTest::newRow("negative, within") << -0.0000049 << 0.0;
    // In doubles, 0.1 + 0.2 - 0.3 is about 5.6e-17, not zero.
    QTest::newRow("a sum's leftover") << (0.1 + 0.2 - 0.3) << 0.0;
    QTest::newRow("half a unit is kept") << 0.000005 << 0.000005;
    QTest::newRow("a hundred-thousandth is a holding") << 0.00001 << 0.00001;
    QTest::newRow("a small remainder is a holding") << 0.004 << 0.004;
    QTest::newRow("negative holding") << -0.004 << -0.004;
}

void TestBasisCalc::snaps()
{
    QFETCH(double, shares);
    QFETCH(double, snapped);
    QCOMPARE(SnapShares(shares), snapped);
    // Cost keeps its cent.
    QCOMPARE(SnapCost(money("0.0099")), Currency());
    // Negative amounts snap by their magnitude too.
    QCOMPARE(SnapCost(money("-0.0099")), Currency());
    QCOMPARE(SnapCost(money("0.01")), money("0.01"));
    QCOMPARE(SnapCost(money("-0.01")), money("-0.01"));
}

void TestBasisCalc::sharesCost_data()
{
    QTest::addColumn<double>("shares");
    QTest::addColumn<double>("basisPerShare");
    QTest::addColumn<QString>("cost");
    // SharesCost rounds half a cent to the even cent: 0.125 becomes 0.12, 0.375 becomes 0.38, and
    // -3 × 0.125 = -0.375 becomes -0.38.
    QTest::newRow("half a cent to the even cent, down") << 1.0 << 0.125 << "0.12";
    QTest::newRow("half a cent to the even cent, up") << 1.0 << 0.375 << "0.38";
    QTest::newRow("a sale, negative") << -3.0 << 0.125 << "-0.38";
    // -4 × 10.1 = -40.40, the block cost of the sale in fifoBuyAndSell.
    QTest::newRow("worked example") << -4.0 << 10.1 << "-40.40";
}

void TestBasisCalc::sharesCost()
{
    QFETCH(double, shares);
    QFETCH(double, basisPerShare);
    QFETCH(QString, cost);
    QCOMPARE(SharesCost(shares, basisPerShare), *Currency::fromString(cost));
}

void TestBasisCalc::fifoBuyAndSell()
{
    const BlockInfo block = blockOf(QStringLiteral("01/10/2005-1"), QDate(2005, 1, 10), QDate(2005, 12, 31));
    BlockState state;
    // The fee joins the cost: 100 + 1 = 101 for 10 shares, 10.1 a share.
    const FifoStep buy
        = ReplayFifoSpecID(trans("Buy", QDate(2005, 1, 10), 10, "100", "0", "1"), block, state);
    QCOMPARE(buy.Row.Cost, money("101"));
    QCOMPARE(buy.Row.TotalCost, money("101"));
    QCOMPARE(buy.Row.TotalShares, 10.0);
    QCOMPARE(buy.Row.BasisPerShare, 10.1);
    QCOMPARE(buy.Row.Fee, money("1"));
    QVERIFY(!buy.Sale);
    ++state.Counter;

    // Selling 4 of 10 takes 4 × 10.1 = 40.40 from the block, leaving 6 shares at 60.60. The sale
    // line adds the 0.50 fee for a cost of 40.90 and a gain of 50 - 40.90 = 9.10. It is short-term
    // because it falls within a year.
    const FifoStep sale
        = ReplayFifoSpecID(trans("Sell", QDate(2005, 6, 1), -4, "0", "50", "0.5"), block, state);
    QCOMPARE(sale.Row.TransNo, 1);
    QCOMPARE(sale.Row.Cost, money("-40.40"));
    QCOMPARE(sale.Row.TotalShares, 6.0);
    QCOMPARE(sale.Row.TotalCost, money("60.60"));
    QCOMPARE(sale.Row.SalePrice, money("50"));
    QVERIFY(sale.Sale);
    QCOMPARE(sale.Sale->Shares, 4.0);
    QCOMPARE(sale.Sale->Cost, money("40.90"));
    QCOMPARE(sale.Sale->GainLoss, money("9.10"));
    QCOMPARE(sale.Sale->LongTerm, std::int16_t(0));
    QCOMPARE(sale.Sale->DateAcqrd, QDate(2005, 1, 10));
}

void TestBasisCalc::fifoBlockRunsOut()
{
    // 3 shares for 10.005: the last share's cost, rounded to the cent, leaves half a cent behind,
    // which goes with the shares.
    const BlockInfo block = blockOf(QStringLiteral("b"), QDate(2005, 1, 10), QDate(2005, 12, 31));
    BlockState state;
    ReplayFifoSpecID(trans("Buy", QDate(2005, 1, 10), 3, "10.005"), block, state);
    ReplayFifoSpecID(trans("Sell", QDate(2005, 2, 1), -2, "0", "10"), block, state);
    const FifoStep last = ReplayFifoSpecID(trans("Sell", QDate(2005, 3, 1), -1, "0", "5"), block, state);
    QCOMPARE(last.Row.TotalShares, 0.0);
    QCOMPARE(last.Row.TotalCost, Currency());
    QCOMPARE(last.Row.BasisPerShare, 0.0);
    // The running state ends at zero cost as well as the row.
    QCOMPARE(state.Running.Cost, Currency());
}

void TestBasisCalc::fifoSmallHoldingsKeepTheirBasis()
{
    // A reinvestment of a fraction of a share keeps its basis, and a sale that leaves 0.004 shares
    // leaves them with their basis.
    const BlockInfo block = blockOf(QStringLiteral("b"), QDate(2005, 1, 10), QDate(2005, 12, 31));
    BlockState state;
    // 0.008 shares for 0.25 is 31.25 a share. Selling 0.004 takes 0.125, which rounds to the even
    // 0.12, so 0.13 stays with the remaining shares.
    const FifoStep small
        = ReplayFifoSpecID(trans("Reinvestment", QDate(2005, 1, 10), 0.008, "0.25"), block, state);
    QCOMPARE(small.Row.TotalShares, 0.008);
    QCOMPARE(small.Row.TotalCost, money("0.25"));
    const FifoStep rest
        = ReplayFifoSpecID(trans("Sell", QDate(2005, 2, 1), -0.004, "0", "0.2"), block, state);
    QCOMPARE(rest.Row.TotalShares, 0.004);
    QCOMPARE(rest.Row.Cost, money("-0.12"));
    QCOMPARE(rest.Row.TotalCost, money("0.13"));
}

void TestBasisCalc::fifoSalesOutsideTheTaxYear()
{
    // The tax year is 2005, so the sale on 31 December 2004 reduces the block without a sale line.
    // The sale on 1 January makes one: 2 shares at 10 = 20, long-term after more than a year.
    const BlockInfo block = blockOf(QStringLiteral("b"), QDate(2003, 6, 10), QDate(2005, 12, 31));
    BlockState state;
    ReplayFifoSpecID(trans("Buy", QDate(2003, 6, 10), 10, "100"), block, state);
    const FifoStep before = ReplayFifoSpecID(trans("Sell", QDate(2004, 12, 31), -2, "0", "30"), block, state);
    QVERIFY(!before.Sale);
    QCOMPARE(before.Row.TotalShares, 8.0);
    QCOMPARE(before.Row.TotalCost, money("80"));
    const FifoStep first = ReplayFifoSpecID(trans("Sell", QDate(2005, 1, 1), -2, "0", "30"), block, state);
    QVERIFY(first.Sale);
    QCOMPARE(first.Sale->Cost, money("20"));
    QCOMPARE(first.Sale->LongTerm, std::int16_t(-1));
}

void TestBasisCalc::averageSingleCategory()
{
    // Block A buys 10 shares for 100.00 plus a 1.00 fee, block B 10 for 120.00, both before the tax
    // year; in the tax year 5 shares of A are sold for 70.00 with a 0.50 fee.
    AverageWorld w { false, QDate(2005, 12, 31), {}, {} };
    w.replay(blockOf(QStringLiteral("03/01/2004-1"), QDate(2004, 3, 1), w.yearEnd),
             { trans("Buy", QDate(2004, 3, 1), 10, "100", "0", "1"),
               trans("Sell", QDate(2005, 6, 1), -5, "0", "70", "0.5") });
    w.replay(blockOf(QStringLiteral("09/01/2004-1"), QDate(2004, 9, 1), w.yearEnd),
             { trans("Buy", QDate(2004, 9, 1), 10, "120") });

    // The block shows its shares with no basis: the purchase row carries the cost, the move-out
    // row takes it away.
    const BATransRow& purchase = w.blockRows[0];
    // The purchase row folds the fee into the cost and shows no separate fee.
    QCOMPARE(purchase.Cost, money("101"));
    QCOMPARE(purchase.TotalCost, money("101"));
    QCOMPARE(purchase.Fee, Currency());
    const BATransRow& moveOut = w.blockRows[1];
    QCOMPARE(moveOut.TransNo, 1);
    QCOMPARE(moveOut.Transaction, QStringLiteral("Xfer to Block:Average Cost"));
    QCOMPARE(moveOut.Cost, money("-101"));
    QCOMPARE(moveOut.TotalShares, 10.0);
    QCOMPARE(moveOut.TotalCost, Currency());
    const BATransRow& blockSale = w.blockRows[2];
    QCOMPARE(blockSale.TransNo, 2); // the purchase counts twice: its row and the move-out
    QCOMPARE(blockSale.TotalShares, 5.0);
    QCOMPARE(blockSale.TotalCost, Currency());

    std::vector<PoolRow>& pool = w.pool(Pool::Average);
    QCOMPARE(pool[0].Row.Transaction, QStringLiteral("Xfer from Block:03/01/2004-1"));
    // ReplayPool sorts the pool in place by date and renumbers TransNo. The sale was pushed before
    // B's transfer but ends last.
    const PoolResult result = ReplayPool(pool, false, TaxYearStart(w.yearEnd));
    QCOMPARE(texts(pool),
             QStringList({ "0 2004-03-01 Xfer from Block:03/01/2004-1",
                           "1 2004-09-01 Xfer from Block:09/01/2004-1", "2 2005-06-01 Sell" }));
    // The pool holds 101 + 120 = 221 for 20 shares, 11.05 a share. The sale takes 5 × 11.05 =
    // 55.25, and its line adds the 0.50 fee for 55.75 and a gain of 70 - 55.75 = 14.25. That
    // leaves 15 shares for 165.75.
    QCOMPARE(pool[1].Row.BasisPerShare, 11.05);
    QCOMPARE(pool[1].Row.TotalCost, money("221"));
    QCOMPARE(pool[2].Row.Cost, money("-55.25"));
    QCOMPARE(result.Sales.size(), size_t(1));
    QCOMPARE(result.Sales[0].Cost, money("55.75"));
    QCOMPARE(result.Sales[0].GainLoss, money("14.25"));
    QCOMPARE(result.Sales[0].LongTerm, std::int16_t(-1));
    QCOMPARE(result.Totals.Shares, 15.0);
    QCOMPARE(result.Totals.Cost, money("165.75"));
    QCOMPARE(result.Totals.BasisPerShare, 11.05);
}

void TestBasisCalc::averageDoubleCategory_data()
{
    QTest::addColumn<QDate>("bought");
    QTest::addColumn<bool>("sold"); // 4 shares on 10 May 2005
    QTest::addColumn<QStringList>("shortTerm");
    QTest::addColumn<QStringList>("longTerm");
    QTest::addColumn<int>("saleLongTerm"); // -1, 0, or 1 for no sale line

    // Bought 15 March 2004, the block moves to long term on 16 March 2005, before the sale, so the
    // sale is long-term (-1).
    QTest::newRow("moves before a sale")
        << QDate(2004, 3, 15) << true
        << QStringList { "0 2004-03-15 Xfer from Block:b", "1 2005-03-16 Xfer to Block:Long Term Cost" }
        << QStringList { "0 2005-03-16 Xfer from Block:Short Term Cost", "1 2005-05-10 Sell" } << -1;
    // Bought in 2005, the block never moves within the year, and its sale stays short-term (0).
    QTest::newRow("still short-term at the year end")
        << QDate(2005, 3, 15) << true << QStringList { "0 2005-03-15 Xfer from Block:b", "1 2005-05-10 Sell" }
        << QStringList() << 0;
    // Unsold, the block's move comes from EndOfBlockMove; 1 marks that there is no sale line.
    QTest::newRow("moves at the end of its replay")
        << QDate(2004, 3, 15) << false
        << QStringList { "0 2004-03-15 Xfer from Block:b", "1 2005-03-16 Xfer to Block:Long Term Cost" }
        << QStringList { "0 2005-03-16 Xfer from Block:Short Term Cost" } << 1;
}

void TestBasisCalc::averageDoubleCategory()
{
    QFETCH(QDate, bought);
    QFETCH(bool, sold);
    QFETCH(QStringList, shortTerm);
    QFETCH(QStringList, longTerm);
    QFETCH(int, saleLongTerm);

    AverageWorld w { true, QDate(2005, 12, 31), {}, {} };
    std::vector<BlockTrans> transactions { trans("Buy", bought, 10, "100") };
    if (sold) {
        transactions.push_back(trans("Sell", QDate(2005, 5, 10), -4, "0", "60"));
    }
    w.replay(blockOf(QStringLiteral("b"), bought, w.yearEnd), transactions);
    const QDate start = TaxYearStart(w.yearEnd);
    // The short-term pool is replayed first because its Arrivals, the shares moving to long term,
    // must be in the long-term pool before that pool is replayed.
    PoolResult st = ReplayPool(w.pool(Pool::ShortTerm), true, start);
    QCOMPARE(texts(w.pool(Pool::ShortTerm)), shortTerm);
    std::vector<PoolRow>& lt = w.pool(Pool::LongTerm);
    lt.insert(lt.end(), st.Arrivals.begin(), st.Arrivals.end());
    PoolResult ltResult = ReplayPool(lt, false, start);
    QCOMPARE(texts(lt), longTerm);

    if (!longTerm.isEmpty()) {
        // The move carries the block's shares before the sale, and its whole basis.
        QCOMPARE(w.pool(Pool::ShortTerm)[1].Row.Shares, -10.0);
        QCOMPARE(w.pool(Pool::ShortTerm)[1].Row.Cost, money("-100"));
        QCOMPARE(lt[0].Row.Shares, 10.0);
        QCOMPARE(lt[0].Row.Cost, money("100"));
        QCOMPARE(st.Totals.Shares, 0.0);
    }
    // Sales from both pools are joined because the sale may land in either.
    std::vector<SchedDRow> sales = st.Sales;
    sales.insert(sales.end(), ltResult.Sales.begin(), ltResult.Sales.end());
    if (saleLongTerm == 1) {
        QVERIFY(sales.empty());
        QCOMPARE(ltResult.Totals.Shares, 10.0);
    } else {
        QCOMPARE(sales.size(), size_t(1));
        QCOMPARE(int(sales[0].LongTerm), saleLongTerm);
        // 4 of 10 shares at 10 each cost 40, leaving 6 shares for 60 across the two pools.
        QCOMPARE(sales[0].Cost, money("40"));
        QCOMPARE(st.Totals.Shares + ltResult.Totals.Shares, 6.0);
        QCOMPARE(st.Totals.Cost + ltResult.Totals.Cost, money("60"));
    }
}

void TestBasisCalc::poolOrder()
{
    // On one day a purchase comes before a sale of the pool, and rows of one day and kind keep the
    // order they came in.
    AverageWorld w { false, QDate(2005, 12, 31), {}, {} };
    w.replay(blockOf(QStringLiteral("A"), QDate(2005, 2, 1), w.yearEnd),
             { trans("Buy", QDate(2005, 2, 1), 10, "100"), trans("Sell", QDate(2005, 4, 1), -2, "0", "30"),
               trans("Sell", QDate(2005, 4, 1), -3, "0", "45") });
    w.replay(blockOf(QStringLiteral("B"), QDate(2005, 4, 1), w.yearEnd),
             { trans("Buy", QDate(2005, 4, 1), 10, "300") });
    std::vector<PoolRow>& pool = w.pool(Pool::Average);
    // B's transfer on 1 April sorts ahead of both sales that day, so they are costed at 400 for 20
    // shares. The two sales keep their order, 2 then 3 shares, leaving 15 for 300.
    const PoolResult result = ReplayPool(pool, false, TaxYearStart(w.yearEnd));
    QCOMPARE(texts(pool),
             QStringList({ "0 2005-02-01 Xfer from Block:A", "1 2005-04-01 Xfer from Block:B",
                           "2 2005-04-01 Sell", "3 2005-04-01 Sell" }));
    QCOMPARE(pool[2].Row.Shares, -2.0);
    QCOMPARE(pool[2].Row.Cost, money("-40")); // 400 / 20 a share
    QCOMPARE(pool[3].Row.Shares, -3.0);
    QCOMPARE(result.Totals.Cost, money("300"));
}

// A sale whose cost at the pool's basis per share Currency cannot hold raises Overflow, and the
// replay tells which of the rows, as they stand sorted, it was.
void TestBasisCalc::poolMoneyBeyondCurrency()
{
    AverageWorld w { false, QDate(2005, 12, 31), {}, {} };
    w.replay(blockOf(QStringLiteral("A"), QDate(2005, 2, 1), w.yearEnd),
             { trans("Buy", QDate(2005, 2, 1), 100, "999999999999.99"),
               trans("Sell", QDate(2005, 4, 1), -999'999'999'999, "0", "30") });
    w.replay(blockOf(QStringLiteral("B"), QDate(2005, 3, 1), w.yearEnd),
             { trans("Buy", QDate(2005, 3, 1), 10, "300") });
    std::vector<PoolRow>& pool = w.pool(Pool::Average);
    // Origin tags each row with its position as pushed (100, 101, 102), so it can be told apart
    // after ReplayPool sorts the vector.
    for (std::size_t i = 0; i < pool.size(); ++i) {
        pool[i].Origin = 100 + i;
    }
    // at starts out of range, so a replay that never sets it fails the comparison below.
    std::size_t at = pool.size();
    try {
        ReplayPool(pool, false, TaxYearStart(w.yearEnd), &at);
        QFAIL("the sale's cost was figured");
    } catch (const LqError& e) {
        QCOMPARE(e.number(), Err::Overflow);
    }
    // As pushed, the rows are A's transfer, A's sale on 1 April, then B's transfer on 1 March.
    // Sorted by date, the sale is third, at index 2.
    QCOMPARE(at, std::size_t(2));
    QCOMPARE(pool[at].Row.Transaction, QStringLiteral("Sell"));
    QCOMPARE(pool[at].Origin, std::size_t(101)); // second as it came, last once sorted
}

void TestBasisCalc::poolSnapsAndRounding_data()
{
    QTest::addColumn<double>("sold");
    QTest::addColumn<double>("shares");
    QTest::addColumn<QString>("basis");
    QTest::addColumn<double>("basisPerShare");

    // 3 shares bought for 9.375: 3.125 a share.
    QTest::newRow("every share but a sliver") << -2.9999951 << 0.0 << "0" << 0.0;
    // 0.00001 stays as a holding, and its cost at 3.125 a share, 0.00003125, rounds to no cents.
    QTest::newRow("a hundred-thousandth left") << -2.99999 << 0.00001 << "0" << 0.0;
    // 32 shares for 1.00: 0.03125 a share goes on as 0.0312; 31 shares cost 0.97 at it.
    QTest::newRow("a half at the fourth decimal") << 0.0 << 3.0 << "9.375" << 3.125;
}

void TestBasisCalc::poolSnapsAndRounding()
{
    QFETCH(double, sold);
    QFETCH(double, shares);
    QFETCH(QString, basis);
    QFETCH(double, basisPerShare);

    const QDate day(2005, 3, 1);
    std::vector<PoolRow> pool(1);
    pool[0].Row = { 0, PoolPurchaseText(QStringLiteral("b")), day, day, 3, 0, {}, money("9.375"), {}, {}, 0 };
    if (sold != 0) {
        PoolRow sale;
        sale.Kind = PoolRowKind::Sale;
        // The sale is dated a day after the purchase, so sorting keeps it second.
        sale.Row = { 40, QStringLiteral("Sell"), day.addDays(1), day, sold, 0, money("5"), {}, {}, {}, 0 };
        pool.push_back(sale);
    }
    const PoolResult result = ReplayPool(pool, false, day);
    QVERIFY2(std::fabs(result.Totals.Shares - shares) < 1e-12,
             qPrintable(QString::number(result.Totals.Shares)));
    QCOMPARE(result.Totals.Cost, *Currency::fromString(basis));
    QCOMPARE(result.Totals.BasisPerShare, basisPerShare);

    // A basis per share of exactly 0.03125 is carried on as 0.0312.
    std::vector<PoolRow> half(2);
    half[0].Row = { 0, PoolPurchaseText(QStringLiteral("b")), day, day, 32, 0, {}, money("1"), {}, {}, 0 };
    half[1].Kind = PoolRowKind::Sale;
    half[1].Row = { 40, QStringLiteral("Sell"), day, day, -31, 0, money("5"), {}, {}, {}, 0 };
    // 31 × 0.0312 = 0.9672 rounds to 0.97.
    ReplayPool(half, false, day);
    QCOMPARE(half[0].Row.BasisPerShare, 0.0312);
    QCOMPARE(half[1].Row.Cost, money("-0.97"));
}

void TestBasisCalc::poolSaleOfEveryShareTakesTheWholeBasis_data()
{
    QTest::addColumn<double>("sold");
    QTest::newRow("every share") << -1000.0;
    // -999.999996 leaves 0.000004, which snaps to zero, so the sale counts as every share.
    QTest::newRow("every share but a sliver") << -999.999996;
}

void TestBasisCalc::poolSaleOfEveryShareTakesTheWholeBasis()
{
    QFETCH(double, sold);
    // 2,000.07 for 1,000 shares is 2.0001 a share once rounded: 1,000 shares at it would cost
    // 2,000.10, three cents more than the pool holds.
    const QDate day(2005, 3, 1);
    std::vector<PoolRow> pool(2);
    pool[0].Row
        = { 0, PoolPurchaseText(QStringLiteral("b")), day, day, 1000, 0, {}, money("2000.07"), {}, {}, 0 };
    pool[1].Kind = PoolRowKind::Sale;
    pool[1].Row = { 40, QStringLiteral("Sell"), day.addDays(3), day, sold, 0, money("2500"), {}, {}, {}, 0 };
    // The sale takes the pool's whole 2,000.07 rather than 1,000 × 2.0001, and the gain is 2,500 -
    // 2,000.07 = 499.93.
    const PoolResult result = ReplayPool(pool, false, day);
    QCOMPARE(pool[0].Row.BasisPerShare, 2.0001);
    QCOMPARE(pool[1].Row.Cost, money("-2000.07"));
    QCOMPARE(result.Sales.at(0).Cost, money("2000.07"));
    QCOMPARE(result.Sales.at(0).GainLoss, money("499.93"));
    QCOMPARE(result.Totals.Cost, Currency());
}

void TestBasisCalc::gaugeSteps_data()
{
    QTest::addColumn<int>("symbols");
    QTest::addColumn<int>("portfolios");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<float>("portfolioStep");
    QTest::addColumn<float>("blockStep");
    // SecurityStep shares 95 among the symbols. PortfolioStep splits a symbol's step over its
    // portfolios, and BlockStep splits a portfolio's step over its blocks. For 3 symbols, 31.67 /
    // 2 = 15.83 goes on as 16, and 16 / 4 = 4.
    QTest::newRow("3 symbols, 2 portfolios") << 3 << 2 << 4 << 16.0f << 4.0f;
    QTest::newRow("2 symbols: 47.5 rounds to the even 48") << 2 << 1 << 3 << 48.0f << 16.0f;
    // 95 / 6 = 15.83 over 5 portfolios is 3.17, kept as 3, and a single block leaves it at 3.
    QTest::newRow("remainder dropped") << 6 << 5 << 1 << 3.0f << 3.0f;
    QTest::newRow("no blocks") << 1 << 1 << 0 << 95.0f << 0.0f;
    // 95 / 200 = 0.475 is under a whole percent and is not rounded.
    QTest::newRow("step under a whole percent keeps its fraction")
        << 200 << 1 << 7 << 0.475f << 0.475f / 7.0f;
    // 95 / 50 = 1.9 over 3 portfolios is 0.633, under one percent, so it keeps its fraction.
    QTest::newRow("whole share divides to 0: fraction") << 50 << 3 << 1 << 1.9f / 3.0f << 1.9f / 3.0f;
}

void TestBasisCalc::gaugeSteps()
{
    QFETCH(int, symbols);
    QFETCH(int, portfolios);
    QFETCH(int, blocks);
    QFETCH(float, portfolioStep);
    QFETCH(float, blockStep);
    QCOMPARE(SecurityStep(3), 95.0f / 3.0f);
    const float step = PortfolioStep(SecurityStep(symbols), portfolios);
    QCOMPARE(step, portfolioStep);
    QCOMPARE(BlockStep(step, blocks), blockStep);
    // No portfolios gives a step of 0.
    QCOMPARE(PortfolioStep(31.6f, 0), 0.0f);

    // Steps under one percent still move the gauge, a whole percent at a time.
    GaugeSteps steps;
    QList<float> handed;
    for (int i = 0; i < 9; ++i) {
        // GaugeSteps holds back fractions and hands out a whole percent once they add up. 0.25
        // each time gives 1 on the fourth and eighth add, and the ninth quarter stays held while
        // 16 passes through whole.
        handed << steps.Add(0.25f);
    }
    handed << steps.Add(16.0f);
    QCOMPARE(handed, QList<float>({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 16 }));
}

void TestBasisCalc::gaugeRun_data()
{
    QTest::addColumn<int>("symbols");
    QTest::addColumn<int>("portfolios");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("atEnd");
    QTest::newRow("5 symbols, 2 portfolios: whole steps as they were") << 5 << 2 << 3 << 90;
    QTest::newRow("190 symbols") << 190 << 1 << 2 << 94;
    QTest::newRow("250 symbols, 2 portfolios") << 250 << 2 << 3 << 94;
    QTest::newRow("1000 symbols, no blocks") << 1000 << 1 << 0 << 94;
    QTest::newRow("40 symbols over 3 portfolios") << 40 << 3 << 1 << 94;
}

// The run's gauge, replayed over the steps alone: the shown percent climbs with the symbols and
// ends near the 95 the symbols share, however many there are.
void TestBasisCalc::gaugeRun()
{
    QFETCH(int, symbols);
    QFETCH(int, portfolios);
    QFETCH(int, blocks);
    QFETCH(int, atEnd);
    GaugeSteps steps;
    int shown = 0;
    const auto advance = [&](float step) {
        // Each step's whole percent is added, and the shown value is capped at 100.
        shown = std::min(100, shown + int(steps.Add(step)));
    };
    const float securityStep = SecurityStep(symbols);
    const float portfolioStep = PortfolioStep(securityStep, portfolios);
    const float blockStep = BlockStep(portfolioStep, blocks);
    int atHalf = -1;
    for (int s = 0; s < symbols; ++s) {
        for (int p = 0; p < portfolios; ++p) {
            if (blocks == 0) {
                advance(portfolioStep);
            }
            for (int b = 0; b < blocks; ++b) {
                advance(blockStep);
            }
        }
        // atHalf is taken once symbols / 2 symbols are done.
        if (s + 1 == symbols / 2) {
            atHalf = shown;
        }
    }
    // For 5 symbols, 2 portfolios and 3 blocks the block step is 3. After 2 symbols the gauge
    // shows 2 × 2 × 3 × 3 = 36, which is 90 × 2 / 5, and after all 5 it shows 90.
    const int half = atEnd * (symbols / 2) / symbols;
    QVERIFY2(atHalf >= half - 2 && atHalf <= half + 2, qPrintable(QString::number(atHalf)));
    // The end may pass atEnd but must not pass 95, the part the symbols share.
    QVERIFY2(shown >= atEnd && shown <= 95, qPrintable(QString::number(shown)));
}

QTEST_GUILESS_MAIN(TestBasisCalc)
#include "test_basiscalc.moc"
