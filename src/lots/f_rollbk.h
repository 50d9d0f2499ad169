#pragma once

// Rolling back: the transactions of chosen kinds dated after a day, in the selected block or in
// every block of the displayed security, are deleted together; blocks left without transactions
// go with them and are named in the Removed Blocks dialog. The dialog dlgRollback takes the choice.

#include <QDate>

// The main window's Rollback command: a warning that recommends a backup, then the dialog.
void ShowRollBack();
// The dialog's OK.
void RollBack_OK();
// Whether at least one kind of transaction is checked.
bool TransForRollBack();
// Leaving the date field.
void CheckdateRB();
// The rollback over the dialog's scope and kinds, in one database transaction with the removal of
// the blocks it empties. True when it was committed.
bool RollBackTrans(const QDate& dtDate);
// Deletes the blocks of the dialog's scope that hold no transaction and names them.
void RemoveEmptyBlocks();
