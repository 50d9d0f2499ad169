/*
 * Catches the reports a test produces instead of showing or printing them, and reads them back.
 * Building a ReportWorld copies the report template into its temporary folder as the run's report
 * file and installs its CatchReports as the report output; destroying it puts back the output it
 * replaced. CatchReports appends each viewed or printed document to caught in arrival order. texts
 * and lines flatten a caught document's text items, and writePdf saves the last one. scratchRows
 * reads a table of the copied file, and offOneLine measures laid-out texts against a definition's
 * font size.
 */
#include "reportworld.h"

#include "core/shell/lq1.h"
#include "platform/db/workspace.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/settings/fileutil.h"
#include "reports/reportfill.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <utility>

QStringList CaughtReport::texts() const
{
    QStringList result;
    for (const report::Page& page : document->pages) {
        for (const report::PageItem& item : page.items) {
            // Items whose font index is negative are skipped; the rest keep page order, then their
            // stored order within a page.
            if (item.font >= 0) {
                result << item.text;
            }
        }
    }
    return result;
}

QStringList CaughtReport::lines() const
{
    QStringList result;
    for (const report::Page& page : document->pages) {
        std::vector<const report::PageItem*> items;
        for (const report::PageItem& item : page.items) {
            // Besides items with no font, empty texts are left out, so they can neither open nor
            // split a line.
            if (item.font >= 0 && !item.text.isEmpty()) {
                items.push_back(&item);
            }
        }
        // Stable sort by top, then left, so items at the same position keep their stored order.
        std::stable_sort(items.begin(), items.end(), [](const auto* a, const auto* b) {
            return std::pair(a->rect.top(), a->rect.left()) < std::pair(b->rect.top(), b->rect.left());
        });
        QStringList line;
        // The -1 is never compared: while line is empty it is replaced by the first item's top.
        double top = -1;
        for (const report::PageItem* item : items) {
            // A line ends when an item's top is more than 1 unit from the top of the line's first
            // item, not the previous one. Tops 100, 100.6 and 100.9 stay one line, and 101.2
            // starts a new one.
            if (!line.isEmpty() && std::abs(item->rect.top() - top) > 1) {
                result << line.join(QLatin1Char('|'));
                line.clear();
            }
            if (line.isEmpty()) {
                top = item->rect.top();
            }
            line << item->text;
        }
        if (!line.isEmpty()) {
            result << line.join(QLatin1Char('|'));
        }
    }
    return result;
}

QStringList offOneLine(const report::ReportDocument& document, const QString& definitionFile,
                       const std::function<bool(const QString&)>& picks)
{
    const std::unique_ptr<report::Report> definition
        = report::Report::Open(ReportDefinitionPath(definitionFile));
    // The definition's font size in points, converted with UnitsPerPoint and rounded to the
    // nearest integer so it can be compared with a font's integer pixelSize.
    const int size = int(std::lround(definition->definition().fontSize * report::UnitsPerPoint));
    QStringList problems;
    for (const report::Page& page : document.pages) {
        for (const report::PageItem& item : page.items) {
            if (item.font < 0 || !picks(item.text)) {
                continue;
            }
            const QFont& font = document.fonts[size_t(item.font)];
            const double height = document.textBox(item).height();
            // A text is flagged when its font is not the definition's size, or when its box is
            // more than half a unit taller than one line of that font.
            if (font.pixelSize() != size || height > QFontMetricsF(font).lineSpacing() + 0.5) {
                problems << QStringLiteral("%1: %2 high in size %3")
                                .arg(item.text)
                                .arg(height)
                                .arg(font.pixelSize());
            }
        }
    }
    return problems;
}

void CatchReports::view(report::DocumentPtr document, report::Completion rest, const QString& caption)
{
    // With a completion, the completed document is kept in place of the first part; printed stays
    // false.
    caught.push_back({ rest ? rest() : std::move(document), caption, false });
}

void CatchReports::print(report::DocumentPtr document, const QString& caption)
{
    // Printed reports are flagged so tests can tell them from viewed ones.
    caught.push_back({ std::move(document), caption, true });
}

ReportWorld::ReportWorld()
{
    goFileUtil = std::make_unique<FileUtilComponent>();
    gsReportFile = TestProgramFolder::copyTemplate(QStringLiteral("LQ_REPRT.MDB"),
                                                   temp.filePath(QStringLiteral("~LQ0101.MDB")));
    // The replaced output is kept so the destructor can restore it. reports is a member, so it is
    // built before this body runs.
    previousOutput = setReportOutput(&reports);
}

ReportWorld::~ReportWorld()
{
    setReportOutput(previousOutput);
}

QStringList ReportWorld::scratchRows(const QString& table, const QStringList& fields) const
{
    Workspace ws;
    Database db = ws.OpenDatabase(gsReportFile, false, true);
    Recordset rs = db.OpenRecordset(table, dbOpenSnapshot);
    QStringList rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList values;
        for (const QString& f : fields) {
            const Value v = rs.Fields(f);
            // Null fields are written as <Null> so they differ from empty strings.
            values << (v.isNull() ? QStringLiteral("<Null>") : v.toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    rs.Close();
    db.Close();
    return rows;
}

void ReportWorld::writePdf(const QString& name) const
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/reports");
    // mkpath also succeeds when the folder already exists.
    QDir().mkpath(dir);
    // Either no report was caught or writing failed; qFatal ends the test run.
    if (reports.caught.isEmpty()
        || !reports.caught.last().document->writePdf(dir + QLatin1Char('/') + name)) {
        qFatal("no report to write as %s", qPrintable(name));
    }
}
