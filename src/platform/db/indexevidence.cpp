// The index evidence: what a table's indexes still say of its rows.

#include "platform/db/salvagesteps.h"

namespace dbimpl::salvage {

bool sameKey(const btree::Record& row, const std::vector<int>& columns, const btree::Record& entry)
{
    for (size_t k = 0; k < columns.size(); ++k) {
        if (!(row[size_t(columns[k])] == entry[k])) {
            return false;
        }
    }
    return true;
}

namespace {

using btree::RawValue;
using btree::Record;

// What an index's part may hold: entries strictly between lo and hi, where those are known. The keys
// are cells' records, which stay where the file keeps them.
struct KeyRange
{
    const Record* lo = nullptr;
    const Record* hi = nullptr;

    bool holds(const Record& key) const
    {
        return (!lo || btree::compareRecords(*lo, key) < 0) && (!hi || btree::compareRecords(key, *hi) < 0);
    }
};

class IndexWalk
{
public:
    IndexWalk(Evidence& evidence, IndexReading& reading)
        : m_evidence(evidence)
        , m_reading(reading)
        , m_shape(evidence.tables[size_t(reading.table)])
        , m_columns(m_shape.indexes[size_t(reading.index)].columns)
    {
    }

    // A page read already is not read again: from another root, another entry of the schema led
    // there; from this one, a cycle leads back, which stands for a page lost.
    void walk(quint32 page, const KeyRange& range, int depth)
    {
        if (m_reading.pages.contains(page)) {
            m_reading.whole = m_reading.whole && depth == 0;
            return;
        }
        const std::optional<btree::PageHeader> h = m_evidence.cells.file().header(page);
        if (!h || h->table() || depth > MaxDepth) {
            m_reading.whole = false;
            return;
        }
        m_reading.pages.insert(page);
        if (!h->interior()) {
            ++m_leavesAt[depth];
        }
        const std::vector<PageCell> cells = cellsOf(m_evidence.cells, page, *h);
        std::vector<const Record*> soundKeys;
        std::vector<size_t> at; // the cell of each sound key
        for (size_t i = 0; i < cells.size(); ++i) {
            if (sound(*cells[i].cell, range)) {
                soundKeys.push_back(&*cells[i].cell->record);
                at.push_back(i);
            }
        }
        const std::vector<bool> rising = longestRising(
            soundKeys, [](const Record* a, const Record* b) { return btree::compareRecords(*a, *b) < 0; });
        std::vector<bool> good(cells.size(), false);
        for (size_t k = 0; k < at.size(); ++k) {
            good[at[k]] = rising[k];
        }
        const std::vector<std::optional<size_t>> nextGoodOf = nextGood(good);
        const Record* previous = range.lo;
        std::vector<btree::Stretch> used;
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = *cells[i].cell;
            if (!good[i]) {
                m_reading.whole = m_reading.whole && cells[i].hidden;
                if (h->interior() && !cells[i].hidden && !m_reading.pages.contains(c.child)) {
                    const std::optional<size_t> j = nextGoodOf[i];
                    const Record* next = j ? &*cells[*j].cell->record : range.hi;
                    walk(c.child, KeyRange { previous, next }, depth + 1);
                }
                continue;
            }
            used.emplace_back(c.offset, c.sizeOnPage);
            const Record& key = *c.record;
            m_reading.entries.push_back({ key.back().integer, &key });
            m_placed.push_back({ depth, h->interior() });
            if (h->interior()) {
                walk(c.child, KeyRange { previous, &key }, depth + 1);
            }
            previous = &key;
        }
        if (h->interior()) {
            walk(h->rightChild, KeyRange { previous, range.hi }, depth + 1);
        }
        m_reading.whole = m_reading.whole && unaccounted(m_evidence.cells.file(), page, *h, used).empty();
    }

    // Every leaf of a b-tree lies at one depth: entries of an interior page at that depth or below, or
    // of a leaf deeper, are of a page that took the place of one of the tree's; so are those of
    // interior pages that lead to no leaf at all. Those the walk from one root read since first are
    // dropped.
    void keepLevel(size_t first)
    {
        const auto most = std::max_element(m_leavesAt.begin(), m_leavesAt.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        const int leaves = most == m_leavesAt.end() ? -1 : most->first;
        size_t kept = first;
        for (size_t i = first; i < m_reading.entries.size(); ++i) {
            const Placed& at = m_placed[i];
            if (at.depth < leaves || (at.depth == leaves && !at.interior)) {
                m_reading.entries[kept] = m_reading.entries[i];
                m_placed[kept++] = at;
            }
        }
        m_reading.whole = m_reading.whole && kept == m_reading.entries.size();
        m_reading.entries.resize(kept);
        m_placed.resize(kept);
        m_leavesAt.clear();
    }

private:
    // An entry holds the index's columns, each readable, and the rowid, in its place.
    bool sound(const Cell& c, const KeyRange& range) const
    {
        bool sound = c.record && c.record->size() == m_columns.size() + 1
            && c.record->back().kind == RawValue::Integer && range.holds(*c.record);
        for (size_t k = 0; sound && k < m_columns.size(); ++k) {
            sound = m_shape.valueReadable(m_columns[k], (*c.record)[k]);
        }
        return sound;
    }

    Evidence& m_evidence;
    IndexReading& m_reading;
    const SalvageTable& m_shape;
    const std::vector<int>& m_columns;
    // Where each entry was read, in the order of entries.
    struct Placed
    {
        int depth;
        bool interior;
    };
    std::vector<Placed> m_placed;
    std::map<int, int> m_leavesAt; // how many leaves the walk from one root read at each depth
};

// How many rows kept the reading's entries agree with, and how many rows they name under another key
// only that fit no other table (rows of another table in the tree prove nothing of the index). Where
// several cells claim a rowid, an entry agreeing with any of them agrees.
std::pair<qint64, qint64> agreement(const Evidence& evidence, const IndexReading& reading)
{
    const TableEvidence& t = evidence.of[size_t(reading.table)];
    const TableSalvage& out = t.out;
    const std::vector<int>& columns
        = evidence.tables[size_t(reading.table)].indexes[size_t(reading.index)].columns;
    std::map<qint64, bool> named; // by rowid: whether an entry agrees
    for (const IndexEntry& e : reading.entries) {
        const auto row = out.rows.find(e.rowid);
        if (row == out.rows.end()) {
            continue;
        }
        bool agrees = sameKey(*row->second, columns, *e.key);
        const auto [from, to] = t.contested.equal_range(e.rowid);
        agrees = agrees || std::any_of(from, to, [&](const auto& claim) {
                     return sameKey(*claim.second.record, columns, *e.key);
                 });
        named[e.rowid] = named[e.rowid] || agrees;
    }
    qint64 agree = 0;
    qint64 disagree = 0;
    for (const auto& [rowid, agrees] : named) {
        if (agrees) {
            ++agree;
        } else if (!fitsElsewhere(evidence, reading.table, rowid, *out.rows.at(rowid))) {
            ++disagree;
        }
    }
    return { agree, disagree };
}

} // namespace

void walkIndex(Evidence& evidence, int table, int index, const std::vector<quint32>& roots)
{
    IndexReading& reading = evidence.indexes.emplace_back();
    reading.table = table;
    reading.index = index;
    IndexWalk walk(evidence, reading);
    for (const quint32 root : roots) {
        const size_t first = reading.entries.size();
        walk.walk(root, KeyRange {}, 0);
        walk.keepLevel(first);
    }
}

void weighIndexes(Evidence& evidence)
{
    // An entry naming a row its table can never have given is damage, and no evidence of a row; the
    // index lacks the entry it took the place of.
    for (IndexReading& reading : evidence.indexes) {
        const std::optional<qint64> counter = evidence.tables[size_t(reading.table)].highestPossible;
        const size_t before = reading.entries.size();
        std::erase_if(reading.entries,
                      [&](const IndexEntry& e) { return e.rowid <= 0 || (counter && e.rowid > *counter); });
        reading.whole = reading.whole && reading.entries.size() == before;
    }
    std::vector<std::pair<qint64, qint64>> agreements;
    for (const IndexReading& reading : evidence.indexes) {
        agreements.push_back(agreement(evidence, reading));
    }
    const auto score = [&](size_t i) {
        return agreements[i].first - agreements[i].second;
    };
    // A page that several indexes read belongs to the one whose entries agree best with its own table's
    // rows; the others read another index's pages, and are no evidence of their tables.
    std::map<quint32, std::vector<size_t>> readers;
    for (size_t i = 0; i < evidence.indexes.size(); ++i) {
        for (const quint32 page : evidence.indexes[i].pages) {
            readers[page].push_back(i);
        }
    }
    std::vector<bool> beaten(evidence.indexes.size(), false);
    for (const auto& [page, which] : readers) {
        for (const size_t i : which) {
            for (const size_t j : which) {
                beaten[i] = beaten[i] || (j != i && score(j) >= score(i));
            }
        }
    }
    for (size_t i = 0; i < evidence.indexes.size(); ++i) {
        IndexReading& reading = evidence.indexes[i];
        const auto [agree, disagree] = agreements[i];
        reading.trusted = !beaten[i] && !reading.entries.empty() && agree >= disagree;
    }
}

} // namespace dbimpl::salvage
