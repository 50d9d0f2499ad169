// The claim vote: a leaf that several trees reach goes to the table whose rows it fits best.

#include "platform/db/salvagesteps.h"

namespace dbimpl::salvage {

namespace {

// The same range can be recorded more than once for a table: each conflict and each stray or
// damaged leaf adds it again.
void damage(Evidence& evidence, int table, const Range& range)
{
    evidence.of[size_t(table)].damage.push_back(range);
}

// A leaf's rows join their table's: a rowid read twice with two different rows keeps neither.
void take(Evidence& evidence, int table, const Range& range, LeafReading leaf)
{
    TableEvidence& t = evidence.of[size_t(table)];
    TableSalvage& out = t.out;
    for (const auto& [rowid, record] : leaf.kept) {
        // A rowid once in conflict stays out, even when a later leaf brings a row equal to one of
        // the two.
        if (t.conflicts.contains(rowid)) {
            continue;
        }
        const auto there = out.rows.find(rowid);
        if (there == out.rows.end()) {
            out.rows.emplace(rowid, record);
        } else if (*there->second != *record) {
            t.conflicts.insert(rowid);
            // Only the row kept first goes to lost with its reason; the second row read is
            // dropped.
            out.lost[rowid] = TableSalvage::Lost { *there->second,
                                                   QStringLiteral("two different rows under one number"),
                                                   {} };
            out.rows.erase(there);
            damage(evidence, table, range);
        }
    }
    for (auto& [rowid, cell] : leaf.refused) {
        t.refused.insert_or_assign(rowid, std::move(cell));
    }
    t.strays.insert(leaf.strays.begin(), leaf.strays.end());
    t.contested.insert(leaf.contested.begin(), leaf.contested.end());
    t.placeAside.insert(leaf.placeAside.begin(), leaf.placeAside.end());
    if (!leaf.strays.empty()) {
        damage(evidence, table, range.withoutRow()); // what the leaf should hold lies elsewhere, if anywhere
    }
    // A tree counts as taken once its leaf gave anything, even only refused cells or strays.
    if (!leaf.kept.empty() || !leaf.refused.empty() || !leaf.strays.empty()) {
        t.treesTaken.insert(range.tree);
    }
    if (leaf.damaged) {
        damage(evidence, table, range.withoutRow());
    }
}

} // namespace

void settleLeaves(Evidence& evidence)
{
    for (auto& [page, claims] : evidence.claims) {
        const std::optional<btree::PageHeader> h = evidence.cells.file().header(page);
        struct Reading
        {
            int table;
            Range range;
            LeafReading leaf;
        };
        std::vector<Reading> readings;
        // Two claims of one table on a page: the same tree read twice is skipped; otherwise the
        // reading with more kept rows stays, a tie keeps the first, and the other range is damage.
        for (const auto& [table, range] : claims) {
            auto same = std::find_if(readings.begin(), readings.end(),
                                     [&](const Reading& r) { return r.table == table; });
            if (same != readings.end() && same->range.sameAs(range)) {
                continue; // two entries of the schema name one tree
            }
            LeafReading leaf = readLeaf(evidence.cells, page, *h, evidence.tables[size_t(table)], range);
            if (same == readings.end()) {
                readings.push_back({ table, range, std::move(leaf) });
            } else if (leaf.kept.size() > same->leaf.kept.size()) {
                damage(evidence, table, same->range);
                *same = { table, range, std::move(leaf) };
            } else {
                damage(evidence, table, range);
            }
        }
        // Only a strictly largest count of kept rows wins. Kept counts 3, 5, 5 end with a tie and
        // give every reading as damage; 5, 5, 7 pick the third. A lone reading is taken even with
        // no rows kept.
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
                take(evidence, readings[i].table, readings[i].range, std::move(readings[i].leaf));
            } else {
                damage(evidence, readings[i].table, readings[i].range);
            }
        }
    }
}

} // namespace dbimpl::salvage
