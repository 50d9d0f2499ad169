#pragma once

// The basis run behind the basis analysis, the Schedule D attachment and the Schedule D export.
// For the open taxpayer, a scope and a tax year-end, it replays every block's transactions up to
// the year end under its symbol's sell method (the average-cost methods through pools of the
// symbol), and fills the basis tables of the scratch report file in one transaction.

#include <QDate>
#include <QString>

#include <cstdint>

// Scopes of a run.
constexpr std::int16_t BASIS_SCOPE_TAXPAYER = 0;
constexpr std::int16_t BASIS_SCOPE_PORTFOLIO = 1; // the open portfolio
constexpr std::int16_t BASIS_SCOPE_SECURITY = 2; // the selected security; any other value too

// Report types of the option dialogs.
constexpr std::int16_t REPORT_SUMMARY = 0;
constexpr std::int16_t REPORT_DETAIL = 1;

// Kinds of report a run is for.
constexpr std::int16_t BASIS_REPORT = 1;
constexpr std::int16_t SCHEDD_REPORT = 2;
constexpr std::int16_t BASIS_AND_SCHEDD_REPORT = 3;

// The caller has checked the year end and the scope against the navigation state. True: the
// scratch report file holds the run's rows, committed, and is closed. False: nothing of the
// computation is committed (the emptied tables and the Usage and BA Info rows stay) and the user
// has been told why. A transaction whose share count is beyond MaxShareCount, or whose money (its
// cost, its basis per share) Currency cannot hold, is such a failure, with its row named.
bool CalcBasisSchedDRpt(std::int16_t iScope, const QDate& dtYearEnd, std::int16_t iReportType);

// From the View (destination 0) and Print (1) buttons of the basis analysis and Schedule D
// dialogs: checks the year end and the scope against the open taxpayer, portfolio and security,
// has one run fill the scratch report file, closes both dialogs and runs the Schedule D attachment
// (then offers its export file), the basis analysis, or both in this order. A refused check or a
// failed fill leaves the calling dialog open as the user left it, and shows no report.
void RunBasisSchedDReport(std::int16_t iReportKind, std::int16_t iReportType, std::int16_t iReportOn,
                          const QString& sYearEnd, std::int16_t iDestination);

// The definition each report runs, by report type and by whether the basis analysis leaves out the
// securities without shares at the year end.
QString SchedDReportFile(std::int16_t iReportType);
QString BasisReportFile(std::int16_t iReportType, bool bRemove0Sec);
