/*
 * Walks a definition once before layout and writes into it where each expression reads: fields get
 * table and column indexes, and totals get a scope number and a Slot in aggSlots. Sections are
 * bound recursively. Each carries a chain of tables, innermost first, that decides what a bare
 * field name means. It also carries a list of the tables below it with their depths, which its
 * totals add up over. Any wrong name stops the walk through failAt.
 */
#include "platform/report/layoutbinder.h"

#include "platform/report/layoutfault.h"

#include <algorithm>

namespace report {

namespace {

// The tables a scope's rows come from, with how deep each lies.
void collect(const Section& s, int depth, std::vector<std::pair<int, int>>& out)
{
    out.emplace_back(s.table, depth);
    for (const auto& c : s.children) {
        collect(*c, depth + 1, out);
    }
}

} // namespace

Binder::Binder(const ReportDefinition& def, const std::vector<ReportTable>& tables)
    : m_def(def)
    , m_tables(tables)
{
}

void Binder::bindAll(ReportDefinition& def)
{
    std::vector<std::pair<int, int>> everything;
    for (const auto& s : def.sections) {
        collect(*s, 1, everything);
    }
    // The page bands and the report header get no chain and scope -1, so their bare fields resolve
    // against any declared table and a total in them fails.
    bindBand(def.pageHeader.get(), {}, -1, {});
    bindBand(def.pageFooter.get(), {}, -1, {});
    bindBand(def.reportHeader.get(), {}, -1, {});
    bindBand(def.reportFooter.get(), {}, ReportScope, everything);
    for (auto& s : def.sections) {
        bindSection(*s, {});
    }
}

void Binder::bindSection(Section& s, const std::vector<int>& outer)
{
    // Innermost table first, then the enclosing ones: a section under B, itself under A, gets the
    // chain [self, B, A].
    std::vector<int> chain { s.table };
    chain.insert(chain.end(), outer.begin(), outer.end());
    const ReportTable& table = m_tables[size_t(s.table)];
    for (Link& link : s.links) {
        // The linked field must be a column of this section's table, while the parent side is
        // bound against the outer chain only, without this section's table.
        link.column = table.columnIndex(link.field);
        if (link.column < 0) {
            failAt(m_def, s.line,
                   QStringLiteral("the table '%1' has no field [%2]").arg(table.name, link.field));
        }
        bindExpr(*link.parentValue, outer, -1, {}, s.line);
    }
    if (s.where) {
        bindExpr(*s.where, chain, -1, {}, s.line);
    }
    for (SortKey& k : s.sort) {
        bindExpr(*k.expr, chain, -1, {}, s.line);
    }
    std::vector<std::pair<int, int>> below;
    collect(s, 1, below);
    // Scope numbers start at 1 because 0 is ReportScope. The section takes its number before its
    // groups, so a first top-level section with two groups gets 1, its group footers 2 and 3, and
    // its first child section 4.
    const int scope = scopeCount++;
    // The header gets scope -1, so a total in it fails. The detail and footer total over this
    // section and every section nested below it.
    bindBand(s.header.get(), chain, -1, {});
    bindBand(s.detail.get(), chain, scope, below);
    bindBand(s.footer.get(), chain, scope, below);
    bindBand(s.empty.get(), outer, -1, {});
    for (Group& g : s.groups) {
        bindExpr(*g.key.expr, chain, -1, {}, s.line);
        bindBand(g.header.get(), chain, -1, {});
        groupScopes[&g] = scopeCount;
        bindBand(g.footer.get(), chain, scopeCount++, below);
    }
    sectionScopes[&s] = scope;
    for (auto& c : s.children) {
        bindSection(*c, chain);
    }
}

void Binder::bindBand(Band* band, const std::vector<int>& chain, int scope,
                      const std::vector<std::pair<int, int>>& below)
{
    if (!band) {
        return;
    }
    // The band's own condition is bound without a scope, so a total in it fails even in a footer.
    // Cells and rules take the band's scope.
    if (band->when) {
        bindExpr(*band->when, chain, -1, {}, band->line);
    }
    for (Cell& c : band->cells) {
        bindExpr(*c.value, chain, scope, below, c.line);
        if (c.when) {
            bindExpr(*c.when, chain, scope, below, c.line);
        }
    }
    for (Rule& r : band->rules) {
        if (r.when) {
            bindExpr(*r.when, chain, scope, below, r.line);
        }
    }
}

int Binder::resolve(const QString& field, const std::vector<int>& chain) const
{
    // The chain's tables come first, innermost first, so a name shared by a section and its parent
    // means the section's column. Failing that, the first declared table with the column is taken,
    // whatever section it belongs to.
    for (int t : chain) {
        if (m_tables[size_t(t)].columnIndex(field) >= 0) {
            return t;
        }
    }
    for (size_t t = 0; t < m_tables.size(); ++t) {
        if (m_tables[t].columnIndex(field) >= 0) {
            return int(t);
        }
    }
    return -1;
}

void Binder::bindField(Expr& e, const std::vector<int>& chain, int line) const
{
    if (!e.alias.isEmpty()) {
        e.table = m_def.tableIndex(e.alias);
        if (e.table < 0) {
            failAt(m_def, line, QStringLiteral("no table '%1' is declared").arg(e.alias));
        }
    } else {
        e.table = resolve(e.name, chain);
        if (e.table < 0) {
            failAt(m_def, line, QStringLiteral("no table has the field [%1]").arg(e.name));
        }
    }
    e.column = m_tables[size_t(e.table)].columnIndex(e.name);
    if (e.column < 0) {
        failAt(
            m_def, line,
            QStringLiteral("the table '%1' has no field [%2]").arg(m_tables[size_t(e.table)].name, e.name));
    }
}

void Binder::bindExpr(Expr& e, const std::vector<int>& chain, int scope,
                      const std::vector<std::pair<int, int>>& below, int line)
{
    switch (e.kind) {
    case Expr::Kind::Field:
        bindField(e, chain, line);
        return;
    case Expr::Kind::Aggregate:
        bindAggregate(e, chain, scope, below, line);
        return;
    case Expr::Kind::Call:
        // args[0] names the table, and args[1] and args[3] are bound with a chain of that table
        // only. resolve can still fall back to other tables, so the check below rejects fields
        // found elsewhere or aliased to another table. args[2] is bound in the caller's context.
        if (e.name == QLatin1String("lookup")) {
            e.table = m_def.tableIndex(e.args[0]->name);
            if (e.table < 0) {
                failAt(m_def, line, QStringLiteral("no table '%1' is declared").arg(e.args[0]->name));
            }
            const std::vector<int> own { e.table };
            bindField(*e.args[1], own, line);
            bindField(*e.args[3], own, line);
            if (e.args[1]->table != e.table || e.args[3]->table != e.table) {
                failAt(m_def, line, QStringLiteral("lookup() reads fields of its own table"));
            }
            bindExpr(*e.args[2], chain, scope, below, line);
            return;
        }
        break;
    case Expr::Kind::Name:
        failAt(m_def, line, QStringLiteral("'%1' is no value; fields are written [%1]").arg(e.name));
    default:
        break;
    }
    for (auto& a : e.args) {
        bindExpr(*a, chain, scope, below, line);
    }
}

void Binder::bindAggregate(Expr& e, const std::vector<int>& chain, int scope,
                           const std::vector<std::pair<int, int>>& below, int line)
{
    if (scope < 0) {
        failAt(m_def, line,
               QStringLiteral("%1() adds up rows not yet read: totals belong in footers").arg(e.name));
    }
    int depthOf = -1;
    Slot slot;
    slot.line = line;
    slot.scope = scope;
    slot.fn = e.aggregateFn;
    if (e.aggregateFn == Aggregate::Count) {
        slot.table = m_def.tableIndex(e.args[0]->name);
        if (slot.table < 0) {
            failAt(m_def, line, QStringLiteral("no table '%1' is declared").arg(e.args[0]->name));
        }
    } else {
        // Plain fields of an aggregate are read from the deepest table under the scope.
        std::vector<int> deepestFirst;
        // For the footer of a top-level Orders section (depth 1) with a child Lines (depth 2), the
        // tables are tried as [Lines, Orders, Orders], so a bare [Amount] binds to Lines if Lines
        // has that column.
        std::vector<std::pair<int, int>> sorted = below;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        for (const auto& [t, d] : sorted) {
            deepestFirst.push_back(t);
        }
        deepestFirst.insert(deepestFirst.end(), chain.begin(), chain.end());
        bindExpr(*e.args[0], deepestFirst, -1, {}, line);
        // The slot follows the deepest table below the scope that any field of the argument reads,
        // so an argument mixing an Orders field with a Lines field follows Lines.
        e.args[0]->visit([&](Expr& n) {
            if (n.kind == Expr::Kind::Field) {
                for (const auto& [t, d] : below) {
                    if (t == n.table && d > depthOf) {
                        depthOf = d;
                        slot.table = t;
                    }
                }
            }
        });
        slot.arg = e.args[0].get();
    }
    const bool inScope
        = std::any_of(below.begin(), below.end(), [&](const auto& p) { return p.first == slot.table; });
    // An argument reading only tables outside the scope, such as an enclosing section's, leaves
    // table at -1 and fails here, as does count() of a table not below the band.
    if (slot.table < 0 || !inScope) {
        failAt(m_def, line,
               QStringLiteral("%1() needs a field of a table whose rows this band follows").arg(e.name));
    }
    e.slot = int(aggSlots.size());
    e.aggregateTable = slot.table;
    aggSlots.push_back(slot);
}

} // namespace report
