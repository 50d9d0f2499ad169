/*
 * Holds an INI file as raw byte lines and classifies each one on demand with parseLine as a
 * section header, a key or anything else. findKey scans from the top, tracking whether the current
 * line lies in the wanted section. value decodes the text after the line's first "=", and setValue
 * rewrites that one line or inserts a new one. load and fromBytes bring a file in; toBytes and
 * save write it back through a temporary file beside it, which is then moved over the old one.
 */
#include "platform/settings/inifile.h"

#include "platform/db/fileops.h"
#include "platform/db/lqerror.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

enum class LineKind
{
    Other,
    Section,
    Key
};

struct Line
{
    LineKind kind = LineKind::Other;
    QString name;
    qsizetype equals = -1;
};

// A section name runs to the first "]", or to the end of the line when there is none. A key is
// what comes before the first "=" of the untrimmed line, so "  Path = x" gives the key "Path" with
// equals at 7.
Line parseLine(const QByteArray& raw)
{
    const QByteArray text = raw.trimmed();
    if (text.startsWith('[')) {
        const qsizetype end = text.indexOf(']');
        const QByteArray name = end < 0 ? text.mid(1) : text.mid(1, end - 1);
        return { LineKind::Section, QString::fromUtf8(name).trimmed(), -1 };
    }
    if (text.startsWith(';') || text.startsWith('#'))
        return {};
    // The position is taken in the raw line because value and setValue slice the raw line with it.
    const qsizetype equals = raw.indexOf('=');
    if (equals < 0)
        return {};
    const QString key = QString::fromUtf8(raw.left(equals)).trimmed();
    if (key.isEmpty())
        return {};
    return { LineKind::Key, key, equals };
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool enclosedInQuotes(const QString& text)
{
    return text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"');
}

QString decodeValue(const QByteArray& raw)
{
    QString text = QString::fromUtf8(raw).trimmed();
    if (enclosedInQuotes(text))
        text = text.mid(1, text.size() - 2);
    return text;
}

QByteArray encodeValue(const QString& text)
{
    // Quoting happens when the value has blanks at either end or is already enclosed in quotes, so
    // decodeValue removes exactly the pair added here. " x" is written as "\" x\"", and "\"a\"" as
    // "\"\"a\"\"", and both read back as given.
    if (text != text.trimmed() || enclosedInQuotes(text))
        return '"' + text.toUtf8() + '"';
    return text.toUtf8();
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// Each rejected name would read back differently: a "]" ends a section name early, an "=" splits a
// key, and a key starting with "[", ";" or "#" would read as a section header or a comment.
void checkWritable(const QString& section, const QString& key, const QString& text)
{
    const QString trimmedKey = key.trimmed();
    const bool badSection = section.trimmed().isEmpty() || section.contains(u']') || hasLineBreak(section);
    const bool badKey = trimmedKey.isEmpty() || key.contains(u'=') || hasLineBreak(key)
        || trimmedKey.startsWith(u'[') || trimmedKey.startsWith(u';') || trimmedKey.startsWith(u'#');
    if (badSection || badKey || hasLineBreak(text))
        throwError(Err::InvalidProcedureCall);
}

} // namespace

IniFile IniFile::load(const QString& path)
{
    const QFileInfo info(path);
    // A missing file is not an error: reads then give nothing, and a later save creates the file.
    if (path.isEmpty() || !info.exists())
        return {};
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throwError(Err::PathFileAccess);
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throwError(Err::PathFileAccess);
    return fromBytes(data);
}

IniFile IniFile::fromBytes(const QByteArray& data)
{
    IniFile ini;
    QByteArray body = data;
    if (body.startsWith(kBom)) {
        ini.m_bom = true;
        body.remove(0, kBom.size());
    }
    ini.m_lines = body.split('\n');
    // Splitting "a\nb\n" gives "a", "b" and a trailing "", and empty data gives a single "".
    // Removing that last element keeps toBytes from adding a line. A file without a final line
    // feed gains one on save.
    if (body.isEmpty() || body.endsWith('\n'))
        ini.m_lines.removeLast();
    // A line ends in a line feed and the carriage returns before it, however many: a save writes
    // the line back the same way, whatever ending it had.
    for (QByteArray& line : ini.m_lines) {
        while (line.endsWith('\r'))
            line.chop(1);
    }
    return ini;
}

QByteArray IniFile::toBytes() const
{
    QByteArray data = m_bom ? kBom : QByteArray();
    for (const QByteArray& line : m_lines)
        data += line + '\n';
    return data;
}

void IniFile::save(const QString& path) const
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        throwError(Err::PathFileAccess);
    const QFileInfo existing(path);
    FileOps::SiblingTemp file(path);
    // The data is synced and the old permissions are copied before the move, so the file that
    // replaces the old one is already complete.
    file.append(toBytes());
    file.sync();
    if (existing.exists())
        QFile::setPermissions(file.path(), existing.permissions());
    if (!file.moveTo(path))
        throwError(Err::PathFileAccess);
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const qsizetype index = findKey(section, key);
    if (index < 0)
        return std::nullopt;
    const QByteArray& raw = m_lines.at(index);
    // Only the first "=" separates the key, so "k = v=w" reads as "v=w".
    return decodeValue(raw.mid(parseLine(raw).equals + 1));
}

void IniFile::setValue(const QString& section, const QString& key, const QString& text)
{
    checkWritable(section, key, text);
    const QByteArray encoded = encodeValue(text);

    const qsizetype existing = findKey(section, key);
    if (existing >= 0) {
        // The key keeps the spelling it has in the file.
        QByteArray& raw = m_lines[existing];
        // Whatever followed the "=" is replaced, and the blanks around it are dropped: "  Path =
        // old" becomes "Path=new".
        raw = raw.left(parseLine(raw).equals).trimmed() + '=' + encoded;
        return;
    }

    const QByteArray newLine = key.toUtf8() + '=' + encoded;
    // Only the first section header of that name receives the new key.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line header = parseLine(m_lines.at(i));
        if (header.kind != LineKind::Section || !sameName(header.name, section.trimmed()))
            continue;
        // After the section's last key, so comments and blank lines before the next section stay there.
        qsizetype insertAt = i + 1;
        for (qsizetype j = i + 1; j < m_lines.size(); ++j) {
            const LineKind kind = parseLine(m_lines.at(j)).kind;
            if (kind == LineKind::Section)
                break;
            if (kind == LineKind::Key)
                insertAt = j + 1;
        }
        m_lines.insert(insertAt, newLine);
        return;
    }

    // A new section goes at the end, after one blank line, unless the file is empty or already
    // ends with a blank line.
    if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
        m_lines.append(QByteArray());
    m_lines.append('[' + section.toUtf8() + ']');
    m_lines.append(newLine);
}

qsizetype IniFile::findKey(const QString& section, const QString& key) const
{
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line line = parseLine(m_lines.at(i));
        // Every header of the wanted name turns matching back on, so a key in a later section with
        // the same name is found too; the first match wins.
        if (line.kind == LineKind::Section)
            inSection = sameName(line.name, wantedSection);
        else if (inSection && line.kind == LineKind::Key && sameName(line.name, wantedKey))
            return i;
    }
    return -1;
}
