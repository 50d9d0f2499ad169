/*
 * Holds a parsed definition, its source text and one data-file path per declared table. Open
 * parses the definition and SetLocation fills the paths. Run reads each distinct file once, copies
 * its tables into slots in the definition's order and lays them out. When that pass stopped at a
 * page limit, Run can hand back a closure that lays out the whole report later.
 */
#include "platform/report/report.h"

#include "platform/db/lqerror.h"
#include "platform/report/layout.h"
#include "platform/report/reportdata.h"

#include <QFileInfo>

namespace report {

Report::Report(std::unique_ptr<ReportDefinition> def, QString text)
    : m_def(std::move(def))
    , m_text(std::move(text))
{
    // One empty path per declared table, so SetLocation can index any of them and Run can tell
    // which were never set.
    for (size_t i = 0; i < m_def->tables.size(); ++i) {
        m_locations << QString();
    }
}

std::unique_ptr<Report> Report::Open(const QString& path)
{
    QString text = readDefinitionText(path);
    std::unique_ptr<ReportDefinition> def = parseDefinition(text, QFileInfo(path).fileName());
    if (def->isEmpty()) {
        return nullptr;
    }
    return std::unique_ptr<Report>(new Report(std::move(def), std::move(text)));
}

QStringList Report::Tables() const
{
    QStringList names;
    for (const TableDecl& t : m_def->tables) {
        names << t.name;
    }
    return names;
}

void Report::SetLocation(int table, const QString& dataFile)
{
    m_locations[table] = dataFile;
}

QString Report::Location(int table) const
{
    return m_locations.value(table);
}

DocumentPtr Report::Run(const QDate& runDate, int pageLimit, Completion* rest)
{
    // Each data file is opened once, for all the tables that lie in it.
    std::vector<ReportTable> tables(m_def->tables.size());
    QStringList files;
    for (const QString& f : m_locations) {
        if (f.isEmpty()) {
            throwError(
                ReportFileError,
                QStringLiteral("Report definition %1: a table has no data file.").arg(m_def->fileName));
        }
        // Paths compare with letter case, so two spellings of one file are opened twice.
        if (!files.contains(f)) {
            files << f;
        }
    }
    for (const QString& file : files) {
        QStringList names;
        std::vector<size_t> tableSlots;
        for (size_t i = 0; i < m_def->tables.size(); ++i) {
            // readTables returns tables in the order of names, so tableSlots maps each one back to
            // its declared position.
            if (m_locations.at(int(i)) == file) {
                names << m_def->tables[i].name;
                tableSlots.push_back(i);
            }
        }
        std::vector<ReportTable> read;
        try {
            read = readTables(file, names);
        } catch (const LqError& e) {
            // A table the data file lacks is the definition's fault, as a wrong field is.
            if (e.number() == Err::ObjectNotFound || e.number() == Err::InputTableNotFound) {
                throwDamaged(QStringLiteral("Report definition %1 reads a table the data file lacks: %2")
                                 .arg(m_def->fileName, e.text()));
            }
            throw;
        }
        for (size_t i = 0; i < tableSlots.size(); ++i) {
            tables[tableSlots[i]] = std::move(read[i]);
        }
    }
    auto doc = std::make_shared<ReportDocument>(layoutReport(*m_def, tables, runDate, pageLimit));
    // When the first pass finished, rest is left as it is.
    if (rest && !doc->complete) {
        // A definition of its own (binding writes into it) over the same rows, which nobody changes.
        auto rows = std::make_shared<const std::vector<ReportTable>>(std::move(tables));
        *rest = [text = m_text, fileName = m_def->fileName, rows, runDate]() -> DocumentPtr {
            // The lambda holds copies of the text, file name and date plus a shared pointer to the
            // rows, so it does not depend on this Report; it lays out with no page limit.
            std::unique_ptr<ReportDefinition> def = parseDefinition(text, fileName);
            return std::make_shared<ReportDocument>(layoutReport(*def, *rows, runDate));
        };
    }
    return doc;
}

} // namespace report
