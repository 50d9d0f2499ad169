#pragma once

// What every report fill does alike: the scratch file and its transaction, the help bar's gauge for
// the length of the fill, the emptying of the tables it writes, its Usage row, and the paths of the
// report definitions.

#include "platform/db/database.h"
#include "platform/db/workspace.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The scratch report file open for one fill. It is closed on every way out, and the fill's
// transaction, once begun, is undone unless the fill commits it.
class ReportFill
{
public:
    explicit ReportFill(bool exclusive);
    ~ReportFill();
    ReportFill(const ReportFill&) = delete;
    ReportFill& operator=(const ReportFill&) = delete;

    Database& file() { return m_file; }
    void begin();
    void commit();

private:
    Database m_file;
    std::optional<Transaction> m_trans;
};

// Runs the help bar's gauge for its lifetime: started on construction, stopped on every way out.
class FillGauge
{
public:
    FillGauge();
    ~FillGauge();
    FillGauge(const FillGauge&) = delete;
    FillGauge& operator=(const FillGauge&) = delete;
};

// Empties each table, one statement per table, in the order given.
void ClearReportTables(Database& db, const QStringList& tables);
// Adds the scratch file's one Usage row: the central file's usage count.
void AddUsageRow(Database& db);
// The same row with a count read earlier.
void AddUsageRow(Database& db, std::int32_t usageCount);
// The full path of a report definition beside the program.
QString ReportDefinitionPath(const QString& fileName);

// "Can't create Report" after a failed fill, in the wording of the listing that failed.
void ShowCantCreateReport(const QString& title, const QString& text);
// The same box in the wording the security listing and the basis reports share.
void ShowCantCreateReport();
