#include "core/maintenance/comp_rep.h"

#include "core/aux1.h"
#include "core/datafiles/db_cent.h"
#include "core/datafiles/db_clnt.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QVariantList>

namespace {

const QString OptionDialog = QStringLiteral("dlgCompressRepair");
const QString ReportDialog = QStringLiteral("dlgCR_Report");
const QString CompressingCaption = QStringLiteral("Compressing Files...");
const QString RepairingCaption = QStringLiteral("Repairing Files...");
const QString SecFileTarget = QStringLiteral("Security Symbols File");
const QString Waiting = QStringLiteral("Waiting...");
const QString Working = QStringLiteral("Working...");
const QString Finished = QStringLiteral("Finished");
const QString NotDone = QStringLiteral("Not Done");

// The run choice, from the Compress or Repair click to the end of the run.
bool mbCRSecFile = false;
bool mbCRAllFiles = false;
bool mbCRSelFile = false;
QString msCRSelFile;

enum class Mode
{
    Compress,
    Repair,
    Illegal
};

QObject* control(const QString& form, const char* name)
{
    return Forms::Control(form, QLatin1String(name));
}

// A panel of one of the progress dialog's two rows: 0 the central file, 1 the taxpayer files.
QObject* rowPanel(const char* name, int row)
{
    const QList<QObject*> panels = Forms::Load(ReportDialog)->findChildren<QObject*>(QLatin1String(name));
    for (QObject* panel : panels) {
        if (panel->property("Index").toInt() == row) {
            return panel;
        }
    }
    throwError(Err::ItemNotFound,
               QStringLiteral("The form '%1' has no control '%2(%3)'.")
                   .arg(ReportDialog, QLatin1String(name))
                   .arg(row));
}

void setRow(int row, const QString& target, const QString& status)
{
    Forms::SetCaption(rowPanel("pnlTarget", row), target);
    Forms::SetCaption(rowPanel("pnlStatus", row), status);
}

// The progress dialog's caption is the run's mode.
Mode runMode()
{
    const QString caption = Forms::Caption(Forms::Load(ReportDialog));
    if (caption == CompressingCaption) {
        return Mode::Compress;
    }
    if (caption == RepairingCaption) {
        return Mode::Repair;
    }
    return Mode::Illegal;
}

QString elapsedSince(const QDateTime& start)
{
    const qint64 seconds = qMax<qint64>(0, start.secsTo(Now())) % (24 * 60 * 60);
    return QTime(0, 0).addSecs(static_cast<int>(seconds)).toString(QStringLiteral("hh:mm:ss"));
}

// One file of the run, in the run's mode; its name goes into the help bar.
std::int16_t runOn(const QString& path, const QString& name)
{
    switch (runMode()) {
    case Mode::Compress:
        frmMain().SetHelpBar(QStringLiteral("Compressing ") + name);
        return CompressFile(path);
    case Mode::Repair:
        frmMain().SetHelpBar(QStringLiteral("Repairing ") + name);
        return RepairFile(path);
    case Mode::Illegal:
        break;
    }
    MsgBox(QStringLiteral("Illegal caption on dlgCR_Report"), vbOKOnly + vbExclamation,
           QStringLiteral("Warning"));
    return 0;
}

// A taxpayer's file in the taxpayer folder. A name from the central file that would lead out of the
// folder names no file there.
std::int16_t runOnTaxpayer(const QString& fileName, const QString& name)
{
    if (!IsPlainFileName(fileName)) {
        return Err::FileNotFound;
    }
    return runOn(gsTaxpayerPath + fileName, name);
}

QString notCompleted(const QString& what, std::int16_t result)
{
    return what + QStringLiteral(" was not completed: ") + engineErrorText(result) + CRLF;
}

// The end of a run, also of one that an error cut short: the notes so far, and the Close button.
void finishRun(const QString& notes)
{
    try {
        Forms::SetCaption(control(ReportDialog, "CSlblNotes"), notes);
        Forms::SetVisible(control(ReportDialog, "btnClose"), true);
    } catch (const LqError&) {
        // The dialog is gone; nothing is left to show.
    }
}

QString backupName(const QString& P)
{
    return P.chopped(4) + QStringLiteral(".bak");
}

// The error exit of CompressFile and RepairFile. The per-file numbers come back quietly; any other
// error is reported, and its number comes back too, so that the run shows the file as not done.
std::int16_t fileFailed(const QString& P, const LqError& e, const char* location)
{
    const int number = e.number() == Err::FileNotFoundDb ? Err::FileNotFound : e.number();
    // A file that is no database at all is a file the run could not do, like a missing one; only a
    // database too damaged to work on goes to the handler.
    const bool noDatabase = number == Err::UnrecognizedFormat && !DBEngine::IsDatabaseFile(P);
    if (!HandleCompRepError(number) && !noDatabase) {
        ErrorExit(e, location);
    }
    return static_cast<std::int16_t>(number);
}

void showOptions(bool compress)
{
    const char* location = compress ? "ShowCompress" : "ShowRepair";
    try {
        {
            HourglassGuard hourglass;
            QObject* dialog = Forms::Load(OptionDialog);
            Forms::SetCaption(
                control(OptionDialog, "pnlMain"),
                (compress ? QStringLiteral("Compressing files can take very long periods of time. ")
                          : QStringLiteral("Repairing files can take very long periods of time. "))
                    + QStringLiteral(" We suggest that you run these routines when you will not ")
                    + QStringLiteral("need use of your computer."));
            Forms::SetVisible(control(OptionDialog, compress ? "btnRepair" : "btnCompress"), false);
            Forms::SetCaption(dialog,
                              compress ? QStringLiteral("Compress Files") : QStringLiteral("Repair Files"));

            // The taxpayer list only reads: its rows are taken at once and nothing stays open.
            Recordset rs = gdbCentral.QueryDefs(QStringLiteral("ClientInfo")).OpenRecordset(dbOpenSnapshot);
            QVariantList rows;
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList row;
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    row << rs.Fields(i).toStringOrEmpty();
                }
                rows << row;
            }
            rs.Close();
            control(OptionDialog, "SScboClientFile")->setProperty("Rows", rows);
            DoEvents();
        }
        Forms::ShowModal(OptionDialog);
        Forms::Unload(OptionDialog);
    } catch (const LqError& e) {
        Forms::Unload(OptionDialog);
        ErrorExit(e, location);
    }
}

void buttonClick(bool compress)
{
    const char* location = compress ? "Button_Compress" : "Button_Repair";
    try {
        QObject* report = Forms::Load(ReportDialog);
        Forms::SetCaption(report, compress ? CompressingCaption : RepairingCaption);
        Forms::SetVisible(control(ReportDialog, "btnClose"), false);

        mbCRSecFile = false;
        mbCRAllFiles = false;
        mbCRSelFile = false;
        msCRSelFile.clear();

        if (control(OptionDialog, "chkSecFile")->property("checked").toBool()) {
            setRow(0, SecFileTarget, Waiting);
            mbCRSecFile = true;
        }
        const int choice = control(OptionDialog, "CSoptClientFiles")->property("Value").toInt();
        if (choice == 1) {
            setRow(1, QStringLiteral("All Taxpayer Files"), Waiting);
            mbCRAllFiles = true;
        } else if (choice == 2) {
            // Without a taxpayer picked in the list there is no file to take.
            QObject* list = control(OptionDialog, "SScboClientFile");
            const QStringList row = list->property("SelectedRow").toStringList();
            if (row.size() > 3) {
                setRow(1, Forms::Caption(list), Waiting);
                mbCRSelFile = true;
                msCRSelFile = row.at(3);
            }
        }

        if (!mbCRSecFile && !mbCRAllFiles && !mbCRSelFile) {
            const QString what = compress ? QStringLiteral("compressed") : QStringLiteral("repaired");
            MsgBox(QStringLiteral("You have not selected any files to be %1. ").arg(what)
                       + QStringLiteral("First, select the files to be %1, then ").arg(what)
                       + (compress ? QStringLiteral("click on 'Compress'")
                                   : QStringLiteral("click on 'Repair'")),
                   vbOKOnly + vbInformation, QStringLiteral("No files selected"));
            Forms::Unload(ReportDialog);
            return;
        }

        // The option dialog goes at once; ShowCompress unloads it once its own modal show is over.
        Forms::SetVisible(Forms::Load(OptionDialog), false);
        Forms::ShowModal(ReportDialog);
        Forms::Unload(ReportDialog);
    } catch (const LqError& e) {
        Forms::Unload(ReportDialog);
        ErrorExit(e, location);
    }
}

// Why the central file cannot be used as it is: empty when it is whole, else the reason.
QString centralDamage(const QString& path)
{
    try {
        Database db = gwsMain->OpenDatabase(path);
        Recordset rs = db.OpenRecordset(
            SqlStatement(QStringLiteral("SELECT quick_check FROM pragma_quick_check")), dbOpenSnapshot);
        const bool whole = !rs.Eof() && rs.Fields(0).toStringOrEmpty() == QLatin1String("ok");
        rs.Close();
        if (!whole) {
            return engineErrorText(Err::UnrecognizedFormat);
        }
        return IsCentralFile(db) ? QString() : QStringLiteral("it is not a Security Symbols File");
    } catch (const LqError& e) {
        return e.number() == Err::UnrecognizedFormat ? engineErrorText(Err::UnrecognizedFormat) : QString();
    }
}

} // namespace

void ShowCompress()
{
    showOptions(true);
}

void ShowRepair()
{
    showOptions(false);
}

void Button_Compress()
{
    buttonClick(true);
}

void Button_Repair()
{
    buttonClick(false);
}

void StartCompressRepair()
{
    QString notes;
    const bool endedBefore = ProcessEnded();
    const auto ended = [endedBefore] {
        return !endedBefore && ProcessEnded();
    };
    try {
        HourglassGuard hourglass;

        if (mbCRSecFile) {
            QObject* status = rowPanel("pnlStatus", 0);
            QObject* time = rowPanel("pnlTime", 0);
            Forms::SetCaption(status, Working);
            CloseCDB();
            const QDateTime start = Now();
            const std::int16_t result = runOn(gsCentralFile, SecFileTarget);
            if (ended()) {
                return;
            }
            Beep();
            Forms::SetCaption(status, Finished);
            if (result != 0) {
                notes += QStringLiteral("Securites Symbol File was not completed: ") + engineErrorText(result)
                    + CRLF;
                Forms::SetCaption(status, NotDone);
            }
            Forms::SetCaption(time, elapsedSince(start));
            OpenCDB(gsCentralFile);
            if (ended()) {
                return;
            }
            if (!gdbCentral.isOpen()) {
                // Nothing the program does can go on without the central file: say so plainly.
                MsgBox(QStringLiteral("The Security Symbols File could not be opened again. The program "
                                      "will now close; start it again once no other program holds the "
                                      "file."),
                       vbOKOnly + vbCritical, QStringLiteral("Security Symbols File"));
                ExitProgram();
                return;
            }
        }

        if (mbCRAllFiles) {
            Recordset rs = gdbCentral.QueryDefs(QStringLiteral("ClientInfo")).OpenRecordset(dbOpenSnapshot);
            Forms::SetCaption(rowPanel("pnlStatus", 1), Working);
            const QDateTime start = Now();
            bool allDone = true;
            for (; !rs.Eof(); rs.MoveNext()) {
                const QString name = rs[QStringLiteral("Client Name")].toStringOrEmpty();
                const std::int16_t result
                    = runOnTaxpayer(rs[QStringLiteral("File Name")].toStringOrEmpty(), name);
                if (ended()) {
                    return;
                }
                if (result != 0) {
                    notes += notCompleted(name, result);
                    allDone = false;
                }
            }
            Forms::SetCaption(rowPanel("pnlTime", 1), elapsedSince(start));
            // A row that says "Finished" while some of its files failed would hide the failure.
            Forms::SetCaption(rowPanel("pnlStatus", 1), allDone ? Finished : NotDone);
            rs.Close();
        } else if (mbCRSelFile) {
            QObject* status = rowPanel("pnlStatus", 1);
            const QString target = Forms::Caption(rowPanel("pnlTarget", 1));
            Forms::SetCaption(status, Working);
            const QDateTime start = Now();
            const std::int16_t result = runOnTaxpayer(msCRSelFile, target);
            if (ended()) {
                return;
            }
            Forms::SetCaption(status, Finished);
            if (result != 0) {
                notes += notCompleted(target, result);
                Forms::SetCaption(status, NotDone);
            }
            Forms::SetCaption(rowPanel("pnlTime", 1), elapsedSince(start));
        }
        finishRun(notes);
    } catch (const LqError& e) {
        if (ErrorExit(e, "StartCompressRepair")) {
            finishRun(notes);
        }
    }
}

std::int16_t CompressFile(const QString& P, DBEngine::ReplaceFile replace)
{
    try {
        // Held from the in-use test to the end: no other program can open the file and write rows
        // that the compacted copy would not hold. An earlier backup is replaced only by a whole one.
        DBEngine::FileHold hold(P);
        hold.CopyTo(backupName(P));
        // Compacted beside the original and renamed over it: the original stays until the copy is whole.
        hold.Compact(replace);
        return 0;
    } catch (const LqError& e) {
        return fileFailed(P, e, "CompressFile");
    }
}

std::int16_t RepairFile(const QString& P, DBEngine::ReplaceFile replace)
{
    try {
        DBEngine::FileHold hold(P);
        hold.CopyTo(backupName(P));
        hold.Repair(replace);
        return 0;
    } catch (const LqError& e) {
        return fileFailed(P, e, "RepairFile");
    }
}

bool HandleCompRepError(int number)
{
    return number == Err::FileNotFound || number == Err::PermissionDenied || number == Err::CannotRepair;
}

void OfferCentralRepair(const QString& sPath)
{
    if (centralDamage(sPath).isEmpty()) {
        return;
    }
    int answer = vbNo;
    {
        // The user reads and answers; nothing is being waited for.
        PointerSaver busy;
        ui().setMousePointer(MousePointer::Default);
        answer = MsgBox(QStringLiteral("The Security Symbols File ") + sPath
                            + QStringLiteral(" has been damaged. ")
                            + QStringLiteral("The program can repair it now, keeping the damaged file as ")
                            + backupName(sPath) + QStringLiteral(". Do you want to repair it?"),
                        vbYesNo + vbQuestion, QStringLiteral("Repair Security Symbols File"));
    }
    if (answer != vbYes) {
        return;
    }
    const std::int16_t result = RepairFile(sPath);
    if (ProcessEnded()) {
        return;
    }
    // A repair that could not make the file usable says so; the opening that follows ends the run
    // with the damage explained, at this start and the next.
    QString reason = result != 0 ? engineErrorText(result) : centralDamage(sPath);
    if (reason.endsWith(QLatin1Char('.'))) {
        reason.chop(1);
    }
    if (!reason.isEmpty()) {
        PointerSaver busy;
        ui().setMousePointer(MousePointer::Default);
        MsgBox(QStringLiteral("The Security Symbols File ") + sPath
                   + QStringLiteral(" could not be repaired: ") + reason
                   + QStringLiteral(". The file as it was is kept as ") + backupName(sPath)
                   + QStringLiteral("."),
               vbOKOnly + vbCritical, QStringLiteral("Repair Security Symbols File"));
    }
}
