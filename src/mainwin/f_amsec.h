#pragma once

// Adding a security to the open portfolio, and adding, changing and re-entering a symbol in the
// Security Symbols File: one dialog, dlgAddModSec, whose caption is its mode.

#include <QString>

// What the find mode of the Security Symbols File dialog hands back: the selected row's symbol,
// name and CUSIP, or empty texts when the user closed it without selecting.
extern QString gsFindSecSymbol;
extern QString gsFindSecName;
extern QString gsFindCusip;

// The four openers; each returns when the dialog is closed.
void ShowAddSec();
void ShowAddSecToCDB(const QString& sSymbol);
void ShowModSecInCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip);
void ShowReplaceSecInCDB(const QString& sSymbol);

// The dialog's handlers.
void AddModSec_Ok();
bool VerifyAddModSec();
void FillInNameCusip();
void AddModSec_Find();
void AddModSec_SymbolWarn();

// The Select button of the Security Symbols File dialog in its find mode.
void SecSymbol_Select();

// The dialog's four captions.
inline constexpr const char* ADD_SEC = "Add a Security";
inline constexpr const char* ADD_SEC_SSF = "Add a Security (SSF)";
inline constexpr const char* MOD_SEC_SSF = "Modify a Security (SSF)";
inline constexpr const char* REENTER_SEC_SSF = "Re-enter a Security (SSF)";
