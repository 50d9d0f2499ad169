#pragma once

// The security panel: the selected security's name, CUSIP and optional line, its blocks, the
// transactions of the selected block filtered by kind, its total shares and its sell method code.
// Its refreshers bring the main window up to date after every write to the security's records.

#include <QString>

#include <cstdint>

// The name, CUSIP and optional line as last loaded into the panel or saved from it.
extern QString gsSecDispName;
extern QString gsSecDispCusip;
extern QString gsSecDisp2ndLine;

// Fills the whole panel for the symbol and shows it: the first block, the filter on All. Once a post
// is stored, sDone says what it did, for the message of a row the panel cannot read
// (ErrorExitAfterPost).
void ShowSecDisplay(const QString& sSymbol, const QString& sDone = QString());
void HideSecDisplay();
// Selects the symbol's row in the security list and shows it in the panel; sDone as for
// ShowSecDisplay.
void DisplaySecurity(const QString& sSymbol, const QString& sDone = QString());
// Shows a new name and CUSIP when the symbol is the selected security.
void ModifySecDisplay(const QString& sSymbol, const QString& sSecName, const QString& sCusip);
// Applies the kind chosen in the filter list, labels it and hides the list.
void SetDisplayTrans();
// Loads the selected block's transactions of one kind (0 all, 1 buy ... 6 adjustment).
void UpdateTransInBlock(std::int16_t iKind);
// Reads the blocks again and selects the block of that label, with its transactions.
void DisplayBlock(const QString& sBlockID);
// Shows the security's total shares, or "Recalculate" while Auto-Recalculate Shares is off. sDone as
// for ShowSecDisplay.
void UpdateSharesInSec(const QString& sDone = QString());

// The filter list's chosen kind, 0 to 6, or -1 when none is chosen; and choosing one.
std::int16_t DisplayTransIndex();
void SetDisplayTransIndex(std::int16_t index);
