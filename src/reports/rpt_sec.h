#pragma once

// The security listing: the securities of the open taxpayer (scope 0) or of the open portfolio
// (scope 1), with their names, CUSIP numbers and sell methods, by name (order 0) or symbol (1).

#include <cstdint>

// From the option dialog's View (0) and Print (1).
void RunSecReport(std::int16_t iDestination, std::int16_t iScope, std::int16_t iOrder);
// Fills Sec List Report, Client Report and Usage; True once committed.
bool CreateSecReportTables(std::int16_t iScope);
