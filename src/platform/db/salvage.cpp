// The salvage of a damaged file's tables, step by step (each step in a unit of its own, salvagesteps.h).

#include "platform/db/salvagesteps.h"

namespace dbimpl {

std::vector<TableSalvage> salvageTables(CellReader& cells, const std::vector<SchemaEntry>& schema,
                                        const std::vector<SalvageTable>& tables)
{
    salvage::Evidence evidence(cells, tables);
    // Each table's trees, as every schema entry that names it gives them.
    for (int t = 0; t < int(tables.size()); ++t) {
        bool named = false;
        for (const SchemaEntry& e : schema) {
            if (salvage::entryNamesTable(e, tables[size_t(t)].name)) {
                named = true;
                if (e.root != 0) {
                    salvage::walkTable(evidence, t, e.root);
                } else {
                    evidence.of[size_t(t)].damage.push_back(salvage::Range {});
                }
            }
        }
        if (!named) {
            // No entry of the schema names it: none of its rows can be found.
            evidence.of[size_t(t)].damage.push_back(salvage::Range {});
        }
        for (int i = 0; i < int(tables[size_t(t)].indexes.size()); ++i) {
            for (const SchemaEntry& e : schema) {
                if (e.root != 0
                    && salvage::entryNamesIndex(e, tables[size_t(t)].indexes[size_t(i)].name,
                                                tables[size_t(t)].name)) {
                    salvage::walkIndex(evidence, t, i, e.root);
                }
            }
        }
    }
    salvage::settleLeaves(evidence);
    salvage::addIndexedLosses(evidence);
    salvage::countUnknownLosses(evidence);
    std::vector<TableSalvage> out;
    out.reserve(tables.size());
    for (salvage::TableEvidence& t : evidence.of) {
        out.push_back(std::move(t.out));
    }
    return out;
}

} // namespace dbimpl
