// Walking a table's tree: the leaves it reaches and the places of it that cannot be read.

#include "platform/db/salvagesteps.h"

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

    void walk(quint32 page, const Range& range, int depth)
    {
        const std::optional<btree::PageHeader> h = m_evidence.cells.file().header(page);
        if (!h || !h->table() || depth > MaxDepth || m_visited.contains(page)) {
            damage(range);
            return;
        }
        m_visited.insert(page);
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
        std::vector<btree::Stretch> used;
        std::optional<qint64> previous = range.lo;
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = *cells[i].cell;
            if (good[i]) {
                used.emplace_back(c.offset, c.sizeOnPage);
                walk(c.child, Range { previous, c.rowid, true, range.tree }, depth + 1);
                previous = c.rowid;
            } else if (!cells[i].hidden && !m_visited.contains(c.child)) {
                // A cell whose key is out of place may still lead to rows: they are held to the
                // place between its neighbours.
                const std::optional<size_t> j = nextGood(good, i);
                const std::optional<qint64> next = j ? std::optional(cells[*j].cell->rowid) : range.hi;
                used.emplace_back(c.offset, c.sizeOnPage);
                walk(c.child, Range { previous, next, false, range.tree }, depth + 1);
            }
        }
        walk(h->rightChild, Range { previous, range.hi, true, range.tree }, depth + 1);
        if (!unaccounted(m_evidence.cells.file(), page, *h, used).empty()) {
            damage(range.withoutRow());
        }
    }

private:
    void damage(const Range& range) { m_evidence.of[size_t(m_table)].damage.push_back(range); }

    Evidence& m_evidence;
    const int m_table;
    QSet<quint32> m_visited;
};

} // namespace

void walkTable(Evidence& evidence, int table, quint32 root)
{
    TableWalk(evidence, table).walk(root, Range { {}, {}, false, root }, 0);
}

} // namespace dbimpl::salvage
