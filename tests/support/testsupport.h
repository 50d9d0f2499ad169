#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

class Database;
class Recordset;
struct SqlStatement;

// A temporary program folder holding copies of the real templates and the empty data folders, as
// the build lays them beside the program.
class TestProgramFolder
{
public:
    TestProgramFolder();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString centralFolder() const { return file(QStringLiteral("DATA/CENTRAL")); }
    QString clientFolder() const { return file(QStringLiteral("DATA/CLIENT")); }

    // Copies a template of the build's program folder to a path; returns the path.
    static QString copyTemplate(const QString& templateName, const QString& target);
    static QString builtProgramFolder();

private:
    QTemporaryDir m_dir;
};

// Each row of a statement, its fields as text (Null as empty) joined by "|".
QStringList joinedRows(Database& db, const QString& sql);
QStringList joinedRows(Database& db, const SqlStatement& statement);
// The rows of a recordset from where it stands, the same way.
QStringList joinedRows(Recordset rs);

// Makes every Qt warning of the current test function fail it, but the offscreen platform's notice
// that it cannot pass size hints on. Call it from init(): it holds for one test function.
void failOnQtWarnings();

// The number of the LqError the call raises, or 0; the error's text goes to text when asked for.
int errorOf(const std::function<void()>& call, QString* text = nullptr);

// A program that stopped in the middle of a big change to a taxpayer file: a child process adds so many
// change log rows that they spill into the file before the commit, and ends without committing. Its
// journal is left beside the file, hot.
void leaveUnfinishedChange(const QString& path);

// Runs statements on a data file as another program would, through a connection of its own with
// SQLite's defaults (the file's relations not enforced). Gives SQLite's error text, empty when they ran.
QString executeAsOtherProgram(const QString& path, const QString& sql);

// Overwrites a range of a file's bytes; damages files on purpose.
void overwriteBytes(const QString& path, qint64 offset, const QByteArray& bytes);
void truncateFile(const QString& path, qint64 size);

// The title a written PDF names in its document information, as a reader shows it; "" for none.
QString pdfTitle(const QByteArray& pdf);

// QCOMPARE and QVERIFY for the places they cannot go: a handler that drives a dialog and returns its
// result. A failed check is reported at its line with what it saw and what it expected, and the
// handler goes on.
#define CHECK_COMPARE(actual, expected)                                                                      \
    QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__)
#define CHECK_VERIFY(statement)                                                                              \
    QTest::qVerify(static_cast<bool>(statement), #statement, "", __FILE__, __LINE__)
