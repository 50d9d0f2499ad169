#pragma once

// The securities of the portfolios: a symbol held in a portfolio of the open taxpayer file, whose
// name and CUSIP live once in the central file for every taxpayer.

#include <QString>

// Adds the symbol to the portfolio, and first to the central file when it is not there, in one post
// under the taxpayer file's write lock; what refused it is told once the lock is let go. False when
// the portfolio holds the symbol already, a row was refused, or the taxpayer file was removed or
// replaced by another program; the user was told.
bool AddSec(const QString& sPortName, const QString& sSymbol, const QString& s2ndLine,
            const QString& sSecName, const QString& sCusip);
// Removes the security from the portfolio with its blocks and transactions; its sell method stays.
bool DelSec(const QString& sPortName, const QString& sSymbol);
void UpdateSec2ndLine(const QString& sPortName, const QString& sSymbol, const QString& s2ndLine);
// Change the symbol's CUSIP or name in the central file, for every taxpayer, after a question.
void UpdateSecCusip(const QString& sSymbol, const QString& sCusip);
void UpdateSecName(const QString& sSymbol, const QString& sSecName);

// The CUSIP stored for a security that has none.
inline constexpr const char* NO_CUSIP = "NO CUSIP";
// The CUSIP as stored: an empty one is "NO CUSIP".
QString StoredCusip(const QString& sCusip);
