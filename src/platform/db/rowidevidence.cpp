// Which row each rowid of a table is. One damaged rowid gives a row another's number, or one that no
// row had: the table's trusted indexes say which row a rowid is and which rowid a row is, and the
// order of a leaf's cells tells only where nothing else does.

#include "platform/db/salvagesteps.h"

namespace dbimpl::salvage {

namespace {

using btree::Record;

// The most rowids a claimant's place is searched for the one no row holds: wider, it gives no number.
constexpr quint64 WidestPlace = 4096;

class RowidSettling
{
public:
    RowidSettling(const Evidence& evidence, int table, TableEvidence& t,
                  const std::vector<Witness>& witnesses)
        : m_evidence(evidence)
        , m_table(table)
        , m_t(t)
        , m_out(t.out)
        , m_witnesses(witnesses)
    {
    }

    // Of the cells that claim one rowid, the row is the one the trusted indexes that name the rowid
    // agree with; where they agree with none of them, or with more than one, the one that lines up with
    // the rowids an index read whole names, and else the one SQLite reads. The others are left over,
    // but for copies of the row.
    void chooseAmongClaimants()
    {
        for (auto it = m_t.contested.begin(); it != m_t.contested.end();) {
            const qint64 rowid = it->first;
            const auto end = m_t.contested.upper_bound(rowid);
            const auto kept = m_out.rows.find(rowid);
            if (kept == m_out.rows.end() || m_t.conflicts.contains(rowid)) {
                it = end;
                continue;
            }
            std::vector<const Claimant*> claims;
            for (auto c = it; c != end; ++c) {
                if (!namedBy(m_witnesses, rowid) || agreedBy(m_witnesses, rowid, *c->second.record)) {
                    claims.push_back(&c->second);
                }
            }
            if (claims.empty()) {
                for (auto c = it; c != end; ++c) {
                    claims.push_back(&c->second);
                }
            }
            if (claims.size() > 1) {
                std::vector<const Claimant*> lined;
                std::copy_if(claims.begin(), claims.end(), std::back_inserter(lined),
                             [&](const Claimant* c) { return linesUp(rowid, *c); });
                claims = lined.size() == 1 ? lined : claims;
            }
            const bool sqliteReadsOne = std::any_of(
                claims.begin(), claims.end(), [&](const Claimant* c) { return c->record == kept->second; });
            const Record* row = claims.size() == 1 || !sqliteReadsOne ? claims.front()->record : kept->second;
            kept->second = row;
            for (; it != end; ++it) {
                if (*it->second.record != *row) {
                    m_left.push_back({ rowid, it->second.record, it->second.place });
                }
            }
        }
    }

    // A kept row or a stray under a rowid the trusted indexes contradict, and each claimant left over,
    // goes back under the rowid they give its key, where no row holds that rowid and its place among
    // its leaf's cells has room for it: a row out of order, or under a rowid its neighbours leave room
    // for, is the one damaged, not the index.
    void moveBackByIndex()
    {
        if (!namesRowidNotKept()) {
            return; // no rowid to go back to
        }
        std::vector<Misplaced> rows = m_left;
        for (auto it = m_out.rows.begin(); it != m_out.rows.end(); ++it) {
            if (m_t.contested.count(it->first) == 0 && contradicted(it->first, *it->second)) {
                rows.push_back({ it->first, it->second, placeOfKept(it) });
            }
        }
        for (const auto& [rowid, row] : m_t.strays) {
            const auto aside = m_t.placeAside.find(rowid);
            if (m_out.rows.count(rowid) == 0 && contradicted(rowid, *row) && aside != m_t.placeAside.end()) {
                rows.push_back({ rowid, row, aside->second });
            }
        }
        if (rows.empty()) {
            return;
        }
        std::map<qint64, std::vector<size_t>> wanted; // by rowid, the rows that would go back there
        for (size_t i = 0; i < rows.size(); ++i) {
            if (const std::optional<qint64> rowid = givenRowid(rows[i])) {
                wanted[*rowid].push_back(i);
            }
        }
        std::vector<bool> moved(rows.size(), false);
        for (const auto& [rowid, which] : wanted) {
            if (which.size() != 1) {
                continue; // two rows of one key: which is which, nothing tells
            }
            const Misplaced& row = rows[which.front()];
            moved[which.front()] = true;
            if (which.front() >= m_left.size()) {
                // Kept or a stray under the damaged rowid: no longer there.
                if (const auto kept = m_out.rows.find(row.rowid);
                    kept != m_out.rows.end() && kept->second == row.record) {
                    m_out.rows.erase(kept);
                } else {
                    m_t.strays.erase(row.rowid);
                }
            }
            m_out.rows.emplace(rowid, row.record);
        }
        std::vector<Misplaced> left;
        for (size_t i = 0; i < m_left.size(); ++i) {
            if (!moved[i]) {
                left.push_back(m_left[i]);
            }
        }
        m_left = std::move(left);
    }

    // A claimant left over is lost, told by its own values under the one rowid its place leaves no row
    // of the table; but not a copy of a row kept, which the indexes name under its key alone, nor one
    // an index read whole does not name. Where its place leaves no one rowid, its leaf lost a row there
    // that nothing names.
    void tellClaimantsLeft()
    {
        const SalvageTable& shape = m_evidence.tables[size_t(m_table)];
        for (const Misplaced& row : m_left) {
            if (copyOfKept(*row.record) || unnamedByWhole(*row.record)) {
                continue;
            }
            const std::optional<qint64> number = onlyFreeRowid(row.place);
            if (!number) {
                if (!onlyHeldRowids(row.place)) {
                    m_t.damage.push_back(Range { row.place.lo, row.place.hi, true, row.place.tree });
                }
                continue;
            }
            const QString refusal = QStringLiteral("its %1 reads %2, that of another row, which was kept")
                                        .arg(shape.rowidAlias >= 0 ? shape.columnNames.value(shape.rowidAlias)
                                                                   : QStringLiteral("number"))
                                        .arg(row.rowid);
            m_t.refused[*number] = RefusedCell { TableSalvage::Lost { *row.record, refusal, {} }, row.record,
                                                 row.place, true };
        }
    }

private:
    // A row under a rowid that may not be its own, and the rowids its place leaves it.
    struct Misplaced
    {
        qint64 rowid = 0;
        const Record* record = nullptr;
        Range place;
    };

    // Whether a trusted index names a rowid no kept row holds. Both are in the order of rowids.
    bool namesRowidNotKept() const
    {
        for (const Witness& w : m_witnesses) {
            auto kept = m_out.rows.begin();
            for (const auto& [rowid, entry] : w.named) {
                while (kept != m_out.rows.end() && kept->first < rowid) {
                    ++kept;
                }
                if (kept == m_out.rows.end() || kept->first != rowid) {
                    return true;
                }
            }
        }
        return false;
    }

    // No trusted index agrees with the row under its rowid, nor is one byte from it there, and one
    // contradicts it.
    bool contradicted(qint64 rowid, const Record& row) const
    {
        bool contradicted = false;
        for (const Witness& w : m_witnesses) {
            if (w.agrees(rowid, row) || w.nearly(rowid, row)) {
                return false;
            }
            contradicted = contradicted || w.contradicts(rowid, row);
        }
        return contradicted;
    }

    // An index read whole names every row of a leaf: the claimant of the rowid that is the row has as
    // many cells of the leaf before it, down to the cell that bounds its place, as the index names
    // rowids there, and as many after it.
    bool linesUp(qint64 rowid, const Claimant& claim)
    {
        if (claim.cellsBefore < 0) {
            return false;
        }
        if (!m_named) {
            std::vector<qint64> named;
            for (const Witness& w : m_witnesses) {
                if (w.reading->whole) {
                    for (const auto& entry : w.named) {
                        named.push_back(entry.first);
                    }
                }
            }
            std::sort(named.begin(), named.end());
            named.erase(std::unique(named.begin(), named.end()), named.end());
            m_named = std::move(named);
        }
        if (m_named->empty()) {
            return false;
        }
        const auto from = claim.place.lo ? std::upper_bound(m_named->begin(), m_named->end(), *claim.place.lo)
                                         : m_named->begin();
        const auto at = std::lower_bound(m_named->begin(), m_named->end(), rowid);
        const auto past = std::upper_bound(m_named->begin(), m_named->end(), rowid);
        const auto to = claim.place.hi ? std::upper_bound(m_named->begin(), m_named->end(), *claim.place.hi)
                                       : m_named->end();
        return from <= at && past <= to && std::distance(from, at) == claim.cellsBefore
            && std::distance(past, to) == claim.cellsAfter;
    }

    // A row kept in its leaf's order lies between the rows kept before and after it.
    Range placeOfKept(std::map<qint64, const Record*>::const_iterator it) const
    {
        if (const auto aside = m_t.placeAside.find(it->first); aside != m_t.placeAside.end()) {
            return aside->second;
        }
        Range place;
        if (it != m_out.rows.begin()) {
            place.lo = std::prev(it)->first;
        }
        if (const auto next = std::next(it); next != m_out.rows.end()) {
            place.hi = next->first - 1; // above a rowid, there is one below it
        }
        return place;
    }

    // The rowids one trusted index names under each key.
    const std::multimap<Key, qint64, KeyLess>& byKey(size_t witness)
    {
        if (m_byKey.empty()) {
            for (const Witness& w : m_witnesses) {
                auto& byKey = m_byKey.emplace_back();
                for (const auto& [rowid, entry] : w.named) {
                    byKey.emplace(Key(entry->begin(), entry->end() - 1), rowid);
                }
            }
        }
        return m_byKey[witness];
    }

    // The rowids the trusted indexes name under the row's key.
    std::vector<qint64> rowidsOfKey(const Record& row)
    {
        std::vector<qint64> rowids;
        for (size_t i = 0; i < m_witnesses.size(); ++i) {
            const auto [from, to] = byKey(i).equal_range(keyOf(row, *m_witnesses[i].columns));
            for (auto it = from; it != to; ++it) {
                rowids.push_back(it->second);
            }
        }
        std::sort(rowids.begin(), rowids.end());
        rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
        return rowids;
    }

    // The one rowid the indexes give the row's key that its place has room for and no row holds, which
    // every index that names it agrees with.
    std::optional<qint64> givenRowid(const Misplaced& row)
    {
        std::optional<qint64> given;
        for (const qint64 rowid : rowidsOfKey(*row.record)) {
            if (rowid != row.rowid && row.place.holds(rowid) && m_out.rows.count(rowid) == 0
                && !m_t.conflicts.contains(rowid) && agreedBy(m_witnesses, rowid, *row.record)) {
                if (given) {
                    return std::nullopt;
                }
                given = rowid;
            }
        }
        return given;
    }

    // The indexes name the row's key, and only under rowids whose kept rows hold that key.
    bool copyOfKept(const Record& row)
    {
        const std::vector<qint64> rowids = rowidsOfKey(row);
        return !rowids.empty() && std::all_of(rowids.begin(), rowids.end(), [&](qint64 rowid) {
            const auto kept = m_out.rows.find(rowid);
            return kept != m_out.rows.end() && agreedBy(m_witnesses, rowid, *kept->second);
        });
    }

    // An index read whole names every row its table held: not naming the row's key, it says the row
    // was none of them.
    bool unnamedByWhole(const Record& row)
    {
        for (size_t i = 0; i < m_witnesses.size(); ++i) {
            if (m_witnesses[i].reading->whole && byKey(i).count(keyOf(row, *m_witnesses[i].columns)) == 0) {
                return true;
            }
        }
        return false;
    }

    // Whether a rowid is a row of the table: kept, or known lost.
    bool held(qint64 rowid) const
    {
        return m_out.rows.count(rowid) != 0 || m_out.lost.count(rowid) != 0 || m_t.refused.count(rowid) != 0;
    }

    // The one rowid of the place no row of the table holds; none where it has none or several.
    std::optional<qint64> onlyFreeRowid(const Range& place) const
    {
        if (!place.lo || !place.hi || *place.hi <= *place.lo
            || quint64(*place.hi) - quint64(*place.lo) > WidestPlace) {
            return std::nullopt;
        }
        std::optional<qint64> free;
        for (qint64 rowid = *place.lo + 1;; ++rowid) {
            if (!held(rowid)) {
                if (free) {
                    return std::nullopt;
                }
                free = rowid;
            }
            if (rowid == *place.hi) {
                return free;
            }
        }
    }

    // Whether every rowid of the place is a row of the table: a place of none is.
    bool onlyHeldRowids(const Range& place) const
    {
        if (place.lo && place.hi && *place.hi <= *place.lo) {
            return true;
        }
        if (!place.lo || !place.hi || quint64(*place.hi) - quint64(*place.lo) > WidestPlace) {
            return false;
        }
        for (qint64 rowid = *place.lo + 1;; ++rowid) {
            if (!held(rowid)) {
                return false;
            }
            if (rowid == *place.hi) {
                return true;
            }
        }
    }

    const Evidence& m_evidence;
    const int m_table;
    TableEvidence& m_t;
    TableSalvage& m_out;
    const std::vector<Witness>& m_witnesses;
    std::vector<Misplaced> m_left; // claimants that are not the row of the rowid they claim
    std::vector<std::multimap<Key, qint64, KeyLess>> m_byKey; // each witness's rowids by key
    std::optional<std::vector<qint64>> m_named; // the rowids the indexes read whole name, in order
};

} // namespace

void settleRowids(const Evidence& evidence, int table, TableEvidence& t,
                  const std::vector<Witness>& witnesses)
{
    RowidSettling settling(evidence, table, t, witnesses);
    settling.chooseAmongClaimants();
    settling.moveBackByIndex();
    settling.tellClaimantsLeft();
}

} // namespace dbimpl::salvage
