#pragma once

#include <QString>
#include <QStringList>

// Tests for files and takes paths apart. In a name pattern "*" stands for any run of characters and
// "?" for one; every other character stands for itself, and letters match without regard to case
// ("*.mdb" finds "X.MDB"). Hidden files (names starting with ".") are never listed.
class FileUtilComponent
{
public:
    // True when the file exists, or, when the name part holds "*" or "?", when at least one file
    // of that folder matches it. A folder is not a file.
    bool FileExists(const QString& path) const;
    // The folder part of a path: "/a/b" for "/a/b/c.mdb", "/" for "/c.mdb", "" for a bare name.
    QString GetFileFolder(const QString& path) const;
    // The names of the files in the folder that match the pattern, sorted without regard to case.
    // Empty when the folder does not exist.
    QStringList FindFiles(const QString& folder, const QString& pattern) const;
};
