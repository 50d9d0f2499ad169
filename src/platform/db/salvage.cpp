#include "platform/db/salvage.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace dbimpl {

namespace {

using btree::Cell;
using btree::PageFile;
using btree::PageHeader;
using btree::RawValue;
using btree::Record;
namespace Format = btree::Format;

// No tree of a file this program writes is nearly this deep; a deeper walk follows a cycle.
constexpr int MaxDepth = 64;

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
std::optional<size_t> nextGood(const std::vector<bool>& good, size_t i)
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

// An object's name as a CREATE statement gives it: quoted in any of SQLite's ways, or bare.
QString identifierAt(const QString& sql, int* at)
{
    while (*at < sql.size() && sql[*at].isSpace()) {
        ++*at;
    }
    if (*at >= sql.size()) {
        return {};
    }
    const QChar open = sql[*at];
    const QChar close = open == u'[' ? u']' : open;
    if (open == u'"' || open == u'[' || open == u'`' || open == u'\'') {
        QString name;
        for (int i = *at + 1; i < sql.size(); ++i) {
            if (sql[i] == close) {
                if (close != u']' && i + 1 < sql.size() && sql[i + 1] == close) {
                    name += close;
                    ++i;
                    continue;
                }
                *at = i + 1;
                return name;
            }
            name += sql[i];
        }
        return {};
    }
    const int start = *at;
    while (*at < sql.size() && (sql[*at].isLetterOrNumber() || sql[*at] == u'_')) {
        ++*at;
    }
    return sql.mid(start, *at - start);
}

// Skips the words, in order and in any case; false when the text does not go on with them.
bool skipWords(const QString& sql, int* at, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        int probe = *at;
        while (probe < sql.size() && sql[probe].isSpace()) {
            ++probe;
        }
        const QLatin1StringView w(word);
        if (sql.mid(probe, w.size()).compare(w, Qt::CaseInsensitive) != 0) {
            return false;
        }
        *at = probe + int(w.size());
    }
    return true;
}

void namesFromSql(const QString& sql, SchemaEntry* entry)
{
    int at = 0;
    if (skipWords(sql, &at, { "CREATE", "TABLE" })) {
        int probe = at;
        if (skipWords(sql, &probe, { "IF", "NOT", "EXISTS" })) {
            at = probe;
        }
        entry->sqlName = identifierAt(sql, &at);
        return;
    }
    at = 0;
    if (!skipWords(sql, &at, { "CREATE" })) {
        return;
    }
    int probe = at;
    if (skipWords(sql, &probe, { "UNIQUE" })) {
        at = probe;
    }
    if (!skipWords(sql, &at, { "INDEX" })) {
        return;
    }
    probe = at;
    if (skipWords(sql, &probe, { "IF", "NOT", "EXISTS" })) {
        at = probe;
    }
    entry->sqlName = identifierAt(sql, &at);
    if (skipWords(sql, &at, { "ON" })) {
        entry->sqlTable = identifierAt(sql, &at);
    }
}

bool sameName(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// A table entry names the table when two of its three names do: one damaged name cannot move a
// table's rows elsewhere.
bool entryNamesTable(const SchemaEntry& e, const QString& table)
{
    const int votes
        = int(sameName(e.name, table)) + int(sameName(e.tableName, table)) + int(sameName(e.sqlName, table));
    return (e.type == QLatin1String("table") && votes >= 2) || votes == 3;
}

bool entryNamesIndex(const SchemaEntry& e, const QString& index, const QString& table)
{
    return e.type == QLatin1String("index") && (sameName(e.name, index) || sameName(e.sqlName, index))
        && (sameName(e.tableName, table) || sameName(e.sqlTable, table));
}

QString textOf(const RawValue& v)
{
    return v.kind == RawValue::Text ? QString::fromUtf8(v.bytes) : QString();
}

// The rows of one leaf page as one table would read them; the records kept are the file's cells'.
struct LeafReading
{
    std::map<qint64, const Record*> kept;
    std::map<qint64, TableSalvage::Lost> refused;
    bool damaged = false;
    qint64 highest = 0;
};

class Salvager
{
public:
    Salvager(PageFile& file, const std::vector<SalvageTable>& tables)
        : m_file(file)
        , m_tables(tables)
        , m_out(tables.size())
        , m_damage(tables.size())
        , m_indexed(tables.size())
        , m_conflicts(tables.size())
        , m_treesTaken(tables.size())
    {
    }

    void readTree(int table, quint32 root)
    {
        QSet<quint32> visited;
        walkTable(table, root, Range { {}, {}, false, root }, 0, visited);
    }

    // An index read whole names every row its table held: then no row is lost that it does not name.
    void readIndex(int table, int index, quint32 root)
    {
        QSet<quint32> visited;
        bool whole = true;
        walkIndex(table, index, root, KeyRange {}, 0, visited, &whole);
        if (whole) {
            m_indexWhole.insert(table);
        }
    }

    // A table no entry of the schema names: none of its rows can be found.
    void lostWhole(int table) { m_damage[size_t(table)].push_back(Range {}); }

    std::vector<TableSalvage> finish()
    {
        settleLeaves();
        for (size_t t = 0; t < m_tables.size(); ++t) {
            TableSalvage& out = m_out[t];
            for (const Indexed& entry : m_indexed[t]) {
                if (!out.rows.count(entry.rowid)) {
                    auto& known = out.lost[entry.rowid].indexed;
                    for (size_t k = 0; k < entry.columns->size(); ++k) {
                        known[(*entry.columns)[k]] = (*entry.key)[k];
                    }
                }
            }
            std::erase_if(out.lost, [&](const auto& lost) { return out.rows.count(lost.first) != 0; });
            if (!out.rows.empty()) {
                out.highestRowid = std::max(out.highestRowid, out.rows.rbegin()->first);
            }
            if (!out.lost.empty()) {
                out.highestRowid = std::max(out.highestRowid, out.lost.rbegin()->first);
            }
            out.damaged = !m_damage[t].empty();
            if (out.damaged && m_indexWhole.contains(int(t))) {
                out.mostUnknown = 0;
            } else if (out.damaged) {
                out.leastUnknown = leastUnknown(int(t));
                out.mostUnknown = mostUnknown(int(t));
            }
        }
        return std::move(m_out);
    }

private:
    void damage(int table, const Range& range) { m_damage[size_t(table)].push_back(range); }

    // The fewest rows the damaged places of the table held beyond those kept or known lost: one for
    // each child of an interior page that could not be read where no such row lies, counted once
    // however many trees led there. Only a tree that gave the table rows elsewhere is its own: the
    // interior pages of a tree that a damaged root leads to are no evidence of its rows.
    qint64 leastUnknown(int table) const
    {
        const TableSalvage& out = m_out[size_t(table)];
        const auto empty = [&](const Range& r) {
            const auto none = [&](const auto& rows) {
                const auto from = r.lo ? rows.upper_bound(*r.lo) : rows.begin();
                return from == rows.end() || !r.holds(from->first);
            };
            return none(out.rows) && none(out.lost);
        };
        std::vector<Range> held;
        for (const Range& r : m_damage[size_t(table)]) {
            if (r.heldRow && m_treesTaken[size_t(table)].contains(r.tree) && empty(r)) {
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

    // The most rows the damaged places of the table can have held beyond those kept or known lost: one
    // for each rowid they allow that no such row takes. None when a place has no bound above. Rowids
    // the program's tables are given start at 1, which bounds every place below.
    std::optional<qint64> mostUnknown(int table) const
    {
        const SalvageTable& shape = m_tables[size_t(table)];
        std::vector<std::pair<qint64, qint64>> ranges;
        for (const Range& r : m_damage[size_t(table)]) {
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
        const TableSalvage& out = m_out[size_t(table)];
        qint64 most = 0;
        for (const auto& [lo, hi] : merged) {
            const auto inside = [lo = lo, hi = hi](const auto& rows) {
                return qint64(std::distance(rows.upper_bound(lo), rows.upper_bound(hi)));
            };
            most += std::max<qint64>(0, (hi - lo) - inside(out.rows) - inside(out.lost));
            if (most > std::numeric_limits<qint64>::max() / 4) {
                return std::nullopt;
            }
        }
        return most;
    }

    // The cells of a page that a pointer gives, then those that pointers past the page's count give
    // into bytes nothing else accounts for (hidden), each once.
    std::vector<std::pair<const Cell*, bool>> cellsOf(quint32 page, const PageHeader& h)
    {
        std::vector<std::pair<const Cell*, bool>> cells;
        cells.reserve(size_t(h.cells));
        std::vector<bool> seen(size_t(m_file.usableSize()), false);
        for (const int offset : m_file.cellOffsets(page, h)) {
            if (offset != 0 && !seen[size_t(offset)]) {
                seen[size_t(offset)] = true;
                const Cell& c = m_file.cell(page, h, offset);
                if (c.sizeOnPage > 0) {
                    cells.emplace_back(&c, false);
                }
            }
        }
        for (const int offset : m_file.hiddenCellOffsets(page, h)) {
            if (!seen[size_t(offset)]) {
                seen[size_t(offset)] = true;
                const Cell& c = m_file.cell(page, h, offset);
                if (c.sizeOnPage > 0) {
                    cells.emplace_back(&c, true);
                }
            }
        }
        return cells;
    }

    void walkTable(int table, quint32 page, const Range& range, int depth, QSet<quint32>& visited)
    {
        const std::optional<PageHeader> h = m_file.header(page);
        if (!h || !h->table() || depth > MaxDepth || visited.contains(page)) {
            damage(table, range);
            return;
        }
        visited.insert(page);
        if (!h->interior()) {
            m_claims[page].push_back({ table, range });
            return;
        }
        const auto cells = cellsOf(page, *h);
        std::vector<qint64> keys;
        for (const auto& [c, hidden] : cells) {
            keys.push_back(c->rowid);
        }
        std::vector<bool> good = longestRising(keys, std::less<qint64>());
        for (size_t i = 0; i < cells.size(); ++i) {
            good[i] = good[i] && range.holds(keys[i]);
        }
        std::vector<std::pair<int, int>> used;
        std::optional<qint64> previous = range.lo;
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = *cells[i].first;
            if (good[i]) {
                used.emplace_back(c.offset, c.sizeOnPage);
                walkTable(table, c.child, Range { previous, c.rowid, true, range.tree }, depth + 1, visited);
                previous = c.rowid;
            } else if (!cells[i].second && !visited.contains(c.child)) {
                // A cell whose key is out of place may still lead to rows: they are held to the
                // place between its neighbours.
                const std::optional<size_t> j = nextGood(good, i);
                const std::optional<qint64> next = j ? std::optional(cells[*j].first->rowid) : range.hi;
                used.emplace_back(c.offset, c.sizeOnPage);
                walkTable(table, c.child, Range { previous, next, false, range.tree }, depth + 1, visited);
            }
        }
        walkTable(table, h->rightChild, Range { previous, range.hi, true, range.tree }, depth + 1, visited);
        if (!m_file.unaccounted(page, *h, used).empty()) {
            damage(table, range.withoutRow());
        }
    }

    // Why a cell cannot be a row of the table: none when it can; an empty text when its record does
    // not have the table's columns at all.
    std::optional<QString> refusalOf(const SalvageTable& shape, const Cell& c) const
    {
        if (!c.record || int(c.record->size()) != shape.columns) {
            return QString();
        }
        for (int col = 0; col < shape.columns; ++col) {
            const RawValue& v = (*c.record)[size_t(col)];
            if (col == shape.rowidAlias ? v.kind != RawValue::Null : !shape.valueReadable(col, v)) {
                return QStringLiteral("a value that cannot be read");
            }
        }
        if (shape.rowRefusal) {
            if (QString refusal = shape.rowRefusal(c.rowid, *c.record); !refusal.isEmpty()) {
                return refusal;
            }
        }
        return std::nullopt;
    }

    LeafReading readLeaf(quint32 page, const PageHeader& h, int table, const Range& range)
    {
        const SalvageTable& shape = m_tables[size_t(table)];
        LeafReading reading;
        auto cells = cellsOf(page, h);
        // A pointer to a cell the page has freed leads to a deleted row.
        const std::vector<std::pair<int, int>> free = m_file.freeSpace(page, h);
        std::erase_if(cells, [&](const std::pair<const Cell*, bool>& cell) {
            const int offset = cell.first->offset;
            return std::any_of(free.begin(), free.end(), [&](const std::pair<int, int>& stretch) {
                return offset >= stretch.first
                    && offset + cell.first->sizeOnPage <= stretch.first + stretch.second;
            });
        });
        std::vector<qint64> rowids;
        for (const auto& [c, hidden] : cells) {
            rowids.push_back(c->rowid);
        }
        const std::vector<bool> rising = longestRising(rowids, std::less<qint64>());
        std::vector<std::pair<int, int>> used;
        std::vector<std::pair<int, int>> keptAt;
        std::map<qint64, std::pair<int, int>> refusedAt;
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = *cells[i].first;
            const bool hidden = cells[i].second;
            if (!rising[i] || !range.holds(c.rowid)) {
                continue; // out of its place: not this table's row here
            }
            const std::optional<QString> refusal = refusalOf(shape, c);
            if (hidden && refusal) {
                continue; // a pointer left over from an earlier state of the page proves nothing
            }
            reading.highest = std::max(reading.highest, c.rowid);
            used.emplace_back(c.offset, c.sizeOnPage);
            if (!refusal) {
                reading.kept.emplace(c.rowid, &*c.record);
                keptAt.emplace_back(c.offset, c.sizeOnPage);
            } else {
                // A cell in its place is a row of the table, even when its record cannot be read.
                reading.refused[c.rowid]
                    = TableSalvage::Lost { refusal->isEmpty() ? std::nullopt : c.record, *refusal, {} };
                refusedAt[c.rowid] = { c.offset, c.sizeOnPage };
            }
        }
        // A cell whose pointer was lost still lies where no pointer accounts for the page's bytes:
        // each such stretch is read from its start, cell after cell, as long as they read whole and
        // are rows of the table.
        for (const auto& [start, size] : m_file.unaccounted(page, h, used)) {
            for (int at = start; at < start + size;) {
                const Cell& c = m_file.cell(page, h, at);
                if (c.sizeOnPage == 0 || at + c.sizeOnPage > start + size || !range.holds(c.rowid)
                    || reading.kept.count(c.rowid) != 0 || reading.refused.count(c.rowid) != 0
                    || refusalOf(shape, c)) {
                    break;
                }
                reading.kept.emplace(c.rowid, &*c.record);
                reading.highest = std::max(reading.highest, c.rowid);
                used.emplace_back(at, c.sizeOnPage);
                keptAt.emplace_back(at, c.sizeOnPage);
                at += c.sizeOnPage;
            }
        }
        // A pointer into the bytes of a row read whole misreads that row: it gives no row of its own.
        for (const auto& [rowid, cell] : refusedAt) {
            if (std::any_of(keptAt.begin(), keptAt.end(), [&cell = cell](const std::pair<int, int>& kept) {
                    return cell.first < kept.first + kept.second && kept.first < cell.first + cell.second;
                })) {
                reading.refused.erase(rowid);
                std::erase(used, cell);
            }
        }
        if (!m_file.unaccounted(page, h, used).empty()) {
            reading.damaged = true;
        }
        // A leaf none of whose cells has the table's columns is another tree's: its cells are no rows
        // the table lost.
        if (reading.kept.empty() && !reading.refused.empty()
            && std::all_of(reading.refused.begin(), reading.refused.end(),
                           [](const auto& lost) { return lost.second.refusal.isEmpty(); })) {
            reading.refused.clear();
            reading.highest = 0;
            reading.damaged = true;
        }
        return reading;
    }

    // Each leaf that trees reach goes to the one table whose rows it fits best; when none fits, or
    // two fit alike, no table takes its rows, and each that reached it lost what lay there.
    void settleLeaves()
    {
        for (auto& [page, claims] : m_claims) {
            const std::optional<PageHeader> h = m_file.header(page);
            struct Reading
            {
                int table;
                Range range;
                LeafReading leaf;
            };
            std::vector<Reading> readings;
            for (const auto& [table, range] : claims) {
                auto same = std::find_if(readings.begin(), readings.end(),
                                         [&](const Reading& r) { return r.table == table; });
                if (same != readings.end() && same->range.sameAs(range)) {
                    continue; // two entries of the schema name one tree
                }
                LeafReading leaf = readLeaf(page, *h, table, range);
                if (same == readings.end()) {
                    readings.push_back({ table, range, std::move(leaf) });
                } else if (leaf.kept.size() > same->leaf.kept.size()) {
                    damage(table, same->range);
                    *same = { table, range, std::move(leaf) };
                } else {
                    damage(table, range);
                }
            }
            size_t best = 0;
            bool tie = false;
            for (size_t i = 1; i < readings.size(); ++i) {
                if (readings[i].leaf.kept.size() > readings[best].leaf.kept.size()) {
                    best = i;
                    tie = false;
                } else if (readings[i].leaf.kept.size() == readings[best].leaf.kept.size()) {
                    tie = true;
                }
            }
            for (size_t i = 0; i < readings.size(); ++i) {
                if (i == best && !tie) {
                    take(readings[i].table, readings[i].range, std::move(readings[i].leaf));
                } else {
                    damage(readings[i].table, readings[i].range);
                }
            }
        }
    }

    // A leaf's rows join their table's: a rowid read twice with two different rows keeps neither.
    void take(int table, const Range& range, LeafReading leaf)
    {
        TableSalvage& out = m_out[size_t(table)];
        auto& conflicts = m_conflicts[size_t(table)];
        for (const auto& [rowid, record] : leaf.kept) {
            if (conflicts.contains(rowid)) {
                continue;
            }
            const auto there = out.rows.find(rowid);
            if (there == out.rows.end()) {
                out.rows.emplace(rowid, record);
            } else if (*there->second != *record) {
                conflicts.insert(rowid);
                out.lost[rowid] = TableSalvage::Lost { *there->second,
                                                       QStringLiteral("two different rows under one number"),
                                                       {} };
                out.rows.erase(there);
                damage(table, range);
            }
        }
        for (auto& [rowid, lost] : leaf.refused) {
            if (!out.rows.count(rowid)) {
                out.lost.insert_or_assign(rowid, std::move(lost));
            }
        }
        out.highestRowid = std::max(out.highestRowid, leaf.highest);
        if (!leaf.kept.empty() || !leaf.refused.empty()) {
            m_treesTaken[size_t(table)].insert(range.tree);
        }
        if (leaf.damaged) {
            damage(table, range.withoutRow());
        }
    }

    // An index's entries are what the file still says of its table's rows: the rowid, and the values
    // of the columns it holds.
    void walkIndex(int table, int index, quint32 page, const KeyRange& range, int depth,
                   QSet<quint32>& visited, bool* whole)
    {
        const std::optional<PageHeader> h = m_file.header(page);
        if (!h || h->table() || depth > MaxDepth || visited.contains(page)) {
            *whole = false;
            return;
        }
        visited.insert(page);
        const SalvageTable& shape = m_tables[size_t(table)];
        const std::vector<int>& columns = shape.indexes[size_t(index)].columns;
        const auto cells = cellsOf(page, *h);
        std::vector<const Record*> soundKeys;
        std::vector<size_t> at; // the cell of each sound key
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = *cells[i].first;
            bool sound = c.record && c.record->size() == columns.size() + 1
                && c.record->back().kind == RawValue::Integer && range.holds(*c.record);
            for (size_t k = 0; sound && k < columns.size(); ++k) {
                sound = shape.valueReadable(columns[k], (*c.record)[k]);
            }
            if (sound) {
                soundKeys.push_back(&*c.record);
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
        std::vector<std::pair<int, int>> used;
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = *cells[i].first;
            if (!good[i]) {
                *whole = *whole && cells[i].second;
                if (h->interior() && !cells[i].second && !visited.contains(c.child)) {
                    const std::optional<size_t> j = nextGood(good, i);
                    const Record* next = j ? &*cells[*j].first->record : range.hi;
                    walkIndex(table, index, c.child, KeyRange { previous, next }, depth + 1, visited, whole);
                }
                continue;
            }
            used.emplace_back(c.offset, c.sizeOnPage);
            const Record& key = *c.record;
            m_indexed[size_t(table)].push_back({ key.back().integer, &key, &columns });
            if (h->interior()) {
                walkIndex(table, index, c.child, KeyRange { previous, &key }, depth + 1, visited, whole);
            }
            previous = &key;
        }
        if (h->interior()) {
            walkIndex(table, index, h->rightChild, KeyRange { previous, range.hi }, depth + 1, visited,
                      whole);
        }
        *whole = *whole && m_file.unaccounted(page, *h, used).empty();
    }

    PageFile& m_file;
    const std::vector<SalvageTable>& m_tables;
    std::vector<TableSalvage> m_out;
    std::vector<std::vector<Range>> m_damage;
    // What the indexes hold of each table's rows, in the order read: where one row is named twice,
    // the later entry's values hold.
    struct Indexed
    {
        qint64 rowid;
        const Record* key;
        const std::vector<int>* columns;
    };
    std::vector<std::vector<Indexed>> m_indexed;
    std::vector<QSet<qint64>> m_conflicts;
    QSet<int> m_indexWhole;
    std::vector<QSet<quint32>> m_treesTaken; // by table, the roots of the trees it took a leaf of
    std::map<quint32, std::vector<std::pair<int, Range>>> m_claims;
};

SalvageTable schemaTable()
{
    SalvageTable t;
    t.name = QStringLiteral("sqlite_master");
    t.columns = 5;
    t.valueReadable = [](int column, const RawValue& v) {
        switch (column) {
        case 3:
            return v.kind == RawValue::Integer || v.kind == RawValue::Null;
        case 4:
            return v.kind == RawValue::Text || v.kind == RawValue::Null;
        default:
            return v.kind == RawValue::Text;
        }
    };
    return t;
}

} // namespace

std::optional<std::vector<SchemaEntry>> readSchema(btree::PageFile& file)
{
    if (!file.valid() || !file.header(1)) {
        return std::nullopt;
    }
    const std::vector<SalvageTable> tables { schemaTable() };
    Salvager salvager(file, tables);
    salvager.readTree(0, 1);
    const std::vector<TableSalvage> read = salvager.finish();
    std::vector<SchemaEntry> schema;
    for (const auto& [rowid, record] : read[0].rows) {
        const Record& row = *record;
        SchemaEntry e;
        e.type = textOf(row[0]);
        e.name = textOf(row[1]);
        e.tableName = textOf(row[2]);
        const qint64 root = row[3].kind == RawValue::Integer ? row[3].integer : 0;
        e.root = root > 0 && root <= qint64(file.pageCount()) ? quint32(root) : 0;
        namesFromSql(textOf(row[4]), &e);
        schema.push_back(std::move(e));
    }
    return schema;
}

int matchingTables(const std::vector<SchemaEntry>& schema, const QStringList& names)
{
    int matches = 0;
    for (const QString& name : names) {
        matches += std::any_of(schema.begin(), schema.end(),
                               [&](const SchemaEntry& e) { return e.root != 0 && entryNamesTable(e, name); })
            ? 1
            : 0;
    }
    return matches;
}

std::vector<TableSalvage> salvageTables(btree::PageFile& file, const std::vector<SchemaEntry>& schema,
                                        const std::vector<SalvageTable>& tables)
{
    Salvager salvager(file, tables);
    for (int t = 0; t < int(tables.size()); ++t) {
        bool named = false;
        for (const SchemaEntry& e : schema) {
            if (entryNamesTable(e, tables[size_t(t)].name)) {
                named = true;
                if (e.root != 0) {
                    salvager.readTree(t, e.root);
                } else {
                    salvager.lostWhole(t);
                }
            }
        }
        if (!named) {
            salvager.lostWhole(t);
        }
        for (int i = 0; i < int(tables[size_t(t)].indexes.size()); ++i) {
            for (const SchemaEntry& e : schema) {
                if (e.root != 0
                    && entryNamesIndex(e, tables[size_t(t)].indexes[size_t(i)].name,
                                       tables[size_t(t)].name)) {
                    salvager.readIndex(t, i, e.root);
                }
            }
        }
    }
    return salvager.finish();
}

} // namespace dbimpl
