#pragma once

#include <QString>

// What the program knows of itself: its folder, its file name and its version.
namespace App {
// The program folder: the folder of the executable, without a trailing "/".
QString path();
// The program's file name without extension ("quillon").
QString exeName();
int major();
int minor();
QString legalCopyright();
// The product title the messages name.
QString title();

// Tests run the program's procedures against a temporary program folder; an empty text goes back
// to the executable's folder.
void setPathForTesting(const QString& folder);
} // namespace App
