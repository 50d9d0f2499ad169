/*
 * Reads the text of a report definition into a ReportDefinition. The parser keeps the non-blank,
 * non-'#' lines with their source line numbers. parse first applies every page and margins line,
 * then walks the lines with the shared cursor m_at. band, section and group each move that cursor
 * themselves, through their own lines up to the matching 'end'. Each line is split into words that
 * remember their offsets, and expressions are parsed from the raw line text at those offsets.
 * Every fault throws through throwDamagedAt with the file name and line number, so parse either
 * returns a whole definition or throws.
 */
#include "platform/report/definition.h"

#include "platform/db/lqerror.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace report {

namespace {

// number is the 1-based line in the file, kept so that faults point there even after blank and
// comment lines are dropped.
struct Line
{
    int number = 0;
    QString text;
};

// A word of a definition line: a plain word, a "quoted text" or a [field].
struct Word
{
    QString text;
    bool quoted = false;
    // The offset of the word in the trimmed line text, from which expressions after a keyword or
    // '=' are parsed.
    qsizetype start = 0;
};

class DefinitionParser
{
public:
    DefinitionParser(const QString& text, const QString& fileName)
        : m_fileName(fileName)
    {
        // Chopping a trailing '\r' lets files with CRLF line endings read the same as files with
        // LF.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QString t = lines.at(i);
            if (t.endsWith(QLatin1Char('\r'))) {
                t.chop(1);
            }
            const QString trimmed = t.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
                continue;
            }
            m_lines.push_back({ i + 1, trimmed });
        }
    }

    // Builds the definition from the kept lines and returns it; the first fault met throws
    // instead.
    std::unique_ptr<ReportDefinition> parse()
    {
        m_def = std::make_unique<ReportDefinition>();
        m_def->fileName = m_fileName;
        // The columns need the printable width, so the page comes first wherever it is written.
        for (const Line& l : m_lines) {
            // This prefix test also lets through page-header and page-footer lines, which the
            // exact key comparison below then skips. A later page or margins line overrides an
            // earlier one.
            if (!l.text.startsWith(QLatin1String("page")) && !l.text.startsWith(QLatin1String("margins"))) {
                continue;
            }
            const QList<Word> w = words(l);
            const QString key = w.value(0).text;
            if (key == QLatin1String("page")) {
                pageLine(l, w);
            } else if (key == QLatin1String("margins")) {
                marginsLine(l, w);
            }
        }
        while (m_at < m_lines.size()) {
            const Line& l = m_lines.at(m_at);
            const QList<Word> w = words(l);
            // Every kept line is non-empty after trimming, so words either returns at least one
            // word or has already thrown.
            const QString key = w.at(0).text;
            if (key == QLatin1String("report")) {
                m_def->title = argument(l, w, 1, true);
                ++m_at;
            } else if (key == QLatin1String("page") || key == QLatin1String("margins")) {
                // These lines were already applied in the first pass.
                ++m_at;
            } else if (key == QLatin1String("font")) {
                m_def->fontFamily = argument(l, w, 1, true);
                m_def->fontSize = number(l, argument(l, w, 2));
                if (m_def->fontSize < 4 || m_def->fontSize > 72) {
                    fail(l, QStringLiteral("a font size from 4 to 72 points"));
                }
                ++m_at;
            } else if (key == QLatin1String("table")) {
                const QString alias = argument(l, w, 1);
                if (m_def->tableIndex(alias) >= 0) {
                    fail(l, QStringLiteral("the table '%1' is declared twice").arg(alias));
                }
                // MaxTables bounds the list; the check runs before the push, so exactly MaxTables
                // tables are allowed.
                if (m_def->tables.size() >= size_t(MaxTables)) {
                    fail(l, QStringLiteral("more than %1 tables").arg(MaxTables));
                }
                m_def->tables.push_back({ alias, argument(l, w, 2, true) });
                ++m_at;
            } else if (key == QLatin1String("column")) {
                const QString name = argument(l, w, 1);
                // A column maps a name to its left edge and width in layout units. Cells look it
                // up while being parsed, so a column must come before the cells that use it. A
                // second column of the same name replaces the first.
                m_columns.insert(name, { length(l, argument(l, w, 2)), length(l, argument(l, w, 3)) });
                ++m_at;
            } else if (key == QLatin1String("page-header")) {
                // band consumes its own lines through 'end', so the cursor is not moved here. A
                // second page-header replaces the first.
                m_def->pageHeader = band(BandKind::PageHeader);
            } else if (key == QLatin1String("page-footer")) {
                m_def->pageFooter = band(BandKind::PageFooter);
            } else if (key == QLatin1String("report-header")) {
                m_def->reportHeader = band(BandKind::ReportHeader);
            } else if (key == QLatin1String("report-footer")) {
                m_def->reportFooter = band(BandKind::ReportFooter);
            } else if (key == QLatin1String("section")) {
                m_def->sections.push_back(section());
            } else {
                fail(l, QStringLiteral("'%1' is not known here").arg(key));
            }
        }
        return std::move(m_def);
    }

private:
    [[noreturn]] void fail(const Line& l, const QString& message) const
    {
        throwDamagedAt(m_fileName, l.number, message);
    }

    // Splits a line into words of three kinds. A "quoted" text, in which "" stands for one quote.
    // A [field], kept with its brackets and allowed to hold spaces. A plain word, which ends at a
    // space or a quote. For example, cell amt = [Net Pay] yields cell, amt, =, [Net Pay].
    QList<Word> words(const Line& l) const
    {
        QList<Word> result;
        const QString& t = l.text;
        qsizetype i = 0;
        while (i < t.size()) {
            if (t.at(i).isSpace()) {
                ++i;
                continue;
            }
            Word w;
            w.start = i;
            if (t.at(i) == QLatin1Char('"')) {
                w.quoted = true;
                ++i;
                for (;;) {
                    if (i >= t.size()) {
                        fail(l, QStringLiteral("a text has no closing quote"));
                    }
                    if (t.at(i) == QLatin1Char('"')) {
                        if (i + 1 < t.size() && t.at(i + 1) == QLatin1Char('"')) {
                            w.text += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // The limit is checked before each character is added, so a text holds at most
                    // MaxTextLength characters, with an escaped quote counting as one.
                    if (w.text.size() == MaxTextLength) {
                        fail(l, QStringLiteral("a text is longer than %1 characters").arg(MaxTextLength));
                    }
                    w.text += t.at(i++);
                }
            } else if (t.at(i) == QLatin1Char('[')) {
                // The field runs to the first ']' after the '[', so a field name cannot contain
                // ']'.
                const qsizetype close = t.indexOf(QLatin1Char(']'), i);
                if (close < 0) {
                    fail(l, QStringLiteral("a field name has no closing bracket"));
                }
                w.text = t.mid(i, close - i + 1);
                i = close + 1;
            } else {
                while (i < t.size() && !t.at(i).isSpace() && t.at(i) != QLatin1Char('"')) {
                    ++i;
                }
                w.text = t.mid(w.start, i - w.start);
            }
            result << w;
        }
        return result;
    }

    // Faults name the line's first word, so the message points at the keyword that lacked a value.
    QString argument(const Line& l, const QList<Word>& w, int index, bool quoted = false) const
    {
        if (index >= w.size()) {
            fail(l, QStringLiteral("'%1' needs more values").arg(w.at(0).text));
        }
        if (quoted && !w.at(index).quoted) {
            fail(l, QStringLiteral("a \"quoted\" text expected after '%1'").arg(w.at(0).text));
        }
        return w.at(index).text;
    }

    double number(const Line& l, const QString& text) const
    {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok) {
            fail(l, QStringLiteral("'%1' is no number").arg(text));
        }
        return d;
    }

    // 0.5in, 36pt, 12.7mm; a bare number is points.
    double length(const Line& l, const QString& text) const
    {
        // Each suffix is two characters long, which is why chopped(2) strips it. For example,
        // 12.7mm becomes 12.7 / 25.4 = 0.5 inch, the same as 0.5in, and 36 becomes 36 points.
        static const std::pair<const char*, double> units[]
            = { { "in", UnitsPerInch }, { "pt", UnitsPerPoint }, { "mm", UnitsPerInch / 25.4 } };
        for (const auto& [suffix, scale] : units) {
            if (text.endsWith(QLatin1String(suffix))) {
                const double d = number(l, text.chopped(2));
                if (d < 0) {
                    fail(l, QStringLiteral("a length below zero"));
                }
                return d * scale;
            }
        }
        const double d = number(l, text);
        if (d < 0) {
            fail(l, QStringLiteral("a length below zero"));
        }
        return d * UnitsPerPoint;
    }

    void pageLine(const Line& l, const QList<Word>& w)
    {
        // Page sizes are matched without regard to case, and the inches found are scaled to layout
        // units at the end.
        const QString size = argument(l, w, 1).toLower();
        QSizeF inches;
        if (size == QLatin1String("letter")) {
            inches = { 8.5, 11 };
        } else if (size == QLatin1String("legal")) {
            inches = { 8.5, 14 };
        } else if (size == QLatin1String("a4")) {
            inches = { 210 / 25.4, 297 / 25.4 };
        } else {
            fail(l, QStringLiteral("the page is letter, legal or a4"));
        }
        // The orientation is optional and defaults to portrait. Any words after it are not
        // examined.
        if (w.size() > 2) {
            const QString orientation = w.at(2).text.toLower();
            if (orientation == QLatin1String("landscape")) {
                inches.transpose();
            } else if (orientation != QLatin1String("portrait")) {
                fail(l, QStringLiteral("the page is portrait or landscape"));
            }
        }
        m_def->pageSize = inches * UnitsPerInch;
    }

    void marginsLine(const Line& l, const QList<Word>& w)
    {
        // Takes either one length for all four sides, or four lengths in top, right, bottom, left
        // order. QMarginsF takes left, top, right, bottom, so word 4 comes first in the call.
        if (w.size() == 2) {
            const double m = length(l, w.at(1).text);
            m_def->margins = QMarginsF(m, m, m, m);
        } else if (w.size() == 5) {
            // top, right, bottom, left, as page margins are usually given
            m_def->margins = QMarginsF(length(l, w.at(4).text), length(l, w.at(1).text),
                                       length(l, w.at(2).text), length(l, w.at(3).text));
        } else {
            fail(l, QStringLiteral("margins take one length or four (top right bottom left)"));
        }
        // At least one inch of printable width and of printable height must remain.
        if (m_def->printableWidth() < UnitsPerInch
            || m_def->pageSize.height() - m_def->margins.top() - m_def->margins.bottom() < UnitsPerInch) {
            fail(l, QStringLiteral("the margins leave no room on the page"));
        }
    }

    // parseExpression advances pos past what it reads and stops before any of the stop words. Its
    // fault becomes a line fault with a 1-based column in the trimmed line.
    ExprPtr expression(const Line& l, qsizetype& pos, const QStringList& stops = {}) const
    {
        try {
            return parseExpression(l.text, pos, stops);
        } catch (const ExpressionError& e) {
            fail(l, QStringLiteral("%1 (column %2)").arg(e.message).arg(e.position + 1));
        }
    }

    // The position of a cell or rule at words[i...]; i moves past it.
    std::pair<double, double> position(const Line& l, const QList<Word>& w, int& i) const
    {
        const QString first = argument(l, w, i);
        ++i;
        if (first == QLatin1String("page")) {
            return { 0, m_def->printableWidth() };
        }
        if (first == QLatin1String("at")) {
            const double left = length(l, argument(l, w, i++));
            return { left, length(l, argument(l, w, i++)) };
        }
        if (first == QLatin1String("span")) {
            const auto a = column(l, argument(l, w, i++));
            const auto b = column(l, argument(l, w, i++));
            if (b.first + b.second < a.first) {
                fail(l, QStringLiteral("a span that ends before it starts"));
            }
            return { a.first, b.first + b.second - a.first };
        }
        return column(l, first);
    }

    std::pair<double, double> column(const Line& l, const QString& name) const
    {
        const auto it = m_columns.constFind(name);
        if (it == m_columns.constEnd()) {
            fail(l, QStringLiteral("no column '%1'").arg(name));
        }
        return it.value();
    }

    // Where the text after "=" starts; -1 without one. An "=" in a text or a field does not count.
    static qsizetype equalsSign(const QList<Word>& w, int from)
    {
        for (int i = from; i < w.size(); ++i) {
            if (!w.at(i).quoted && w.at(i).text == QLatin1String("=")) {
                return i;
            }
        }
        return -1;
    }

    // The options between the position and '=' may come in any order; a later format or alignment
    // word overrides an earlier one.
    Cell cell(const Line& l, const QList<Word>& w)
    {
        Cell c;
        c.line = l.number;
        int i = 1;
        const auto [left, width] = position(l, w, i);
        c.left = left;
        c.width = width;
        const qsizetype eq = equalsSign(w, i);
        if (eq < 0) {
            fail(l, QStringLiteral("a cell needs '= value'"));
        }
        bool wrapSet = false;
        for (; i < eq; ++i) {
            const QString o = w.at(i).text;
            static const std::pair<const char*, Format> formats[] = {
                { "text", Format::Text },   { "money", Format::Money },       { "shares", Format::Shares },
                { "date", Format::Date },   { "number", Format::Number },     { "integer", Format::Integer },
                { "yesno", Format::YesNo }, { "pershare", Format::PerShare },
            };
            bool isFormat = false;
            for (const auto& [word, format] : formats) {
                if (o == QLatin1String(word)) {
                    c.format = format;
                    isFormat = true;
                }
            }
            if (isFormat) {
                continue;
            }
            if (o == QLatin1String("left")) {
                c.align = Qt::AlignLeft;
            } else if (o == QLatin1String("right")) {
                c.align = Qt::AlignRight;
            } else if (o == QLatin1String("center")) {
                c.align = Qt::AlignHCenter;
            } else if (o == QLatin1String("bold")) {
                c.bold = true;
            } else if (o == QLatin1String("italic")) {
                c.italic = true;
            } else if (o == QLatin1String("size") && i + 1 < eq) {
                c.size = number(l, w.at(++i).text);
                if (c.size < 4 || c.size > 72) {
                    fail(l, QStringLiteral("a font size from 4 to 72 points"));
                }
            } else if (o == QLatin1String("row") && i + 1 < eq) {
                // A fractional row is cut to an integer before the range check, so 1.7 becomes row
                // 1.
                c.row = int(number(l, w.at(++i).text));
                if (c.row < 0 || c.row > 20) {
                    fail(l, QStringLiteral("a row from 0 to 20"));
                }
            } else if (o == QLatin1String("blank-zero")) {
                c.blankZero = true;
            } else if (o == QLatin1String("wrap")) {
                c.wrap = true;
                wrapSet = true;
            } else if (o == QLatin1String("nowrap")) {
                c.wrap = false;
                wrapSet = true;
            } else {
                fail(l, QStringLiteral("'%1' is no cell option").arg(o));
            }
        }
        if (!wrapSet) {
            // Amounts never wrap: a figure cut in two would be misread.
            c.wrap = c.format == Format::Text;
        }
        // The value starts just after '='. The only stop word is "when", so stopping short of the
        // line's end means pos stands at it, and the four-character step skips over it.
        qsizetype pos = w.at(int(eq)).start + 1;
        c.value = expression(l, pos, { QStringLiteral("when") });
        if (pos < l.text.size()) {
            pos += 4; // "when"
            c.when = expression(l, pos);
        }
        return c;
    }

    // Options may come in any order until 'when', whose expression takes the rest of the line.
    // weight with no value after it is reported as an unknown option.
    Rule rule(const Line& l, const QList<Word>& w)
    {
        Rule r;
        r.line = l.number;
        int i = 1;
        const auto [left, width] = position(l, w, i);
        r.left = left;
        r.width = width;
        for (; i < w.size(); ++i) {
            const QString o = w.at(i).text;
            if (o == QLatin1String("top")) {
                r.atTop = true;
            } else if (o == QLatin1String("bottom")) {
                r.atTop = false;
            } else if (o == QLatin1String("double")) {
                r.isDouble = true;
            } else if (o == QLatin1String("weight") && i + 1 < w.size()) {
                r.weight = length(l, w.at(++i).text);
            } else if (o == QLatin1String("when")) {
                qsizetype pos = w.at(i).start + 4;
                r.when = expression(l, pos);
                break;
            } else {
                fail(l, QStringLiteral("'%1' is no rule option").arg(o));
            }
        }
        return r;
    }

    // The reference stays valid because m_lines never changes after construction.
    const Line& current() const { return m_lines.at(m_at); }

    // Reads the band's options from its head line, then the cell and rule lines up to 'end'. It
    // leaves the cursor just past that 'end'.
    BandPtr band(BandKind kind)
    {
        const Line& head = current();
        const QList<Word> w = words(head);
        auto b = std::make_unique<Band>();
        b->kind = kind;
        b->line = head.number;
        for (int i = 1; i < w.size(); ++i) {
            const QString o = w.at(i).text;
            if (o == QLatin1String("repeat")) {
                b->repeat = true;
            } else if (o == QLatin1String("keep")) {
                b->keep = true;
            } else if (o == QLatin1String("page-before")) {
                b->pageBefore = true;
            } else if (o == QLatin1String("space-before") && i + 1 < w.size()) {
                b->spaceBefore = length(head, w.at(++i).text);
            } else if (o == QLatin1String("space-after") && i + 1 < w.size()) {
                b->spaceAfter = length(head, w.at(++i).text);
            } else if (o == QLatin1String("height") && i + 1 < w.size()) {
                b->minHeight = length(head, w.at(++i).text);
            } else if (o == QLatin1String("when")) {
                qsizetype pos = w.at(i).start + 4;
                b->when = expression(head, pos);
                break;
            } else {
                fail(head, QStringLiteral("'%1' is no band option").arg(o));
            }
        }
        ++m_at;
        for (;;) {
            if (m_at >= m_lines.size()) {
                // A missing 'end' is reported at the band's head line, since no line is left to
                // point to.
                fail(head, QStringLiteral("the band has no 'end'"));
            }
            const Line& l = current();
            const QList<Word> lw = words(l);
            const QString key = lw.at(0).text;
            ++m_at;
            if (key == QLatin1String("end")) {
                break;
            }
            if (key == QLatin1String("cell")) {
                b->cells.push_back(cell(l, lw));
            } else if (key == QLatin1String("rule")) {
                b->rules.push_back(rule(l, lw));
            } else {
                fail(l, QStringLiteral("a band holds cells and rules, not '%1'").arg(key));
            }
        }
        return b;
    }

    // Reads keys joined by 'then', each with an optional desc or asc after it. For example, sort
    // [Name] then [Date] desc gives two keys, and only the second is descending.
    std::vector<SortKey> sortKeys(const Line& l, qsizetype pos)
    {
        std::vector<SortKey> keys;
        for (;;) {
            SortKey k;
            k.expr = expression(l, pos,
                                { QStringLiteral("desc"), QStringLiteral("asc"), QStringLiteral("then") });
            const QString rest = l.text.mid(pos);
            if (rest.startsWith(QLatin1String("desc"))) {
                k.descending = true;
                pos += 4;
            } else if (rest.startsWith(QLatin1String("asc"))) {
                pos += 3;
            }
            keys.push_back(std::move(k));
            while (pos < l.text.size() && l.text.at(pos).isSpace()) {
                ++pos;
            }
            if (pos >= l.text.size()) {
                return keys;
            }
            if (!l.text.mid(pos).startsWith(QLatin1String("then"))) {
                fail(l, QStringLiteral("sort keys are joined by 'then'"));
            }
            pos += 4;
        }
    }

    std::unique_ptr<Section> section(int depth = 1)
    {
        const Line& head = current();
        // m_sectionCount is never reset, so MaxSections bounds the sections of the whole
        // definition, nested ones included. Depth starts at 1 for a top-level section.
        if (++m_sectionCount > MaxSections) {
            fail(head, QStringLiteral("more than %1 sections").arg(MaxSections));
        }
        if (depth > MaxSectionDepth) {
            fail(head, QStringLiteral("sections nested more than %1 deep").arg(MaxSectionDepth));
        }
        const QList<Word> hw = words(head);
        auto s = std::make_unique<Section>();
        s->alias = argument(head, hw, 1);
        s->line = head.number;
        if (m_def->tableIndex(s->alias) < 0) {
            fail(head, QStringLiteral("no table '%1' is declared").arg(s->alias));
        }
        ++m_at;
        for (;;) {
            if (m_at >= m_lines.size()) {
                fail(head, QStringLiteral("the section has no 'end'"));
            }
            const Line& l = current();
            const QList<Word> w = words(l);
            const QString key = w.at(0).text;
            // Each of header, detail, footer and empty may appear at most once in a section.
            auto once = [&](BandPtr& slot, BandKind kind) {
                if (slot) {
                    fail(l, QStringLiteral("a second '%1' in one section").arg(key));
                }
                slot = band(kind);
            };
            if (key == QLatin1String("end")) {
                ++m_at;
                break;
            }
            if (key == QLatin1String("link")) {
                Link link;
                // A link must read link [field] = value. The brackets are stripped from the field,
                // so [Account] stores Account.
                if (w.size() < 4 || !w.at(1).text.startsWith(QLatin1Char('['))
                    || w.at(2).text != QLatin1String("=")) {
                    fail(l, QStringLiteral("a link reads: link [field] = value"));
                }
                link.field = w.at(1).text.mid(1, w.at(1).text.size() - 2);
                qsizetype pos = w.at(2).start + 1;
                link.parentValue = expression(l, pos);
                s->links.push_back(std::move(link));
                ++m_at;
            } else if (key == QLatin1String("where")) {
                // Five characters skip the word "where", so the condition is the rest of the line.
                qsizetype pos = w.at(0).start + 5;
                s->where = expression(l, pos);
                ++m_at;
            } else if (key == QLatin1String("sort")) {
                s->sort = sortKeys(l, w.at(0).start + 4);
                ++m_at;
            } else if (key == QLatin1String("group")) {
                // Groups must come before the detail and any child section.
                if (!s->children.empty() || s->detail) {
                    fail(l, QStringLiteral("groups come before the detail and the sections inside"));
                }
                s->groups.push_back(group());
            } else if (key == QLatin1String("header")) {
                once(s->header, BandKind::Header);
            } else if (key == QLatin1String("detail")) {
                once(s->detail, BandKind::Detail);
            } else if (key == QLatin1String("footer")) {
                once(s->footer, BandKind::Footer);
            } else if (key == QLatin1String("empty")) {
                once(s->empty, BandKind::Empty);
            } else if (key == QLatin1String("section")) {
                s->children.push_back(section(depth + 1));
            } else {
                fail(l, QStringLiteral("'%1' is not known in a section").arg(key));
            }
        }
        return s;
    }

    // Reads one key with an optional desc or asc, then the keep-together option, then at most one
    // header and one footer before the group's own 'end'.
    Group group()
    {
        const Line& head = current();
        const QList<Word> hw = words(head);
        Group g;
        // group EXPR [desc|asc] [keep-together]
        qsizetype pos = hw.at(0).start + 5;
        g.key.expr = expression(head, pos,
                                { QStringLiteral("desc"), QStringLiteral("asc"), QStringLiteral("keep"),
                                  QStringLiteral("then") });
        const QStringList options
            = head.text.mid(pos).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < options.size(); ++i) {
            const QString& o = options.at(i);
            // desc or asc counts only as the first option; in any later place it is an unknown
            // option.
            if (i == 0 && (o == QLatin1String("desc") || o == QLatin1String("asc"))) {
                g.key.descending = o == QLatin1String("desc");
            } else if (o == QLatin1String("keep-together") && !g.keepTogether) {
                g.keepTogether = true;
            } else if (o == QLatin1String("then")) {
                fail(head, QStringLiteral("a group has one key"));
            } else {
                fail(head, QStringLiteral("'%1' is no group option").arg(o));
            }
        }
        ++m_at;
        for (;;) {
            if (m_at >= m_lines.size()) {
                fail(head, QStringLiteral("the group has no 'end'"));
            }
            const Line& l = current();
            const QString key = words(l).at(0).text;
            if (key == QLatin1String("end")) {
                ++m_at;
                break;
            }
            // A second header or footer fails these tests and reaches the fault below.
            if (key == QLatin1String("header") && !g.header) {
                g.header = band(BandKind::Header);
            } else if (key == QLatin1String("footer") && !g.footer) {
                g.footer = band(BandKind::Footer);
            } else {
                fail(l, QStringLiteral("a group holds one header and one footer, not '%1'").arg(key));
            }
        }
        return g;
    }

    QString m_fileName;
    std::vector<Line> m_lines;
    // The cursor into m_lines, shared by parse, band, section and group as each consumes lines.
    size_t m_at = 0;
    std::unique_ptr<ReportDefinition> m_def;
    QHash<QString, std::pair<double, double>> m_columns;
    int m_sectionCount = 0;
};

} // namespace

// Searches in a linear scan and returns the first table with this alias, or -1 if there is none.
int ReportDefinition::tableIndex(const QString& alias) const
{
    for (size_t i = 0; i < tables.size(); ++i) {
        if (tables[i].alias == alias) {
            return int(i);
        }
    }
    return -1;
}

// Tables and columns do not count: a definition is empty when it has no sections and none of the
// four page or report bands.
bool ReportDefinition::isEmpty() const
{
    return sections.empty() && !pageHeader && !pageFooter && !reportHeader && !reportFooter;
}

void throwDamaged(const QString& text)
{
    throw LqError::damagedFile(ReportFileError, text);
}

void throwDamagedAt(const QString& fileName, int line, const QString& message)
{
    throwDamaged(QStringLiteral("Report definition %1, line %2: %3.").arg(fileName).arg(line).arg(message));
}

std::unique_ptr<ReportDefinition> parseDefinition(const QString& text, const QString& fileName)
{
    return DefinitionParser(text, fileName).parse();
}

std::unique_ptr<ReportDefinition> loadDefinition(const QString& path)
{
    // Only the file's own name, without its directory, appears in later fault messages.
    return parseDefinition(readDefinitionText(path), QFileInfo(path).fileName());
}

QString readDefinitionText(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // A missing or unreadable file is reported with the full path through throwError, while faults
    // in the content go through throwDamaged.
    if (!QFileInfo(path).isFile()) {
        throwError(ReportFileError, QStringLiteral("Report definition not found: '%1'.").arg(path));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throwError(ReportFileError, QStringLiteral("Report definition cannot be read: '%1'.").arg(path));
    }
    // Read no further than the bound, whatever size the file claims.
    const QByteArray bytes = file.read(MaxDefinitionBytes + 1);
    // Asking for one byte past the bound is how an oversized file is told apart from one of
    // exactly MaxDefinitionBytes.
    if (bytes.size() > MaxDefinitionBytes) {
        throwDamaged(QStringLiteral("Report definition %1 is larger than %2 bytes.")
                         .arg(name)
                         .arg(MaxDefinitionBytes));
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    // A file that is not valid UTF-8, or that holds any NUL byte, is rejected as not being text.
    if (decode.hasError() || bytes.contains('\0')) {
        throwDamaged(QStringLiteral("Report definition %1 is no text file.").arg(name));
    }
    return text;
}

} // namespace report
