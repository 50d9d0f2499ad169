#pragma once

#include "platform/ui/forms.h"

// Dialogs whose OK hides them for work that may be refused: the dialog comes back with what the
// user typed until it is closed for good.

// Shows the dialog modally, again each time its OK asked for it, then unloads it.
void showUntilDone(const Forms::Form& dialog);
// From the dialog's OK, when its work did not go through: the dialog is shown again, unless it has
// been unloaded meanwhile or the program is ending.
void showAgain(const Forms::Form& dialog);
// Hides the dialog, when it is loaded, and unloads it.
void closeDialog(const Forms::Form& dialog);
