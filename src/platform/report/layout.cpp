#include "platform/report/layout.h"

#include "platform/db/lqerror.h"

#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace report {

namespace {

constexpr int ReportScope = 0;
constexpr double RuleGap = 2 * UnitsPerPoint;

[[noreturn]] void failAt(const ReportDefinition& def, int line, const QString& message)
{
    throwError(ReportFileError,
               QStringLiteral("Report definition %1, line %2: %3.").arg(def.fileName).arg(line).arg(message));
}

// A text broken into lines in a cell: the flags it is drawn with and its height.
struct Wrapped
{
    int flags = 0;
    double height = 0;
};

struct WrapKey
{
    int font = 0;
    double width = 0;
    int flags = 0;
    QString text;
    bool operator==(const WrapKey&) const = default;
};

size_t qHash(const WrapKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.width, key.flags, key.text);
}

// The measured texts kept, in characters: a few long texts repeat on every row; a report whose
// texts all differ must not keep a copy of each.
constexpr qsizetype MaxMeasuredCharsKept = 8'000'000;

// A value as a key of the row indexes: equal as the data files compare, text without regard to case.
QString keyOf(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        return QStringLiteral("\x01");
    case Value::Kind::Text:
        return QLatin1Char('t') + v.toString().toCaseFolded();
    case Value::Kind::Date:
        return QLatin1Char('d') + v.toString();
    case Value::Kind::Integer:
    case Value::Kind::Boolean:
        return QLatin1Char('n') + QString::number(v.toInt64());
    case Value::Kind::Currency:
    case Value::Kind::Real: {
        const double d = v.toDouble();
        const double whole = std::trunc(d);
        // Whole numbers key alike whatever their type, so a Long links to a Double of equal value.
        return whole == d && std::abs(d) < 9.0e15 ? QLatin1Char('n') + QString::number(qint64(whole))
                                                  : QLatin1Char('n') + QString::number(d, 'g', 17);
    }
    }
    return QString();
}

struct Slot
{
    int scope = 0;
    int table = -1;
    Aggregate fn = Aggregate::Sum;
    const Expr* arg = nullptr;
    int line = 0;
};

struct Accumulator
{
    Value value;
    long long count = 0;
};

// Where each expression reads from, fixed once before the layout starts.
class Binder
{
public:
    Binder(const ReportDefinition& def, const std::vector<ReportTable>& tables)
        : m_def(def)
        , m_tables(tables)
    {
    }

    std::vector<Slot> aggSlots;
    int scopeCount = 1;

    void bindAll(ReportDefinition& def)
    {
        std::vector<std::pair<int, int>> everything;
        for (const auto& s : def.sections) {
            collect(*s, 1, everything);
        }
        bindBand(def.pageHeader.get(), {}, -1, {});
        bindBand(def.pageFooter.get(), {}, -1, {});
        bindBand(def.reportHeader.get(), {}, -1, {});
        bindBand(def.reportFooter.get(), {}, ReportScope, everything);
        for (auto& s : def.sections) {
            bindSection(*s, {});
        }
    }

private:
    // The tables a scope's rows come from, with how deep each lies.
    static void collect(const Section& s, int depth, std::vector<std::pair<int, int>>& out)
    {
        out.emplace_back(s.table, depth);
        for (const auto& c : s.children) {
            collect(*c, depth + 1, out);
        }
    }

    void bindSection(Section& s, const std::vector<int>& outer)
    {
        std::vector<int> chain { s.table };
        chain.insert(chain.end(), outer.begin(), outer.end());
        const ReportTable& table = m_tables[size_t(s.table)];
        for (Link& link : s.links) {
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
        const int scope = scopeCount++;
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

    void bindBand(Band* band, const std::vector<int>& chain, int scope,
                  const std::vector<std::pair<int, int>>& below)
    {
        if (!band) {
            return;
        }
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

    int resolve(const QString& field, const std::vector<int>& chain) const
    {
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

    void bindField(Expr& e, const std::vector<int>& chain, int line) const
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
            failAt(m_def, line,
                   QStringLiteral("the table '%1' has no field [%2]")
                       .arg(m_tables[size_t(e.table)].name, e.name));
        }
    }

    void bindExpr(Expr& e, const std::vector<int>& chain, int scope,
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

    void bindAggregate(Expr& e, const std::vector<int>& chain, int scope,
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
            std::vector<std::pair<int, int>> sorted = below;
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const auto& a, const auto& b) { return a.second > b.second; });
            for (const auto& [t, d] : sorted) {
                deepestFirst.push_back(t);
            }
            deepestFirst.insert(deepestFirst.end(), chain.begin(), chain.end());
            bindExpr(*e.args[0], deepestFirst, -1, {}, line);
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
        if (slot.table < 0 || !inScope) {
            failAt(m_def, line,
                   QStringLiteral("%1() needs a field of a table whose rows this band follows").arg(e.name));
        }
        e.slot = int(aggSlots.size());
        e.aggregateTable = slot.table;
        aggSlots.push_back(slot);
    }

public:
    QHash<const Section*, int> sectionScopes;
    QHash<const Group*, int> groupScopes;

private:
    const ReportDefinition& m_def;
    int m_pageLimit = 0;
    const std::vector<ReportTable>& m_tables;
};

// A band evaluated and measured, ready to be placed.
struct RenderedBand
{
    double height = 0;
    std::vector<PageItem> items; // y from the band's top
    bool keep = false;
    bool hasMarkers = false;
    int repeatIndex = -1; // its place among the headings printed again, when it is one
};

class Layout : public EvalContext
{
public:
    Layout(const ReportDefinition& def, const std::vector<ReportTable>& tables, const QDate& runDate,
           Binder& binder, int pageLimit)
        : m_def(def)
        , m_pageLimit(pageLimit)
        , m_tables(tables)
        , m_today(runDate)
        , m_binder(binder)
        , m_current(tables.size(), -1)
        , m_acc(binder.aggSlots.size())
        , m_slotsByScope(size_t(binder.scopeCount))
    {
        for (size_t i = 0; i < binder.aggSlots.size(); ++i) {
            m_slotsByScope[size_t(binder.aggSlots[i].scope)].push_back(int(i));
        }
        m_doc.title = def.title;
        m_doc.pageSize = def.pageSize;
    }

    ReportDocument run()
    {
        m_activeScopes.push_back(ReportScope);
        if (m_def.pageFooter) {
            m_footerHeight = render(*m_def.pageFooter).height;
        }
        m_bodyBottom = m_def.pageSize.height() - m_def.margins.bottom() - m_footerHeight;
        // The last row of a full page keeps from the page footer's rule the gap a band's own cells
        // keep from theirs.
        if (m_def.pageFooter
            && std::any_of(m_def.pageFooter->rules.begin(), m_def.pageFooter->rules.end(),
                           [](const Rule& r) { return r.atTop; })) {
            m_bodyBottom -= RuleGap;
        }
        try {
            startPage();
            if (m_def.reportHeader) {
                place(render(*m_def.reportHeader));
            }
            for (const auto& s : m_def.sections) {
                runSection(*s);
            }
            flushPending();
            if (m_def.reportFooter) {
                place(render(*m_def.reportFooter));
                flushPending(); // a footer kept with what follows has nothing after it
            }
            finishPage();
        } catch (const PageLimitReached&) {
            m_doc.pages.pop_back(); // the page just begun
            m_doc.complete = false;
        } catch (const LqError& error) {
            if (error.number() == ReportFileError) {
                throw;
            }
            // A value a cell's format cannot show, such as an amount beyond the largest.
            failAt(m_def, m_bandLine, QStringLiteral("a value cannot be shown: %1").arg(error.text()));
        }
        resolveMarkers();
        return std::move(m_doc);
    }

    // EvalContext
    Value field(int table, int column) const override
    {
        const ReportTable& t = m_tables[size_t(table)];
        int row = m_current[size_t(table)];
        if (row < 0) {
            // A table the band does not go through shows its first row, as a heading's table does.
            row = t.rowCount() == 0 ? -1 : 0;
        }
        return row < 0 ? Value() : t.at(size_t(row), column);
    }
    Value aggregate(int slot) const override
    {
        const Accumulator& a = m_acc[size_t(slot)];
        const Slot& s = m_binder.aggSlots[size_t(slot)];
        if (s.fn == Aggregate::Count) {
            return Value(a.count);
        }
        if (s.fn == Aggregate::Sum && a.value.isNull()) {
            return Value(0);
        }
        return a.value;
    }
    Value lookup(int table, int keyColumn, const Value& key, int resultColumn) const override
    {
        auto& index = m_lookups[{ table, keyColumn }];
        const ReportTable& t = m_tables[size_t(table)];
        if (index.empty() && t.rowCount() > 0) {
            for (size_t r = 0; r < t.rowCount(); ++r) {
                index.try_emplace(keyOf(t.at(r, keyColumn)), int(r));
            }
        }
        const auto it = index.find(keyOf(key));
        return it == index.end() ? Value() : t.at(size_t(it->second), resultColumn);
    }
    QDate today() const override { return m_today; }
    bool continued() const override { return m_continued; }

private:
    struct Heading
    {
        const Band* band;
        bool placed = false;
    };

    // Fonts by style and size, shared by every page.
    int fontIndex(const Cell& c)
    {
        if (c.font < 0) {
            const double size = c.size > 0 ? c.size : m_def.fontSize;
            c.font = fontIndex(c.bold, c.italic, std::max(1, int(std::lround(size * UnitsPerPoint))));
        }
        return c.font;
    }
    int fontIndex(bool bold, bool italic, int pixelSize)
    {
        const QString key = QStringLiteral("%1|%2|%3").arg(bold).arg(italic).arg(pixelSize);
        const auto it = m_fontIndex.constFind(key);
        if (it != m_fontIndex.constEnd()) {
            return it.value();
        }
        QFont font(m_def.fontFamily);
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        font.setItalic(italic);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setKerning(false); // figures line up in their columns
        m_doc.fonts.push_back(font);
        m_metrics.emplace_back(font);
        const int index = int(m_doc.fonts.size()) - 1;
        m_fontIndex.insert(key, index);
        m_maxWidths.push_back(m_metrics.back().maxWidth());
        m_widths.emplace_back();
        return index;
    }

    // The cell's font made small enough for one line of text to fit the width; never drawn over
    // the next cell.
    int shrunkFont(const Cell& c, int font, const QString& text, double width)
    {
        const int normal = m_doc.fonts[size_t(font)].pixelSize();
        const double natural = widthOf(font, text);
        int pixels = std::max(1, int(std::floor(normal * width / natural)));
        int smaller = fontIndex(c.bold, c.italic, pixels);
        while (pixels > 1 && widthOf(smaller, text) > width) {
            smaller = fontIndex(c.bold, c.italic, --pixels);
        }
        return smaller;
    }

    // Texts repeat ("Buy", "Sell", a name on every page): each is measured once per font.
    double widthOf(int font, const QString& text)
    {
        QHash<QString, double>& cache = m_widths[size_t(font)];
        const auto it = cache.constFind(text);
        if (it != cache.constEnd()) {
            return it.value();
        }
        const double width = m_metrics[size_t(font)].horizontalAdvance(text);
        if (cache.size() < 100000 && keep(text)) {
            cache.insert(text, width);
        }
        return width;
    }

    // A text too wide for its cell, broken into lines at its words, or anywhere when a word is longer
    // than the cell. Measured once per font and width, as widthOf measures.
    Wrapped wrapped(int font, double width, int flags, const QString& text)
    {
        WrapKey key { font, width, flags, text };
        const auto it = m_wrapped.constFind(key);
        if (it != m_wrapped.constEnd()) {
            return it.value();
        }
        const QFontMetricsF& fm = m_metrics[size_t(font)];
        Wrapped w { flags | Qt::TextWordWrap, 0 };
        QRectF bounds = fm.boundingRect(QRectF(0, 0, width, 1e9), w.flags, text);
        if (bounds.width() > width) {
            w.flags = (w.flags & ~Qt::TextWordWrap) | Qt::TextWrapAnywhere;
            bounds = fm.boundingRect(QRectF(0, 0, width, 1e9), w.flags, text);
        }
        w.height = bounds.height();
        if (keep(text)) {
            m_wrapped.insert(std::move(key), w);
        }
        return w;
    }

    bool keep(const QString& text)
    {
        if (m_measuredCharsKept + text.size() > MaxMeasuredCharsKept) {
            return false;
        }
        m_measuredCharsKept += text.size();
        return true;
    }

    Value evaluate(const Expr& e, const Band& band) const
    {
        try {
            return e.evaluate(*this);
        } catch (const LqError& error) {
            if (error.number() == ReportFileError) {
                throw;
            }
            failAt(m_def, band.line, error.text());
        }
    }

    RenderedBand render(const Band& band)
    {
        m_bandLine = band.line;
        m_printed += 1 + static_cast<long long>(band.cells.size() + band.rules.size());
        if (m_printed > MaxLayoutItems) {
            failAt(m_def, band.line,
                   QStringLiteral("the report would lay out more than %1 bands, cells and rules")
                       .arg(MaxLayoutItems));
        }
        RenderedBand rb;
        rb.keep = band.keep;
        if (band.when && !truthOf(evaluate(*band.when, band))) {
            return rb;
        }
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
        const size_t firstItem = rb.items.size();
        std::vector<int> rowOf;
        std::vector<double> dropOf; // a shrunk text's way down to the baseline of its line
        for (const Cell& c : band.cells) {
            if (c.when && !truthOf(evaluate(*c.when, band))) {
                continue;
            }
            const Value v = evaluate(*c.value, band);
            QString text = formatValue(v, c.format, c.blankZero);
            int font = fontIndex(c);
            const QFontMetricsF& fm = m_metrics[size_t(font)];
            double height = fm.lineSpacing();
            int flags = int(c.align) | Qt::AlignTop | Qt::TextDontClip;
            QRectF rect(m_def.margins.left() + c.left, 0, c.width, height);
            if (isSignedAmount(c.format) && v.kind() != Value::Kind::Text && (c.align & Qt::AlignRight)
                && !text.isEmpty() && !text.endsWith(QLatin1Char(')'))) {
                rect.setRight(rect.right() - widthOf(font, QStringLiteral(")")));
            }
            // A text that fits even in the font's widest glyphs needs no measuring.
            const bool surelyFits = double(text.size()) * m_maxWidths[size_t(font)] <= rect.width();
            if (c.wrap && !surelyFits
                && (text.contains(QLatin1Char('\n')) || widthOf(font, text) > rect.width())) {
                const Wrapped w = wrapped(font, rect.width(), flags, text);
                flags = w.flags;
                height = std::max(height, w.height);
                rect.setHeight(height);
            } else {
                flags |= Qt::TextSingleLine;
                if (!surelyFits && widthOf(font, text) > rect.width()) {
                    // Smaller, on the line's baseline, rather than over the next cell.
                    const double ascent = fm.ascent(); // fm goes with the fonts made for shrinking
                    const int smaller = shrunkFont(c, font, text, rect.width());
                    rect.setTop(ascent - m_metrics[size_t(smaller)].ascent());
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
        const int rows = int(rowHeights.size());
        for (int r = 0; r < rows; ++r) {
            for (size_t i = firstItem; i < rb.items.size(); ++i) {
                if (rowOf[i - firstItem] != r) {
                    continue;
                }
                QRectF& rect = rb.items[i].rect;
                double top = contentTop;
                for (size_t j = firstItem; j < rb.items.size(); ++j) {
                    const QRectF& above = rb.items[j].rect;
                    if (rowOf[j - firstItem] < r && above.left() < rect.right()
                        && rect.left() < above.right()) {
                        top = std::max(top, above.bottom());
                    }
                }
                rect.moveTop(top + dropOf[i - firstItem]);
                cellsHeight = std::max(cellsHeight, rect.bottom() - contentTop);
            }
        }
        const double contentHeight = std::max(band.minHeight, cellsHeight);
        for (const Rule& r : band.rules) {
            if (r.when && !truthOf(evaluate(*r.when, band))) {
                continue;
            }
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

    Page& page() { return m_doc.pages.back(); }

    void emitBand(RenderedBand&& rb, double y)
    {
        for (PageItem& item : rb.items) {
            item.rect.translate(0, y);
            page().items.push_back(std::move(item));
        }
        if (rb.hasMarkers) {
            m_pagesWithMarkers.push_back(int(m_doc.pages.size()) - 1);
        }
    }

    struct PageLimitReached
    {
    };

    void startPage()
    {
        if (m_pageLimit > 0 && m_doc.pageCount() == m_pageLimit) {
            m_doc.pages.emplace_back();
            throw PageLimitReached();
        }
        m_doc.pages.emplace_back();
        m_doc.pages.back().items.reserve(m_itemsPerPage);
        m_y = m_def.margins.top();
        if (m_def.pageHeader) {
            RenderedBand rb = render(*m_def.pageHeader);
            const double h = rb.height;
            emitBand(std::move(rb), m_y);
            m_y += h;
        }
        // Headings of the rows that go on, printed again and marked as continued.
        m_continued = true;
        for (Heading& h : m_repeats) {
            if (h.placed) {
                RenderedBand rb = render(*h.band);
                const double height = rb.height;
                emitBand(std::move(rb), m_y);
                m_y += height;
            }
        }
        m_continued = false;
        m_bodyHasContent = false;
    }

    void finishPage()
    {
        m_itemsPerPage = std::max(m_itemsPerPage, page().items.size());
        if (m_def.pageFooter) {
            RenderedBand rb = render(*m_def.pageFooter);
            emitBand(std::move(rb), m_bodyBottom);
        }
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    void put(RenderedBand&& rb)
    {
        if (rb.repeatIndex >= 0) {
            m_repeats[size_t(rb.repeatIndex)].placed = true;
        }
        const double h = rb.height;
        emitBand(std::move(rb), m_y);
        m_y += h;
        m_bodyHasContent = true;
    }

    // Places a band, with the headings kept with it, on this page when they fit and on a new one
    // otherwise. A band taller than a page goes on a page of its own.
    void place(RenderedBand&& rb, bool pageBefore = false)
    {
        if (rb.height <= 0 && rb.items.empty()) {
            return;
        }
        if (pageBefore && (m_bodyHasContent || !m_pending.empty())) {
            flushPending();
            if (m_bodyHasContent) {
                newPage();
            }
        }
        if (rb.keep) {
            m_pending.push_back(std::move(rb));
            return;
        }
        double needed = rb.height;
        for (const RenderedBand& p : m_pending) {
            needed += p.height;
        }
        if (m_y + needed > m_bodyBottom && m_bodyHasContent) {
            newPage();
        }
        for (RenderedBand& p : m_pending) {
            if (m_y + p.height > m_bodyBottom && m_bodyHasContent) {
                newPage();
            }
            put(std::move(p));
        }
        m_pending.clear();
        if (m_y + rb.height > m_bodyBottom && m_bodyHasContent) {
            newPage();
        }
        put(std::move(rb));
    }

    void flushPending()
    {
        std::vector<RenderedBand> pending = std::move(m_pending);
        m_pending.clear();
        for (RenderedBand& p : pending) {
            p.keep = false;
            place(std::move(p));
        }
    }

    // Prints a band; a heading that repeats is remembered until popHeading.
    void printBand(const Band* band)
    {
        if (!band) {
            return;
        }
        RenderedBand rb = render(*band);
        if (band->repeat) {
            m_repeats.push_back({ band, false });
            rb.repeatIndex = int(m_repeats.size()) - 1;
        }
        place(std::move(rb), band->pageBefore);
    }
    void popHeading(const Band* band)
    {
        if (band && band->repeat && !m_repeats.empty() && m_repeats.back().band == band) {
            m_repeats.pop_back();
        }
    }

    void enterScope(int scope)
    {
        for (int slot : m_slotsByScope[size_t(scope)]) {
            m_acc[size_t(slot)] = Accumulator();
        }
        m_activeScopes.push_back(scope);
    }
    void leaveScope() { m_activeScopes.pop_back(); }

    void accumulate(int table)
    {
        for (int scope : m_activeScopes) {
            for (int slot : m_slotsByScope[size_t(scope)]) {
                const Slot& s = m_binder.aggSlots[size_t(slot)];
                if (s.table != table) {
                    continue;
                }
                Accumulator& a = m_acc[size_t(slot)];
                ++a.count;
                if (s.fn == Aggregate::Count) {
                    continue;
                }
                const Value v = evaluate(*s.arg, dummyBand(s.line));
                switch (s.fn) {
                case Aggregate::Sum:
                    if (!v.isNull()) {
                        a.value = a.value.isNull() ? v : total(a.value, v, s.line);
                    }
                    break;
                case Aggregate::Min:
                    if (!v.isNull() && (a.value.isNull() || compareValues(v, a.value) < 0)) {
                        a.value = v;
                    }
                    break;
                case Aggregate::Max:
                    if (!v.isNull() && (a.value.isNull() || compareValues(v, a.value) > 0)) {
                        a.value = v;
                    }
                    break;
                case Aggregate::First:
                    if (a.count == 1) {
                        a.value = v;
                    }
                    break;
                case Aggregate::Last:
                case Aggregate::Count:
                    a.value = v;
                    break;
                }
            }
        }
    }

    // A running sum beyond what the amounts hold fails the report rather than print a wrapped total.
    Value total(const Value& sum, const Value& v, int line) const
    {
        try {
            return addValues(sum, v);
        } catch (const LqError& error) {
            failAt(m_def, line,
                   error.number() == Err::Overflow ? QStringLiteral("a total is out of range")
                                                   : error.text());
        }
    }

    std::vector<int> selectRows(const Section& s)
    {
        const ReportTable& table = m_tables[size_t(s.table)];
        std::vector<int> rows;
        if (!s.links.empty()) {
            QString key;
            for (const Link& link : s.links) {
                key += keyOf(evaluate(*link.parentValue, dummyBand(s.line))) + QChar(0);
            }
            auto& index = m_linkIndex[&s];
            if (index.empty() && table.rowCount() > 0) {
                for (size_t r = 0; r < table.rowCount(); ++r) {
                    QString k;
                    for (const Link& link : s.links) {
                        k += keyOf(table.at(r, link.column)) + QChar(0);
                    }
                    index[k].push_back(int(r));
                }
            }
            const auto it = index.find(key);
            if (it != index.end()) {
                rows = it->second;
            }
        } else {
            rows.resize(table.rowCount());
            for (size_t r = 0; r < rows.size(); ++r) {
                rows[r] = int(r);
            }
        }
        m_rowsGone += static_cast<long long>(rows.size());
        if (m_rowsGone > MaxLayoutRows) {
            failAt(m_def, s.line,
                   QStringLiteral("the report would go through more than %1 rows").arg(MaxLayoutRows));
        }
        int& current = m_current[size_t(s.table)];
        const int saved = current;
        if (s.where) {
            std::vector<int> kept;
            kept.reserve(rows.size());
            for (int r : rows) {
                current = r;
                if (truthOf(evaluate(*s.where, dummyBand(s.line)))) {
                    kept.push_back(r);
                }
            }
            rows = std::move(kept);
        }
        const size_t nkeys = s.groups.size() + s.sort.size();
        if (nkeys > 0 && rows.size() > 1) {
            std::vector<const SortKey*> keys;
            for (const Group& g : s.groups) {
                keys.push_back(&g.key);
            }
            for (const SortKey& k : s.sort) {
                keys.push_back(&k);
            }
            std::unordered_map<int, std::vector<Value>> values;
            values.reserve(rows.size());
            for (int r : rows) {
                current = r;
                std::vector<Value>& v = values[r];
                for (const SortKey* k : keys) {
                    v.push_back(evaluate(*k->expr, dummyBand(s.line)));
                }
            }
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
                const std::vector<Value>& x = values[a];
                const std::vector<Value>& y = values[b];
                for (size_t i = 0; i < keys.size(); ++i) {
                    const int c = compareValues(x[i], y[i]);
                    if (c != 0) {
                        return keys[i]->descending ? c > 0 : c < 0;
                    }
                }
                return false;
            });
        }
        current = saved;
        return rows;
    }

    const Band& dummyBand(int line = 0)
    {
        m_dummy.line = line;
        return m_dummy;
    }

    void runSection(const Section& s)
    {
        std::vector<int> rows = selectRows(s);
        int& current = m_current[size_t(s.table)];
        const int saved = current;
        if (rows.empty()) {
            printBand(s.empty.get());
            return;
        }
        const int scope = m_binder.sectionScopes.value(&s);
        enterScope(scope);
        current = rows.front();
        printBand(s.header.get());

        const size_t ngroups = s.groups.size();
        std::vector<Value> previous;
        auto closeGroups = [&](size_t from) {
            for (size_t g = ngroups; g-- > from;) {
                printBand(s.groups[g].footer.get());
                popHeading(s.groups[g].header.get());
                leaveScope();
            }
        };
        for (size_t i = 0; i < rows.size(); ++i) {
            current = rows[i];
            std::vector<Value> keys;
            for (const Group& g : s.groups) {
                keys.push_back(evaluate(*g.key.expr, dummyBand(s.line)));
            }
            size_t changed = 0;
            if (i > 0) {
                while (changed < ngroups && compareValues(keys[changed], previous[changed]) == 0) {
                    ++changed;
                }
                if (changed < ngroups) {
                    current = rows[i - 1];
                    closeGroups(changed);
                    current = rows[i];
                }
            }
            if (i == 0 || changed < ngroups) {
                for (size_t g = changed; g < ngroups; ++g) {
                    enterScope(m_binder.groupScopes.value(&s.groups[g]));
                    printBand(s.groups[g].header.get());
                }
            }
            previous = std::move(keys);
            accumulate(s.table);
            printBand(s.detail.get());
            for (const auto& child : s.children) {
                runSection(*child);
            }
            popHeading(s.detail.get());
        }
        closeGroups(0);
        printBand(s.footer.get());
        popHeading(s.header.get());
        leaveScope();
        current = saved;
    }

    void resolveMarkers()
    {
        const QString total = m_doc.complete ? QString::number(m_doc.pageCount()) : QStringLiteral("...");
        std::sort(m_pagesWithMarkers.begin(), m_pagesWithMarkers.end());
        m_pagesWithMarkers.erase(std::unique(m_pagesWithMarkers.begin(), m_pagesWithMarkers.end()),
                                 m_pagesWithMarkers.end());
        for (int p : m_pagesWithMarkers) {
            const QString number = QString::number(p + 1);
            for (PageItem& item : m_doc.pages[size_t(p)].items) {
                item.text.replace(PageMarker, number);
                item.text.replace(PagesMarker, total);
            }
        }
    }

    struct PairHash
    {
        size_t operator()(const std::pair<int, int>& p) const
        {
            return std::hash<long long>()((long long)p.first << 32 | p.second);
        }
    };
    struct StringHash
    {
        size_t operator()(const QString& s) const { return qHash(s); }
    };

    const ReportDefinition& m_def;
    int m_pageLimit = 0;
    const std::vector<ReportTable>& m_tables;
    QDate m_today;
    Binder& m_binder;
    ReportDocument m_doc;
    std::vector<int> m_current;
    std::vector<Accumulator> m_acc;
    std::vector<std::vector<int>> m_slotsByScope;
    std::vector<int> m_activeScopes;
    std::vector<QFontMetricsF> m_metrics;
    std::vector<double> m_maxWidths;
    std::vector<QHash<QString, double>> m_widths;
    QHash<WrapKey, Wrapped> m_wrapped;
    qsizetype m_measuredCharsKept = 0;
    QHash<QString, int> m_fontIndex;
    mutable std::unordered_map<std::pair<int, int>, std::unordered_map<QString, int, StringHash>, PairHash>
        m_lookups;
    std::unordered_map<const Section*, std::unordered_map<QString, std::vector<int>, StringHash>> m_linkIndex;
    std::vector<Heading> m_repeats;
    std::vector<RenderedBand> m_pending;
    std::vector<int> m_pagesWithMarkers;
    Band m_dummy;
    size_t m_itemsPerPage = 64;
    long long m_rowsGone = 0; // every row of every section's pass, against MaxLayoutRows
    long long m_printed = 0; // every band, cell and rule taken up, printed or not, against MaxLayoutItems
    int m_bandLine = 0; // the band being rendered
    double m_y = 0;
    double m_footerHeight = 0;
    double m_bodyBottom = 0;
    bool m_bodyHasContent = false;
    bool m_continued = false;
};

} // namespace

ReportDocument layoutReport(ReportDefinition& def, const std::vector<ReportTable>& tables,
                            const QDate& runDate, int pageLimit)
{
    if (tables.size() != def.tables.size()) {
        throwError(ReportFileError,
                   QStringLiteral("Report definition %1: its tables were not all read.").arg(def.fileName));
    }
    std::function<void(Section&)> setTables = [&](Section& sec) {
        sec.table = def.tableIndex(sec.alias);
        for (auto& c : sec.children) {
            setTables(*c);
        }
    };
    for (auto& s : def.sections) {
        setTables(*s);
    }
    try {
        Binder binder(def, tables);
        binder.bindAll(def);
        Layout layout(def, tables, runDate, binder, pageLimit);
        return layout.run();
    } catch (const LqError& error) {
        // Whatever went wrong while laying out (an overflow, a value of the wrong type), the
        // report fails as a damaged definition does, and the program goes on.
        throwDamaged(error.number() == ReportFileError
                         ? error.text()
                         : QStringLiteral("Report definition %1: %2").arg(def.fileName, error.text()));
    }
}

} // namespace report
