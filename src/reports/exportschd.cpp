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

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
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

QString dateText(const QDate& d)
{
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
}

// "100 Alpha Fund": the shares and the security's name, or its symbol when it has no name.
QString description(double shares, const Value& name, const QString& symbol)
{
    return trimmedRight(formatGeneralNumber(shares)) + QLatin1Char(' ')
        + trimmedRight(name.isNull() ? symbol : name.toString());
}

// One line of the export, each figure read as its type: a line that lacks one is no line of the
// attachment, and fails the export with its place named.
QByteArray exportLine(Recordset& rs)
{
    const double shares = rs.Fields(R::Shares).toShareCount();
    const QString symbol = rs.Fields(R::SecSymbol).toString();
    // Plain decimals with a point, at most four of them, no grouping: 150, 120.5, -0.0625.
    return csvLine({ description(shares, rs.Fields(R::SecName), symbol),
                     dateText(rs.Fields(R::DateAcqrd).toDate()), dateText(rs.Fields(R::DateSold).toDate()),
                     rs.Fields(R::SalePrice).toCurrency().toString(),
                     rs.Fields(R::Cost).toCurrency().toString() });
}

QString notReplaceableText(const QString& path)
{
    return path + QStringLiteral(" is not a file that can be replaced: it is a folder, a device, a pipe ")
        + QStringLiteral("or a link to one.");
}

// The nearest name above path that exists: for a name under a file, that file.
QString nearestExisting(const QString& path)
{
    QString at = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(at) && QFileInfo(at).absolutePath() != at) {
        at = QFileInfo(at).absolutePath();
    }
    return at;
}

// Why the export cannot be written under path, or "" when it can: a new name in an existing folder,
// a regular file, or a link that leads to one. Only a regular file is replaced: a device, a pipe or
// a folder under the chosen name would otherwise lose its place to the export, or take its bytes.
QString whyNotWritable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const QString cannot = path + QStringLiteral(" cannot be used: ");
    struct stat st = {};
    if (::lstat(name.constData(), &st) != 0) {
        switch (errno) {
        case ENOENT: {
            const QString folder = QFileInfo(path).absolutePath();
            if (QFileInfo(folder).isDir()) {
                return QString(); // a new name
            }
            return cannot + QStringLiteral("the folder ") + folder + QStringLiteral(" does not exist.");
        }
        case ENOTDIR:
            return cannot + nearestExisting(path) + QStringLiteral(" is a file, not a folder.");
        case ENAMETOOLONG:
            return cannot + QStringLiteral("the name is too long.");
        case EACCES:
            return cannot + QStringLiteral("permission to reach it is denied.");
        case ELOOP:
            return cannot + QStringLiteral("the links in it lead round in a circle.");
        default:
            return cannot + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char('.');
        }
    }
    if (S_ISLNK(st.st_mode) && ::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT) {
            return path + QStringLiteral(" is a link to ") + QFileInfo(path).symLinkTarget()
                + QStringLiteral(", which does not exist.");
        }
        return cannot + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char('.');
    }
    return S_ISREG(st.st_mode) ? QString() : notReplaceableText(path);
}

// The file the export replaces: the chosen one, or the one a link under that name leads to, in its
// own folder. The link stays as the user made it.
QString exportTarget(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.canonicalFilePath() : path;
}

// Why writing the export's bytes failed, named after the export file rather than its temporary one.
QString writeFailure(const QString& path, int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk that holds ") + path + QStringLiteral(" is full.");
    case EFBIG:
        return path + QStringLiteral(" would be larger than the system allows.");
    default:
        return QStringLiteral("writing ") + path + QStringLiteral(" failed")
            + (error != 0 ? QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)) : QString())
            + QLatin1Char('.');
    }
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

// Writes the export beside the file it replaces and renames it into place. The number of lines
// written, or -1 when nothing was (the user has been told).
long writeExport(const QString& path)
{
    const QString target = exportTarget(path);
    try {
        // What an earlier export killed midway left in that folder goes first.
        FileOps::removeLeftovers(QFileInfo(target).absolutePath());
        const QString temp = FileOps::newTempPathBeside(target);
        const NotedTemp note(temp);
        FileOps::SiblingTemp file(FileOps::SiblingTemp::Exact { temp });
        long lines = 0;
        try {
            MakeExportHeader(file);
            lines = AddExportRecords(file, gsReportFile);
            if (lines < 0) {
                return -1;
            }
            file.sync();
        } catch (const LqError& e) {
            if (e.number() != Err::PathFileAccess) {
                throw;
            }
            cannotWrite(writeFailure(path, file.failure()));
            return -1;
        }
        if (QFileInfo::exists(target)) {
            QFile::setPermissions(file.path(), QFile::permissions(target));
        }
        // What lies under the name may have changed while the lines were read.
        const QString why = whyNotWritable(path);
        if (!why.isEmpty() || exportTarget(path) != target) {
            cannotWrite(why.isEmpty() ? path + QStringLiteral(" changed while the export was written.")
                                      : why);
            return -1;
        }
        if (!file.moveTo(target)) {
            cannotWrite(QStringLiteral("the new file could not take the name ") + target + QLatin1Char('.'));
            return -1;
        }
        return lines;
    } catch (const LqError& e) {
        if (e.number() != Err::PathFileAccess) {
            throw;
        }
        cannotWrite(e.text());
        return -1;
    }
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
        const long lines = writeExport(path);
        if (lines < 0) {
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
        // Until a first export chose a folder, the setting names the program folder: the dialog
        // starts in the documents folder instead.
        const bool chosenBefore
            = !sStartFolder.isEmpty() && QDir::cleanPath(sStartFolder) != QDir::cleanPath(ProgramFolder());
        QString folder = chosenBefore ? sStartFolder : DocumentsFolder();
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
            const QString why = whyNotWritable(*chosen);
            if (!why.isEmpty()) {
                MsgBox(why + CRLF + QStringLiteral("Please choose another name."), vbOKOnly + vbExclamation,
                       ExportTitle);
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
            lines += exportLine(rs);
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
