/*
 * Holds the steps every report fill shares. ReportFill opens the scratch file and owns an optional
 * transaction. FillGauge ties the help bar gauge to a scope. Free functions clear tables, add the
 * Usage row, build definition paths and show the failure box.
 */
#include "reports/reportfill.h"

#include "core/datafiles/db_cent.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/query.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "platform/ui/interaction.h"

ReportFill::ReportFill(bool exclusive)
    : m_file(gwsMain->OpenDatabase(gsReportFile, exclusive))
{
    m_file.LeaveDeletedContent();
}

ReportFill::~ReportFill()
{
    // The transaction is dropped before the file closes, so an uncommitted one is undone while the
    // file is still open.
    m_trans.reset();
    m_file.Close();
}

void ReportFill::begin()
{
    // commit dereferences this transaction, so every commit must follow a begin.
    m_trans.emplace(*gwsMain);
}

void ReportFill::commit()
{
    m_trans->Commit();
    // Clearing the transaction after the commit leaves the destructor nothing to undo.
    m_trans.reset();
}

FillGauge::FillGauge()
{
    frmMain().StartHelpBarGauge();
}

FillGauge::~FillGauge()
{
    frmMain().StopHelpBarGauge();
}

void ClearReportTables(Database& db, const QStringList& tables)
{
    for (const QString& table : tables) {
        db.Execute(Query_ClearTable(table));
    }
}

void AddUsageRow(Database& db)
{
    // This overload reads the central usage count at the moment the row is added.
    AddUsageRow(db, GetUsageCount());
}

void AddUsageRow(Database& db, std::int32_t usageCount)
{
    Recordset rs = db.OpenRecordset(ReportFile::Table::Usage, dbOpenTable);
    rs.AddNew();
    rs[ReportFile::Field::UsageCount] = Value(usageCount);
    rs.Update();
    rs.Close();
}

QString ReportDefinitionPath(const QString& fileName)
{
    return ProgramFolder() + QLatin1Char('/') + fileName;
}

void ShowCantCreateReport(const QString& title, const QString& text)
{
    MsgBox(text, vbOKOnly + vbExclamation, title);
}

void ShowCantCreateReport()
{
    ShowCantCreateReport(QStringLiteral("Can't create Report"),
                         QStringLiteral("The Report can not be generated. If an error message was ")
                             + QStringLiteral("displayed you should try to correct the error first.")
                             + QStringLiteral("You will need to run the report again."));
}
