/*
 * Lays out a report onto pages: each section's rows are chosen, filtered and sorted, then walked
 * in group order while rendered bands are placed on pages and aggregate totals are added up.
 * Layout is itself the EvalContext the band renderer evaluates against, so every expression reads
 * the row Layout has made current for each table, the accumulators of the active scopes, and
 * cached lookup indexes. layoutReport first gives each section its table index, binds all
 * expressions through a Binder, then Layout::run places the report header, every section
 * recursively through runSection and runRows, and the report footer. keepTogether snapshots the
 * layout state in a Mark and rolls it back to retry a part on a fresh page. When the page limit is
 * reached the document is cut short, and page-number markers are filled in last.
 */
#include "platform/report/layout.h"

#include "platform/db/lqerror.h"
#include "platform/report/bandrender.h"
#include "platform/report/layoutbinder.h"
#include "platform/report/layoutfault.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace report {

namespace {

// A value as a key of the row indexes: equal as the data files compare, text without regard to case.
QString keyOf(const Value& v)
{
    // The leading letter keeps kinds apart, so the text "1" keys as "t1" and the number 1 as "n1".
    // Null's key has no such letter, so it matches no other kind. Booleans key as numbers through
    // toInt64.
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
        // For example 3.0 keys as "n3", like the integer 3, while 2.5 keys as "n2.5". Below about
        // 9.0e15 every whole double fits in qint64 exactly.
        const double whole = std::trunc(d);
        // Whole numbers key alike whatever their type, so a Long links to a Double of equal value.
        return whole == d && std::abs(d) < 9.0e15 ? QLatin1Char('n') + QString::number(qint64(whole))
                                                  : QLatin1Char('n') + QString::number(d, 'g', 17);
    }
    }
    // A kind not listed above keys as the empty string.
    return QString();
}

// value stays Null for Sum, Min and Max until a non-Null value arrives; count counts every row
// accumulated, Null values included.
struct Accumulator
{
    Value value;
    long long count = 0;
};

// Places the rendered bands on pages, walking each section's rows in order and adding up its totals.
class Layout : public EvalContext
{
public:
    // m_current holds one row index per table, -1 meaning no current row; m_slotsByScope lists the
    // aggregate slots that each binder scope resets.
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
        // The report scope is active from the start and never entered through enterScope, so its
        // totals run over the whole report without being reset.
        m_activeScopes.push_back(ReportScope);
        if (m_def.pageFooter) {
            // The page footer is rendered once here to measure it, and every page's body then ends
            // at that same height.
            m_footerHeight = m_bands.render(*m_def.pageFooter).height;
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
                place(m_bands.render(*m_def.reportHeader));
            }
            for (const auto& s : m_def.sections) {
                runSection(*s);
            }
            flushPending();
            if (m_def.reportFooter) {
                place(m_bands.render(*m_def.reportFooter));
                flushPending(); // a footer kept with what follows has nothing after it
            }
            finishPage();
        } catch (const PageLimitReached&) {
            m_doc.pages.pop_back(); // the page just begun
            m_doc.complete = false;
        } catch (const LqError& error) {
            // A ReportFileError passes through unchanged; any other error fails at the band line
            // being rendered.
            if (error.number() == ReportFileError) {
                throw;
            }
            // A value a cell's format cannot show, such as an amount beyond the largest.
            failAt(m_def, m_bands.bandLine(),
                   QStringLiteral("a value cannot be shown: %1").arg(error.text()));
        }
        // Runs after the last page exists, including a document cut by the page limit, so the
        // total page count is known.
        resolveMarkers();
        return std::move(m_doc);
    }

    // EvalContext
    Value field(int table, int column) const override
    {
        const ReportTable& t = m_tables[size_t(table)];
        int row = m_current[size_t(table)];
        // A row of -1 means no section has made a row of this table current.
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
        // Count reports the row count; Sum over no non-Null value gives 0; Min, Max, First and
        // Last give Null until they see a row.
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
        // Built lazily, once per (table, key column) pair; try_emplace keeps the first row of
        // duplicate keys, as the lookup contract asks. For an empty table the index stays empty
        // and every lookup gives Null.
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

    Value evaluate(const Expr& e, int line) const { return evaluateAt(m_def, e, *this, line); }

    Page& page() { return m_doc.pages.back(); }

    // Rendered items are placed relative to the band's top and are shifted down to y here. A page
    // is recorded once for each band with markers, and resolveMarkers drops the duplicates.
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
        // A pageLimit of 0 or less means no limit. With a limit of 2, the third startPage pushes a
        // page and throws, and run pops that page.
        if (m_pageLimit > 0 && m_doc.pageCount() == m_pageLimit) {
            m_doc.pages.emplace_back();
            throw PageLimitReached();
        }
        m_doc.pages.emplace_back();
        // Reserves as many items as the fullest finished page held, starting from 64.
        m_doc.pages.back().items.reserve(m_itemsPerPage);
        m_y = m_def.margins.top();
        if (m_def.pageHeader) {
            RenderedBand rb = m_bands.render(*m_def.pageHeader);
            const double h = rb.height;
            emitBand(std::move(rb), m_y);
            m_y += h;
        }
        // Headings of the rows that go on, printed again and marked as continued.
        m_continued = true;
        for (Heading& h : m_repeats) {
            if (h.placed) {
                RenderedBand rb = m_bands.render(*h.band);
                const double height = rb.height;
                emitBand(std::move(rb), m_y);
                m_y += height;
            }
        }
        m_continued = false;
        // A page with only its header and repeated headings counts as empty, so a band too tall
        // for it is placed there instead of forcing another break.
        m_bodyHasContent = false;
    }

    void finishPage()
    {
        m_itemsPerPage = std::max(m_itemsPerPage, page().items.size());
        if (m_def.pageFooter) {
            RenderedBand rb = m_bands.render(*m_def.pageFooter);
            // m_bodyBottom already leaves room above the bottom margin for the footer's height
            // and, when it has a top rule, for RuleGap.
            emitBand(std::move(rb), m_bodyBottom);
        }
    }

    void newPage()
    {
        // During a keepTogether try a page break ends the try instead, and layOnOnePage catches
        // it.
        if (m_mustFit) {
            throw WouldNotFit();
        }
        finishPage();
        startPage();
    }

    void put(RenderedBand&& rb)
    {
        // A repeating heading is marked placed only when it lands on a page, so startPage repeats
        // only headings already printed.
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
        // A band with no height and no items is dropped entirely; it neither breaks a page nor
        // releases pending bands.
        if (rb.height <= 0 && rb.items.empty()) {
            return;
        }
        // Pending bands go before the break. The break happens only when the body has content, so
        // a pageBefore band at the top of a page leaves no blank page.
        if (pageBefore && (m_bodyHasContent || !m_pending.empty())) {
            flushPending();
            if (m_bodyHasContent) {
                newPage();
            }
        }
        // A kept band waits in m_pending until the next band that is not kept, and the two are
        // placed together.
        if (rb.keep) {
            m_pending.push_back(std::move(rb));
            return;
        }
        double needed = rb.height;
        for (const RenderedBand& p : m_pending) {
            needed += p.height;
        }
        // Breaks first when the whole run does not fit, then checks each band again, since the run
        // may be taller than a page. The m_bodyHasContent guard lets a band taller than the body
        // overrun a fresh page rather than break forever.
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
        // The list is moved out and cleared first; with keep cleared, place puts each band without
        // queueing it again.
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
        RenderedBand rb = m_bands.render(*band);
        // repeatIndex ties the rendered band to its entry in m_repeats, so put can mark it placed.
        if (band->repeat) {
            m_repeats.push_back({ band, false });
            rb.repeatIndex = int(m_repeats.size()) - 1;
        }
        place(std::move(rb), band->pageBefore);
    }
    void popHeading(const Band* band)
    {
        // Headings are popped in the reverse order of printing; a band that is not on top is left
        // alone.
        if (band && band->repeat && !m_repeats.empty() && m_repeats.back().band == band) {
            m_repeats.pop_back();
        }
    }

    void enterScope(int scope)
    {
        // Entering a scope resets its accumulators, so a group's totals start again at each group.
        for (int slot : m_slotsByScope[size_t(scope)]) {
            m_acc[size_t(slot)] = Accumulator();
        }
        m_activeScopes.push_back(scope);
    }
    void leaveScope() { m_activeScopes.pop_back(); }

    void accumulate(int table)
    {
        // Every active scope's slots for this table take the row, so a report total and the totals
        // of the enclosing groups all count it. count is raised before the value is taken, which
        // is how First recognises its first row.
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
                const Value v = evaluate(*s.arg, s.line);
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
            // addValues raises LqError on overflow; that case is reported as an out-of-range total
            // at the aggregate's line.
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
        // Each link's parent value is keyed and followed by QChar(0), so the pairs ("ab","c") and
        // ("a","bc") make different keys; parent values 5 and "X" give "n5\0tx\0".
        if (!s.links.empty()) {
            QString key;
            for (const Link& link : s.links) {
                key += keyOf(evaluate(*link.parentValue, s.line)) + QChar(0);
            }
            // Built once per section: every row grouped under its link key, with rows kept in
            // table order.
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
        // Counts rows before the where filter, once for each pass; a child section runs once for
        // every row of its parent.
        m_rowsGone += static_cast<long long>(rows.size());
        if (m_rowsGone > MaxLayoutRows) {
            failAt(m_def, s.line,
                   QStringLiteral("the report would go through more than %1 rows").arg(MaxLayoutRows));
        }
        int& current = m_current[size_t(s.table)];
        const int saved = current;
        // Each row is made current in turn so that where and the sort keys read it; the saved row
        // is restored before returning.
        if (s.where) {
            std::vector<int> kept;
            kept.reserve(rows.size());
            for (int r : rows) {
                current = r;
                if (truthOf(evaluate(*s.where, s.line))) {
                    kept.push_back(r);
                }
            }
            rows = std::move(kept);
        }
        // Group keys come before sort keys so each group's rows end up next to each other, as
        // runRows needs. Keys are evaluated once per row, and the stable sort keeps table order
        // among equal rows.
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
                    v.push_back(evaluate(*k->expr, s.line));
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

    void runSection(const Section& s)
    {
        std::vector<int> rows = selectRows(s);
        int& current = m_current[size_t(s.table)];
        const int saved = current;
        // A section without rows prints only its empty band; no scope is entered and no header or
        // footer is printed.
        if (rows.empty()) {
            printBand(s.empty.get());
            return;
        }
        const int scope = m_binder.sectionScopes.value(&s);
        enterScope(scope);
        // The header reads the first row and the footer the last row.
        current = rows.front();
        printBand(s.header.get());
        // keys[i] belongs to rows[i]; without groups each entry stays empty and is never read.
        std::vector<std::vector<Value>> keys(rows.size());
        if (!s.groups.empty()) {
            for (size_t i = 0; i < rows.size(); ++i) {
                current = rows[i];
                for (const Group& g : s.groups) {
                    keys[i].push_back(evaluate(*g.key.expr, s.line));
                }
            }
        }
        runRows(s, rows, keys, 0, 0, rows.size());
        current = rows.back();
        printBand(s.footer.get());
        // The header stays repeatable until after the footer, so a break before the footer still
        // repeats it.
        popHeading(s.header.get());
        leaveScope();
        current = saved;
    }

    // The rows [begin, end) of a section, in the groups from the given level inward: each group's
    // header with its first row, then its rows, then its footer with its last row.
    void runRows(const Section& s, const std::vector<int>& rows, const std::vector<std::vector<Value>>& keys,
                 size_t level, size_t begin, size_t end)
    {
        int& current = m_current[size_t(s.table)];
        // Each row is added to the totals before its detail band prints, so totals in the detail
        // include it. Child sections then run with this row current and read it for their links.
        if (level == s.groups.size()) {
            for (size_t i = begin; i < end; ++i) {
                current = rows[i];
                accumulate(s.table);
                printBand(s.detail.get());
                for (const auto& child : s.children) {
                    runSection(*child);
                }
                // A repeating detail band repeats on the pages its child sections fill.
                popHeading(s.detail.get());
            }
            return;
        }
        const Group& g = s.groups[level];
        // Rows are sorted, so equal keys lie next to each other. Keys A, A, B give one group of
        // rows 0 to 1, then one of row 2.
        for (size_t first = begin; first < end;) {
            size_t last = first;
            while (last + 1 < end && compareValues(keys[last + 1][level], keys[last][level]) == 0) {
                ++last;
            }
            // first and last are captured by value, so keepTogether can run the lambda again on a
            // retry.
            const auto group = [&, first, last] {
                enterScope(m_binder.groupScopes.value(&g));
                current = rows[first];
                printBand(g.header.get());
                runRows(s, rows, keys, level + 1, first, last + 1);
                current = rows[last];
                printBand(g.footer.get());
                popHeading(g.header.get());
                leaveScope();
            };
            if (g.keepTogether) {
                keepTogether(group);
            } else {
                group();
            }
            first = last + 1;
        }
    }

    // Where the layout stands, to lay a part out again from there.
    struct Mark
    {
        // pages, items and markers are sizes, and rollBack cuts the lists back to them; the
        // remaining fields are full copies of the state.
        size_t pages = 0;
        size_t items = 0;
        size_t markers = 0;
        double y = 0;
        bool bodyHasContent = false;
        std::vector<Heading> repeats;
        std::vector<RenderedBand> pending;
        std::vector<Accumulator> acc;
        std::vector<int> current;
        std::vector<int> activeScopes;
    };

    Mark mark() const
    {
        return { m_doc.pages.size(),
                 m_doc.pages.back().items.size(),
                 m_pagesWithMarkers.size(),
                 m_y,
                 m_bodyHasContent,
                 m_repeats,
                 m_pending,
                 m_acc,
                 m_current,
                 m_activeScopes };
    }

    void rollBack(const Mark& m)
    {
        // Pages added after the mark go with their items, and the last kept page is cut back to
        // its item count. Lookup and link caches and m_rowsGone are not restored.
        m_doc.pages.resize(m.pages);
        std::vector<PageItem>& items = m_doc.pages.back().items;
        items.erase(items.begin() + std::ptrdiff_t(m.items), items.end());
        m_pagesWithMarkers.resize(m.markers);
        m_y = m.y;
        m_bodyHasContent = m.bodyHasContent;
        m_continued = false;
        m_repeats = m.repeats;
        m_pending = m.pending;
        m_acc = m.acc;
        m_current = m.current;
        m_activeScopes = m.activeScopes;
    }

    // A page break while a part is tried on one page.
    struct WouldNotFit
    {
    };

    // Lays out a part that goes whole onto one page where it fits one: tried where the layout
    // stands, then on a new page, and laid out where it stands, run over pages, when it fits on no
    // page. Each try ends at its first page break, so a part is laid out at most three times; the
    // bands of every try count against the layout's bound.
    void keepTogether(const std::function<void()>& lay)
    {
        // Inside an outer try, m_mustFit is already set, so a break here fails the outer part.
        if (m_mustFit) {
            lay(); // a page break fails the enclosing part's try anyway
            return;
        }
        const Mark start = mark();
        if (layOnOnePage(lay)) {
            return;
        }
        rollBack(start);
        // On an empty page the first try already began at the top, so a second try there would
        // fail the same way.
        if (m_bodyHasContent) {
            newPage();
            if (layOnOnePage(lay)) {
                return;
            }
            rollBack(start);
        }
        // The third layout runs with m_mustFit cleared, so the part may run over pages.
        lay();
    }

    bool layOnOnePage(const std::function<void()>& lay)
    {
        m_mustFit = true;
        try {
            lay();
        } catch (const WouldNotFit&) {
            m_mustFit = false;
            return false;
        }
        m_mustFit = false;
        return true;
    }

    void resolveMarkers()
    {
        // An incomplete document shows "..." where the page count would go.
        const QString total = m_doc.complete ? QString::number(m_doc.pageCount()) : QStringLiteral("...");
        // Duplicates are removed so each page's markers are replaced once.
        std::sort(m_pagesWithMarkers.begin(), m_pagesWithMarkers.end());
        m_pagesWithMarkers.erase(std::unique(m_pagesWithMarkers.begin(), m_pagesWithMarkers.end()),
                                 m_pagesWithMarkers.end());
        for (int p : m_pagesWithMarkers) {
            // Page numbers count from 1.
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
            // Puts first in the high 32 bits and second in the low 32 bits of the hash key.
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
    // Declared after m_doc, so m_doc already exists when the renderer takes its fonts; the
    // renderer evaluates against this Layout.
    BandRenderer m_bands { m_def, *this, m_doc.fonts };
    std::vector<int> m_current;
    std::vector<Accumulator> m_acc;
    std::vector<std::vector<int>> m_slotsByScope;
    std::vector<int> m_activeScopes;
    // mutable because the const lookup method fills it.
    mutable std::unordered_map<std::pair<int, int>, std::unordered_map<QString, int, StringHash>, PairHash>
        m_lookups;
    std::unordered_map<const Section*, std::unordered_map<QString, std::vector<int>, StringHash>> m_linkIndex;
    std::vector<Heading> m_repeats;
    std::vector<RenderedBand> m_pending;
    std::vector<int> m_pagesWithMarkers;
    size_t m_itemsPerPage = 64;
    long long m_rowsGone = 0; // every row of every section's pass, against MaxLayoutRows
    double m_y = 0;
    double m_footerHeight = 0;
    double m_bodyBottom = 0;
    bool m_bodyHasContent = false;
    bool m_continued = false;
    bool m_mustFit = false; // a part is being tried on the page it started on
};

} // namespace

ReportDocument layoutReport(ReportDefinition& def, const std::vector<ReportTable>& tables,
                            const QDate& runDate, int pageLimit)
{
    // Table indexes from tableIndex address the read tables directly, so the two lists must match
    // one to one.
    if (tables.size() != def.tables.size()) {
        throwError(ReportFileError,
                   QStringLiteral("Report definition %1: its tables were not all read.").arg(def.fileName));
    }
    // Gives every section, nested ones included, its table index before binding uses it.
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
        // The Binder is built inside the try, so binding errors fail the report the same way as
        // layout errors.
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
