// The index evidence: what a table's indexes still say of its rows.

#include "platform/db/salvagesteps.h"

namespace dbimpl::salvage {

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
    IndexWalk(Evidence& evidence, int table, int index)
        : m_evidence(evidence)
        , m_table(table)
        , m_shape(evidence.tables[size_t(table)])
        , m_columns(m_shape.indexes[size_t(index)].columns)
    {
    }

    bool whole() const { return m_whole; }

    void walk(quint32 page, const KeyRange& range, int depth)
    {
        const std::optional<btree::PageHeader> h = m_evidence.cells.file().header(page);
        if (!h || h->table() || depth > MaxDepth || m_visited.contains(page)) {
            m_whole = false;
            return;
        }
        m_visited.insert(page);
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
        const Record* previous = range.lo;
        std::vector<btree::Stretch> used;
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = *cells[i].cell;
            if (!good[i]) {
                m_whole = m_whole && cells[i].hidden;
                if (h->interior() && !cells[i].hidden && !m_visited.contains(c.child)) {
                    const std::optional<size_t> j = nextGood(good, i);
                    const Record* next = j ? &*cells[*j].cell->record : range.hi;
                    walk(c.child, KeyRange { previous, next }, depth + 1);
                }
                continue;
            }
            used.emplace_back(c.offset, c.sizeOnPage);
            const Record& key = *c.record;
            m_evidence.of[size_t(m_table)].indexed.push_back({ key.back().integer, &key, &m_columns });
            if (h->interior()) {
                walk(c.child, KeyRange { previous, &key }, depth + 1);
            }
            previous = &key;
        }
        if (h->interior()) {
            walk(h->rightChild, KeyRange { previous, range.hi }, depth + 1);
        }
        m_whole = m_whole && unaccounted(m_evidence.cells.file(), page, *h, used).empty();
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
    const int m_table;
    const SalvageTable& m_shape;
    const std::vector<int>& m_columns;
    QSet<quint32> m_visited;
    bool m_whole = true;
};

} // namespace

void walkIndex(Evidence& evidence, int table, int index, quint32 root)
{
    IndexWalk walk(evidence, table, index);
    walk.walk(root, KeyRange {}, 0);
    if (walk.whole()) {
        evidence.of[size_t(table)].indexWhole = true;
    }
}

void addIndexedLosses(Evidence& evidence)
{
    for (TableEvidence& t : evidence.of) {
        TableSalvage& out = t.out;
        for (const IndexEntry& entry : t.indexed) {
            if (!out.rows.count(entry.rowid)) {
                auto& known = out.lost[entry.rowid].indexed;
                for (size_t k = 0; k < entry.columns->size(); ++k) {
                    known[(*entry.columns)[k]] = (*entry.key)[k];
                }
            }
        }
        std::erase_if(out.lost, [&](const auto& lost) { return out.rows.count(lost.first) != 0; });
    }
}

} // namespace dbimpl::salvage
