#pragma once

// An adjustment of the selected block: a signed change of its shares and of its cost basis, dated
// no earlier than the block's first transaction. The dialog dlgAdjustBlock takes it.

// The main window's Adjust Block command.
void ShowAdjustBlock();
// The dialog's OK: checks the date and the amounts, stores the adjustment and closes the dialog.
void AdjustBlock_OK();
