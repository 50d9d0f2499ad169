/*
 * Reads and writes INI values in the file set by SetINIFile. Every call loads the whole file
 * again, so a change made by another writer shows on the next read. WriteINIString loads the file,
 * changes one line and saves it. With no file set, or when the file does not exist, the reads
 * return their defaults.
 */
#include "platform/settings/settings.h"

#include "platform/settings/inifile.h"

#include <QDir>

void SettingsComponent::SetINIFile(const QString& path)
{
    m_iniFile = path;
}

std::int32_t SettingsComponent::GetINILong(const QString& section, const QString& key,
                                           std::int32_t defaultValue) const
{
    const std::optional<QString> text = IniFile::load(m_iniFile).value(section, key);
    if (!text)
        return defaultValue;
    bool ok = false;
    // Blanks are trimmed; text that is not a whole base-10 number, such as "12abc", or that is out
    // of range gives the default.
    const int number = text->trimmed().toInt(&ok, 10);
    return ok ? number : defaultValue;
}

QString SettingsComponent::GetINIString(const QString& section, const QString& key,
                                        const QString& defaultText) const
{
    return IniFile::load(m_iniFile).value(section, key).value_or(defaultText);
}

void SettingsComponent::WriteINIString(const QString& section, const QString& key, const QString& text)
{
    IniFile ini = IniFile::load(m_iniFile);
    ini.setValue(section, key, text);
    ini.save(m_iniFile);
}

QString SettingsComponent::GetTempFolder() const
{
    const QString folder = QDir::tempPath();
    // The trailing slash lets callers append a file name directly.
    return folder.endsWith(u'/') ? folder : folder + u'/';
}
