#pragma once

// The taxpayer listing: every taxpayer of the central file with what its own file holds and its
// portfolios, in the chosen order (0 name, 1 sort name, 2 code).

#include <cstdint>

// From the option dialog's View (0) and Print (1).
void RunClientReport(std::int16_t iDestination, std::int16_t iOrder);
// Fills Client Report, Portfolio Report and Usage; True once committed. A taxpayer file that is
// missing, damaged or unreadable gives a row that says so, and the listing goes on.
bool CreateClientReportTables(std::int16_t iOrder);
