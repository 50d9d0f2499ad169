#pragma once

#include "platform/report/definition.h"
#include "platform/report/document.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

// The report engine as the program drives it: open a definition, point each of its tables at a
// data file, then lay the report out into pages.
namespace report {

class Report
{
public:
    // Opens a definition file. Missing, unreadable or faulty: ReportFileError. A file that defines
    // nothing to lay out gives no report (nullptr).
    static std::unique_ptr<Report> Open(const QString& path);

    // The tables the definition reads, by their names in the data file, in its order.
    QStringList Tables() const;
    // Where a table is read from: any data file, in any folder.
    void SetLocation(int table, const QString& dataFile);
    QString Location(int table) const;

    // Reads every table from its location, closes the files again and lays the pages out. The
    // document keeps its own copy of what it shows. With a page limit, only the first pages are
    // laid out; rest then lays the whole report out, from the rows already read, in any thread.
    DocumentPtr Run(const QDate& runDate, int pageLimit = 0, Completion* rest = nullptr);

    const ReportDefinition& definition() const { return *m_def; }

private:
    Report(std::unique_ptr<ReportDefinition> def, QString text);
    std::unique_ptr<ReportDefinition> m_def;
    QString m_text;
    QStringList m_locations;
};

} // namespace report
