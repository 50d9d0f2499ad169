#include "core/maintenance/comp_rep.h"

#include "core/aux1.h"
#include "core/datafiles/db_cent.h"
#include "core/datafiles/db_clnt.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/repairrules.h"
#include "core/errhndlr.h"
#include "core/maintenance/dlgcompressrepairform.h"
#include "core/maintenance/dlgcr_reportform.h"
#include "core/maintenance/keptcopies.h"
#include "core/maintenance/repairtold.h"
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

namespace Options = dlgCompressRepairForm;
namespace Report = dlgCR_ReportForm;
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

// The progress dialog's two rows: 0 the central file, 1 the taxpayer files.
void setRow(int row, const QString& target, const QString& status)
{
    Forms::SetCaption(Report::pnlTarget[row], target);
    Forms::SetCaption(Report::pnlStatus[row], status);
}

// The progress dialog's caption is the run's mode.
Mode runMode()
{
    const QString caption = Forms::Caption(Report::form);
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

// What the run tells of one file: its result, and besides it why a compress refused it, what a
// repair lost (lost is then true), or what else a repair did.
struct FileOutcome
{
    std::int16_t result = 0;
    QString note;
    bool lost = false;
};

// One file of the run, in the run's mode; its name goes into the help bar.
FileOutcome runOn(const QString& path, const QString& name)
{
    FileOutcome outcome;
    switch (runMode()) {
    case Mode::Compress:
        frmMain().SetHelpBar(QStringLiteral("Compressing ") + name);
        outcome.result = CompressFile(path, nullptr, &outcome.note);
        return outcome;
    case Mode::Repair: {
        frmMain().SetHelpBar(QStringLiteral("Repairing ") + name);
        QString loss;
        outcome.result = RepairFile(path, nullptr, &loss, &outcome.note);
        outcome.lost = !loss.isEmpty();
        if (outcome.lost) {
            outcome.note = loss;
        }
        return outcome;
    }
    case Mode::Illegal:
        break;
    }
    MsgBox(QStringLiteral("Illegal caption on dlgCR_Report"), vbOKOnly + vbExclamation,
           QStringLiteral("Warning"));
    return outcome;
}

// A taxpayer's file in the taxpayer folder. A name from the central file that would lead out of the
// folder names no file there.
FileOutcome runOnTaxpayer(const QString& fileName, const QString& name)
{
    if (!IsPlainFileName(fileName)) {
        return { Err::FileNotFound, QString(), false };
    }
    return runOn(gsTaxpayerPath + fileName, name);
}

// A file's line in the notes: why it was not done, or what its repair could not read.
QString fileNote(const QString& what, std::int16_t result, const QString& note)
{
    if (result == 0) {
        return note.isEmpty() ? QString() : what + QStringLiteral(": ") + note + CRLF;
    }
    return what + QStringLiteral(" was not completed: ") + (note.isEmpty() ? engineErrorText(result) : note)
        + CRLF;
}

// Rows a repair could not read are told in a message too: the notes may go unread.
void tellLosses(const QStringList& losses)
{
    if (losses.isEmpty()) {
        return;
    }
    MsgBox(QStringLiteral("Some rows could not be read and are missing from the repaired files:") + CRLF
               + CRLF + losses.join(CRLF),
           vbOKOnly + vbExclamation, QStringLiteral("Repair Files"));
}

// What a run has to tell: each file's line in the notes, and what its repairs could not read.
struct RunNotes
{
    QString notes;
    QStringList losses;

    // The file's outcome, as `what` names it in the notes; true when it was done.
    bool record(const QString& what, const FileOutcome& outcome)
    {
        notes += fileNote(what, outcome.result, outcome.note);
        if (outcome.result == 0 && outcome.lost) {
            losses << what + QStringLiteral(": ") + outcome.note;
        }
        return outcome.result == 0;
    }

    // The end of a run, also of one that an error cut short: the notes so far, the Close button and
    // the message of what could not be read.
    void finish() const
    {
        try {
            Forms::SetCaption(Report::CSlblNotes, notes);
            Forms::SetVisible(Report::btnClose, true);
        } catch (const LqError&) {
            // The dialog is gone; nothing is left to show.
        }
        tellLosses(losses);
    }
};

// The error exit of CompressFile. The per-file numbers come back quietly; any other error is
// reported, and its number comes back too, so that the run shows the file as not done.
std::int16_t compressFailed(const QString& P, const LqError& e)
{
    const int number = e.number() == Err::FileNotFoundDb ? Err::FileNotFound : e.number();
    // A file that is no database at all is a file the run could not do, like a missing one; only a
    // database too damaged to work on goes to the handler.
    const bool noDatabase = number == Err::UnrecognizedFormat && !DBEngine::IsDatabaseFile(P);
    if (!HandleCompRepError(number) && !noDatabase && !e.isFileReplaced()) {
        ErrorExit(e, "CompressFile");
    }
    return static_cast<std::int16_t>(number);
}

// A repair refused: never the program ended, whatever stopped it. Its note says why and how the file
// and its copies were left; the result is 53, 70, or 3056 for any other failure.
std::int16_t repairRefused(const QString& P, const LqError& e, DBEngine::FileHold::Recovered recovered,
                           const QString& copies, QString* note)
{
    if (e.number() == Err::FileNotFoundDb || e.number() == Err::FileNotFound) {
        return Err::FileNotFound;
    }
    if (e.number() == Err::PermissionDenied) {
        if (note) {
            *note = InUseText(P, QStringLiteral("repair"));
        }
        return Err::PermissionDenied;
    }
    if (note) {
        *note = e.text() + QLatin1Char(' ') + LeftAsItWas(recovered) + copies;
    }
    return Err::CannotRepair;
}

void showOptions(bool compress)
{
    const char* location = compress ? "ShowCompress" : "ShowRepair";
    try {
        {
            HourglassGuard hourglass;
            Forms::SetCaption(
                Options::pnlMain,
                (compress ? QStringLiteral("Compressing files can take very long periods of time. ")
                          : QStringLiteral("Repairing files can take very long periods of time. "))
                    + QStringLiteral(" We suggest that you run these routines when you will not ")
                    + QStringLiteral("need use of your computer."));
            Forms::SetVisible(compress ? Options::btnRepair : Options::btnCompress, false);
            Forms::SetCaption(Options::form,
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
            Forms::SetRows(Options::SScboClientFile, rows);
            DoEvents();
        }
        Forms::ShowModal(Options::form);
        Forms::Unload(Options::form);
    } catch (const LqError& e) {
        Forms::Unload(Options::form);
        ErrorExit(e, location);
    }
}

void buttonClick(bool compress)
{
    const char* location = compress ? "Button_Compress" : "Button_Repair";
    try {
        Forms::SetCaption(Report::form, compress ? CompressingCaption : RepairingCaption);
        Forms::SetVisible(Report::btnClose, false);

        mbCRSecFile = false;
        mbCRAllFiles = false;
        mbCRSelFile = false;
        msCRSelFile.clear();

        if (Forms::IsChecked(Options::chkSecFile)) {
            setRow(0, SecFileTarget, Waiting);
            mbCRSecFile = true;
        }
        const int choice = Forms::Value(Options::CSoptClientFiles);
        if (choice == 1) {
            setRow(1, QStringLiteral("All Taxpayer Files"), Waiting);
            mbCRAllFiles = true;
        } else if (choice == 2) {
            // Without a taxpayer picked in the list there is no file to take.
            const QStringList row = Forms::SelectedRow(Options::SScboClientFile);
            if (row.size() > 3) {
                setRow(1, Forms::Text(Options::SScboClientFile), Waiting);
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
            Forms::Unload(Report::form);
            return;
        }

        // The option dialog goes at once; ShowCompress unloads it once its own modal show is over.
        Forms::SetVisible(Options::form, false);
        Forms::ShowModal(Report::form);
        Forms::Unload(Report::form);
    } catch (const LqError& e) {
        Forms::Unload(Report::form);
        ErrorExit(e, location);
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
    RunNotes run;
    const bool endedBefore = ProcessEnded();
    const auto ended = [endedBefore] {
        return !endedBefore && ProcessEnded();
    };
    try {
        HourglassGuard hourglass;

        if (mbCRSecFile) {
            const Forms::Label status = Report::pnlStatus[0];
            const Forms::Label time = Report::pnlTime[0];
            Forms::SetCaption(status, Working);
            CloseCDB();
            const QDateTime start = Now();
            const FileOutcome outcome = runOn(gsCentralFile, SecFileTarget);
            if (ended()) {
                return;
            }
            Beep();
            Forms::SetCaption(status, Finished);
            // A failure is named as the run always named it.
            if (!run.record(outcome.result != 0 ? QStringLiteral("Securites Symbol File") : SecFileTarget,
                            outcome)) {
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
            Forms::SetCaption(Report::pnlStatus[1], Working);
            const QDateTime start = Now();
            bool allDone = true;
            for (; !rs.Eof(); rs.MoveNext()) {
                const QString name = rs[CentralFile::Field::ClientName].toStringOrEmpty();
                const FileOutcome outcome
                    = runOnTaxpayer(rs[CentralFile::Field::FileName].toStringOrEmpty(), name);
                if (ended()) {
                    return;
                }
                if (!run.record(name, outcome)) {
                    allDone = false;
                }
            }
            Forms::SetCaption(Report::pnlTime[1], elapsedSince(start));
            // A row that says "Finished" while some of its files failed would hide the failure.
            Forms::SetCaption(Report::pnlStatus[1], allDone ? Finished : NotDone);
            rs.Close();
        } else if (mbCRSelFile) {
            const Forms::Label status = Report::pnlStatus[1];
            const QString target = Forms::Caption(Report::pnlTarget[1]);
            Forms::SetCaption(status, Working);
            const QDateTime start = Now();
            const FileOutcome outcome = runOnTaxpayer(msCRSelFile, target);
            if (ended()) {
                return;
            }
            Forms::SetCaption(status, Finished);
            if (!run.record(target, outcome)) {
                Forms::SetCaption(status, NotDone);
            }
            Forms::SetCaption(Report::pnlTime[1], elapsedSince(start));
        }
        run.finish();
    } catch (const LqError& e) {
        if (ErrorExit(e, "StartCompressRepair")) {
            run.finish();
        }
    }
}

std::int16_t CompressFile(const QString& P, DBEngine::ReplaceFile replace, QString* refusal)
{
    try {
        // Held from the in-use test to the end: no other program can open the file and write rows
        // that the compacted copy would not hold. An earlier backup is replaced only by a whole one.
        DBEngine::FileHold hold(P);
        const DataFileRepair rules(P);
        // Compacted beside the original and renamed over it: the original stays until the copy is whole.
        // The backup is taken only then: a compress refused leaves the earlier backup, maybe the last
        // sound copy, as it was.
        const std::optional<LqError> refused
            = hold.Compact(rules.rules(), replace, [&] { hold.CopyTo(BackupName(P)); });
        if (!refused) {
            return 0;
        }
        // Compressing a damaged file would hand the damage on, and whatever stopped the compaction
        // leaves the file as it was: only a repair can mend it. A file whose first page is no
        // database's, which no repair can read either, is told as such.
        if (refusal && !DBEngine::IsDatabaseFile(P)) {
            *refusal
                = QStringLiteral("the file %1 is no data file that the program can read; its first page is "
                                 "no database's. It was left as it was.")
                      .arg(P);
        } else if (refusal) {
            *refusal
                = (refused->number() == Err::UnrecognizedFormat
                       ? QStringLiteral("the file %1 is damaged, and compressing it would keep the damage. ")
                             .arg(P)
                       : QStringLiteral("the file %1 could not be compressed (%2). ").arg(P, refused->text()))
                + LeftAsItWas(hold.recovered())
                + QStringLiteral(" Repair it with Repair Files on the File menu, then compress it again.");
        }
        return Err::UnrecognizedFormat;
    } catch (const LqError& e) {
        if (e.number() == Err::PermissionDenied && refusal) {
            *refusal = InUseText(P, QStringLiteral("compress"));
        } else if (e.isFileReplaced() && refusal) {
            *refusal = QStringLiteral("the file %1 was removed or replaced by another program while it was "
                                      "compressed; nothing was written to it, and its backup is as it was.")
                           .arg(P);
        }
        return compressFailed(P, e);
    }
}

std::int16_t RepairFile(const QString& P, DBEngine::ReplaceFile replace, QString* loss, QString* note)
{
    auto recovered = DBEngine::FileHold::Recovered::Nothing;
    QString copies; // what became of the copies before a failure
    try {
        DBEngine::RepairReport report;
        QString keptAs;
        {
            DBEngine::FileHold hold(P);
            recovered = hold.recovered();
            const DataFileRepair repair(P);
            // Both copies are made before the repaired file takes the original's place. A whole
            // file becomes the backup, as every run makes it; a damaged one never replaces that
            // backup, perhaps the last sound copy, and is kept under a name of its own, as is any
            // file whose rows were not all read, so that those rows are never only in a ".bak" that
            // the next run replaces.
            report = hold.Repair(repair.rules(), replace, [&](const DBEngine::RepairReport& repaired) {
                if (repaired.originalWhole) {
                    hold.CopyTo(BackupName(P));
                    copies += QStringLiteral(" Its backup %1 was made again from it.").arg(BackupName(P));
                }
                if (!repaired.originalWhole || repaired.rowsLost()) {
                    keptAs = KeepDamaged(hold, P);
                    copies += QStringLiteral(" A copy of it is kept as %1.").arg(keptAs);
                }
            });
        }
        if (report.rowsLost()) {
            if (loss) {
                *loss = RepairLossText(P, report, keptAs);
            }
        } else if (note) {
            *note = RepairKeptAllText(P, report, keptAs);
        }
        return 0;
    } catch (const LqError& e) {
        return repairRefused(P, e, recovered, copies, note);
    }
}

bool HandleCompRepError(int number)
{
    return number == Err::FileNotFound || number == Err::PermissionDenied || number == Err::CannotRepair;
}
