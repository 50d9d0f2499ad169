#pragma once

#include <QString>

// The per-user settings store. An application name "Maker\Product" is kept as QSettings
// organization "Maker", application "Product"; a section is a settings group.

// The saved text, or "" when the key is missing.
QString GetSetting(const QString& appName, const QString& section, const QString& key);
// LqError when the store cannot be written.
void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);
