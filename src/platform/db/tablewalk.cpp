// Walking a table's tree: the leaves it reaches and the places of it that cannot be read.

#include "platform/db/salvagesteps.h"

#include <QHash>

namespace dbimpl::salvage {

namespace {

class TableWalk
{
public:
    TableWalk(Evidence& evidence, int table)
        : m_evidence(evidence)
        , m_table(table)
    {
    }

    // A page an earlier walk of the table read is not read again: another entry of the schema led
    // there. One this walk read already is a cycle, which stands for a page it lost.
    void walk(quint32 page, const Range& range, int depth)
    {
        if (const auto seen = m_visited.find(page); seen != m_visited.end()) {
            if (*seen == range.tree) {
                damage(range);
            }
            return;
        }
        const std::optional<btree::PageHeader> h = m_evidence.cells.file().header(page);
        if (!h || !h->table() || depth > MaxDepth) {
            damage(range);
            return;
        }
        m_visited.insert(page, range.tree);
        if (!h->interior()) {
            m_evidence.claims[page].push_back({ m_table, range });
            return;
        }
        const std::vector<PageCell> cells = cellsOf(m_evidence.cells, page, *h);
        std::vector<qint64> keys;
        for (const PageCell& c : cells) {
            keys.push_back(c.cell->rowid);
        }
        std::vector<bool> good = longestRising(keys, std::less<qint64>());
        for (size_t i = 0; i < cells.size(); ++i) {
            good[i] = good[i] && range.holds(keys[i]);
        }
        const std::vector<std::optional<size_t>> next = nextGood(good);
        std::vector<btree::Stretch> used;
        std::vector<btree::Stretch> inPlace;
        std::vector<qint64> goodKeys;
        std::optional<qint64> previous = range.lo;
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = *cells[i].cell;
            if (good[i]) {
                used.emplace_back(c.offset, c.sizeOnPage);
                inPlace.emplace_back(c.offset, c.sizeOnPage);
                goodKeys.push_back(c.rowid);
                walk(c.child, Range { previous, c.rowid, true, range.tree }, depth + 1);
                previous = c.rowid;
            } else if (!cells[i].hidden && !m_visited.contains(c.child)) {
                // A cell whose key is out of place may still lead to rows: they are held to the
                // place between its neighbours.
                const std::optional<size_t> j = next[i];
                const std::optional<qint64> hi = j ? std::optional(cells[*j].cell->rowid) : range.hi;
                used.emplace_back(c.offset, c.sizeOnPage);
                walk(c.child, Range { previous, hi, false, range.tree }, depth + 1);
            }
        }
        walk(h->rightChild, Range { previous, range.hi, true, range.tree }, depth + 1);
        for (const btree::Stretch& found : lostCells(page, *h, range, inPlace, goodKeys, depth)) {
            used.push_back(found);
        }
        if (!unaccounted(m_evidence.cells.file(), page, *h, used).empty()) {
            damage(range.withoutRow());
        }
    }

private:
    // A cell whose pointer was lost still lies where no pointer in place accounts for the page's
    // bytes: each such stretch is read from its start, cell after cell, as long as each leads to a
    // page of a table not read yet under a key between those of the cells in place; each such child
    // is walked. The stretches the cells found take.
    std::vector<btree::Stretch> lostCells(quint32 page, const btree::PageHeader& h, const Range& range,
                                          const std::vector<btree::Stretch>& inPlace,
                                          const std::vector<qint64>& goodKeys, int depth)
    {
        std::vector<btree::Stretch> found;
        for (const auto& [start, size] : unaccounted(m_evidence.cells.file(), page, h, inPlace)) {
            for (int at = start; at < start + size;) {
                const Cell& c = m_evidence.cells.cell(page, h, at);
                const auto above = std::upper_bound(goodKeys.begin(), goodKeys.end(), c.rowid);
                const std::optional<btree::PageHeader> child = m_evidence.cells.file().header(c.child);
                if (c.sizeOnPage == 0 || at + c.sizeOnPage > start + size || !range.holds(c.rowid)
                    || std::binary_search(goodKeys.begin(), goodKeys.end(), c.rowid)
                    || m_visited.contains(c.child) || !child || !child->table()) {
                    break;
                }
                const std::optional<qint64> lo
                    = above == goodKeys.begin() ? range.lo : std::optional(*(above - 1));
                walk(c.child, Range { lo, c.rowid, false, range.tree }, depth + 1);
                found.emplace_back(at, c.sizeOnPage);
                at += c.sizeOnPage;
            }
        }
        return found;
    }

    void damage(const Range& range) { m_evidence.of[size_t(m_table)].damage.push_back(range); }

    Evidence& m_evidence;
    const int m_table;
    QHash<quint32, quint32> m_visited; // each page read, by the root of the walk that read it
};

} // namespace

void walkTable(Evidence& evidence, int table, const std::vector<quint32>& roots)
{
    TableWalk walk(evidence, table);
    for (const quint32 root : roots) {
        walk.walk(root, Range { {}, {}, false, root }, 0);
    }
}

} // namespace dbimpl::salvage
