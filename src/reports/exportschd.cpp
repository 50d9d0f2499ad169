#include "reports/exportschd.h"

#include "core/aux1.h"
#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

namespace R = ReportFile::Field;

const QString ExportTitle = QStringLiteral("Schedule D Export File");

// The Schedule D lines with their security's name, each line once however many are equal.
const QString ExportQuery = QStringLiteral(
    "SELECT d.[Sec Symbol], d.[Date Acqrd], d.[Date Sold], d.[Sale Price], d.[Cost], d.[Shares], s.[Sec Name] "
    "FROM [Sched D] AS d INNER JOIN [BA Secs] AS s ON s.[Sec Symbol] = d.[Sec Symbol] ORDER BY d.rowid;");

QString quoted(const QString& value)
{
    QString text = value;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QByteArray csvLine(const QStringList& values)
{
    QStringList fields;
    for (const QString& v : values) {
        fields << quoted(v);
    }
    return (fields.join(QLatin1Char(',')) + CRLF).toUtf8();
}

QString dateText(const Value& v)
{
    if (v.isNull()) {
        return QString();
    }
    const QDate d = v.toDate();
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
}

// Plain decimals with a point, at most four of them, no grouping: 150, 120.5, -0.0625.
QString amountText(const Value& v)
{
    return v.isNull() ? QString() : v.toCurrency().toString();
}

// "100 Alpha Fund": the shares and the security's name, or its symbol when it has no name.
QString description(const Value& shares, const Value& name, const Value& symbol)
{
    const QString count = shares.isNull() ? QString() : trimmedRight(formatGeneralNumber(shares.toDouble()));
    const Value& what = name.isNull() ? symbol : name;
    return what.isNull() ? count : count + QLatin1Char(' ') + trimmedRight(what.toString());
}

void cannotWrite(const QString& reason)
{
    MsgBox(QStringLiteral("The Schedule D export file could not be written: ") + reason
               + QStringLiteral(". A file of the name you chose was left as it was."),
           vbOKOnly + vbExclamation, ExportTitle);
}

bool writeAll(QFile& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size();
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The new export file, written beside the file it replaces and renamed over it once complete, so
// that the name holds the earlier file or the whole new one, whatever happens in between. Until
// then it goes away on every way out.
class ExportReplacement
{
public:
    explicit ExportReplacement(const QString& target)
        : m_target(target)
    {
        const QFileInfo info(target);
        QTemporaryFile file(info.absoluteDir().filePath(QStringLiteral(".~") + info.fileName()
                                                        + QStringLiteral(".XXXXXX")));
        file.setAutoRemove(false);
        if (file.open()) {
            m_path = file.fileName();
        } else {
            m_error = file.errorString();
        }
    }
    ~ExportReplacement()
    {
        if (!m_path.isEmpty() && !m_committed) {
            QFile::remove(m_path);
        }
    }
    ExportReplacement(const ExportReplacement&) = delete;
    ExportReplacement& operator=(const ExportReplacement&) = delete;

    bool isOpen() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString error() const { return m_error; }

    // The file's lines reach the disk before its name does; it keeps the access of the file it
    // replaces, or gets the usual access of a new file.
    bool Commit()
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0) {
            m_error = file.isOpen() ? systemError() : file.errorString();
            return false;
        }
        file.close();
        const QFileDevice::Permissions access = QFileInfo::exists(m_target)
            ? QFile::permissions(m_target)
            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QFile::setPermissions(m_path, access);
        if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) != 0) {
            m_error = systemError();
            return false;
        }
        m_committed = true;
        const int folder = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        return true;
    }

private:
    QString m_target;
    QString m_path;
    QString m_error;
    bool m_committed = false;
};

} // namespace

void CreateSchDExportFile()
{
    try {
        const QString question = QStringLiteral("This program can create a file that can be used ")
            + QStringLiteral("to export the Schedule D information from ")
            + QStringLiteral("Quillon into the better tax software ")
            + QStringLiteral("programs. We recommend choosing Detailed as ")
            + QStringLiteral("the Report Type in the Schedule D Options screen.") + CRLF + CRLF
            + QStringLiteral("Do you want to create a Schedule D export file?");
        if (MsgBox(question, vbYesNo, ExportTitle) != vbYes) {
            return;
        }
        const QString path = GetSchDExportFilename(gsExpPath);
        if (path.isEmpty()) {
            return;
        }
        ExportReplacement file(path);
        if (!file.isOpen()) {
            cannotWrite(file.error());
            return;
        }
        if (!MakeExportHeader(file.path())) {
            return;
        }
        const long lines = AddExportRecords(file.path(), gsReportFile);
        if (lines < 0) {
            return;
        }
        if (!file.Commit()) {
            cannotWrite(file.error());
            return;
        }
        const QString told = lines > 0
            ? QStringLiteral("The export file, ") + path + QStringLiteral(", is a csv file. ")
                + QStringLiteral("You may be able to import the csv ")
                + QStringLiteral("directly into your tax software program. ")
                + QStringLiteral("If your tax software program requires an ")
                + QStringLiteral("Excel spreadsheet file (which ends in .xls), ") + QStringLiteral("open ") + path
                + QStringLiteral(" in Excel. ") + QStringLiteral("From Excel you can create an .xls file.") + CRLF
                + CRLF + QStringLiteral("The first row of the export file contains ")
                + QStringLiteral("column labels.  Do not export that row ")
                + QStringLiteral("into your tax preparation software!")
            : QStringLiteral("The Schedule D information was empty.");
        MsgBox(told, vbOKOnly + vbInformation, QStringLiteral("Export File Information"));
    } catch (const LqError& e) {
        ErrorExit(e, "CreateSchDExportFile");
    }
}

QString GetSchDExportFilename(const QString& sStartFolder)
{
    try {
        QString folder = sStartFolder.isEmpty() ? ProgramFolder() : sStartFolder;
        if (!folder.endsWith(QLatin1Char('/'))) {
            folder += QLatin1Char('/');
        }
        QString start = folder + QStringLiteral("Untitled.csv");
        for (;;) {
            const std::optional<QString> chosen
                = ui().pickSaveFile(QStringLiteral("Select An Export Filename"), start,
                                    QStringLiteral("Export Files(*.") + QStringLiteral("csv")
                                        + QStringLiteral(")|*.") + QStringLiteral("csv")
                                        + QStringLiteral("|All Files(*.*)|*.*||"));
            if (!chosen || chosen->isEmpty()) {
                return QString();
            }
            gsExpPath = QFileInfo(*chosen).absolutePath();
            if (!gsExpPath.endsWith(QLatin1Char('/'))) {
                gsExpPath += QLatin1Char('/');
            }
            // The name as typed, wildcards and all.
            if (!QFileInfo::exists(*chosen)) {
                return *chosen;
            }
            if (MsgBox(*chosen + QStringLiteral(" already exists.") + CRLF
                           + QStringLiteral("Do you want to replace it?"),
                       vbYesNo + vbExclamation + vbDefaultButton2, ExportTitle)
                == vbYes) {
                return *chosen;
            }
            start = *chosen;
        }
    } catch (const LqError& e) {
        ErrorExit(e, "GetSchDExportFilename");
        return QString();
    }
}

bool MakeExportHeader(const QString& sFile)
{
    QFile file(sFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !writeAll(file, csvLine({ QStringLiteral("DESC"), QStringLiteral("DATE ACQUIRED"),
                                     QStringLiteral("DATE SOLD"), QStringLiteral("SALES PRICE"),
                                     QStringLiteral("COST") }))
        || !file.flush()) {
        cannotWrite(file.errorString());
        return false;
    }
    return true;
}

long AddExportRecords(const QString& sExportFile, const QString& sReportFile)
{
    Database db;
    try {
        db = gwsMain->OpenDatabase(sReportFile, false, true);
        Recordset rs = db.OpenRecordset(SqlStatement(ExportQuery), dbOpenSnapshot);
        if (rs.Eof()) {
            rs.Close();
            db.Close();
            return 0;
        }
        QFile file(sExportFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            rs.Close();
            db.Close();
            cannotWrite(file.errorString());
            return -1;
        }
        long lines = 0;
        bool written = true;
        for (; !rs.Eof() && written; rs.MoveNext()) {
            written = writeAll(file, csvLine({ description(rs.Fields(R::Shares), rs.Fields(R::SecName),
                                                           rs.Fields(R::SecSymbol)),
                                               dateText(rs.Fields(R::DateAcqrd)),
                                               dateText(rs.Fields(R::DateSold)),
                                               amountText(rs.Fields(R::SalePrice)),
                                               amountText(rs.Fields(R::Cost)) }));
            lines += written ? 1 : 0;
        }
        written = written && file.flush();
        rs.Close();
        db.Close();
        if (!written) {
            cannotWrite(file.errorString());
            return -1;
        }
        return lines;
    } catch (const LqError& e) {
        db.Close();
        ErrorExit(e, "AddExportRecords");
        return -1;
    }
}
