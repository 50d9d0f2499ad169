// Reading a leaf: which of its cells are rows of a table, in their place in its tree, and which rows
// were there but cannot be kept.

#include "platform/db/salvagesteps.h"

#include <limits>

namespace dbimpl::salvage {

namespace {

using btree::RawValue;
using btree::Stretch;

// The bytes of a page that the cells taken take, merged into stretches apart: whether a cell meets
// them is a look-up, however many cells a page holds. They are merged when first asked: most leaves
// never are.
class TakenBytes
{
public:
    void add(const Stretch& cell) { m_added.push_back(cell); }

    bool meets(const Stretch& cell)
    {
        for (const Stretch& added : m_added) {
            merge(added);
        }
        m_added.clear();
        const auto after = m_spans.lower_bound(cell.first + cell.second);
        return cell.second > 0 && after != m_spans.begin() && std::prev(after)->second > cell.first;
    }

private:
    void merge(const Stretch& cell)
    {
        int from = cell.first;
        int to = cell.first + cell.second;
        auto it = m_spans.upper_bound(from);
        if (it != m_spans.begin() && std::prev(it)->second >= from) {
            --it;
        }
        while (it != m_spans.end() && it->first <= to) {
            from = std::min(from, it->first);
            to = std::max(to, it->second);
            it = m_spans.erase(it);
        }
        m_spans.emplace(from, to);
    }

    std::vector<Stretch> m_added; // not merged yet
    std::map<int, int> m_spans; // where each starts, to where it ends
};

// Whether a cell lies wholly within one of the stretches a page says are free.
bool inFreeSpace(const std::vector<Stretch>& free, const Cell& cell)
{
    // The page's free blocks and the room before its first cell lie apart, in the order of their bytes.
    const auto after = std::upper_bound(free.begin(), free.end(), cell.offset,
                                        [](int offset, const Stretch& s) { return offset < s.first; });
    return after != free.begin()
        && cell.offset + cell.sizeOnPage <= std::prev(after)->first + std::prev(after)->second;
}

// What reading a leaf as one table's gathers, step by step.
class LeafReader
{
public:
    LeafReader(CellReader& reader, quint32 page, const btree::PageHeader& h, const SalvageTable& shape,
               const Range& range)
        : m_reader(reader)
        , m_page(page)
        , m_header(h)
        , m_shape(shape)
        , m_range(range)
        , m_cells(cellsOf(reader, page, h))
    {
    }

    // The cells the page's pointers give are read as it is made (cellsOf). A pointer to a cell the page
    // has freed leads to a deleted row.
    void dropFreedCells()
    {
        std::vector<Stretch> free = freeSpace(m_reader, m_page, m_header);
        std::sort(free.begin(), free.end());
        std::erase_if(m_cells, [&](const PageCell& cell) { return inFreeSpace(free, *cell.cell); });
    }

    // The cells whose rowids rise with their pointers, within the place the tree gives the leaf, are
    // its rows: a cell among them that cannot be read is a row of the table all the same. The others
    // are set aside: a pointer out of order leads to a row SQLite still reads (a torn page's pointers
    // lead to another version's rows), and a row outside the place its tree gives the leaf may still
    // be the table's, on a leaf that changed places with another (a stray, judged later). Unreadable,
    // either proves nothing.
    void takeCellsInPlace()
    {
        std::vector<qint64> rowids;
        rowids.reserve(m_cells.size());
        for (const PageCell& c : m_cells) {
            rowids.push_back(c.cell->rowid);
        }
        const std::vector<bool> rising = longestRising(rowids, std::less<qint64>());
        m_inPlace.assign(m_cells.size(), false);
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const Cell& c = *m_cells[i].cell;
            const std::optional<QString> refusal = refusalOf(m_shape, c.rowid, recordOf(c));
            if (!m_range.holds(c.rowid) || !rising[i]) {
                if (!m_cells[i].hidden && !refusal) {
                    (m_range.holds(c.rowid) ? m_outOfOrder : m_outOfPlace).push_back(i);
                }
                continue;
            }
            if (m_cells[i].hidden && refusal) {
                continue; // a pointer left over from an earlier state of the page proves nothing
            }
            m_inPlace[i] = true;
            m_used.emplace_back(c.offset, c.sizeOnPage);
            if (!refusal) {
                keep(c, i);
            } else {
                m_reading.refused[c.rowid] = RefusedCell {
                    TableSalvage::Lost { refusal->isEmpty() ? std::nullopt : c.record, *refusal, {} },
                    recordOf(c), m_range
                };
                m_refusedAt[c.rowid] = { c.offset, c.sizeOnPage };
            }
        }
        m_counted = size_t(
            std::count_if(m_cells.begin(), m_cells.end(), [](const PageCell& cell) { return !cell.hidden; }));
        m_inPlaceAfter = nextGood(m_inPlace);
        m_inPlaceBefore.assign(m_cells.size(), std::nullopt);
        for (size_t i = 1; i < m_cells.size(); ++i) {
            m_inPlaceBefore[i] = m_inPlace[i - 1] ? std::optional(i - 1) : m_inPlaceBefore[i - 1];
        }
    }

    // A cell whose pointer was lost still lies where no pointer accounts for the page's bytes: each
    // such stretch is read from its start, cell after cell, as long as they read whole and are rows of
    // the table.
    void takeRecoveredStretches()
    {
        for (const auto& [start, size] : unaccounted(m_reader.file(), m_page, m_header, m_used)) {
            for (int at = start; at < start + size;) {
                const Cell& c = m_reader.cell(m_page, m_header, at);
                if (c.sizeOnPage == 0 || at + c.sizeOnPage > start + size || !m_range.holds(c.rowid)
                    || m_reading.kept.count(c.rowid) != 0 || m_reading.refused.count(c.rowid) != 0
                    || refusalOf(m_shape, c.rowid, recordOf(c))) {
                    break;
                }
                keep(c, std::nullopt);
                m_used.emplace_back(c.offset, c.sizeOnPage);
                at += c.sizeOnPage;
            }
        }
    }

    // The cells set aside whose bytes no row taken takes: a row out of order whose rowid no other cell
    // claims is the leaf's; one whose rowid a row of the leaf holds claims it too (which of them is
    // that row is the table's evidence's to say); a row outside the leaf's place is a stray.
    void takeCellsAside()
    {
        for (const size_t i : m_outOfOrder) {
            const Cell& c = *m_cells[i].cell;
            if (m_taken.meets({ c.offset, c.sizeOnPage }) || m_reading.refused.count(c.rowid) != 0) {
                continue;
            }
            if (const std::optional<Place> held = keptCell(c.rowid)) {
                if (m_claims.count(c.rowid) == 0) {
                    m_claims.emplace(c.rowid, *held);
                }
                m_claims.emplace(c.rowid, Place { &c, i });
                take(c);
            } else {
                keep(c, i);
                m_used.emplace_back(c.offset, c.sizeOnPage);
                m_reading.placeAside[c.rowid] = placeOf(i);
            }
        }
        for (const size_t i : m_outOfPlace) {
            const Cell& c = *m_cells[i].cell;
            if (m_taken.meets({ c.offset, c.sizeOnPage }) || m_reading.strays.count(c.rowid) != 0) {
                continue;
            }
            m_reading.strays.emplace(c.rowid, &*c.record);
            m_reading.placeAside[c.rowid] = placeOf(i);
            take(c);
        }
    }

    // Of the cells that claim one rowid, the one kept is the one SQLite itself reads for it, where its
    // search of the page's pointers reaches one of them; each is handed on with its place.
    void keepWhatSqliteReads()
    {
        for (auto it = m_claims.begin(); it != m_claims.end();) {
            const qint64 rowid = it->first;
            const auto end = m_claims.upper_bound(rowid);
            const std::optional<int> read = sqliteReads(rowid);
            for (; it != end; ++it) {
                const Place& claim = it->second;
                if (read && claim.cell->offset == *read) {
                    m_reading.kept[rowid] = &*claim.cell->record;
                }
                m_reading.contested.emplace(rowid, claimant(*claim.cell, claim.at));
            }
        }
    }

    // A pointer into the bytes of a row read whole misreads that row: it gives no row of its own.
    void dropMisreadPointers()
    {
        for (const auto& [rowid, cell] : m_refusedAt) {
            if (m_taken.meets(cell)) {
                m_reading.refused.erase(rowid);
                std::erase(m_used, cell);
            }
        }
    }

    // Bytes no cell accounts for may have held rows.
    void noteDamage() { m_reading.damaged = !unaccounted(m_reader.file(), m_page, m_header, m_used).empty(); }

    // A leaf none of whose cells has the table's columns is another tree's: its cells are no rows the
    // table lost.
    void dropForeignLeaf()
    {
        if (m_reading.kept.empty() && !m_reading.refused.empty()
            && std::all_of(m_reading.refused.begin(), m_reading.refused.end(),
                           [](const auto& cell) { return cell.second.lost.refusal.isEmpty(); })) {
            m_reading.refused.clear();
            m_reading.damaged = true;
        }
    }

    LeafReading reading() && { return std::move(m_reading); }

private:
    // A cell taken as a row, and where it lies among the leaf's cells in their order (none for one
    // its pointer lost).
    struct Place
    {
        const Cell* cell = nullptr;
        std::optional<size_t> at;
    };

    static const btree::Record* recordOf(const Cell& c) { return c.record ? &*c.record : nullptr; }

    // A cell taken that is no row of the leaf's own (yet).
    void take(const Cell& c)
    {
        m_used.emplace_back(c.offset, c.sizeOnPage);
        m_taken.add({ c.offset, c.sizeOnPage });
    }

    // A cell kept as the leaf's row of its rowid.
    void keep(const Cell& c, std::optional<size_t> at)
    {
        m_reading.kept.emplace(c.rowid, &*c.record);
        if (at && m_inPlace[*at]) {
            m_keptInPlace.push_back(*at);
        } else {
            m_keptAside.emplace(c.rowid, Place { &c, at });
        }
        m_taken.add({ c.offset, c.sizeOnPage });
    }

    // The cell kept for the rowid, if any.
    std::optional<Place> keptCell(qint64 rowid) const
    {
        // The cells kept in place rise.
        const auto at = std::lower_bound(m_keptInPlace.begin(), m_keptInPlace.end(), rowid,
                                         [&](size_t i, qint64 r) { return m_cells[i].cell->rowid < r; });
        if (at != m_keptInPlace.end() && m_cells[*at].cell->rowid == rowid) {
            return Place { m_cells[*at].cell, *at };
        }
        const auto aside = m_keptAside.find(rowid);
        return aside != m_keptAside.end() ? std::optional(aside->second) : std::nullopt;
    }

    // The cell in place nearest to the cell at i that is not of its rowid, before it or after it (the
    // nearest of each cell, next): cells in place rise, so that one at most has its rowid.
    std::optional<size_t> neighbour(size_t at, const std::vector<std::optional<size_t>>& next) const
    {
        std::optional<size_t> j = next[at];
        if (j && m_cells[*j].cell->rowid == m_cells[at].cell->rowid) {
            j = next[*j];
        }
        return j;
    }

    Claimant claimant(const Cell& c, std::optional<size_t> at) const
    {
        Claimant claim { &*c.record, placeOf(at) };
        if (at && !m_cells[*at].hidden) {
            const std::optional<size_t> before = neighbour(*at, m_inPlaceBefore);
            const std::optional<size_t> after = neighbour(*at, m_inPlaceAfter);
            claim.cellsBefore = int(before ? *at - *before - 1 : *at);
            claim.cellsAfter = int((after ? *after : m_counted) - *at - 1);
        }
        return claim;
    }

    // The rowids the cell at i has room for among the leaf's cells in place: above the one before it
    // and below the one after it, of another rowid; the leaf's whole place for a cell its pointer lost.
    Range placeOf(std::optional<size_t> at) const
    {
        Range place = m_range.withoutRow();
        if (!at) {
            return place;
        }
        const auto rowidOf = [&](std::optional<size_t> j) {
            return j ? std::optional(m_cells[*j].cell->rowid) : std::nullopt;
        };
        if (const std::optional<qint64> before = rowidOf(neighbour(*at, m_inPlaceBefore));
            before && place.holds(*before)) {
            place.lo = before;
        }
        if (const std::optional<qint64> after = rowidOf(neighbour(*at, m_inPlaceAfter));
            after && place.holds(*after)) {
            if (*after == std::numeric_limits<qint64>::min()) {
                place.lo = after; // below the least rowid there is none
                place.hi = after;
            } else {
                place.hi = *after - 1;
            }
        }
        return place;
    }

    // The cell SQLite's search of the page's pointers for the rowid reaches: its offset, none where it
    // reaches none or a cell it cannot read.
    std::optional<int> sqliteReads(qint64 rowid) const
    {
        const btree::PageFile& file = m_reader.file();
        const std::vector<int> offsets = file.cellOffsets(m_page, m_header);
        int lower = 0;
        int upper = int(offsets.size()) - 1;
        int i = upper >> 1;
        while (lower <= upper) {
            const int offset = offsets[size_t(i)];
            if (offset < m_header.pointersEnd() || offset >= file.pageSize()) {
                return std::nullopt;
            }
            const Cell& c = m_reader.cell(m_page, m_header, offset);
            if (c.sizeOnPage == 0) {
                return std::nullopt;
            }
            if (c.rowid == rowid) {
                return offset;
            }
            if (c.rowid < rowid) {
                lower = i + 1;
            } else {
                upper = i - 1;
            }
            i = (lower + upper) >> 1;
        }
        return std::nullopt;
    }

    CellReader& m_reader;
    const quint32 m_page;
    const btree::PageHeader& m_header;
    const SalvageTable& m_shape;
    const Range& m_range;
    std::vector<PageCell> m_cells; // in the order of their pointers, those past the page's count last
    size_t m_counted = 0; // of them, those within the page's count
    std::vector<bool> m_inPlace; // by cell
    // For each cell, the nearest cell in place before it and after it.
    std::vector<std::optional<size_t>> m_inPlaceBefore;
    std::vector<std::optional<size_t>> m_inPlaceAfter;
    std::vector<size_t> m_outOfOrder; // cells
    std::vector<size_t> m_outOfPlace;
    std::vector<Stretch> m_used; // every cell accounted for
    TakenBytes m_taken; // the cells taken as rows
    std::map<qint64, Stretch> m_refusedAt;
    std::vector<size_t> m_keptInPlace; // cells kept in place, in their order
    std::map<qint64, Place> m_keptAside; // the others kept, by rowid
    std::multimap<qint64, Place> m_claims; // every cell of a rowid more than one claims
    LeafReading m_reading;
};

} // namespace

std::optional<QString> refusalOf(const SalvageTable& shape, qint64 rowid, const btree::Record* record)
{
    if (!record || int(record->size()) != shape.columns) {
        return QString();
    }
    for (int col = 0; col < shape.columns; ++col) {
        const RawValue& v = (*record)[size_t(col)];
        if (col == shape.rowidAlias ? v.kind != RawValue::Null : !shape.valueReadable(col, v)) {
            return QStringLiteral("a value that cannot be read");
        }
    }
    if (shape.rowRefusal) {
        if (QString refusal = shape.rowRefusal(rowid, *record); !refusal.isEmpty()) {
            return refusal;
        }
    }
    return std::nullopt;
}

bool fitsElsewhere(const Evidence& evidence, int table, qint64 rowid, const btree::Record& record)
{
    for (size_t t = 0; t < evidence.tables.size(); ++t) {
        if (int(t) != table && !refusalOf(evidence.tables[t], rowid, &record)) {
            return true;
        }
    }
    return std::any_of(evidence.strangers.begin(), evidence.strangers.end(),
                       [&](const SalvageTable& shape) { return !refusalOf(shape, rowid, &record); });
}

LeafReading readLeaf(CellReader& reader, quint32 page, const btree::PageHeader& h, const SalvageTable& shape,
                     const Range& range)
{
    LeafReader leaf(reader, page, h, shape, range);
    leaf.dropFreedCells();
    leaf.takeCellsInPlace();
    leaf.takeRecoveredStretches();
    leaf.takeCellsAside();
    leaf.keepWhatSqliteReads();
    leaf.dropMisreadPointers();
    leaf.noteDamage();
    leaf.dropForeignLeaf();
    return std::move(leaf).reading();
}

} // namespace dbimpl::salvage
