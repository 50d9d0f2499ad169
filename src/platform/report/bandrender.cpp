/*
 * Turns one band of a report definition into a RenderedBand: text items and rule strokes placed
 * with y measured from the band's top, plus the height the band takes. Each render evaluates the
 * band's, cells' and rules' conditions and values against the context as it stands at that call,
 * so the caller must set the context to the right row first. Text is measured, wrapped and shrunk
 * through the TextMeasure member. A running count kept across calls stops the layout once
 * MaxLayoutItems is passed.
 */
#include "platform/report/bandrender.h"

#include "platform/report/layoutfault.h"
#include "platform/report/reportformat.h"

#include <algorithm>

namespace report {

BandRenderer::BandRenderer(const ReportDefinition& def, const EvalContext& context, std::vector<QFont>& fonts)
    : m_def(def)
    , m_context(context)
    , m_text(def, fonts)
{
}

Value BandRenderer::evaluate(const Expr& e, const Band& band) const
{
    return evaluateAt(m_def, e, m_context, band.line);
}

RenderedBand BandRenderer::render(const Band& band)
{
    m_bandLine = band.line;
    // This count is taken before any condition is tested, so hidden bands, cells and rules also
    // use up the budget, and it never resets between renders.
    m_printed += 1 + static_cast<long long>(band.cells.size() + band.rules.size());
    if (m_printed > MaxLayoutItems) {
        failAt(m_def, band.line,
               QStringLiteral("the report would lay out more than %1 bands, cells and rules")
                   .arg(MaxLayoutItems));
    }
    RenderedBand rb;
    rb.keep = band.keep;
    // A band whose condition is false yields no items and a height of 0.
    if (band.when && !truthOf(evaluate(*band.when, band))) {
        return rb;
    }
    // Finds the deepest space any shown rule needs on one side. A double rule is two strokes of
    // its weight, with the second starting 2.5 weights down, so it spans 3.5 weights. For example,
    // a double rule of weight 1 needs 3.5 + RuleGap.
    auto ruleSpace = [&](bool top) {
        double space = 0;
        for (const Rule& r : band.rules) {
            if (r.atTop == top && (!r.when || truthOf(evaluate(*r.when, band)))) {
                space = std::max(space, (r.isDouble ? 3.5 : 1.0) * r.weight + RuleGap);
            }
        }
        return space;
    };
    const double topSpace = ruleSpace(true);
    const double bottomSpace = ruleSpace(false);
    const double contentTop = band.spaceBefore + topSpace;
    std::vector<double> rowHeights;
    std::vector<int> rowOf;
    std::vector<double> dropOf; // a shrunk text's way down to the baseline of its line
    for (const Cell& c : band.cells) {
        if (c.when && !truthOf(evaluate(*c.when, band))) {
            continue;
        }
        const Value v = evaluate(*c.value, band);
        QString text = formatValue(v, c.format, c.blankZero);
        int font = m_text.fontIndex(c);
        const QFontMetricsF& fm = m_text.metrics(font);
        double height = fm.lineSpacing();
        int flags = int(c.align) | Qt::AlignTop | Qt::TextDontClip;
        QRectF rect(m_def.margins.left() + c.left, 0, c.width, height);
        // A right-aligned signed amount that does not end in ')' is pulled in by the width of ')',
        // so its digits line up with those of a figure that does.
        if (isSignedAmount(c.format) && v.kind() != Value::Kind::Text && (c.align & Qt::AlignRight)
            && !text.isEmpty() && !text.endsWith(QLatin1Char(')'))) {
            rect.setRight(rect.right() - m_text.widthOf(font, QStringLiteral(")")));
        }
        // A text that fits even in the font's widest glyphs needs no measuring.
        const bool surelyFits = double(text.size()) * m_text.maxWidth(font) <= rect.width();
        // Wrapping is tried only when the text holds a line break or measures wider than the cell,
        // and the cell then grows to the wrapped height.
        if (c.wrap && !surelyFits
            && (text.contains(QLatin1Char('\n')) || m_text.widthOf(font, text) > rect.width())) {
            const Wrapped w = m_text.wrapped(font, rect.width(), flags, text);
            flags = w.flags;
            height = std::max(height, w.height);
            rect.setHeight(height);
        } else {
            flags |= Qt::TextSingleLine;
            if (!surelyFits && m_text.widthOf(font, text) > rect.width()) {
                // Smaller, on the line's baseline, rather than over the next cell.
                const double ascent = fm.ascent(); // fm goes with the fonts made for shrinking
                const int smaller = m_text.shrunkFont(c, font, text, rect.width());
                // Lowering the rect by the difference of ascents keeps the baselines level. An
                // ascent of 10 shrunk to 8 starts the text 2 lower, and this drop is saved in
                // dropOf for the stacking below.
                rect.setTop(ascent - m_text.metrics(smaller).ascent());
                font = smaller;
            }
        }
        if (text.contains(PageMarker) || text.contains(PagesMarker)) {
            rb.hasMarkers = true;
        }
        if (rowHeights.size() <= size_t(c.row)) {
            rowHeights.resize(size_t(c.row) + 1, 0.0);
        }
        rowHeights[size_t(c.row)] = std::max(rowHeights[size_t(c.row)], height);
        rowOf.push_back(c.row);
        dropOf.push_back(rect.top());
        rb.items.push_back({ rect, std::move(text), font, flags });
    }
    // A cell of a later row starts below the cells of earlier rows that stand above it, so each
    // column flows on its own: a name's second line is not pushed down by a long file name.
    double cellsHeight = 0;
    // rowOf and dropOf are indexed like rb.items, which holds only cells at this point, so rules
    // take no part in the stacking.
    const int rows = int(rowHeights.size());
    for (int r = 0; r < rows; ++r) {
        for (size_t i = 0; i < rb.items.size(); ++i) {
            if (rowOf[i] != r) {
                continue;
            }
            QRectF& rect = rb.items[i].rect;
            double top = contentTop;
            for (size_t j = 0; j < rb.items.size(); ++j) {
                const QRectF& above = rb.items[j].rect;
                // Only cells of earlier rows that overlap this one across the page push it down,
                // and rows are handled in order, so those cells are already placed. For example, a
                // row-0 cell spanning 0–100 that wraps to 24 high puts a row-1 cell spanning
                // 50–150 at contentTop + 24, while a row-1 cell spanning 200–300 stays at
                // contentTop.
                if (rowOf[j] < r && above.left() < rect.right() && rect.left() < above.right()) {
                    top = std::max(top, above.bottom());
                }
            }
            rect.moveTop(top + dropOf[i]);
            cellsHeight = std::max(cellsHeight, rect.bottom() - contentTop);
        }
    }
    const double contentHeight = std::max(band.minHeight, cellsHeight);
    for (const Rule& r : band.rules) {
        if (r.when && !truthOf(evaluate(*r.when, band))) {
            continue;
        }
        // Top rules sit just below spaceBefore, in the space ruleSpace(true) reserved, and bottom
        // rules sit RuleGap below the content.
        const double y = r.atTop ? band.spaceBefore : contentTop + contentHeight + RuleGap;
        const double x = m_def.margins.left() + r.left;
        rb.items.push_back({ QRectF(x, y, r.width, r.weight), QString(), -1, 0 });
        if (r.isDouble) {
            rb.items.push_back({ QRectF(x, y + 2.5 * r.weight, r.width, r.weight), QString(), -1, 0 });
        }
    }
    rb.height = contentTop + contentHeight + bottomSpace + band.spaceAfter;
    return rb;
}

} // namespace report
