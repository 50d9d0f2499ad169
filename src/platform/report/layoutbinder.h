#pragma once

// Where each expression of a definition reads from, fixed once before its layout starts: fields
// bound to their tables' columns, and every total given the scope whose rows it adds up. Internal
// to the report layout.

#include "platform/report/definition.h"
#include "platform/report/reportdata.h"

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace report {

// The scope of the whole report: the report footer's totals add up every row.
inline constexpr int ReportScope = 0;

// A total of the definition: the scope it adds up in and the table whose rows it follows.
struct Slot
{
    int scope = 0;
    int table = -1;
    Aggregate fn = Aggregate::Sum;
    const Expr* arg = nullptr;
    int line = 0;
};

class Binder
{
public:
    Binder(const ReportDefinition& def, const std::vector<ReportTable>& tables);

    // Binds every band and section of the definition; a name it gets wrong fails it.
    void bindAll(ReportDefinition& def);

    std::vector<Slot> aggSlots;
    int scopeCount = 1;
    QHash<const Section*, int> sectionScopes;
    QHash<const Group*, int> groupScopes;

private:
    void bindSection(Section& s, const std::vector<int>& outer);
    void bindBand(Band* band, const std::vector<int>& chain, int scope,
                  const std::vector<std::pair<int, int>>& below);
    int resolve(const QString& field, const std::vector<int>& chain) const;
    void bindField(Expr& e, const std::vector<int>& chain, int line) const;
    void bindExpr(Expr& e, const std::vector<int>& chain, int scope,
                  const std::vector<std::pair<int, int>>& below, int line);
    void bindAggregate(Expr& e, const std::vector<int>& chain, int scope,
                       const std::vector<std::pair<int, int>>& below, int line);

    const ReportDefinition& m_def;
    const std::vector<ReportTable>& m_tables;
};

} // namespace report
