#include "sales/salemath.h"

#include "core/aux1.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace {

// Money rounded as a sale's parts are: to the ten-thousandth, then to the cent, each half to even.
Currency roundedPart(double amount)
{
    return CCur(amount).roundedToCents();
}

bool oppositeSigns(Currency part, Currency total)
{
    return (total > Currency() && part < Currency()) || (total < Currency() && part > Currency());
}

QList<Currency> cumulativeShareOut(Currency cTotal, const QList<double>& shares, double dShares)
{
    QList<Currency> parts;
    Currency before;
    double through = 0;
    for (qsizetype i = 0; i < shares.size(); ++i) {
        through += shares[i];
        const Currency upTo
            = i + 1 == shares.size() ? cTotal : roundedPart(cTotal.toDouble() * through / dShares);
        parts << upTo - before;
        before = upTo;
    }
    return parts;
}

qsizetype findBlock(const QList<BlockShares>& list, bool bEmpty, std::int32_t blockNo)
{
    if (bEmpty) {
        return -1;
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].BlockNo == blockNo) {
            return i;
        }
    }
    return -1;
}

} // namespace

QList<Currency> ShareOutAmount(Currency cTotal, const QList<double>& shares, double dShares)
{
    const double perShare = dShares != 0 ? cTotal.toDouble() / dShares : 0;
    QList<Currency> parts;
    Currency sum;
    bool opposite = false;
    for (qsizetype i = 0; i < shares.size(); ++i) {
        Currency part = roundedPart(perShare * shares[i]);
        sum = (sum + part).roundedToCents();
        if (i + 1 == shares.size()) {
            part += cTotal - sum;
        }
        opposite = opposite || oppositeSigns(part, cTotal);
        parts << part;
    }
    if (opposite && dShares != 0) {
        return cumulativeShareOut(cTotal, shares, dShares);
    }
    return parts;
}

double SharesAvailableOn(const QList<DatedShares>& transactions, const QDate& dtSale,
                         BalanceRounding rounding)
{
    double running = 0;
    double atSale = 0;
    std::optional<double> lowestLater;
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        const DatedShares& t = transactions[i];
        running += t.Shares;
        if (rounding == BalanceRounding::EachTransaction) {
            running = RoundDouble(running, 5);
        }
        if (i + 1 < transactions.size() && transactions[i + 1].Date == t.Date) {
            continue; // only a date's closing balance counts
        }
        const double closing = rounding == BalanceRounding::AtTheEnd ? RoundDouble(running, 5) : running;
        if (!dtSale.isValid() || t.Date <= dtSale) {
            atSale = closing;
        } else {
            lowestLater = std::min(lowestLater.value_or(atSale), closing);
        }
    }
    return std::min(atSale, lowestLater.value_or(atSale));
}

QList<BlockBalance> BlockBalancesOf(const BlockReading& read, BalanceRounding rounding)
{
    QList<BlockBalance> blocks = read.blocks;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        blocks[i].Shares = SharesAvailableOn(read.transactions[i], read.Latest, rounding);
    }
    return blocks;
}

QList<BlockBalance> LargestBlockBalancesOf(const BlockReading& read)
{
    QList<BlockBalance> blocks = read.blocks;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        blocks[i].Shares = std::max(
            SharesAvailableOn(read.transactions[i], read.Latest, BalanceRounding::AtTheEnd),
            SharesAvailableOn(read.transactions[i], read.Latest, BalanceRounding::EachTransaction));
    }
    return blocks;
}

namespace {

// Rows of the transaction tables, each table counting its own Unique IDs.
quint64 rowKey(const DatedShares& row)
{
    return (quint64(quint16(row.Table)) << 32) | quint32(row.UniqueID);
}

// A running balance as both roundings keep it, the larger one taken.
struct TwoRoundings
{
    double summed = 0;
    double rounded = 0;
    void add(double shares)
    {
        summed += shares;
        rounded = RoundDouble(rounded + shares, 5);
    }
    double closing() const { return std::max(RoundDouble(summed, 5), rounded); }
};

} // namespace

bool BlockOrderBefore(const DatedShares& x, const DatedShares& y)
{
    return std::tie(x.Date, x.PrecSort, x.Table, x.UniqueID)
        < std::tie(y.Date, y.PrecSort, y.Table, y.UniqueID);
}

QList<DatedShares> InBlockOrder(QList<DatedShares> rows)
{
    std::stable_sort(rows.begin(), rows.end(), BlockOrderBefore);
    return rows;
}

BlockBreach CheckBlockChange(const QList<DatedShares>& stored, const BlockChange& change)
{
    BlockBreach breach;
    QSet<quint64> removed;
    for (const DatedShares& row : change.removed) {
        removed.insert(rowKey(row));
    }
    const QList<DatedShares> added = change.added.size() > 1 ? InBlockOrder(change.added) : change.added;

    // What the change does to the balance before each stored row, in the block's order.
    double altered = 0;
    qsizetype next = 0;
    for (const DatedShares& row : stored) {
        for (; next < added.size() && BlockOrderBefore(added[next], row); ++next) {
            altered += added[next].Shares;
        }
        if (removed.contains(rowKey(row))) {
            altered -= row.Shares;
        } else if (row.Table == TransTable::Split && altered != 0 && RoundDouble(altered, 5) != 0) {
            breach.rule = BlockBreach::Rule::LaterSplit;
            breach.split = row;
            return breach;
        }
    }

    // Each day's closing balance after the change, against the one before it: the rows kept and the
    // rows put in, taken day by day. Before the first day the change touches, both are the same.
    QDate first = added.isEmpty() ? QDate() : added.first().Date;
    for (const DatedShares& row : stored) {
        if (removed.contains(rowKey(row)) && (!first.isValid() || row.Date < first)) {
            first = row.Date;
        }
    }
    if (!first.isValid()) {
        return breach;
    }
    TwoRoundings was;
    qsizetype old = 0;
    for (; old < stored.size() && stored[old].Date < first; ++old) {
        was.add(stored[old].Shares);
    }
    TwoRoundings now = was;
    qsizetype kept = old;
    qsizetype put = 0;
    const auto skipRemoved = [&] {
        while (kept < stored.size() && removed.contains(rowKey(stored[kept]))) {
            ++kept;
        }
    };
    skipRemoved();
    while (kept < stored.size() || put < added.size()) {
        const bool fromAdded
            = put < added.size() && (kept == stored.size() || added[put].Date < stored[kept].Date);
        const DatedShares& row = fromAdded ? added[put++] : stored[kept++];
        now.add(row.Shares);
        skipRemoved();
        if ((kept < stored.size() && stored[kept].Date == row.Date)
            || (put < added.size() && added[put].Date == row.Date)) {
            continue; // only a day's closing balance counts
        }
        for (; old < stored.size() && stored[old].Date <= row.Date; ++old) {
            was.add(stored[old].Shares);
        }
        const double closing = now.closing();
        if (closing < 0 && closing < was.closing()) {
            breach.rule = BlockBreach::Rule::BelowZero;
            breach.date = row.Date;
            breach.shortfall = -closing;
            return breach;
        }
    }
    return breach;
}

FifoChoice ChooseSharesByFIFO(const QList<BlockBalance>& blocks, double dShares, const QDate& dtSaleDate)
{
    FifoChoice choice;
    double remaining = dShares;
    bool found = false;
    for (const BlockBalance& block : blocks) {
        if (!(block.Shares > 0) || (dtSaleDate.isValid() && block.Date > dtSaleDate)) {
            continue;
        }
        BlockShares entry;
        entry.BlockNo = block.BlockNo;
        if (block.Shares <= remaining) {
            entry.Shares = block.Shares;
            remaining = RoundDouble(remaining - block.Shares, 5);
        } else {
            entry.Shares = remaining;
            remaining = 0;
        }
        choice.sold << entry;
        found = true;
        if (remaining <= 0) {
            break;
        }
    }
    if (remaining > 0) {
        choice.outcome = found ? FifoChoice::Outcome::Shortfall : FifoChoice::Outcome::NoShares;
        choice.available = RoundDouble(dShares - remaining, 5);
        choice.sold.clear();
    } else {
        choice.outcome = FifoChoice::Outcome::Selected;
        choice.available = dShares;
    }
    return choice;
}

double SharesTotal(const QList<BlockShares>& list, bool bEmpty)
{
    double total = 0;
    if (!bEmpty) {
        for (const BlockShares& entry : list) {
            total += entry.Shares;
        }
    }
    return RoundDouble(total, 5);
}

qsizetype AddPickedShares(QList<BlockShares>& left, qsizetype i, QList<BlockShares>& sold, bool& bSoldEmpty,
                          double n)
{
    BlockShares& from = left[i];
    from.Shares = RoundDouble(from.Shares - n, 5);
    const qsizetype k = findBlock(sold, bSoldEmpty, from.BlockNo);
    if (k >= 0) {
        sold[k].Shares = RoundDouble(sold[k].Shares + n, 5);
        return k;
    }
    AppendBlockShares(sold, bSoldEmpty, BlockShares { from.BlockID, from.BlockNo, RoundDouble(n, 5) });
    return sold.size() - 1;
}

qsizetype RemovePickedShares(QList<BlockShares>& sold, bool& bSoldEmpty, qsizetype k,
                             QList<BlockShares>& left, bool& bLeftEmpty, double n)
{
    const BlockShares entry = sold[k];
    const double rest = RoundDouble(entry.Shares - n, 5);
    if (rest == 0) {
        if (sold.size() == 1) {
            EraseBlockShares(sold, bSoldEmpty);
        } else {
            sold.removeAt(k);
        }
    } else {
        sold[k].Shares = rest;
    }
    const qsizetype i = findBlock(left, bLeftEmpty, entry.BlockNo);
    if (i >= 0) {
        left[i].Shares = RoundDouble(left[i].Shares + n, 5);
        return i;
    }
    AppendBlockShares(left, bLeftEmpty, BlockShares { entry.BlockID, entry.BlockNo, RoundDouble(n, 5) });
    return left.size() - 1;
}

PickedCount CheckPickedCount(double number, double maximum)
{
    if (number < 0) {
        return PickedCount::Negative;
    }
    return number <= maximum ? PickedCount::Accepted : PickedCount::TooMany;
}

QString SaleSharesText(double shares)
{
    return QString::number(shares, 'f', 5);
}

QString SaleMoneyText(Currency amount)
{
    const QString shown = QLatin1Char('$') + (amount < Currency() ? -amount : amount).format(2, true);
    return amount < Currency() ? QLatin1Char('(') + shown + QLatin1Char(')') : shown;
}

double ReadSaleShares(const QString& shown)
{
    QString t = shown.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

Currency ReadSaleMoney(const QString& shown)
{
    const std::optional<Currency> amount = Currency::fromString(shown);
    return amount && IsEntryMoney(*amount) ? *amount : Currency();
}
