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

// Kinds of report a run is for.
constexpr std::int16_t BASIS_REPORT = 1;
constexpr std::int16_t SCHEDD_REPORT = 2;
constexpr std::int16_t BASIS_AND_SCHEDD_REPORT = 3;

// The caller has checked the year end and the scope against the navigation state. True: the
// scratch report file holds the run's rows, committed, and is closed. False: nothing of the
// computation is committed (the emptied tables and the Usage and BA Info rows stay) and the user
// has been told why.
bool CalcBasisSchedDRpt(std::int16_t iScope, const QDate& dtYearEnd, std::int16_t iReportType);
