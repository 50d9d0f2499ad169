#pragma once

#include <QString>

// The open taxpayer and portfolio as the whole program reads them. The values change only through
// the two updates and are never cleared: whether they are current is the navigation state's to say.

// Records the taxpayer file just opened (its name without folder) and its taxpayer's row, and shows
// the taxpayer's name in the main window.
void UpdateCurrClient(const QString& sFileName, const QString& sClientCode);
// Records the portfolio just opened, saved or renamed, and shows its name in the main window.
void UpdateCurrPort(const QString& sPortName);

// "[Client Name]", "[Sort Name]", "[Client Code]", "[2nd Line]", "[Year End]"; "" for any other key.
QString GetCurrClientInfo(const QString& key);
// "[Port Name]", "[2nd Line]", "[Client Code]" (the taxpayer's); "" for any other key.
QString GetCurrPortInfo(const QString& key);
// The full path of the open taxpayer file.
QString GetCurrClientDBName();
