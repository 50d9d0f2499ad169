#include "reports/exportschd.h"

#include "core/aux1.h"
#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "core/shell/lq1.h"
#include "platform/db/fileops.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/interaction.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

namespace R = ReportFile::Field;

const QString ExportTitle = QStringLiteral("Schedule D Export File");

// Every Schedule D line with its security's name, equal lines each on their own, in the order the
// run wrote them.
const QString ExportQuery = QStringLiteral(
    "SELECT d.[Sec Symbol], d.[Date Acqrd], d.[Date Sold], d.[Sale Price], d.[Cost], d.[Shares], s.[Sec "
    "Name] "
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

// Only a regular file is replaced: a device, a pipe or a folder (or a link to one) under the chosen
// name would otherwise lose its place to the export, or take the export's bytes.
bool isReplaceable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (::lstat(name.constData(), &st) != 0) {
        return errno == ENOENT;
    }
    if (S_ISLNK(st.st_mode) && ::stat(name.constData(), &st) != 0) {
        return errno == ENOENT; // a link to nothing: the rename replaces the link itself
    }
    return S_ISREG(st.st_mode);
}

QString notReplaceableText(const QString& path)
{
    return path + QStringLiteral(" is not a file that can be replaced: it is a folder, a device, a pipe ")
        + QStringLiteral("or a link to one.");
}

// The temporary file of the export lies in the user's folder, out of reach of the start-up sweep
// of the program's own folders: it is noted while it may exist.
class NotedTemp
{
public:
    explicit NotedTemp(const QString& path)
        : m_path(path)
    {
        NoteOutsideTemp(path);
    }
    ~NotedTemp()
    {
        try {
            ForgetOutsideTemp(m_path);
        } catch (const LqError&) {
            // The note stays; the next start finds the file gone and forgets it.
        }
    }
    NotedTemp(const NotedTemp&) = delete;
    NotedTemp& operator=(const NotedTemp&) = delete;

private:
    QString m_path;
};

void cannotWrite(const QString& reason)
{
    MsgBox(QStringLiteral("The Schedule D export file could not be written: ") + reason
               + QStringLiteral(" A file of the name you chose was left as it was."),
           vbOKOnly + vbExclamation, ExportTitle);
}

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
        long lines = 0;
        try {
            // What an earlier export killed midway left in that folder goes first.
            FileOps::removeLeftovers(QFileInfo(path).absolutePath());
            const QString temp = FileOps::newTempPathBeside(path);
            const NotedTemp note(temp);
            FileOps::SiblingTemp file(FileOps::SiblingTemp::Exact { temp });
            MakeExportHeader(file);
            lines = AddExportRecords(file, gsReportFile);
            if (lines < 0) {
                return;
            }
            file.sync();
            if (QFileInfo::exists(path)) {
                QFile::setPermissions(file.path(), QFile::permissions(path));
            }
            if (!isReplaceable(path)) {
                cannotWrite(notReplaceableText(path));
                return;
            }
            if (!file.moveTo(path)) {
                cannotWrite(QStringLiteral("the new file could not take the name ") + path
                            + QLatin1Char('.'));
                return;
            }
        } catch (const LqError& e) {
            if (e.number() != Err::PathFileAccess) {
                throw;
            }
            cannotWrite(e.text());
            return;
        }
        const QString told = lines > 0 ? QStringLiteral("The export file, ") + path
                + QStringLiteral(", is a csv file. ") + QStringLiteral("You may be able to import the csv ")
                + QStringLiteral("directly into your tax software program. ")
                + QStringLiteral("If your tax software program requires an ")
                + QStringLiteral("Excel spreadsheet file (which ends in .xls), ") + QStringLiteral("open ")
                + path + QStringLiteral(" in Excel. ")
                + QStringLiteral("From Excel you can create an .xls file.") + CRLF + CRLF
                + QStringLiteral("The first row of the export file contains ")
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
            const std::optional<QString> chosen = ui().pickSaveFile(
                QStringLiteral("Select An Export Filename"), start,
                QStringLiteral("Export Files(*.") + QStringLiteral("csv") + QStringLiteral(")|*.")
                    + QStringLiteral("csv") + QStringLiteral("|All Files(*.*)|*.*||"));
            if (!chosen || chosen->isEmpty()) {
                return QString();
            }
            gsExpPath = QFileInfo(*chosen).absolutePath();
            if (!gsExpPath.endsWith(QLatin1Char('/'))) {
                gsExpPath += QLatin1Char('/');
            }
            // The name is kept as typed, with or without an extension.
            if (!isReplaceable(*chosen)) {
                MsgBox(notReplaceableText(*chosen) + CRLF + QStringLiteral("Please choose another name."),
                       vbOKOnly + vbExclamation, ExportTitle);
                start = *chosen;
                continue;
            }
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

void MakeExportHeader(FileOps::SiblingTemp& file)
{
    file.append(
        csvLine({ QStringLiteral("DESC"), QStringLiteral("DATE ACQUIRED"), QStringLiteral("DATE SOLD"),
                  QStringLiteral("SALES PRICE"), QStringLiteral("COST") }));
}

long AddExportRecords(FileOps::SiblingTemp& file, const QString& sReportFile)
{
    QByteArray lines;
    long count = 0;
    Database db;
    try {
        db = gwsMain->OpenDatabase(sReportFile, false, true);
        Recordset rs = db.OpenRecordset(SqlStatement(ExportQuery), dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            lines += csvLine(
                { description(rs.Fields(R::Shares), rs.Fields(R::SecName), rs.Fields(R::SecSymbol)),
                  dateText(rs.Fields(R::DateAcqrd)), dateText(rs.Fields(R::DateSold)),
                  amountText(rs.Fields(R::SalePrice)), amountText(rs.Fields(R::Cost)) });
            ++count;
        }
        rs.Close();
        db.Close();
    } catch (const LqError& e) {
        db.Close();
        ErrorExit(e, "AddExportRecords");
        return -1;
    }
    if (count > 0) {
        file.append(lines);
    }
    return count;
}
