// The loss arithmetic: how many rows the damaged places of a table's tree can have held beyond those
// kept or known lost.

#include "platform/db/salvagesteps.h"

#include <limits>

namespace dbimpl::salvage {

namespace {

// The fewest rows the damaged places of the table held beyond those kept or known lost: one for each
// child of an interior page that could not be read where no such row lies, counted once however many
// trees led there. Only a tree that gave the table rows elsewhere is its own: the interior pages of a
// tree that a damaged root leads to are no evidence of its rows.
qint64 leastUnknown(const TableEvidence& t)
{
    const TableSalvage& out = t.out;
    const auto empty = [&](const Range& r) {
        const auto none = [&](const auto& rows) {
            const auto from = r.lo ? rows.upper_bound(*r.lo) : rows.begin();
            return from == rows.end() || !r.holds(from->first);
        };
        return none(out.rows) && none(out.lost);
    };
    std::vector<Range> held;
    for (const Range& r : t.damage) {
        if (r.heldRow && t.treesTaken.contains(r.tree) && empty(r)) {
            held.push_back(r);
        }
    }
    const qint64 lowest = std::numeric_limits<qint64>::min();
    const qint64 highest = std::numeric_limits<qint64>::max();
    std::sort(held.begin(), held.end(), [&](const Range& a, const Range& b) {
        return a.hi.value_or(highest) < b.hi.value_or(highest);
    });
    qint64 count = 0;
    std::optional<qint64> end;
    for (const Range& r : held) {
        if (!end || r.lo.value_or(lowest) >= *end) {
            ++count;
            end = r.hi.value_or(highest);
        }
    }
    return count;
}

// How many rowids lie above lo up to hi, for hi above lo: their difference, which fits an unsigned
// number however far apart damaged keys put them.
quint64 rowidsBetween(qint64 lo, qint64 hi)
{
    return quint64(hi) - quint64(lo);
}

// The most rows the damaged places of the table can have held beyond those kept or known lost: one for
// each rowid they allow that no such row takes. None when a place has no bound above, or when they
// allow more than any count of rows could be. Rowids the program's tables are given start at 1, which
// bounds every place below.
std::optional<qint64> mostUnknown(const TableEvidence& t, const SalvageTable& shape)
{
    std::vector<std::pair<qint64, qint64>> ranges;
    for (const Range& r : t.damage) {
        const std::optional<qint64> hi = r.hi ? r.hi : shape.highestPossible;
        if (!hi) {
            return std::nullopt;
        }
        if (*hi > r.lo.value_or(0)) {
            ranges.emplace_back(r.lo.value_or(0), *hi);
        }
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<qint64, qint64>> merged;
    for (const auto& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, r.second);
        } else {
            merged.push_back(r);
        }
    }
    const TableSalvage& out = t.out;
    constexpr quint64 most = quint64(std::numeric_limits<qint64>::max() / 4);
    quint64 count = 0;
    for (const auto& [lo, hi] : merged) {
        const auto inside = [lo = lo, hi = hi](const auto& rows) {
            return quint64(std::distance(rows.upper_bound(lo), rows.upper_bound(hi)));
        };
        const quint64 span = rowidsBetween(lo, hi);
        const quint64 taken = inside(out.rows) + inside(out.lost);
        const quint64 free = span > taken ? span - taken : 0;
        if (free > most - count) {
            return std::nullopt;
        }
        count += free;
    }
    return qint64(count);
}

} // namespace

void countUnknownLosses(Evidence& evidence)
{
    for (size_t i = 0; i < evidence.of.size(); ++i) {
        TableEvidence& t = evidence.of[i];
        TableSalvage& out = t.out;
        if (!out.rows.empty()) {
            out.highestRowid = std::max(out.highestRowid, out.rows.rbegin()->first);
        }
        if (!out.lost.empty()) {
            out.highestRowid = std::max(out.highestRowid, out.lost.rbegin()->first);
        }
        out.damaged = !t.damage.empty();
        if (out.damaged && t.indexWhole) {
            out.mostUnknown = 0;
        } else if (out.damaged) {
            out.leastUnknown = leastUnknown(t);
            out.mostUnknown = mostUnknown(t, evidence.tables[i]);
        }
    }
}

} // namespace dbimpl::salvage
