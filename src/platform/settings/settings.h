#pragma once

#include <QString>

#include <cstdint>

// The program's INI file and its temporary folder. Every read and write goes to the file named by
// SetINIFile and reads it afresh, so a change made by hand while the program runs is seen. Failures
// raise LqError.
class SettingsComponent
{
public:
    void SetINIFile(const QString& path);

    // The key's whole number, or the default when the key is missing or does not hold a whole
    // number that fits 32 bits. " 1" reads as 1.
    std::int32_t GetINILong(const QString& section, const QString& key, std::int32_t defaultValue) const;
    // The key's text, or the default when the key is missing.
    QString GetINIString(const QString& section, const QString& key, const QString& defaultText) const;
    // Creates the file, the section or the key when missing.
    void WriteINIString(const QString& section, const QString& key, const QString& text);

    // The user's temporary folder, ending in "/".
    QString GetTempFolder() const;

private:
    QString m_iniFile;
};
