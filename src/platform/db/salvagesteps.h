#pragma once

// The steps of a salvage (salvage.h), each in a unit of its own, and what they hand on to each other.
// Internal to the database layer.

#include "platform/db/pagespace.h"
#include "platform/db/salvage.h"

#include <QSet>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace dbimpl::salvage {

// No tree of a file this program writes is nearly this deep; a deeper walk follows a cycle.
inline constexpr int MaxDepth = 64;

// Which of the keys, in their order, make a longest strictly rising run: the ones that keep their
// place when a damaged key is out of order.
template <typename Key, typename Less>
std::vector<bool> longestRising(const std::vector<Key>& keys, Less less)
{
    std::vector<int> tails; // index of the smallest last key of a run of each length
    std::vector<int> before(keys.size(), -1);
    for (int i = 0; i < int(keys.size()); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), i, [&](int t, int k) {
            return less(keys[size_t(t)], keys[size_t(k)]);
        });
        if (at != tails.begin()) {
            before[size_t(i)] = *(at - 1);
        }
        if (at == tails.end()) {
            tails.push_back(i);
        } else {
            *at = i;
        }
    }
    std::vector<bool> rising(keys.size(), false);
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = before[size_t(i)]) {
        rising[size_t(i)] = true;
    }
    return rising;
}

// The first cell after the one at i that keeps its place; none when no later one does.
inline std::optional<size_t> nextGood(const std::vector<bool>& good, size_t i)
{
    for (size_t j = i + 1; j < good.size(); ++j) {
        if (good[j]) {
            return j;
        }
    }
    return std::nullopt;
}

// The rowids a part of a table's tree may hold: above lo and at most hi, where those are known.
struct Range
{
    std::optional<qint64> lo;
    std::optional<qint64> hi;
    // A child of an interior page held a row at least: no page of a tree but its root is empty.
    bool heldRow = false;
    quint32 tree = 0; // the root of the walk that reached it

    bool holds(qint64 rowid) const { return (!lo || rowid > *lo) && (!hi || rowid <= *hi); }
    bool sameAs(const Range& other) const { return lo == other.lo && hi == other.hi; }
    Range withoutRow() const { return { lo, hi, false, tree }; }
};

// A leaf a table's tree reaches, and the place the tree gives it.
struct LeafClaim
{
    int table = 0;
    Range range;
};

// One entry of an index: the rowid it names, and the values of the columns it holds. The key is a
// cell's record, which stays where the file keeps it.
struct IndexEntry
{
    qint64 rowid = 0;
    const btree::Record* key = nullptr;
    const std::vector<int>* columns = nullptr;
};

// What the steps gather of one table.
struct TableEvidence
{
    TableSalvage out;
    // The places of its tree that were damaged: rows may have been lost there that nothing shows.
    std::vector<Range> damage;
    // The roots of the trees it took a leaf of: only those trees' interior pages are its evidence.
    QSet<quint32> treesTaken;
    // Rowids read twice with two different rows: neither is kept.
    QSet<qint64> conflicts;
    // What its indexes hold, in the order read: where one row is named twice, the later entry's values
    // hold.
    std::vector<IndexEntry> indexed;
    // An index of it was read whole: it names every row the table held.
    bool indexWhole = false;
};

// What a salvage gathers as it goes.
struct Evidence
{
    Evidence(CellReader& reader, const std::vector<SalvageTable>& shapes)
        : cells(reader)
        , tables(shapes)
        , of(shapes.size())
    {
    }

    CellReader& cells;
    const std::vector<SalvageTable>& tables;
    std::vector<TableEvidence> of; // in the order of tables
    std::map<quint32, std::vector<LeafClaim>> claims; // by leaf page
};

// A table entry names the table when two of its three names do: one damaged name cannot move a
// table's rows elsewhere.
bool entryNamesTable(const SchemaEntry& e, const QString& table);
bool entryNamesIndex(const SchemaEntry& e, const QString& index, const QString& table);

// Walks a table's tree from root: each leaf it reaches is claimed for the table with the place the
// tree gives it, and each place that cannot be read is the table's damage.
void walkTable(Evidence& evidence, int table, quint32 root);

// An index's entries are what the file still says of its table's rows: the rowid, and the values of
// the columns it holds. Read whole, it names every row its table held.
void walkIndex(Evidence& evidence, int table, int index, quint32 root);

// The rows of one leaf page as one table would read them; the records kept are the file's cells'.
struct LeafReading
{
    std::map<qint64, const btree::Record*> kept;
    std::map<qint64, TableSalvage::Lost> refused;
    bool damaged = false;
    qint64 highest = 0;
};
LeafReading readLeaf(CellReader& cells, quint32 page, const btree::PageHeader& header,
                     const SalvageTable& shape, const Range& range);

// Each leaf that trees reach goes to the one table whose rows it fits best; when none fits, or two fit
// alike, no table takes its rows, and each that reached it lost what lay there.
void settleLeaves(Evidence& evidence);

// What the indexes still name of rows not kept joins each table's lost rows.
void addIndexedLosses(Evidence& evidence);

// The loss of each table beyond the rows known lost, from the places of its tree that were damaged.
void countUnknownLosses(Evidence& evidence);

} // namespace dbimpl::salvage
