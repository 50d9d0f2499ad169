#pragma once

// The security list: the securities of the open portfolio, from which the user selects the one
// the security panel shows.

#include <QString>

// The symbol of the security the panel shows; empty while none is selected.
extern QString gsCurrSecSymbol;

// Rebuilds the list for the open portfolio and shows it.
void ShowSecList();
// Hides the list; no security is selected any more.
void HideSecList();
// Selects the security in the list's current row: the panel shows it and the state becomes 4. sDone
// as for ShowSecDisplay (mainwin/secdisp.h).
void SecList_Select(const QString& sDone = QString());
// Deletes the selected security from the open portfolio after a question.
void SecList_Delete();

// Reads the list again for the open portfolio under its present name. The security the panel
// shows stays the current row while it is listed.
void RefreshSecList();
