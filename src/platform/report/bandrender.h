#pragma once

// A band of a definition made into the items it prints: its cells' texts evaluated, measured and
// set in their places, and its rules drawn, from the band's own top. Internal to the report layout.

#include "platform/report/definition.h"
#include "platform/report/document.h"
#include "platform/report/expression.h"
#include "platform/report/textmeasure.h"

#include <QFont>

#include <vector>

namespace report {

// The room a rule keeps from the cells beside it.
inline constexpr double RuleGap = 2 * UnitsPerPoint;

// A band evaluated and measured, ready to be placed.
struct RenderedBand
{
    double height = 0;
    std::vector<PageItem> items; // y from the band's top
    bool keep = false;
    bool hasMarkers = false;
    int repeatIndex = -1; // its place among the headings printed again, when it is one
};

class BandRenderer
{
public:
    // Values come from the context as it stands at each render; fonts go into the list.
    BandRenderer(const ReportDefinition& def, const EvalContext& context, std::vector<QFont>& fonts);

    RenderedBand render(const Band& band);
    // The line of the band rendered last, for a fault found in what it printed.
    int bandLine() const { return m_bandLine; }

private:
    Value evaluate(const Expr& e, const Band& band) const;

    const ReportDefinition& m_def;
    const EvalContext& m_context;
    TextMeasure m_text;
    long long m_printed = 0; // every band, cell and rule taken up, printed or not, against MaxLayoutItems
    int m_bandLine = 0;
};

} // namespace report
