#pragma once

#include <QString>

// The open taxpayer's portfolios: adding, renaming, deleting, opening and closing them. A portfolio's
// securities follow its new name and go with it, their blocks and transactions too.

// Adds the portfolio and opens it. False, after telling the user, when the name is in use.
bool NewPort(const QString& sPortName, const QString& s2ndLine);
// Gives the current portfolio a new name and optional line; the navigation state stays.
bool ModPort(const QString& sPortName, const QString& s2ndLine);
// Deletes the portfolio with everything in it; a name without a portfolio is no error.
bool DelPort(const QString& sPortName);
// Makes the portfolio the current one and shows its securities.
bool OpenPort(const QString& sPortName);
// Back to the taxpayer view; the current portfolio's values stay as they were.
void ClosePort();
// True when the portfolio dialog's name box is not empty; else tells the user.
bool VerifyNewModPort();
