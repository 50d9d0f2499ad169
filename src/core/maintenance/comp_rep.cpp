#include "core/maintenance/comp_rep.h"

#include "core/aux1.h"
#include "core/datafiles/db_cent.h"
#include "core/datafiles/db_clnt.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/repairrules.h"
#include "core/errhndlr.h"
#include "core/maintenance/dlgcompressrepairform.h"
#include "core/maintenance/dlgcr_reportform.h"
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

// One file of the run, in the run's mode; its name goes into the help bar. note gets what the run
// must tell of the file besides its result: why a compress refused it, what a repair lost.
std::int16_t runOn(const QString& path, const QString& name, QString* note)
{
    switch (runMode()) {
    case Mode::Compress:
        frmMain().SetHelpBar(QStringLiteral("Compressing ") + name);
        return CompressFile(path, nullptr, note);
    case Mode::Repair:
        frmMain().SetHelpBar(QStringLiteral("Repairing ") + name);
        return RepairFile(path, nullptr, note);
    case Mode::Illegal:
        break;
    }
    MsgBox(QStringLiteral("Illegal caption on dlgCR_Report"), vbOKOnly + vbExclamation,
           QStringLiteral("Warning"));
    return 0;
}

// A taxpayer's file in the taxpayer folder. A name from the central file that would lead out of the
// folder names no file there.
std::int16_t runOnTaxpayer(const QString& fileName, const QString& name, QString* note)
{
    if (!IsPlainFileName(fileName)) {
        return Err::FileNotFound;
    }
    return runOn(gsTaxpayerPath + fileName, name, note);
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

    // The file's result, as `what` names it in the notes; true when it was done.
    bool record(const QString& what, std::int16_t result, const QString& note)
    {
        notes += fileNote(what, result, note);
        if (result == 0 && !note.isEmpty()) {
            losses << what + QStringLiteral(": ") + note;
        }
        return result == 0;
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

QString backupName(const QString& P)
{
    return P.chopped(4) + QStringLiteral(".bak");
}

// The name a damaged file is kept under: the first free one of the day. Nothing else writes to such a
// name, so the copy stays until the user deletes it.
QString damagedName(const QString& P, int n)
{
    return P.chopped(4) + QStringLiteral(" damaged ") + Now().date().toString(Qt::ISODate)
        + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QStringLiteral(".bak");
}

QString freeDamagedName(const QString& P)
{
    for (int n = 1; n < 1000; ++n) {
        if (!QFileInfo::exists(damagedName(P, n))) {
            return damagedName(P, n);
        }
    }
    return damagedName(P, 1000);
}

// The file as it was before a repair, kept under a name of its own.
QString keepDamaged(DBEngine::FileHold& hold, const QString& P)
{
    for (int n = 1; n < 1000; ++n) {
        const QString name = damagedName(P, n);
        if (!QFileInfo::exists(name) && hold.CopyToNew(name)) {
            return name;
        }
    }
    throwError(
        Err::PathFileAccess,
        QStringLiteral("Path/File access error: no free name for the damaged file beside '%1'.").arg(P));
}

QString rowsText(long count)
{
    return count == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(count);
}

// How many rows of one table a repair lost, as far as it is known.
QString tableLoss(const DBEngine::TableRepair& table)
{
    using Loss = DBEngine::TableRepair::Loss;
    switch (table.loss()) {
    case Loss::None:
        break;
    case Loss::Exact:
        return QStringLiteral("%1 of the %2 of the table %3")
            .arg(QString::number(table.rowsLost), rowsText(table.rowsLost + table.rowsRecovered),
                 table.table);
    case Loss::Between:
        if (table.rowsLost == 0) {
            return QStringLiteral("at most %1 of the table %2")
                .arg(rowsText(table.rowsLostAtMost), table.table);
        }
        return QStringLiteral("at least %1 and at most %2 of the table %3")
            .arg(QString::number(table.rowsLost), rowsText(table.rowsLostAtMost), table.table);
    case Loss::AtLeast:
        if (table.rowsRecovered == 0) {
            return QStringLiteral("any row of the table %1, which held at least %2")
                .arg(table.table, rowsText(table.rowsLost));
        }
        return QStringLiteral("at least %1 of the table %2").arg(rowsText(table.rowsLost), table.table);
    case Loss::Unknown:
        if (table.rowsRecovered == 0) {
            return QStringLiteral("any row of the table %1, whose number of rows is not known")
                .arg(table.table);
        }
        return QStringLiteral("an unknown number of rows of the table %1").arg(table.table);
    }
    return {};
}

// What a repair that lost rows tells the user: which file, which tables, how many rows, which rows,
// whose totals to check, and where the file as it was is kept.
QString lossText(const QString& P, const DBEngine::RepairReport& report, const QString& keptAs)
{
    QStringList tables;
    bool dependents = false;
    for (const DBEngine::TableRepair& table : report.tables) {
        if (table.loss() != DBEngine::TableRepair::Loss::None) {
            tables << tableLoss(table);
            dependents = dependents || OthersDependOn(table.table);
        }
    }
    // Tables are set apart by semicolons, as a table none of whose rows was read is told with a comma.
    QString text
        = QStringLiteral("The repair of %1 could not read %2; they are missing from the repaired file.")
              .arg(P, tables.join(QStringLiteral("; ")));
    const QStringList rows = LostRowsTold(P, report, 10);
    if (!rows.isEmpty()) {
        text += QStringLiteral(" Missing: %1.").arg(rows.join(QStringLiteral("; ")));
    }
    if (dependents) {
        bool allKnown = true;
        const QStringList securities = SecuritiesOfLostRows(P, report, &allKnown);
        if (securities.isEmpty()) {
            text += QStringLiteral(" The totals of the securities in this file should be checked.");
        } else if (allKnown) {
            text += QStringLiteral(" The totals of %1 should be checked.")
                        .arg(securities.join(QStringLiteral(", ")));
        } else {
            text += QStringLiteral(
                        " The totals of %1 and of the other securities in this file should be checked.")
                        .arg(securities.join(QStringLiteral(", ")));
        }
    }
    return text + QStringLiteral(" The file as it was before the repair is kept as %1.").arg(keptAs);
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
            QString note;
            const std::int16_t result = runOn(gsCentralFile, SecFileTarget, &note);
            if (ended()) {
                return;
            }
            Beep();
            Forms::SetCaption(status, Finished);
            // A failure is named as the run always named it.
            if (!run.record(result != 0 ? QStringLiteral("Securites Symbol File") : SecFileTarget, result,
                            note)) {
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
                QString note;
                const std::int16_t result
                    = runOnTaxpayer(rs[CentralFile::Field::FileName].toStringOrEmpty(), name, &note);
                if (ended()) {
                    return;
                }
                if (!run.record(name, result, note)) {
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
            QString note;
            const std::int16_t result = runOnTaxpayer(msCRSelFile, target, &note);
            if (ended()) {
                return;
            }
            Forms::SetCaption(status, Finished);
            if (!run.record(target, result, note)) {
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
        // Compacted beside the original and renamed over it: the original stays until the copy is whole.
        // The backup is taken only then: a compress refused leaves the earlier backup, maybe the last
        // sound copy, as it was.
        const std::optional<LqError> refused = hold.Compact(replace, [&] { hold.CopyTo(backupName(P)); });
        if (!refused) {
            return 0;
        }
        // Compressing a damaged file would hand the damage on, and whatever stopped the compaction
        // leaves the file as it was: only a repair can mend it. A file that is no database at all
        // is told as the run tells it.
        if (refusal && DBEngine::IsDatabaseFile(P)) {
            *refusal = refused->number() == Err::UnrecognizedFormat
                ? QStringLiteral(
                      "the file %1 is damaged, and compressing it would keep the damage. It was left as "
                      "it was. Repair it with Repair Files on the File menu, then compress it again.")
                      .arg(P)
                : QStringLiteral("the file %1 could not be compressed (%2). It was left as it was. Repair it "
                                 "with Repair Files on the File menu, then compress it again.")
                      .arg(P, refused->text());
        }
        return Err::UnrecognizedFormat;
    } catch (const LqError& e) {
        return fileFailed(P, e, "CompressFile");
    }
}

std::int16_t RepairFile(const QString& P, DBEngine::ReplaceFile replace, QString* loss)
{
    try {
        DBEngine::RepairReport report;
        QString keptAs;
        {
            DBEngine::FileHold hold(P);
            const DataFileRepair repair(P);
            // Both copies are made before the repaired file takes the original's place. A whole
            // file becomes the backup, as every run makes it; a damaged one never replaces that
            // backup, perhaps the last sound copy, and is kept under a name of its own, as is any
            // file whose rows were not all read, so that those rows are never only in a ".bak" that
            // the next run replaces.
            report = hold.Repair(repair.rules(), replace, [&](const DBEngine::RepairReport& repaired) {
                if (repaired.originalWhole) {
                    hold.CopyTo(backupName(P));
                }
                if (!repaired.originalWhole || repaired.rowsLost()) {
                    keptAs = keepDamaged(hold, P);
                }
            });
        }
        if (loss) {
            *loss = report.rowsLost() ? lossText(P, report, keptAs) : QString();
        }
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
                            + freeDamagedName(sPath) + QStringLiteral(". Do you want to repair it?"),
                        vbYesNo + vbQuestion, QStringLiteral("Repair Security Symbols File"));
    }
    QString notRepaired = QStringLiteral("its repair was declined");
    if (answer == vbYes) {
        QString loss;
        const std::int16_t result = RepairFile(sPath, nullptr, &loss);
        if (ProcessEnded()) {
            return;
        }
        QString reason = result != 0 ? engineErrorText(result) : centralDamage(sPath);
        if (reason.endsWith(QLatin1Char('.'))) {
            reason.chop(1);
        }
        if (reason.isEmpty()) {
            if (!loss.isEmpty()) {
                PointerSaver busy;
                ui().setMousePointer(MousePointer::Default);
                MsgBox(QStringLiteral("The Security Symbols File ") + sPath
                           + QStringLiteral(" was repaired. ") + loss,
                       vbOKOnly + vbExclamation, QStringLiteral("Repair Security Symbols File"));
            }
            return;
        }
        PointerSaver busy;
        ui().setMousePointer(MousePointer::Default);
        MsgBox(QStringLiteral("The Security Symbols File ") + sPath
                   + QStringLiteral(" could not be repaired: ") + reason
                   + QStringLiteral(". It was left as it was."),
               vbOKOnly + vbCritical, QStringLiteral("Repair Security Symbols File"));
        notRepaired = QStringLiteral("it could not be repaired");
    }
    // A damaged file is not opened at all: the run would write its usage count into it, and a
    // file the user chose to keep as it is stays exactly so. The damage is explained once, and
    // again at the next start, which asks again.
    ErrorExit(LqError(Err::UnrecognizedFormat,
                      QStringLiteral("Unrecognized database format '%1': the file is damaged and %2.")
                          .arg(sPath, notRepaired)),
              "OfferCentralRepair");
}
