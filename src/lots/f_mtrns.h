#pragma once

// Modifying or deleting the transaction selected in the main window's list. The modify dialog,
// dlgModifyTrans, is filled from the stored row and its caption is its mode; deleting the last
// transaction of a block removes the block and names it in the Removed Blocks dialog.

// The main window's Modify Transaction command, and a double click on the list.
void ShowModifyTrans();
// The dialog's OK: checks, questions, the change through the transaction store, the refresh.
void ModifyTrans_OK();
// The field checks: True when the field is acceptable in the dialog's mode, else a message and
// False. Leaving a field runs its check; OK runs them all.
bool CheckDateMT();
bool CheckNumSharesMT();
bool CheckCostOfSharesMT();
bool CheckFeeMT();
// The main window's Delete Transaction command; asks first.
void DeleteTransaction();

// The dialog's captions.
inline constexpr const char* MODIFY_BUY = "Modify Buy";
inline constexpr const char* MODIFY_REINVESTMENT = "Modify Reinvestment";
inline constexpr const char* MODIFY_SELL = "Modify Sell";
inline constexpr const char* MODIFY_ADJUSTMENT = "Modify Adjustment";
inline constexpr const char* MODIFY_SPLIT = "Modify Stock Split";
inline constexpr const char* MODIFY_DIVIDEND = "Modify Stock Dividend";
