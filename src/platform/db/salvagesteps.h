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
};

// What one index of a table still holds, read from every root the schema gives it.
struct IndexReading
{
    int table = 0;
    int index = 0; // of its table's
    std::vector<IndexEntry> entries; // in the order read
    QSet<quint32> pages; // every page read
    bool whole = true; // every page read whole: it names every row its table held
    // The index is its table's, and stands as evidence of its rows: its entries agree with as many
    // rows kept as they name under other keys, and any other index that read a page of it agrees
    // worse with its own table's rows.
    bool trusted = false;
};

// A cell in its place in a table's tree whose record cannot stand as a row of the table: a row that
// was lost, when evidence beyond it shows the table had that row.
struct RefusedCell
{
    TableSalvage::Lost lost;
    const btree::Record* record = nullptr; // as read, also when it lacks the table's columns
    Range range; // of its leaf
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
    std::map<qint64, RefusedCell> refused;
    // Rows of its shape that leaves of its tree hold outside the place the tree gives them: its own
    // where its index says so, or where none can tell and they fit no other table.
    std::map<qint64, const btree::Record*> strays;
    // A trusted index of it was read whole: it names every row the table held.
    bool indexWhole = false;
};

// What a salvage gathers as it goes.
struct Evidence
{
    Evidence(CellReader& reader, const std::vector<SalvageTable>& shapes,
             const std::vector<SalvageTable>& elsewhere = {})
        : cells(reader)
        , tables(shapes)
        , strangers(elsewhere)
        , of(shapes.size())
    {
    }

    CellReader& cells;
    const std::vector<SalvageTable>& tables;
    const std::vector<SalvageTable>& strangers; // tables of other kinds of file
    std::vector<TableEvidence> of; // in the order of tables
    std::map<quint32, std::vector<LeafClaim>> claims; // by leaf page
    std::vector<IndexReading> indexes;
};

// The entries of the schema that name the table: those two of whose three names do, so that one
// damaged name cannot move a table's rows elsewhere; where none does, the table entries whose SQL
// text names it, as SQLite itself goes by that text.
std::vector<const SchemaEntry*> entriesOfTable(const std::vector<SchemaEntry>& schema, const QString& table);
bool entryNamesIndex(const SchemaEntry& e, const QString& index, const QString& table);

// Why a record cannot be a row of the table: none when it can; an empty text when it does not have
// the table's columns at all.
std::optional<QString> refusalOf(const SalvageTable& shape, qint64 rowid, const btree::Record* record);

// Whether the row holds the index entry's key in the index's columns.
bool sameKey(const btree::Record& row, const std::vector<int>& columns, const btree::Record& entry);

// Whether the record can stand as a row of a table other than the one given: of the file's kind, or
// of another kind of file.
bool fitsElsewhere(const Evidence& evidence, int table, qint64 rowid, const btree::Record& record);

// Walks a table's tree from each of its roots: each leaf it reaches is claimed for the table with the
// place the tree gives it, and each place that cannot be read is the table's damage. No page is read
// twice for the table, however many roots lead to it.
void walkTable(Evidence& evidence, int table, const std::vector<quint32>& roots);

// Reads an index from each of its roots, each page once: what the file still says of its table's
// rows, the rowid and the values of the columns it holds.
void walkIndex(Evidence& evidence, int table, int index, const std::vector<quint32>& roots);

// The rows of one leaf page as one table would read them; the records kept are the file's cells'.
struct LeafReading
{
    std::map<qint64, const btree::Record*> kept;
    std::map<qint64, RefusedCell> refused;
    // Rows of the table's shape outside the place the tree gives the leaf.
    std::map<qint64, const btree::Record*> strays;
    bool damaged = false;
};
LeafReading readLeaf(CellReader& cells, quint32 page, const btree::PageHeader& header,
                     const SalvageTable& shape, const Range& range);

// Each leaf that trees reach goes to the one table whose rows it fits best; when none fits, or two fit
// alike, no table takes its rows, and each that reached it lost what lay there.
void settleLeaves(Evidence& evidence);

// Which indexes stand as evidence of their tables' rows (IndexReading::trusted).
void weighIndexes(Evidence& evidence);

// The rows of each table judged by its own evidence: a kept row its trusted index names under another
// key, or leaves out though read whole, is no row of the table when it fits another; two kept rows
// with one unique key keep one; a refused cell is a row of the table only where an index or the
// table's counter shows the row was there, kept when its identity reads (keptToCorrect) and else lost;
// and each row a trusted index names that is not kept is lost.
void judgeRows(Evidence& evidence);

// The loss of each table beyond the rows known lost, from the places of its tree that were damaged.
void countUnknownLosses(Evidence& evidence);

} // namespace dbimpl::salvage
