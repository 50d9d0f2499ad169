#pragma once

// The Security Symbols File dialog, dlgSecSymbol: the central file's symbols with their names and
// CUSIPs, managed (add, modify, delete) or searched for the add-a-security dialog (find).

class DataSource;

// Open the dialog in its manage and its find mode; each returns when it is closed.
void ShowSecSymbol();
void ShowFindSecSymbol();

// The buttons of the manage mode.
void SecSymbol_Add();
void SecSymbol_Modify();
void SecSymbol_Delete();

// The data source of the dialog's grid; its current record is the row the buttons act on.
DataSource& dcSecurities();
