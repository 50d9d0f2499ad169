#pragma once

#include <QString>

// The taxpayer dialogs: the record dialog "dlgNewModClient" ("New Taxpayer", "Modify Taxpayer") and
// the list "dlgOpenClient" ("Open Taxpayer File", "Select Taxpayer to Delete").

void ShowNewClient();
// Filled from the current taxpayer.
void ShowModifyClient();
// The mode becomes the list's caption.
void ShowOpenClient(const QString& sMode);

// The record dialog's OK: the check of its fields (it fills an empty sort name and mends a year end
// that is no date), then the save. A refused save keeps the dialog open with what the user typed.
bool VerifyNewModClient();
void NewModClient_OK();

// The list's actions on its selected taxpayer.
void OpenClient_OK();
// Deletes the taxpayer's file and central row, after asking; the list stays for further deletions.
void DelTaxpayer(const QString& sClientCode);
