#pragma once

#include <QString>

// Where the central file and the taxpayer files are kept, as the user designates them in the dialog
// "dlgFileLoc". The folders are saved in the per-user store and take effect at the next start.

// Fills the dialog with the current folders and shows it modally.
void RunDlgFileLoc();
// The folder the user picks, ending in "/", or the path unchanged when the user cancels.
QString GetFileLoc(const QString& path);
// Saves the two folders of the dialog as typed, tells the user, and ends the program.
void SetFileLoc();
