/*
 * Helpers for tests. They build a temporary program folder from the build's templates and change
 * or damage data files from outside the program. They also read rows back as text, read a PDF's
 * title and turn LqError throws into numbers. SQLite is used directly, and for an unfinished
 * change through a forked child. A failed template copy, damage step or unfinished change stops
 * the whole run with qFatal.
 */
#include "testsupport.h"

#include "platform/db/database.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#ifndef QUILLON_PROGRAM_DIR
#error "QUILLON_PROGRAM_DIR names the build's program folder"
#endif

TestProgramFolder::TestProgramFolder()
{
    QDir dir(m_dir.path());
    dir.mkpath(QStringLiteral("DATA/CENTRAL"));
    dir.mkpath(QStringLiteral("DATA/CLIENT"));
    // The three templates go to the folder's top, beside the data folders made above.
    for (const char* name : { "LQ_CENT.MDB", "LQ_CLNT.MDB", "LQ_REPRT.MDB" }) {
        copyTemplate(QLatin1String(name), dir.filePath(QLatin1String(name)));
    }
    // The report definitions lie beside the program too.
    for (const QString& name :
         QDir(builtProgramFolder()).entryList({ QStringLiteral("*.RPT") }, QDir::Files)) {
        copyTemplate(name, dir.filePath(name));
    }
}

QString TestProgramFolder::builtProgramFolder()
{
    return QStringLiteral(QUILLON_PROGRAM_DIR);
}

QString TestProgramFolder::copyTemplate(const QString& templateName, const QString& target)
{
    // Removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    if (!QFile::copy(QDir(builtProgramFolder()).filePath(templateName), target)) {
        qFatal("cannot copy template %s to %s", qPrintable(templateName), qPrintable(target));
    }
    // The copy gets owner read and write whatever the built template allowed, so tests can change
    // it.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}

void leaveUnfinishedChange(const QString& path)
{
    // A forked child, so its connection and open transaction end at _exit with neither commit nor
    // rollback.
    const pid_t child = ::fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // A two-page cache cannot hold 3000 rows with 200-digit descriptions, so SQLite writes
        // pages into the file mid-transaction and the journal stays.
        sqlite3_exec(
            db,
            "PRAGMA cache_size=2; BEGIN; "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO Change ([Port Name], [Description]) SELECT 'P', printf('%0200d', i) FROM n;",
            nullptr, nullptr, nullptr);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Without the journal there is no unfinished change to test against, so the run stops.
    if (!QFileInfo::exists(path + QStringLiteral("-journal"))) {
        qFatal("no unfinished change left in %s", qPrintable(path));
    }
}

QString executeAsOtherProgram(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QString error;
    char* message = nullptr;
    // The five-second busy timeout lets the statements wait out a lock the program holds for a
    // while instead of failing at once.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_busy_timeout(db, 5000) != SQLITE_OK
        || sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // sqlite3_exec's own message wins; when opening or setting the timeout failed, the
        // connection's error text is used.
        error = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_free(message);
    sqlite3_close(db);
    return error;
}

void overwriteBytes(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile f(path);
    // Opened for reading and writing so the rest of the file keeps its bytes and only the range
    // changes.
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset) || f.write(bytes) != bytes.size()) {
        qFatal("cannot damage %s", qPrintable(path));
    }
}

void truncateFile(const QString& path, qint64 size)
{
    QFile f(path);
    if (!f.resize(size)) {
        qFatal("cannot truncate %s", qPrintable(path));
    }
}

QString pdfTitle(const QByteArray& pdf)
{
    static const QByteArray key = "/Title (";
    // Only the first "/Title (" in the bytes counts.
    const qsizetype at = pdf.indexOf(key);
    if (at < 0) {
        return QString();
    }
    // A literal string: balanced parentheses stand as they are; a backslash escapes the next byte,
    // or starts a line end's letter or an octal code.
    QByteArray bytes;
    // depth counts unmatched '(' inside the string, and the ')' reached at depth 0 ends it:
    // "/Title (a(b)c)" yields a(b)c.
    int depth = 0;
    for (qsizetype i = at + key.size(); i < pdf.size(); ++i) {
        char c = pdf[i];
        // An escaped byte other than a letter or digit, such as a parenthesis, is taken literally
        // and leaves depth alone; a backslash as the very last byte stays a backslash.
        if (c == '\\' && i + 1 < pdf.size()) {
            c = pdf[++i];
            static const QByteArray letters = "nrtbf";
            static const QByteArray meanings = "\n\r\t\b\f";
            if (letters.contains(c)) {
                c = meanings[letters.indexOf(c)];
            } else if (c >= '0' && c <= '7') {
                int code = c - '0';
                // Up to three octal digits: \101 gives 65.
                for (int n = 1; n < 3 && i + 1 < pdf.size() && pdf[i + 1] >= '0' && pdf[i + 1] <= '7'; ++n) {
                    code = code * 8 + (pdf[++i] - '0');
                }
                c = char(code);
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth-- == 0) {
            break;
        }
        bytes += c;
    }
    // Without the FE FF byte-order mark the bytes are read as Latin-1; with it, as big-endian
    // UTF-16 pairs after the mark.
    if (!bytes.startsWith("\xFE\xFF")) {
        return QString::fromLatin1(bytes);
    }
    QString title;
    // An odd last byte is dropped.
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        title += QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
    }
    return title;
}

QStringList joinedRows(Database& db, const QString& sql)
{
    return joinedRows(db, SqlStatement(sql));
}

QStringList joinedRows(Database& db, const SqlStatement& statement)
{
    // Both statement forms read a snapshot recordset.
    return joinedRows(db.OpenRecordset(statement, dbOpenSnapshot));
}

QStringList joinedRows(Recordset rs)
{
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            // Null fields come out empty, so a Null and an empty string look alike in the joined
            // row.
            fields << rs.Fields(i).toStringOrEmpty();
        }
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

void failOnQtWarnings()
{
    // The negative lookahead matches every message except one starting with the offscreen notice,
    // so only that one passes.
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("^(?!This plugin does not support propagateSizeHints).*")));
}

int errorOf(const std::function<void()>& call, QString* text)
{
    try {
        call();
    } catch (const LqError& e) {
        if (text) {
            *text = e.text();
        }
        return e.number();
    }
    // 0 when the call returned without throwing.
    return 0;
}
