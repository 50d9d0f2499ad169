// The salvage of a damaged file's tables, step by step (each step in a unit of its own, salvagesteps.h).

#include "platform/db/salvagesteps.h"

namespace dbimpl {

namespace {

// The roots the entries give, each once, in the schema's order.
std::vector<quint32> rootsOf(const std::vector<const SchemaEntry*>& entries)
{
    std::vector<quint32> roots;
    for (const SchemaEntry* e : entries) {
        if (e->root != 0 && std::find(roots.begin(), roots.end(), e->root) == roots.end()) {
            roots.push_back(e->root);
        }
    }
    return roots;
}

} // namespace

std::vector<TableSalvage> salvageTables(CellReader& cells, const std::vector<SchemaEntry>& schema,
                                        const std::vector<SalvageTable>& tables,
                                        const std::vector<SalvageTable>& strangers)
{
    salvage::Evidence evidence(cells, tables, strangers);
    // Each table's trees and indexes, as the schema entries that name them give them.
    for (int t = 0; t < int(tables.size()); ++t) {
        const SalvageTable& table = tables[size_t(t)];
        const std::vector<const SchemaEntry*> entries = salvage::entriesOfTable(schema, table.name);
        const std::vector<quint32> roots = rootsOf(entries);
        if (roots.empty() || std::any_of(entries.begin(), entries.end(), [](const SchemaEntry* e) {
                return e->root == 0;
            })) {
            // An entry whose root cannot be read, or none at all: rows may be lost that nothing shows.
            evidence.of[size_t(t)].damage.push_back(salvage::Range {});
        }
        salvage::walkTable(evidence, t, roots);
        for (int i = 0; i < int(table.indexes.size()); ++i) {
            std::vector<const SchemaEntry*> indexEntries;
            for (const SchemaEntry& e : schema) {
                if (salvage::entryNamesIndex(e, table.indexes[size_t(i)].name, table.name)) {
                    indexEntries.push_back(&e);
                }
            }
            if (const std::vector<quint32> indexRoots = rootsOf(indexEntries); !indexRoots.empty()) {
                salvage::walkIndex(evidence, t, i, indexRoots);
            }
        }
    }
    salvage::settleLeaves(evidence);
    salvage::weighIndexes(evidence);
    salvage::judgeRows(evidence);
    salvage::countUnknownLosses(evidence);
    std::vector<TableSalvage> out;
    out.reserve(tables.size());
    for (salvage::TableEvidence& t : evidence.of) {
        out.push_back(std::move(t.out));
    }
    return out;
}

} // namespace dbimpl
