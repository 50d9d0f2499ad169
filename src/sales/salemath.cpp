#include "sales/salemath.h"

#include "core/aux1.h"
#include "platform/db/recordset.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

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

double DayClosing::in(BalanceRounding rounding) const
{
    return rounding == BalanceRounding::EachTransaction ? EachRow : Summed;
}

namespace {

// The one rule of a day's close, for every count of a block: each row is added in the block's order,
// and a day closes after its last row. Only the roundings asked for are kept up, for a sale adds up
// many thousands of rows.
template <typename OnClose>
void closeDays(const QList<DatedShares>& rows, bool summedToo, bool eachRowToo, OnClose onClose)
{
    double summed = 0;
    double eachRow = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        summed += rows[i].Shares;
        if (eachRowToo) {
            eachRow = RoundDouble(eachRow + rows[i].Shares, 5);
        }
        if (i + 1 < rows.size() && rows[i + 1].Date == rows[i].Date) {
            continue; // only a day's closing balance counts
        }
        onClose(DayClosing { rows[i].Date, summedToo ? RoundDouble(summed, 5) : 0, eachRow });
    }
}

// The smallest balance from the sale's day on, as SharesAvailableOn gives it, of the closings in turn.
class Availability
{
public:
    explicit Availability(const QDate& dtSale)
        : m_sale(dtSale)
    {
    }
    void close(const QDate& day, double balance)
    {
        if (!m_sale.isValid() || day <= m_sale) {
            m_atSale = balance;
        } else {
            m_lowestLater = std::min(m_lowestLater.value_or(m_atSale), balance);
        }
    }
    double shares() const { return std::min(m_atSale, m_lowestLater.value_or(m_atSale)); }

private:
    QDate m_sale;
    double m_atSale = 0;
    std::optional<double> m_lowestLater;
};

} // namespace

QList<DayClosing> DayClosings(const QList<DatedShares>& transactions)
{
    QList<DayClosing> closings;
    closings.reserve(transactions.size());
    closeDays(transactions, true, true, [&](const DayClosing& closing) { closings << closing; });
    return closings;
}

double SharesAvailableOn(const QList<DatedShares>& transactions, const QDate& dtSale,
                         BalanceRounding rounding)
{
    Availability available(dtSale);
    const bool eachRow = rounding == BalanceRounding::EachTransaction;
    closeDays(transactions, !eachRow, eachRow,
              [&](const DayClosing& closing) { available.close(closing.Day, closing.in(rounding)); });
    return available.shares();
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
        Availability summed(read.Latest);
        Availability eachRow(read.Latest);
        closeDays(read.transactions[i], true, true, [&](const DayClosing& closing) {
            summed.close(closing.Day, closing.Summed);
            eachRow.close(closing.Day, closing.EachRow);
        });
        blocks[i].Shares = std::max(summed.shares(), eachRow.shares());
    }
    return blocks;
}

namespace {

// Rows of the transaction tables, each table counting its own Unique IDs.
quint64 rowKey(const DatedShares& row)
{
    return TransRowKey(row.Table, row.UniqueID);
}

} // namespace

BlockRowOrder OrderOf(const DatedShares& row)
{
    return BlockRowOrder { row.Date.toJulianDay(), row.PrecSort, row.Table, row.UniqueID };
}

bool BlockOrderBefore(const DatedShares& x, const DatedShares& y)
{
    return OrderOf(x) < OrderOf(y);
}

QList<DatedShares> InBlockOrder(QList<DatedShares> rows)
{
    std::stable_sort(rows.begin(), rows.end(), BlockOrderBefore);
    return rows;
}

namespace {

bool withinBound(double shares)
{
    return std::fabs(shares) <= MaxShareCount;
}

// What a day's closing after a change breaks, against the closing before it: below zero and lower
// than it was (a closing before that no number holds counts as higher), or past the bound and further
// from 0 than it was.
std::optional<BlockBreach> closingBreach(const QDate& day, double was, double now)
{
    BlockBreach breach;
    breach.date = day;
    if (now < 0 && !(now >= was)) {
        breach.rule = BlockBreach::Rule::BelowZero;
        breach.shortfall = -now;
        return breach;
    }
    if (!withinBound(now) && !(std::fabs(now) <= std::fabs(was))) {
        breach.rule = BlockBreach::Rule::BeyondBound;
        breach.count = now;
        return breach;
    }
    return std::nullopt;
}

QDate dayOf(const DayClosing& closing)
{
    return closing.Day;
}

QDate dayOf(const std::pair<QDate, double>& change)
{
    return change.first;
}

// Walks two lists, each in date order, one day at a time, from the first day not before `from`: for
// each day either list holds, visit(day, first, second) is told how many entries of each list fall
// on that day or before it. The walk ends at the last day, or when visit returns false.
template <typename First, typename Second, typename Visit>
void walkDays(const First& first, const Second& second, const QDate& from, Visit visit)
{
    qsizetype a = 0;
    qsizetype b = 0;
    const qsizetype endA = qsizetype(first.size());
    const qsizetype endB = qsizetype(second.size());
    for (; a < endA && dayOf(first[a]) < from; ++a) { }
    for (; b < endB && dayOf(second[b]) < from; ++b) { }
    while (a < endA || b < endB) {
        QDate day = a < endA ? dayOf(first[a]) : dayOf(second[b]);
        if (b < endB && dayOf(second[b]) < day) {
            day = dayOf(second[b]);
        }
        for (; a < endA && dayOf(first[a]) <= day; ++a) { }
        for (; b < endB && dayOf(second[b]) <= day; ++b) { }
        if (!visit(day, a, b)) {
            return;
        }
    }
}

// The closings after a change that takes out a stored row beyond the bound, added up afresh from the
// rows it keeps and puts in: the closings before it plus the change would lose the decimals beside
// such a count. The days from the first the change touches, with those it empties.
BlockBreach closingsAfterRemovingBeyond(const QList<DatedShares>& stored, const QSet<quint64>& removed,
                                        const QList<DatedShares>& added)
{
    QList<DatedShares> kept;
    QDate from;
    const auto touch = [&](const QDate& day) {
        if (!from.isValid() || day < from) {
            from = day;
        }
    };
    for (const DatedShares& row : stored) {
        if (removed.contains(rowKey(row))) {
            touch(row.Date);
        } else {
            kept << row;
        }
    }
    for (const DatedShares& row : added) {
        touch(row.Date);
        kept << row;
    }
    const QList<DayClosing> before = DayClosings(stored);
    const QList<DayClosing> after = DayClosings(InBlockOrder(kept));
    BlockBreach found;
    walkDays(before, after, from, [&](const QDate& day, qsizetype b, qsizetype a) {
        if (const std::optional<BlockBreach> breach
            = closingBreach(day, b > 0 ? before[b - 1].Largest() : 0, a > 0 ? after[a - 1].Largest() : 0)) {
            found = *breach;
            return false;
        }
        return true;
    });
    return found;
}

} // namespace

BlockBreach CheckBlockChange(const QList<DatedShares>& stored, const BlockChange& change)
{
    BlockBreach breach;
    QSet<quint64> removed;
    for (const DatedShares& row : change.removed) {
        removed.insert(rowKey(row));
    }
    const QList<DatedShares> added = change.added.size() > 1 ? InBlockOrder(change.added) : change.added;
    for (const DatedShares& row : added) {
        if (!withinBound(row.Shares)) {
            breach.rule = BlockBreach::Rule::BeyondBound;
            breach.date = row.Date;
            breach.count = row.Shares;
            breach.row = true;
            return breach;
        }
    }

    // What the change does to the balance before each stored row, in the block's order.
    double altered = 0;
    bool alteredBeyond = false; // by taking out a row beyond the bound
    qsizetype next = 0;
    for (const DatedShares& row : stored) {
        for (; next < added.size() && BlockOrderBefore(added[next], row); ++next) {
            altered += added[next].Shares;
        }
        if (removed.contains(rowKey(row))) {
            if (withinBound(row.Shares)) {
                altered -= row.Shares;
            } else {
                alteredBeyond = true;
            }
        } else if (row.Table == TransTable::Split
                   && (alteredBeyond || (altered != 0 && RoundDouble(altered, 5) != 0))) {
            breach.rule = BlockBreach::Rule::LaterSplit;
            breach.split = row;
            return breach;
        }
    }

    // The loop above went through every stored row: alteredBeyond says whether the change takes out a
    // row beyond the bound, whose closings are then looked at afresh.
    if (alteredBeyond) {
        breach = closingsAfterRemovingBeyond(stored, removed, added);
        if (breach.rule != BlockBreach::Rule::None) {
            return breach;
        }
    }

    // Each day's closing balance after the change is the one before it, as the sale's reading takes
    // it, plus what the change adds up to that day, both to 5 decimals. So a day the change leaves
    // as it was stays so, and a sale of what the reading offered closes at 0 or above.
    std::vector<std::pair<QDate, double>> changedOn;
    if (!alteredBeyond) {
        for (const DatedShares& row : stored) {
            if (removed.contains(rowKey(row))) {
                changedOn.emplace_back(row.Date, -row.Shares);
            }
        }
        for (const DatedShares& row : added) {
            changedOn.emplace_back(row.Date, row.Shares);
        }
    }
    std::stable_sort(changedOn.begin(), changedOn.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    if (!changedOn.empty()) {
        const QList<DayClosing> closings = DayClosings(stored);
        // The days of the stored rows and of the change in date order, from the first the change touches.
        qsizetype summed = 0; // the change's rows added up so far
        double delta = 0;
        walkDays(changedOn, closings, changedOn.front().first,
                 [&](const QDate& day, qsizetype changed, qsizetype upTo) {
                     for (; summed < changed; ++summed) {
                         delta += changedOn[size_t(summed)].second;
                     }
                     const double was = upTo > 0 ? closings[upTo - 1].Largest() : 0;
                     if (const std::optional<BlockBreach> closing
                         = closingBreach(day, was, RoundDouble(was + RoundDouble(delta, 5), 5))) {
                         breach = *closing;
                         return false;
                     }
                     // Once the change is all added up and comes to nothing, every later day stays as it was.
                     return !(size_t(changed) == changedOn.size() && RoundDouble(delta, 5) == 0);
                 });
        if (breach.rule != BlockBreach::Rule::None) {
            return breach;
        }
    }

    const auto purchase = [](const DatedShares& row) {
        return row.Table == TransTable::Buy;
    };
    const bool rowsKept = std::any_of(stored.cbegin(), stored.cend(),
                                      [&](const DatedShares& row) { return !removed.contains(rowKey(row)); });
    const bool purchaseKept = std::any_of(stored.cbegin(), stored.cend(), [&](const DatedShares& row) {
        return purchase(row) && !removed.contains(rowKey(row));
    });
    if ((rowsKept || !added.isEmpty()) && !purchaseKept
        && std::none_of(added.cbegin(), added.cend(), purchase)
        && std::any_of(stored.cbegin(), stored.cend(), purchase)) {
        breach.rule = BlockBreach::Rule::NoPurchase;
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

bool SharesTextBeyondBound(const QString& shown)
{
    static const QRegularExpression whole(QStringLiteral("^[-+]?0*([0-9]*)"));
    QString t = shown.trimmed();
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(' '));
    return whole.match(t).capturedLength(1) > 12;
}

QString SharesBeyondBoundText(const QString& box, bool negative)
{
    return QStringLiteral("The ") + box
        + (negative ? QStringLiteral(" can not be less than -") : QStringLiteral(" can not be more than "))
        + QLatin1String(MaxShareCountText) + QStringLiteral(". Please re-enter the ") + box;
}

std::optional<QString> SharesShownRangeRefusal(const QString& shown, const QString& box)
{
    if (!SharesTextBeyondBound(shown)) {
        return std::nullopt;
    }
    return SharesBeyondBoundText(box, shown.trimmed().startsWith(QLatin1Char('-')));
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
