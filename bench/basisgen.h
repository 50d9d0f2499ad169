#pragma once

// Generated taxpayer files for the basis benchmark: 200 symbols over ten years (2000 to 2009) in
// four portfolios, every fifth symbol held in two, each symbol under one of the four sell methods
// in turn, with purchases, reinvestments, partial sales drawn from the blocks as the symbol's
// method draws them, a stock split and a stock dividend, and adjustments. The same size gives the
// same file.

#include <QString>

struct GeneratedFile
{
    long transactions = 0;
    long blocks = 0;
    int securities = 0;
};

// Fills the open taxpayer file (gdbClient) and its Security Symbols File with about that many
// transaction rows, in one transaction.
GeneratedFile GenerateTaxpayer(long transactions);
