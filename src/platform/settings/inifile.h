#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// An INI file held as its lines, so that a write changes only the line it must and leaves every
// other section, key, comment and stray line exactly as it was. Section and key names match without
// regard to case; a new one is written as given. A value read is trimmed and loses one pair of
// enclosing double quotes; a value written with blanks at either end gets that pair, so it reads
// back as written.
class IniFile
{
public:
    // An empty file when the path does not exist; LqError when an existing file cannot be read.
    static IniFile load(const QString& path);
    static IniFile fromBytes(const QByteArray& data);

    // The lines end in "\n"; a byte-order mark found on reading is kept.
    QByteArray toBytes() const;
    // Replaces the file in one step, so a failed save leaves the old file whole; LqError on failure.
    void save(const QString& path) const;

    // The first value of the key in the first section of that name holding it.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // Creates the section or the key when missing. LqError for a name or value that cannot be
    // written as one line (line breaks, "]" in a section, "=" in a key, an empty name).
    void setValue(const QString& section, const QString& key, const QString& text);

private:
    qsizetype findKey(const QString& section, const QString& key) const;

    QList<QByteArray> m_lines;
    bool m_bom = false;
};
