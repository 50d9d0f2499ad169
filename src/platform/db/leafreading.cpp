// Reading a leaf: which of its cells are rows of a table, in their place in its tree, and which rows
// were there but cannot be kept.

#include "platform/db/salvagesteps.h"

namespace dbimpl::salvage {

namespace {

using btree::RawValue;
using btree::Stretch;

bool overlaps(const Stretch& a, const Stretch& b)
{
    return a.first < b.first + b.second && b.first < a.first + a.second;
}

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
    LeafReading reading;
    std::vector<PageCell> cells = cellsOf(reader, page, h);
    // A pointer to a cell the page has freed leads to a deleted row.
    const std::vector<Stretch> free = freeSpace(reader, page, h);
    std::erase_if(cells, [&](const PageCell& cell) {
        const int offset = cell.cell->offset;
        return std::any_of(free.begin(), free.end(), [&](const Stretch& stretch) {
            return offset >= stretch.first
                && offset + cell.cell->sizeOnPage <= stretch.first + stretch.second;
        });
    });
    std::vector<qint64> rowids;
    for (const PageCell& c : cells) {
        rowids.push_back(c.cell->rowid);
    }
    const std::vector<bool> rising = longestRising(rowids, std::less<qint64>());
    std::vector<Stretch> used;
    std::vector<Stretch> keptAt;
    std::map<qint64, Stretch> refusedAt;
    std::vector<const Cell*> outOfOrder;
    std::vector<const Cell*> outOfPlace;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = *cells[i].cell;
        const std::optional<QString> refusal = refusalOf(shape, c.rowid, c.record ? &*c.record : nullptr);
        if (!range.holds(c.rowid) || !rising[i]) {
            // A pointer out of order leads to a row SQLite still reads: a torn page's pointers lead
            // to another version's rows. A row outside the place its tree gives the leaf may still
            // be the table's, on a leaf that changed places with another (a stray, judged later).
            // Unreadable, either proves nothing.
            if (!cells[i].hidden && !refusal) {
                (range.holds(c.rowid) ? outOfOrder : outOfPlace).push_back(&c);
            }
            continue;
        }
        if (cells[i].hidden && refusal) {
            continue; // a pointer left over from an earlier state of the page proves nothing
        }
        used.emplace_back(c.offset, c.sizeOnPage);
        if (!refusal) {
            reading.kept.emplace(c.rowid, &*c.record);
            keptAt.emplace_back(c.offset, c.sizeOnPage);
        } else {
            // A cell in its place is a row of the table, even when its record cannot be read.
            reading.refused[c.rowid] = RefusedCell {
                TableSalvage::Lost { refusal->isEmpty() ? std::nullopt : c.record, *refusal, {} },
                c.record ? &*c.record : nullptr, range
            };
            refusedAt[c.rowid] = { c.offset, c.sizeOnPage };
        }
    }
    // A cell whose pointer was lost still lies where no pointer accounts for the page's bytes: each
    // such stretch is read from its start, cell after cell, as long as they read whole and are rows of
    // the table.
    for (const auto& [start, size] : unaccounted(reader.file(), page, h, used)) {
        for (int at = start; at < start + size;) {
            const Cell& c = reader.cell(page, h, at);
            if (c.sizeOnPage == 0 || at + c.sizeOnPage > start + size || !range.holds(c.rowid)
                || reading.kept.count(c.rowid) != 0 || reading.refused.count(c.rowid) != 0
                || refusalOf(shape, c.rowid, c.record ? &*c.record : nullptr)) {
                break;
            }
            reading.kept.emplace(c.rowid, &*c.record);
            used.emplace_back(at, c.sizeOnPage);
            keptAt.emplace_back(at, c.sizeOnPage);
            at += c.sizeOnPage;
        }
    }
    const auto apart = [&](const Cell* c) {
        const Stretch at { c->offset, c->sizeOnPage };
        return reading.kept.count(c->rowid) == 0 && reading.refused.count(c->rowid) == 0
            && reading.strays.count(c->rowid) == 0
            && std::none_of(keptAt.begin(), keptAt.end(),
                            [&](const Stretch& kept) { return overlaps(at, kept); });
    };
    for (const Cell* c : outOfOrder) {
        if (apart(c)) {
            reading.kept.emplace(c->rowid, &*c->record);
            used.emplace_back(c->offset, c->sizeOnPage);
            keptAt.emplace_back(c->offset, c->sizeOnPage);
        }
    }
    for (const Cell* c : outOfPlace) {
        if (apart(c)) {
            reading.strays.emplace(c->rowid, &*c->record);
            used.emplace_back(c->offset, c->sizeOnPage);
            keptAt.emplace_back(c->offset, c->sizeOnPage);
        }
    }
    // A pointer into the bytes of a row read whole misreads that row: it gives no row of its own.
    for (const auto& [rowid, cell] : refusedAt) {
        if (std::any_of(keptAt.begin(), keptAt.end(),
                        [&cell = cell](const Stretch& kept) { return overlaps(cell, kept); })) {
            reading.refused.erase(rowid);
            std::erase(used, cell);
        }
    }
    if (!unaccounted(reader.file(), page, h, used).empty()) {
        reading.damaged = true;
    }
    // A leaf none of whose cells has the table's columns is another tree's: its cells are no rows the
    // table lost.
    if (reading.kept.empty() && !reading.refused.empty()
        && std::all_of(reading.refused.begin(), reading.refused.end(),
                       [](const auto& cell) { return cell.second.lost.refusal.isEmpty(); })) {
        reading.refused.clear();
        reading.damaged = true;
    }
    return reading;
}

} // namespace dbimpl::salvage
