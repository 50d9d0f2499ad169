#pragma once

// The portfolio list dialog "dlgOpenDelPort": "Open Portfolio" and "Delete Portfolio".

void ShowOpenPort();
void ShowDelPort();
// The list's actions on its selected portfolio. Opening closes the dialog; after a deletion the list
// stays for further ones.
void OpenDelPort_Open();
void OpenDelPort_Delete();
