/*
 * Matches file names against patterns where only "*" and "?" are special. patternExpression turns
 * a pattern into an anchored, case-insensitive regular expression. FindFiles applies it to the
 * plain files of one folder and sorts the names it finds. FileExists uses FindFiles only when the
 * name part holds a wildcard; otherwise it checks the path directly.
 */
#include "platform/settings/fileutil.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

bool isPattern(const QString& name)
{
    return name.contains(u'*') || name.contains(u'?');
}

// Only "*" and "?" are special: brackets and the like are legal in file names and match themselves.
QRegularExpression patternExpression(const QString& pattern)
{
    QString expression;
    for (const QChar c : pattern) {
        if (c == u'*')
            expression += QStringLiteral(".*");
        else if (c == u'?')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the whole name match, so "*.mdb" does not match "a.mdb.bak".
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

bool FileUtilComponent::FileExists(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    if (!isPattern(name))
        return QFileInfo(path).isFile();
    // A bare pattern such as "*.ini" searches the current folder.
    const QString folder = slash < 0 ? QStringLiteral(".") : path.left(slash + 1);
    return !FindFiles(folder, name).isEmpty();
}

QString FileUtilComponent::GetFileFolder(const QString& path) const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    // "/c.mdb" has its slash at index 0, which is the root.
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QStringList FileUtilComponent::FindFiles(const QString& folder, const QString& pattern) const
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    const QRegularExpression expression = patternExpression(pattern);
    QStringList names;
    // Hidden files are left out because the filter does not include QDir::Hidden. The names are
    // sorted afterwards, so the listing order does not matter.
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (expression.match(name).hasMatch())
            names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        // Names that are equal apart from case, such as "a.txt" and "A.txt", fall back to exact
        // order, so the result is the same on every run.
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}
