// Judging each table's rows by its own evidence: its trusted indexes, its unique keys and its counter.

#include "platform/db/salvagesteps.h"

namespace dbimpl::salvage {

namespace {

using btree::RawValue;
using btree::Record;

// A key's values in the index's order, compared as SQLite's index compares them.
using Key = Record;
struct KeyLess
{
    bool operator()(const Key& a, const Key& b) const { return btree::compareRecords(a, b) < 0; }
};

Key keyOf(const Record& row, const std::vector<int>& columns)
{
    Key key;
    for (const int column : columns) {
        key.push_back(row[size_t(column)]);
    }
    return key;
}

// One trusted index of a table, its entries by the rowid they name: an index may name one rowid under
// several keys, of which one damaged.
struct Witness
{
    const IndexReading* reading = nullptr;
    const std::vector<int>* columns = nullptr;
    std::multimap<qint64, const Record*> named;

    bool names(qint64 rowid) const { return named.count(rowid) != 0; }
    bool agrees(qint64 rowid, const Record& row) const
    {
        const auto [from, to] = named.equal_range(rowid);
        return std::any_of(from, to, [&](const auto& e) { return sameKey(row, *columns, *e.second); });
    }
    // It names the rowid under other keys only, or, read whole, does not name it.
    bool contradicts(qint64 rowid, const Record& row) const
    {
        return names(rowid) ? !agrees(rowid, row) : reading->whole;
    }
};

std::vector<Witness> witnessesOf(const Evidence& evidence, int table)
{
    std::vector<Witness> witnesses;
    for (const IndexReading& reading : evidence.indexes) {
        if (reading.table != table || !reading.trusted) {
            continue;
        }
        const SalvageTable::Index& index = evidence.tables[size_t(table)].indexes[size_t(reading.index)];
        Witness w { &reading, &index.columns, {} };
        for (const IndexEntry& e : reading.entries) {
            w.named.emplace(e.rowid, e.key);
        }
        witnesses.push_back(std::move(w));
    }
    return witnesses;
}

// Whether two values differ as one damaged byte makes them differ: texts of one length but for one
// byte, or numbers but for bits of one byte.
bool oneByteApart(const RawValue& a, const RawValue& b)
{
    if (a.kind != b.kind) {
        return false;
    }
    if (a.kind == RawValue::Integer) {
        const quint64 bits = quint64(a.integer) ^ quint64(b.integer);
        for (int shift = 0; shift < 64; shift += 8) {
            if ((bits & ~(quint64(0xFF) << shift)) == 0) {
                return true;
            }
        }
        return false;
    }
    if (a.kind != RawValue::Text && a.kind != RawValue::Blob) {
        return false;
    }
    if (a.bytes.size() != b.bytes.size()) {
        return false;
    }
    qsizetype differ = 0;
    for (qsizetype i = 0; i < a.bytes.size(); ++i) {
        differ += a.bytes[i] != b.bytes[i] ? 1 : 0;
    }
    return differ <= 1;
}

// Whether some trusted index names the rowid.
bool namedBy(const std::vector<Witness>& witnesses, qint64 rowid)
{
    return std::any_of(witnesses.begin(), witnesses.end(), [&](const Witness& w) { return w.names(rowid); });
}

// Whether every trusted index that names the rowid holds the row's key under it.
bool agreedBy(const std::vector<Witness>& witnesses, qint64 rowid, const Record& row)
{
    return std::all_of(witnesses.begin(), witnesses.end(),
                       [&](const Witness& w) { return !w.names(rowid) || w.agrees(rowid, row); });
}

// Whether an entry naming the row holds its key but for one damaged byte: the index is damaged there,
// not the row.
bool nearKey(const Witness& w, qint64 rowid, const Record& row)
{
    const auto [from, to] = w.named.equal_range(rowid);
    return std::any_of(from, to, [&](const auto& e) {
        qsizetype apart = 0;
        for (size_t k = 0; k < w.columns->size(); ++k) {
            const RawValue& v = row[size_t((*w.columns)[k])];
            if (!(v == (*e.second)[k])) {
                apart += oneByteApart(v, (*e.second)[k]) ? 1 : 2;
            }
        }
        return apart <= 1;
    });
}

// A kept row that a trusted index contradicts, that none agrees with and that can stand as another
// table's row is that table's, read through a damaged pointer or root: no row of this one. An entry
// one damaged byte away from the row's key is the index's damage.
void dropStrangeRows(const Evidence& evidence, int table, TableSalvage& out,
                     const std::vector<Witness>& witnesses)
{
    std::erase_if(out.rows, [&](const auto& row) {
        const auto& [rowid, record] = row;
        bool contradicted = false;
        for (const Witness& w : witnesses) {
            if (w.agrees(rowid, *record) || nearKey(w, rowid, *record)) {
                return false;
            }
            contradicted = contradicted || w.contradicts(rowid, *record);
        }
        return contradicted && fitsElsewhere(evidence, table, rowid, *record);
    });
}

// A row outside the place its tree gives its leaf is the table's where a trusted index names it under
// its key, or where no index can tell (none names it, none was read whole) and it fits no other table.
void takeStrays(const Evidence& evidence, int table, TableEvidence& t, const std::vector<Witness>& witnesses)
{
    for (const auto& [rowid, stray] : t.strays) {
        const Record& row = *stray;
        if (t.out.rows.count(rowid) != 0 || t.conflicts.contains(rowid)) {
            continue;
        }
        const bool named = namedBy(witnesses, rowid);
        const bool agreed = named && agreedBy(witnesses, rowid, row);
        if (agreed || (!named && !t.indexWhole && !fitsElsewhere(evidence, table, rowid, row))) {
            t.out.rows.emplace(rowid, &row);
        }
    }
}

// Why a row whose unique key the kept row holder holds too is not kept: its key's fields, with the
// values its record gives them.
QString sameKeyRefusal(const SalvageTable& shape, const std::vector<int>& columns, const Record& row,
                       qint64 holder)
{
    QStringList key;
    for (const int column : columns) {
        const RawValue& v = row[size_t(column)];
        const QString value = v.kind == RawValue::Text ? QString::fromUtf8(v.bytes)
            : v.kind == RawValue::Integer              ? QString::number(v.integer)
            : v.kind == RawValue::Real                 ? QString::number(v.real)
                                                       : QString();
        key << QStringLiteral("%1 %2").arg(shape.columnNames.value(column), value).trimmed();
    }
    key.removeAll(QString());
    return QStringLiteral("its %1 is that of row %2 too, which was kept")
        .arg(key.isEmpty() ? QStringLiteral("key") : key.join(QStringLiteral(", ")))
        .arg(holder);
}

// Two kept rows with one key of a unique index: the row a trusted reading of that index gives the key
// stays, else the first; each other is lost, with its values.
void holdUniqueKeys(const SalvageTable& shape, TableSalvage& out, const std::vector<Witness>& witnesses)
{
    for (const SalvageTable::Index& index : shape.indexes) {
        if (!index.unique) {
            continue;
        }
        std::map<Key, std::vector<qint64>, KeyLess> holders;
        for (const auto& [rowid, row] : out.rows) {
            Key key = keyOf(*row, index.columns);
            // SQLite lets rows whose key holds a Null share it.
            if (std::none_of(key.begin(), key.end(),
                             [](const RawValue& v) { return v.kind == RawValue::Null; })) {
                holders[std::move(key)].push_back(rowid);
            }
        }
        const Witness* witness = nullptr;
        for (const Witness& w : witnesses) {
            if (w.columns == &index.columns) {
                witness = &w;
            }
        }
        for (const auto& [key, rowids] : holders) {
            if (rowids.size() < 2) {
                continue;
            }
            qint64 holder = rowids.front();
            if (witness) {
                const auto given = std::find_if(rowids.begin(), rowids.end(), [&](qint64 rowid) {
                    return witness->agrees(rowid, *out.rows.at(rowid));
                });
                holder = given != rowids.end() ? *given : holder;
            }
            for (const qint64 rowid : rowids) {
                if (rowid != holder) {
                    out.lost[rowid] = TableSalvage::Lost { *out.rows.at(rowid),
                                                           sameKeyRefusal(shape, index.columns,
                                                                          *out.rows.at(rowid), holder),
                                                           {} };
                    out.rows.erase(rowid);
                }
            }
        }
    }
}

// A cell in its place that cannot stand as a row is a row of the table where a trusted index names its
// rowid, or where no index can tell and the rowid lies under the table's counter (or below a row the
// table has) and the cell fits no other table: kept when its identity reads (keptToCorrect), else
// lost. Elsewhere it may be damage only: its leaf may have lost a row.
void judgeRefused(const Evidence& evidence, int table, TableEvidence& t,
                  const std::vector<Witness>& witnesses)
{
    TableSalvage& out = t.out;
    const SalvageTable& shape = evidence.tables[size_t(table)];
    qint64 bound = 0;
    if (shape.highestPossible) {
        bound = *shape.highestPossible;
    } else {
        bound = out.rows.empty() ? 0 : out.rows.rbegin()->first;
        for (const Witness& w : witnesses) {
            bound = w.named.empty() ? bound : std::max(bound, w.named.rbegin()->first);
        }
    }
    const auto keepable = [&shape](const RefusedCell& cell) {
        return cell.lost.record && shape.keptToCorrect && shape.keptToCorrect(*cell.lost.record);
    };
    const auto keepOrLose = [&](qint64 rowid, RefusedCell& cell) {
        if (keepable(cell)) {
            out.rows.emplace(rowid, cell.record);
            out.toCorrect.insert(rowid);
        } else {
            out.lost[rowid] = std::move(cell.lost);
        }
    };
    // A table without index or counter has no evidence but its cells: a cell in its place whose
    // identity reads is the row another program wrote there, where its leaf holds whole rows of the
    // table or only the table's rules refuse its values; even where it would fit another table whole.
    const bool nothingElseTells = witnesses.empty() && !shape.highestPossible && shape.rowidAlias < 0;
    const auto onlyItsRulesRefuse = [&shape](const RefusedCell& cell) {
        for (int col = 0; col < shape.columns; ++col) {
            if (!shape.valueReadable(col, (*cell.lost.record)[size_t(col)])) {
                return false;
            }
        }
        return true;
    };
    const auto leafHoldsRows = [&out](const Range& range) {
        for (auto it = range.lo ? out.rows.upper_bound(*range.lo) : out.rows.begin();
             it != out.rows.end() && range.holds(it->first); ++it) {
            if (out.toCorrect.count(it->first) == 0) {
                return true;
            }
        }
        return false;
    };
    const auto itsOwnCell = [&](const RefusedCell& cell) {
        return nothingElseTells && keepable(cell) && (leafHoldsRows(cell.range) || onlyItsRulesRefuse(cell));
    };
    for (auto& [rowid, cell] : t.refused) {
        if (out.rows.count(rowid) != 0 || out.lost.count(rowid) != 0) {
            continue;
        }
        if (namedBy(witnesses, rowid)) {
            // Its values are told only where the index holds them too: else the cell is another's.
            if (!cell.lost.record || !agreedBy(witnesses, rowid, *cell.lost.record)) {
                cell.lost.record.reset();
                cell.lost.refusal.clear();
            }
            keepOrLose(rowid, cell);
        } else if (t.indexWhole) {
            continue; // an index that names every row of the table does not name it
        } else if (rowid <= 0 || (rowid > bound && !itsOwnCell(cell))
                   || (cell.record && !itsOwnCell(cell)
                       && fitsElsewhere(evidence, table, rowid, *cell.record))) {
            t.damage.push_back(cell.range.withoutRow());
        } else {
            keepOrLose(rowid, cell);
        }
    }
}

// Each row a trusted index names that is not kept is lost, with what the index holds of it; but an
// entry whose key is that of a kept row the index names nowhere else is that row's, under a damaged
// rowid.
void addIndexedLosses(TableSalvage& out, const std::vector<Witness>& witnesses)
{
    for (const Witness& w : witnesses) {
        const bool anyLost = std::any_of(w.named.begin(), w.named.end(),
                                         [&](const auto& e) { return out.rows.count(e.first) == 0; });
        if (!anyLost) {
            continue;
        }
        std::multimap<Key, qint64, KeyLess> unnamed; // kept rows the index names nowhere
        for (const auto& [rowid, row] : out.rows) {
            if (!w.names(rowid)) {
                unnamed.emplace(keyOf(*row, *w.columns), rowid);
            }
        }
        for (const auto& [rowid, key] : w.named) {
            if (out.rows.count(rowid) != 0) {
                continue;
            }
            const Key k(key->begin(), key->end() - 1);
            const auto [from, to] = unnamed.equal_range(k);
            if (std::any_of(from, to, [&](const auto& kept) {
                    return sameKey(*out.rows.at(kept.second), *w.columns, *key);
                })) {
                continue;
            }
            auto& known = out.lost[rowid].indexed;
            for (size_t c = 0; c < w.columns->size(); ++c) {
                known[(*w.columns)[c]] = (*key)[c];
            }
        }
    }
}

} // namespace

void judgeRows(Evidence& evidence)
{
    for (int table = 0; table < int(evidence.of.size()); ++table) {
        TableEvidence& t = evidence.of[size_t(table)];
        const std::vector<Witness> witnesses = witnessesOf(evidence, table);
        t.indexWhole = std::any_of(witnesses.begin(), witnesses.end(),
                                   [](const Witness& w) { return w.reading->whole; });
        dropStrangeRows(evidence, table, t.out, witnesses);
        takeStrays(evidence, table, t, witnesses);
        holdUniqueKeys(evidence.tables[size_t(table)], t.out, witnesses);
        judgeRefused(evidence, table, t, witnesses);
        addIndexedLosses(t.out, witnesses);
        std::erase_if(t.out.lost, [&](const auto& lost) { return t.out.rows.count(lost.first) != 0; });
    }
}

} // namespace dbimpl::salvage
