/*
 * Tests the sale math from salemath.h with Qt Test data-driven cases. The functions under test
 * cover several jobs: sharing a money amount over blocks by their shares, finding what a block can
 * give on a sale date, choosing blocks first in first out, moving picked shares between a
 * shares-left list and a sold list, totalling and checking picked counts, and checking a change to
 * a block's rows against its rules. The helpers in the anonymous namespace parse short text
 * strings into those lists and print results back as text, so each data row states its input and
 * expectation as one string. Each test slot has a matching _data slot that declares columns and
 * rows; QTest runs the slot once per row, and QFETCH reads that row's values.
 */
#include "sales/salemath.h"

#include <QTest>

namespace {

// Dereferences fromString's result directly, so every text passed in must be a valid amount; every
// call in this file passes one.
Currency money(const char* text)
{
    return *Currency::fromString(QString::fromLatin1(text));
}

// Prints each part with two decimals and joins them with single blanks, so a whole split compares
// as one string such as "33.33 33.33 33.34".
QString moneyList(const QList<Currency>& parts)
{
    QStringList texts;
    for (const Currency& c : parts) {
        texts << c.format(2);
    }
    return texts.join(QLatin1Char(' '));
}

// "no:shares" per entry, "-" for a list marked empty.
QString entries(const QList<BlockShares>& list, bool bEmpty)
{
    // The flag wins over the contents: a list holding "1:7" but marked empty prints "-", as the
    // totals rows expect for the same flag.
    if (bEmpty) {
        return QStringLiteral("-");
    }
    QStringList texts;
    for (const BlockShares& e : list) {
        // Up to 15 significant digits print values like 20.22066 unchanged and drop float noise;
        // very small values come out in exponent form, such as 1e-05.
        texts << QStringLiteral("%1:%2").arg(e.BlockNo).arg(QString::number(e.Shares, 'g', 15));
    }
    return texts.join(QLatin1Char(' '));
}

// Blocks "no:shares@yyyy-mm-dd" separated by blanks.
QList<BlockBalance> blocksOf(const QString& text)
{
    QList<BlockBalance> blocks;
    // SkipEmptyParts turns "" into an empty list, which is how the "no blocks at all" row gets no
    // blocks; each item must hold both ':' and '@' or the indexing below goes out of range.
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList noRest = item.split(QLatin1Char(':'));
        const QStringList sharesDate = noRest[1].split(QLatin1Char('@'));
        BlockBalance b;
        b.BlockNo = noRest[0].toInt();
        // BlockID is "label" plus the block number, so readingBalances can check that IDs pass
        // through unchanged.
        b.BlockID = QStringLiteral("label") + noRest[0];
        b.Shares = sharesDate[0].toDouble();
        b.Date = QDate::fromString(sharesDate[1], Qt::ISODate);
        blocks << b;
    }
    return blocks;
}

// A block's transactions "yyyy-mm-dd:shares" separated by blanks, in the transaction list's order.
QList<DatedShares> transactionsOf(const QString& text)
{
    QList<DatedShares> list;
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        list << DatedShares { QDate::fromString(item.section(QLatin1Char(':'), 0, 0), Qt::ISODate),
                              item.section(QLatin1Char(':'), 1).toDouble() };
    }
    return list;
}

// Rows of a block "yyyy-mm-dd:K:shares[#id]" separated by blanks, K the kind: B buy, A adjustment,
// S sale, D dividend, P split. Without "#id" a stored row takes the next Unique ID of its table, a row
// put in the highest one.
QList<DatedShares> rowsOf(const QString& text, bool stored)
{
    // The three tables run parallel to kinds: a kind's index k picks its sort value and its table.
    // D and P both map to TransTable::Split.
    static const QString kinds = QStringLiteral("BASDP");
    static const std::int16_t precSorts[] = { 10, 30, 40, 50, 60 };
    static const TransTable tables[]
        = { TransTable::Buy, TransTable::Adjust, TransTable::Sell, TransTable::Split, TransTable::Split };
    // One counter per table, indexed by the table's integer value, so stored rows are numbered
    // from 1 within each table. Dividends and splits share the Split counter: in "2004-06-30:P:100
    // 2004-12-01:D:20" the split gets 1 and the dividend gets 2, which is why a row removes "D#2".
    std::int32_t counters[4] = {};
    QList<DatedShares> rows;
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Drops any "#id" before splitting, leaving date, kind letter and count; the kind letter
        // must be one of kinds, or k is -1.
        const QStringList f = item.section(QLatin1Char('#'), 0, 0).split(QLatin1Char(':'));
        const qsizetype k = kinds.indexOf(f.value(1));
        DatedShares row { QDate::fromString(f[0], Qt::ISODate), f.value(2).toDouble(), precSorts[k],
                          tables[k] };
        // An explicit "#id" wins; otherwise a stored row takes its table's next number and an
        // added row gets NewRowID. This lets an added row with "#1" stand for a modified stored
        // row.
        row.UniqueID = item.contains(QLatin1Char('#')) ? item.section(QLatin1Char('#'), 1).toInt()
            : stored                                   ? ++counters[int(row.Table)]
                                                       : NewRowID;
        rows << row;
    }
    return rows;
}

// Parses "no:shares" items into BlockShares with the same "label" ID scheme as blocksOf.
QList<BlockShares> listOf(const QString& text)
{
    QList<BlockShares> list;
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        list << BlockShares { QStringLiteral("label") + parts[0], parts[0].toInt(), parts[1].toDouble() };
    }
    return list;
}

} // namespace

// Each function under test gets a slot and, except readingBalances, a _data slot that feeds it
// rows.
class TestSaleMath : public QObject
{
    Q_OBJECT

private slots:
    void shareOut_data();
    void shareOut();
    void available_data();
    void available();
    void readingBalances();
    void blockChange_data();
    void blockChange();
    void fifo_data();
    void fifo();
    void picks_data();
    void picks();
    void totals_data();
    void totals();
    void pickedCount_data();
    void pickedCount();
};

void TestSaleMath::shareOut_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QList<double>>("shares");
    QTest::addColumn<double>("dShares");
    QTest::addColumn<QString>("parts");

    // Each part is total times shares over dShares rounded to cents, and the last part takes the
    // remainder: 100/3 rounds to 33.33 twice, leaving 33.34.
    QTest::newRow("100.00 over three shares")
        << "100.00" << QList<double> { 1, 1, 1 } << 3.0 << "33.33 33.33 33.34";
    QTest::newRow("fee 1.00 over three shares")
        << "1.00" << QList<double> { 1, 1, 1 } << 3.0 << "0.33 0.33 0.34";
    // Half cents round to even: 0.125 becomes 0.12, and the last part takes 0.25 less 0.12, which
    // is 0.13.
    QTest::newRow("0.125 rounds to the even 0.12") << "0.25" << QList<double> { 1, 1 } << 2.0 << "0.12 0.13";
    // 0.075 rounds up to the even 0.08, so the last part is 0.15 less 0.08, which is 0.07, smaller
    // than the first.
    QTest::newRow("0.075 rounds to the even 0.08") << "0.15" << QList<double> { 1, 1 } << 2.0 << "0.08 0.07";
    QTest::newRow("0.025 rounds to the even 0.02") << "0.05" << QList<double> { 1, 1 } << 2.0 << "0.02 0.03";
    QTest::newRow("by the shares taken") << "100.00" << QList<double> { 2.5, 7.5 } << 10.0 << "25.00 75.00";
    QTest::newRow("one block takes it all") << "123.45" << QList<double> { 10 } << 10.0 << "123.45";
    QTest::newRow("nothing to share") << "0" << QList<double> { 1, 2 } << 3.0 << "0.00 0.00";
    // Each 0.0075 rounds to 0.01, and three of them leave exactly 0.00 for the last part; a zero
    // remainder does not switch to the running-total sharing.
    QTest::newRow("a last part of 0 is no opposite sign")
        << "0.03" << QList<double> { 1, 1, 1, 1 } << 4.0 << "0.01 0.01 0.01 0.00";
    // Shared by the rule, the last of six parts of 0.02 would be -0.01.
    QTest::newRow("fee 0.09 over six blocks, by the running total")
        << "0.09" << QList<double> { 1, 1, 1, 1, 1, 1 } << 6.0 << "0.02 0.01 0.01 0.02 0.02 0.01";
    // Here the rule would give six parts of 0.01 and a last part of -0.01, so each part becomes
    // the step between rounded running totals. For 0.05*i/7 these are 0.01, 0.01, 0.02, 0.03,
    // 0.04, 0.04, 0.05, which gives 0.01 0.00 0.01 0.01 0.01 0.00 0.01.
    QTest::newRow("0.05 over seven blocks, by the running total")
        << "0.05" << QList<double> { 1, 1, 1, 1, 1, 1, 1 } << 7.0 << "0.01 0.00 0.01 0.01 0.01 0.00 0.01";
    // dShares is the rounded total 15.00001, not the exact sum 15.000008: 10.000004/15.00001 of
    // 1000 rounds to 666.67, and the last part takes 333.33.
    QTest::newRow("a picked total of 15.00001")
        << "1000.00" << QList<double> { 10.000004, 5.000004 } << 15.00001 << "666.67 333.33";
}

void TestSaleMath::shareOut()
{
    QFETCH(QString, total);
    QFETCH(QList<double>, shares);
    QFETCH(double, dShares);
    QFETCH(QString, parts);

    const Currency cTotal = money(total.toLatin1().constData());
    // Besides the exact parts, every row must keep two invariants: no part has the opposite sign
    // to a positive total, and the parts add back to the total exactly.
    const QList<Currency> got = ShareOutAmount(cTotal, shares, dShares);
    QCOMPARE(moneyList(got), parts);
    Currency sum;
    for (const Currency& part : got) {
        // Checked only for a positive total; a zero total may share out as all zeros.
        QVERIFY2(!(cTotal > Currency() && part < Currency()), "a part of the opposite sign");
        sum += part;
    }
    QCOMPARE(sum, cTotal);
}

void TestSaleMath::available_data()
{
    QTest::addColumn<QString>("transactions");
    QTest::addColumn<QString>("sale"); // the sale's date, "" for none
    QTest::addColumn<bool>("eachTransaction");
    QTest::addColumn<double>("available");

    // A buy of 100 followed by a split that adds 100 shares, the form in which these rows record a
    // split.
    const QString split = QStringLiteral("2004-01-05:100 2004-10-01:100");
    QTest::newRow("a buy alone") << "2004-01-05:100"
                                 << "2004-07-01" << false << 100.0;
    // The smallest balance from 2004-07-01 on is 100, reached before the split raises it to 200.
    QTest::newRow("a split after the sale adds nothing") << split << "2004-07-01" << false << 100.0;
    QTest::newRow("a split after the sale, each transaction") << split << "2004-07-01" << true << 100.0;
    // A transaction dated on the sale's day already counts, so a sale on the split day sees 200.
    QTest::newRow("a sale on the split's day has it") << split << "2004-10-01" << false << 200.0;
    QTest::newRow("a sale after the split has it") << split << "2004-11-01" << false << 200.0;
    QTest::newRow("a stock dividend after the sale adds nothing") << "2004-01-05:100 2004-09-01:5"
                                                                  << "2004-07-01" << false << 100.0;
    QTest::newRow("an adjustment after the sale adds nothing") << "2004-01-05:100 2004-08-01:2.5"
                                                               << "2004-07-01" << true << 100.0;
    // Later rows can still lower the minimum: 100 then 90 gives 90, while later additions never
    // raise it.
    QTest::newRow("an adjustment after the sale takes away") << "2004-01-05:100 2004-08-01:-10"
                                                             << "2004-07-01" << false << 90.0;
    QTest::newRow("an adjustment before the sale counts") << "2004-01-05:100 2004-03-01:2.5"
                                                          << "2004-07-01" << false << 102.5;
    // Balances from the sale on run 100 and then 70, so the minimum is 70, which keeps the later
    // sale covered.
    QTest::newRow("a later sale stays covered") << "2004-01-05:100 2004-09-01:-30"
                                                << "2004-07-01" << false << 70.0;
    QTest::newRow("a later sale after a later split") << "2004-01-05:100 2004-10-01:100 2004-11-01:-150"
                                                      << "2004-07-01" << false << 50.0;
    // The earlier sale leaves 60 on the sale's day, and the later 120 does not matter, so the
    // result is 60.
    QTest::newRow("an earlier sale counts") << "2004-01-05:100 2004-02-01:-40 2004-10-01:60"
                                            << "2004-07-01" << false << 60.0;
    // A day's transactions count together, in whatever order the list shows them.
    QTest::newRow("a sale and a split on one later day") << "2004-01-05:100 2004-10-01:-150 2004-10-01:100"
                                                         << "2004-07-01" << false << 50.0;
    // On the sale's day the block still holds 0; the later buy cannot raise a minimum taken from
    // that day.
    QTest::newRow("bought after the sale") << "2004-08-01:100"
                                           << "2004-07-01" << false << 0.0;
    // The minimum may be negative: 100 less 120 is -20, and that is reported, not clamped to 0.
    QTest::newRow("oversold later") << "2004-01-05:100 2004-09-01:-120"
                                    << "2004-07-01" << false << -20.0;
    // An invalid date from "" asks for the closing balance: 100 - 30 + 70 is 140.
    QTest::newRow("no date: the closing balance") << "2004-01-05:100 2004-09-01:-30 2004-10-01:70"
                                                  << "" << false << 140.0;
    QTest::newRow("no transactions") << ""
                                     << "2004-07-01" << false << 0.0;
    // Summed and rounded once, 0.000008 becomes 0.00001 at five decimals.
    QTest::newRow("rounded at the end") << "2004-01-05:0.000004 2004-01-05:0.000004"
                                        << "2004-07-01" << false << 0.00001;
    // Rounded after each transaction, each 0.000004 becomes 0, so the balance stays 0.
    QTest::newRow("rounded after each transaction") << "2004-01-05:0.000004 2004-01-05:0.000004"
                                                    << "2004-07-01" << true << 0.0;
    // With rounding after each step, 0.1 and 0.1 give exactly 0.2 on the sale's day; the 0.3 later
    // does not lower the minimum.
    QTest::newRow("tenths add up exactly") << "2004-01-05:0.1 2004-01-06:0.1 2004-01-07:0.1"
                                           << "2004-01-06" << true << 0.2;
}

// What a block can give to a sale is its smallest balance from the sale's day on.
void TestSaleMath::available()
{
    QFETCH(QString, transactions);
    QFETCH(QString, sale);
    QFETCH(bool, eachTransaction);
    QFETCH(double, available);

    // Converts the bool column into the BalanceRounding mode under test.
    const double got
        = SharesAvailableOn(transactionsOf(transactions), QDate::fromString(sale, Qt::ISODate),
                            eachTransaction ? BalanceRounding::EachTransaction : BalanceRounding::AtTheEnd);
    QCOMPARE(got, available);
}

// A reading's blocks keep their order, labels and dates; each gets what it can give on the reading's
// date, in the rounding asked for, or the larger of the two.
void TestSaleMath::readingBalances()
{
    // blocks and transactions are parallel: transactions[i] holds the rows of blocks[i]. The
    // blocks are given out of number order to show that the results keep list order, not number
    // order.
    BlockReading read;
    read.SecID = 7;
    read.Latest = QDate(2004, 7, 1);
    // The zero share counts are replaced by the computed balances; only number, ID and date must
    // survive.
    read.blocks = blocksOf(QStringLiteral("3:0@2004-01-05 1:0@2004-02-01 2:0@2004-03-01"));
    // Block 3 tests rounding of tiny buys, block 1 a later sale, and block 2 tiny reductions of 5
    // on one day.
    read.transactions
        = { transactionsOf(QStringLiteral("2004-01-05:0.000004 2004-01-05:0.000004")),
            transactionsOf(QStringLiteral("2004-02-01:100 2004-09-01:-30")),
            transactionsOf(QStringLiteral("2004-03-01:5 2004-03-01:-0.000004 2004-03-01:-0.000004")) };
    const auto shown = [](const QList<BlockBalance>& blocks) {
        QStringList texts;
        for (const BlockBalance& b : blocks) {
            texts << QStringLiteral("%1 %2 %3 %4")
                         .arg(b.BlockNo)
                         .arg(b.BlockID, b.Date.toString(Qt::ISODate), QString::number(b.Shares, 'g', 15));
        }
        return texts.join(QLatin1String(", "));
    };
    // Rounding each row gives block 3 0, block 1 min(100, 70) = 70, and block 2 5, since each
    // -0.000004 rounds to 0.
    QCOMPARE(shown(BlockBalancesOf(read, BalanceRounding::EachTransaction)),
             QStringLiteral("3 label3 2004-01-05 0, 1 label1 2004-02-01 70, 2 label2 2004-03-01 5"));
    // Rounding at the end gives block 3 0.000008 -> 1e-05, and block 2 5 - 0.000008 = 4.999992 ->
    // 4.99999.
    QCOMPARE(
        shown(BlockBalancesOf(read, BalanceRounding::AtTheEnd)),
        QStringLiteral("3 label3 2004-01-05 1e-05, 1 label1 2004-02-01 70, 2 label2 2004-03-01 4.99999"));
    // Each block takes the larger of the two roundings: 1e-05, 70 and 5.
    QCOMPARE(shown(LargestBlockBalancesOf(read)),
             QStringLiteral("3 label3 2004-01-05 1e-05, 1 label1 2004-02-01 70, 2 label2 2004-03-01 5"));

    // With no date, each block's closing balance.
    read.Latest = QDate();
    QCOMPARE(shown(BlockBalancesOf(read, BalanceRounding::EachTransaction)),
             QStringLiteral("3 label3 2004-01-05 0, 1 label1 2004-02-01 70, 2 label2 2004-03-01 5"));
    // With no date the closing counts, so turning the later sale into +30 gives 100 + 30 = 130.
    read.transactions[1] = transactionsOf(QStringLiteral("2004-02-01:100 2004-09-01:30"));
    QCOMPARE(shown(LargestBlockBalancesOf(read)),
             QStringLiteral("3 label3 2004-01-05 1e-05, 1 label1 2004-02-01 130, 2 label2 2004-03-01 5"));
}

void TestSaleMath::fifo_data()
{
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<double>("dShares");
    QTest::addColumn<QString>("saleDate");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("sold");
    QTest::addColumn<double>("available");

    // The outcomes go in as ints because the enum is compared as int in fifo().
    const int selected = int(FifoChoice::Outcome::Selected);
    const int shortfall = int(FifoChoice::Outcome::Shortfall);
    const int none = int(FifoChoice::Outcome::NoShares);
    const QString twoBlocks = QStringLiteral("1:100@2004-01-05 2:50@2004-06-01");

    // Oldest first: all 100 of block 1, then the 20 still needed from block 2.
    QTest::newRow("120 of 100 and 50")
        << twoBlocks << 120.0 << "2006-01-01" << selected << "1:100 2:20" << 120.0;
    QTest::newRow("150 takes both whole")
        << twoBlocks << 150.0 << "2006-01-01" << selected << "1:100 2:50" << 150.0;
    // On a shortfall the sold list is empty, shown as "-", and available reports the 150 that
    // could be found.
    QTest::newRow("200 falls short at 150")
        << twoBlocks << 200.0 << "2006-01-01" << shortfall << "-" << 150.0;
    // Blocks with 0 or negative shares give nothing, and the whole 30 comes from block 3.
    QTest::newRow("sold-out and over-sold blocks are passed over")
        << "1:0@2004-01-05 2:-3@2004-02-01 3:40@2004-03-01" << 30.0 << "2006-01-01" << selected << "3:30"
        << 30.0;
    QTest::newRow("no block holds shares")
        << "1:0@2004-01-05 2:-1@2004-02-01" << 5.0 << "2006-01-01" << none << "-" << 0.0;
    QTest::newRow("no blocks at all") << "" << 5.0 << "2006-01-01" << none << "-" << 0.0;
    // In doubles, 0.4 less 0.3 is slightly above 0.1; rounding the remainder makes block 2 end it
    // at exactly 0, so block 3 is untouched.
    QTest::newRow("the rounded remainder ends at exactly 0")
        << "1:0.3@2004-01-05 2:0.1@2004-02-01 3:7@2004-03-01" << 0.4 << "2006-01-01" << selected
        << "1:0.3 2:0.1" << 0.4;
    // Block 2, bought 2004-06-01, is after the sale date, so only block 1's 100 counts, which
    // falls short of 120.
    QTest::newRow("a block bought after the sale is not sold from")
        << twoBlocks << 120.0 << "2004-05-31" << shortfall << "-" << 100.0;
    QTest::newRow("a block bought on the sale's day is")
        << twoBlocks << 120.0 << "2004-06-01" << selected << "1:100 2:20" << 120.0;
    // With every block after the sale, the outcome is NoShares, not a shortfall.
    QTest::newRow("every block bought after the sale")
        << twoBlocks << 10.0 << "2003-12-31" << none << "-" << 0.0;
}

void TestSaleMath::fifo()
{
    QFETCH(QString, blocks);
    QFETCH(double, dShares);
    QFETCH(QString, saleDate);
    QFETCH(int, outcome);
    QFETCH(QString, sold);
    QFETCH(double, available);

    const FifoChoice choice
        = ChooseSharesByFIFO(blocksOf(blocks), dShares, QDate::fromString(saleDate, Qt::ISODate));
    QCOMPARE(int(choice.outcome), outcome);
    // An empty sold list prints as "-", matching the expectations.
    QCOMPARE(entries(choice.sold, choice.sold.isEmpty()), sold);
    QCOMPARE(choice.available, available);
}

void TestSaleMath::picks_data()
{
    // Steps: "+i:n" adds n shares of shares-left entry i, "-k:n" removes n of sold entry k.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("sold");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("leftAfter");
    QTest::addColumn<QString>("soldAfter");
    QTest::addColumn<double>("soldTotal");

    const QString three = QStringLiteral("1:30 2:20 3:10");
    // Step indices are positions in a list, not block numbers: "+1:5" takes from the second entry,
    // block 2.
    QTest::newRow("add part of a block") << three << ""
                                         << "+1:5"
                                         << "1:30 2:15 3:10"
                                         << "2:5" << 5.0;
    // A block taken whole stays in the shares-left list with 0; it is not removed.
    QTest::newRow("add a whole block leaves it at 0") << three << ""
                                                      << "+0:30"
                                                      << "1:0 2:20 3:10"
                                                      << "1:30" << 30.0;
    // Adding from a block already sold adds to its sold entry; entries stay in order of first
    // adding, so block 3 comes before block 1's merged 20.
    QTest::newRow("adding a block twice merges") << three << ""
                                                 << "+2:4 +0:10 +0:10"
                                                 << "1:10 2:20 3:6"
                                                 << "3:4 1:20" << 24.0;
    QTest::newRow("remove part goes back to the block") << three << ""
                                                        << "+0:10 -0:4"
                                                        << "1:24 2:20 3:10"
                                                        << "1:6" << 6.0;
    // Removing all of the only sold entry sets the empty flag instead of leaving an entry with 0.
    QTest::newRow("removing the only entry marks the list empty") << three << ""
                                                                  << "+0:10 -0:10"
                                                                  << "1:30 2:20 3:10"
                                                                  << "-" << 0.0;
    // Removing sold entry 1 (block 2's 2) moves block 3's entry from index 2 to 1, and block 2's
    // shares go back, 18 + 2 = 20.
    QTest::newRow("removing the second of three shifts the third up") << three << ""
                                                                      << "+0:1 +1:2 +2:3 -1:2"
                                                                      << "1:29 2:20 3:7"
                                                                      << "1:1 3:3" << 4.0;
    // Block 5 is not in the shares-left list, so returning 2.5 to it appends a new entry.
    QTest::newRow("removing a block the shares-left list lacks appends it") << "1:30"
                                                                            << "5:12.5"
                                                                            << "-0:2.5"
                                                                            << "1:30 5:2.5"
                                                                            << "5:10" << 10.0;
    // The left list starts marked empty, so the returned block becomes its only entry, and the
    // sold list, now without shares, is marked empty.
    QTest::newRow("a left list marked empty starts again") << ""
                                                           << "5:12.5"
                                                           << "-0:12.5"
                                                           << "5:12.5"
                                                           << "-" << 0.0;
    // Taking 20 and then the rest must leave block 1 at exactly 0 and sell exactly 20.22066, with
    // no float residue.
    QTest::newRow("a remainder of 20.22066 less 20") << "1:20.22066"
                                                     << ""
                                                     << "+0:20 +0:0.22066"
                                                     << "1:0"
                                                     << "1:20.22066" << 20.22066;
}

void TestSaleMath::picks()
{
    QFETCH(QString, left);
    QFETCH(QString, sold);
    QFETCH(QString, steps);
    QFETCH(QString, leftAfter);
    QFETCH(QString, soldAfter);
    QFETCH(double, soldTotal);

    QList<BlockShares> leftList = listOf(left);
    bool leftEmpty = leftList.isEmpty();
    QList<BlockShares> soldList = listOf(sold);
    bool soldEmpty = soldList.isEmpty();
    // Each step is a sign, then "index:count"; steps are applied in order to the same two lists
    // and flags.
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        const QStringList parts = step.mid(1).split(QLatin1Char(':'));
        const qsizetype index = parts[0].toInt();
        const double n = parts[1].toDouble();
        if (step.startsWith(QLatin1Char('+'))) {
            // AddPickedShares returns the index of the sold entry it changed, which must be for
            // the same block as left entry index.
            const qsizetype k = AddPickedShares(leftList, index, soldList, soldEmpty, n);
            QCOMPARE(soldList[k].BlockNo, leftList[index].BlockNo);
        } else {
            // The block number is read first because the removal may delete or shift that sold
            // entry.
            const std::int32_t blockNo = soldList[index].BlockNo;
            // RemovePickedShares returns the index of the shares-left entry that took the shares
            // back, and it may clear leftEmpty when it appends.
            const qsizetype i = RemovePickedShares(soldList, soldEmpty, index, leftList, leftEmpty, n);
            QCOMPARE(leftList[i].BlockNo, blockNo);
        }
    }
    QCOMPARE(entries(leftList, leftEmpty), leftAfter);
    QCOMPARE(entries(soldList, soldEmpty), soldAfter);
    QCOMPARE(SharesTotal(soldList, soldEmpty), soldTotal);
}

void TestSaleMath::totals_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("markedEmpty");
    QTest::addColumn<double>("total");

    // The exact sum is 15.000008, and the total rounds to five decimals, giving 15.00001.
    QTest::newRow("rounded to 5 decimals") << "1:10.000004 2:5.000004" << false << 15.00001;
    // In doubles, 0.1 + 0.2 is not exactly 0.3; the expected total is 0.3.
    QTest::newRow("0.1 and 0.2") << "1:0.1 2:0.2" << false << 0.3;
    // Marked empty, the list totals 0 whatever its entries hold.
    QTest::newRow("a list marked empty") << "1:7" << true << 0.0;
}

void TestSaleMath::totals()
{
    QFETCH(QString, list);
    QFETCH(bool, markedEmpty);
    QFETCH(double, total);
    QCOMPARE(SharesTotal(listOf(list), markedEmpty), total);
}

void TestSaleMath::pickedCount_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("verdict");

    // The bound is inclusive: a count equal to the maximum is accepted.
    QTest::newRow("the maximum itself") << 0.22066 << 0.22066 << int(PickedCount::Accepted);
    QTest::newRow("nothing") << 0.0 << 5.0 << int(PickedCount::Accepted);
    // Exceeding the maximum by 0.00001, one unit at the fifth decimal, is already too many.
    QTest::newRow("above the maximum") << 5.00001 << 5.0 << int(PickedCount::TooMany);
    QTest::newRow("negative") << -1.0 << 5.0 << int(PickedCount::Negative);
}

void TestSaleMath::pickedCount()
{
    QFETCH(double, number);
    QFETCH(double, maximum);
    QFETCH(int, verdict);
    QCOMPARE(int(CheckPickedCount(number, maximum)), verdict);
}

void TestSaleMath::blockChange_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("removed"); // "K#id" separated by blanks
    QTest::addColumn<QString>("added");
    // "none", "split yyyy-mm-dd", "below yyyy-mm-dd shortfall" or "purchase"
    QTest::addColumn<QString>("breach");

    // The trailing blank keeps this buy separate from whatever row text is added after it.
    const QString bought = QStringLiteral("2004-01-05:B:100 ");
    const QString split = bought + QStringLiteral("2004-10-01:P:100");
    // The split on 2004-10-01 was figured from a balance of 100; selling it all before the split
    // changes that balance, so the split is reported.
    QTest::newRow("all 100 sold before a 2 for 1 split") << split << ""
                                                         << "2004-07-01:S:-100"
                                                         << "split 2004-10-01";
    // Rows of one day sort by kind, and S has a lower sort value than P, so a same-day sale comes
    // before the split and alters its balance.
    QTest::newRow("a sale on the split's day comes before it") << split << ""
                                                               << "2004-10-01:S:-1"
                                                               << "split 2004-10-01";
    QTest::newRow("a sale after the split") << split << ""
                                            << "2004-10-02:S:-200"
                                            << "none";
    // A count of 0 changes no balance, so the split stays valid.
    QTest::newRow("the cost alone adjusted before the split") << split << ""
                                                              << "2004-07-01:A:0"
                                                              << "none";
    // Even 0.00001 of a share changes the split's balance.
    QTest::newRow("0.00001 of a share before the split") << split << ""
                                                         << "2004-07-01:A:0.00001"
                                                         << "split 2004-10-01";
    // The removed S#1 and the added row with #1 are the same sale; moving it from June to July
    // leaves the balance at the split unchanged.
    QTest::newRow("a sale kept, moved within the days before the split")
        << bought + "2004-06-01:S:-30 2004-10-01:P:70"
        << "S#1"
        << "2004-07-01:S:-30#1"
        << "none";
    // Moving the sale past the split raises the split's balance from 70 to 100.
    QTest::newRow("a sale moved past the split") << bought + "2004-06-01:S:-30 2004-10-01:P:70"
                                                 << "S#1"
                                                 << "2004-10-15:S:-30#1"
                                                 << "split 2004-10-01";
    // The dividend raises the balance the later split was figured from.
    QTest::newRow("a dividend before a later split") << bought + "2004-12-01:P:100"
                                                     << ""
                                                     << "2004-06-30:D:10"
                                                     << "split 2004-12-01";
    // The added split sorts after the dividend of its own day, and no later split or dividend
    // exists, so nothing is reported.
    QTest::newRow("a split after the dividend of its day") << bought + "2004-06-30:D:10"
                                                           << ""
                                                           << "2004-06-30:P:110"
                                                           << "none";
    // Taking out the split on 06-30 changes the balance the dividend on 12-01 was figured from;
    // the reported date is that dividend's row.
    QTest::newRow("an earlier split taken out, a dividend after it")
        << bought + "2004-06-30:P:100 2004-12-01:D:20"
        << "P#1"
        << ""
        << "split 2004-12-01";
    // D#2 is the 12-01 dividend, counted in the Split table after P#1; nothing after it depends on
    // its balance.
    QTest::newRow("the later of two splits taken out") << bought + "2004-06-30:P:100 2004-12-01:D:20"
                                                       << "D#2"
                                                       << ""
                                                       << "none";
    // The buy drops from 50 to 38, and the sale of 44 on 05-01 then leaves -6; the shortfall is
    // reported as 6.
    QTest::newRow("a buy modified below what was sold") << "2004-01-05:B:50 2004-05-01:S:-44"
                                                        << "B#1"
                                                        << "2004-01-05:B:38#1"
                                                        << "below 2004-05-01 6";
    // The reverse split takes 100 down to 2 on 03-01, and selling 90 later closes at -88.
    QTest::newRow("a reverse split 2 for 100 before a sale") << bought + "2004-07-01:S:-90"
                                                             << ""
                                                             << "2004-03-01:P:-98"
                                                             << "below 2004-07-01 88";
    // The block already closed at -6 after 02-01; an unchanged close is not "lower than before".
    QTest::newRow("a block below zero before, no lower") << "2004-01-05:B:10 2004-02-01:S:-16"
                                                         << ""
                                                         << "2004-03-01:A:0"
                                                         << "none";
    // The close falls from -6 to -7; the whole 7 below zero is reported, not the extra 1.
    QTest::newRow("a block below zero before, lower still") << "2004-01-05:B:10 2004-02-01:S:-16"
                                                            << ""
                                                            << "2004-03-01:A:-1"
                                                            << "below 2004-03-01 7";
    QTest::newRow("a float residue is no shortfall") << "2004-01-05:B:0.1 2004-01-06:A:0.2"
                                                     << ""
                                                     << "2004-01-07:S:-0.3"
                                                     << "none";
    // Two rows of 0.1 and 0.2 are replaced by one of 0.3 with id 1, and the split figured from
    // 100.3 must still count as unchanged.
    QTest::newRow("0.1 and 0.2 posted again as 0.3 before a split")
        << bought + "2004-06-01:A:0.1 2004-06-01:A:0.2 2004-10-01:P:100.3"
        << "A#1 A#2"
        << "2004-06-01:A:0.3#1"
        << "none";
    // What the reading offers may be sold: the closing it offered from, less the sale.
    QTest::newRow("all 8 sold before 0.000005 is taken away") << "2004-01-05:B:8 2004-01-06:A:-0.000005"
                                                              << ""
                                                              << "2004-01-05:S:-8"
                                                              << "none";
    // Rounding each row gives 5 + 0.00001 + 0.00001 = 5.00002, so selling that much is allowed.
    QTest::newRow("what rounding after each row gives, sold")
        << "2004-01-05:B:5 2004-01-06:A:0.000006 2004-01-06:A:0.000006"
        << ""
        << "2004-01-07:S:-5.00002"
        << "none";
    // At the end 5.000012 rounds to 5.00001, and each row gives 5.00002; 5.00003 exceeds the
    // larger by 1e-05.
    QTest::newRow("more than either rounding gives")
        << "2004-01-05:B:5 2004-01-06:A:0.000006 2004-01-06:A:0.000006"
        << ""
        << "2004-01-07:S:-5.00003"
        << "below 2004-01-07 1e-05";
    // Posting the adjustment again unchanged alters no balance, so the whole-block sale beside it
    // is still covered.
    QTest::newRow("an adjustment put back unchanged beside a sale of the whole block")
        << "2004-01-05:B:8 2004-01-06:A:-0.000005 2004-01-06:S:-7.999995"
        << "A#1"
        << "2004-01-06:A:-0.000005#1"
        << "none";
    // A block whose purchase is taken out while another row remains breaks the purchase rule.
    QTest::newRow("the purchase taken out, an adjustment kept") << "2004-01-05:B:10 2004-02-01:A:5"
                                                                << "B#1"
                                                                << ""
                                                                << "purchase";
    // Removing every row leaves nothing to check.
    QTest::newRow("the purchase taken out with every other row") << "2004-01-05:B:10 2004-02-01:A:5"
                                                                 << "B#1 A#1"
                                                                 << ""
                                                                 << "none";

    // No row put in, nor any day's closing, passes the largest count a row may hold.
    const QString kilo = QStringLiteral("2004-01-05:B:1000 ");
    // The largest purchase used below, for closes near the bound.
    const QString most = QStringLiteral("2004-01-05:B:999999999999 ");
    // The split row itself is beyond the bound, so the breach names the row ("row ") and its own
    // count.
    QTest::newRow("a 1,000,000,000,000 to 1 split of 1,000 shares")
        << kilo << ""
        << "2004-09-01:P:999999999999000"
        << "beyond row 2004-09-01 999999999999000";
    QTest::newRow("a 1,000,000 to 1 dividend on 10,000,000 shares") << "2004-01-05:B:10000000"
                                                                    << ""
                                                                    << "2004-09-01:D:10000000000000"
                                                                    << "beyond row 2004-09-01 10000000000000";
    // The row of 999999999999 is allowed, but the day's close, 1999999999998, is beyond the bound.
    QTest::newRow("a 2 for 1 split of 999,999,999,999 shares") << most << ""
                                                               << "2004-09-01:P:999999999999"
                                                               << "beyond 2004-09-01 1999999999998";
    // The row stays within the bound, and the close of 1000 + 999999999999 does not.
    QTest::newRow("an adjustment of 999,999,999,999 to 1,000 shares") << kilo << ""
                                                                      << "2004-09-01:A:999999999999"
                                                                      << "beyond 2004-09-01 1000000000999";
    // The buy and the adjustment together close at 1000000000000 on 02-01, the first day beyond
    // the bound.
    QTest::newRow("a purchase modified past the bound beside its adjustment")
        << kilo + "2004-02-01:A:500000000000"
        << "B#1"
        << "2004-01-05:B:500000000000#1"
        << "beyond 2004-02-01 1000000000000";
    // By its name, this row shows that a close just under the bound is accepted.
    QTest::newRow("a closing just below the bound") << most << ""
                                                    << "2004-09-01:A:0.9998"
                                                    << "none";
    // The close was already beyond the bound; a sale moves it nearer 0, so nothing is reported.
    QTest::newRow("a closing beyond the bound before, taken nearer 0") << most + "2004-02-01:A:999999999999"
                                                                       << ""
                                                                       << "2004-09-01:S:-1"
                                                                       << "none";
    // A close already beyond the bound is still reported when a change moves it further out.
    QTest::newRow("a closing beyond the bound before, taken further") << most + "2004-02-01:A:999999999999"
                                                                      << ""
                                                                      << "2004-09-01:A:1"
                                                                      << "beyond 2004-09-01 1999999999999";
    // A row beyond the bound (an older build's) may be taken out; the rest of its block still counts.
    const QString beyondSplit = kilo + "2004-02-01:P:999999999999000 ";
    // Without the split the block holds 1000, which covers the sale of 500.
    QTest::newRow("a split beyond the bound taken out") << beyondSplit + "2004-03-01:S:-500"
                                                        << "P#1"
                                                        << ""
                                                        << "none";
    // Without the split, 1000 less 5000 closes at -4000 on 03-01.
    QTest::newRow("a split beyond the bound taken out under a larger sale")
        << beyondSplit + "2004-03-01:S:-5000"
        << "P#1"
        << ""
        << "below 2004-03-01 4000";
    QTest::newRow("a split beyond the bound taken out with the sale") << beyondSplit + "2004-03-01:S:-5000"
                                                                      << "P#1 S#1"
                                                                      << ""
                                                                      << "none";
    // The huge adjustment fed the split's balance, so taking it out breaks the split rule rather
    // than any bound.
    QTest::newRow("an adjustment beyond the bound taken out before a split")
        << kilo + "2004-02-01:A:10000000000000 2004-03-01:P:1000"
        << "A#1"
        << ""
        << "split 2004-03-01";
    // With the adjustment gone, 1000 less 10 stays above zero.
    QTest::newRow("an infinite adjustment taken out") << kilo + "2004-02-01:A:inf 2004-03-01:S:-10"
                                                      << "A#1"
                                                      << ""
                                                      << "none";
    // With the adjustment gone, 1000 less 2000 closes at -1000.
    QTest::newRow("an infinite adjustment taken out under a larger sale")
        << kilo + "2004-02-01:A:inf 2004-03-01:S:-2000"
        << "A#1"
        << ""
        << "below 2004-03-01 1000";
    QTest::newRow("a negative adjustment beyond the bound taken out") << kilo + "2004-02-01:A:-10000000000000"
                                                                      << "A#1"
                                                                      << ""
                                                                      << "none";
    // Only the sale remains, so the breach is the close of -10, not the purchase rule.
    QTest::newRow("a purchase beyond the bound taken out, a sale kept")
        << "2004-01-05:B:10000000000000 2004-02-01:S:-10"
        << "B#1"
        << ""
        << "below 2004-02-01 10";
}

// The rules a change keeps for a block: no split or dividend figured from a balance the change
// alters, in the block's order of date and then kind; no day's close below zero that was not so low
// before; no row nor close beyond the largest count.
void TestSaleMath::blockChange()
{
    QFETCH(QString, stored);
    QFETCH(QString, removed);
    QFETCH(QString, added);
    QFETCH(QString, breach);

    QList<DatedShares> taken;
    for (const QString& item : removed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Builds each removed row through rowsOf from its "K#id" text, so the kind picks the table
        // and the text after '#' the Unique ID that the stored rows were numbered with.
        taken << rowsOf(QStringLiteral("2004-01-01:") + item.section(QLatin1Char('#'), 0, 0)
                            + QStringLiteral(":0#") + item.section(QLatin1Char('#'), 1),
                        true);
    }
    // The stored rows are numbered per table, and the added rows keep NewRowID unless they give
    // "#id".
    const BlockBreach got
        = CheckBlockChange(rowsOf(stored, true), BlockChange { taken, rowsOf(added, false) });
    QString text = QStringLiteral("none");
    if (got.rule == BlockBreach::Rule::LaterSplit) {
        text = QStringLiteral("split ") + got.split.Date.toString(Qt::ISODate);
    } else if (got.rule == BlockBreach::Rule::BelowZero) {
        // The shortfall uses the default arg formatting for doubles, which prints the smallest
        // shortfall as 1e-05.
        text = QStringLiteral("below %1 %2").arg(got.date.toString(Qt::ISODate)).arg(got.shortfall);
    } else if (got.rule == BlockBreach::Rule::NoPurchase) {
        text = QStringLiteral("purchase");
    } else if (got.rule == BlockBreach::Rule::BeyondBound) {
        // Rows beyond the bound print "row " before the date; the count uses fixed format with no
        // decimals, so 999999999999000 prints without an exponent.
        text = QStringLiteral("beyond %1%2 %3")
                   .arg(got.row ? QStringLiteral("row ") : QString(), got.date.toString(Qt::ISODate))
                   .arg(got.count, 0, 'f', 0);
    }
    QCOMPARE(text, breach);
}

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSaleMath)
#include "test_salemath.moc"
