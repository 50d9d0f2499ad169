// The start-up's repair of a damaged central file, and its way out when no repair makes the file
// usable: a new central file in its place, the damaged one kept aside.

#include "core/aux1.h"
#include "core/datafiles/db_cent.h"
#include "core/errhndlr.h"
#include "core/maintenance/comp_rep.h"
#include "core/maintenance/keptcopies.h"
#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/ui/interaction.h"

#include <QFileInfo>

namespace {

const QString Title = QStringLiteral("Repair Security Symbols File");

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

// A message the user reads and answers: nothing is being waited for meanwhile.
int ask(const QString& text, int buttons)
{
    PointerSaver busy;
    ui().setMousePointer(MousePointer::Default);
    return MsgBox(text, buttons, Title);
}

QString sentence(QString text)
{
    text = text.trimmed();
    return text.isEmpty() || text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

// The central file could not be repaired (why says so) or its repair was declined (why is empty): the
// ways out are told, and the one the program can take, a new central file, is offered. True when the
// start can go on with a new file.
bool offerNewCentral(const QString& sPath, const QString& why)
{
    const QString backup = BackupName(sPath);
    QString text = QStringLiteral("The Security Symbols File ") + sPath
        + (why.isEmpty() ? QStringLiteral(" was not repaired.")
                         : QStringLiteral(" could not be repaired: ") + sentence(why))
        + QStringLiteral(" The program cannot start with it as it is.") + CRLF + CRLF
        + QStringLiteral("You can put a copy of it from a backup in its place, then start the program again");
    if (QFileInfo::exists(backup)) {
        text += QStringLiteral(" (%1, which its last compress or repair made, is such a copy)").arg(backup);
    }
    text += QStringLiteral(". Or the program can start now with a new, empty Security Symbols File, keeping "
                           "the damaged file as ")
        + DamagedCopyName(sPath)
        + QStringLiteral("; at the start the program then offers to add each taxpayer file back to it.")
        + CRLF + CRLF + QStringLiteral("Do you want to start with a new Security Symbols File?");
    if (ask(text, vbYesNo + vbExclamation) != vbYes) {
        return false;
    }
    try {
        StartWithNewCentral(sPath);
        return true;
    } catch (const LqError& e) {
        ask(QStringLiteral("A new Security Symbols File could not be made: ") + sentence(e.text())
                + QStringLiteral(" The file ") + sPath + QStringLiteral(" was left as it was."),
            vbOKOnly + vbCritical);
        return false;
    }
}

} // namespace

QString StartWithNewCentral(const QString& sPath)
{
    DBEngine::FileHold hold(sPath);
    const QString keptAs = KeepDamaged(hold, sPath);
    hold.ReplaceWith(ProgramFolder() + QLatin1Char('/') + gsCentralTemplate);
    return keptAs;
}

void OfferCentralRepair(const QString& sPath)
{
    if (centralDamage(sPath).isEmpty()) {
        return;
    }
    const int answer
        = ask(QStringLiteral("The Security Symbols File ") + sPath + QStringLiteral(" has been damaged. ")
                  + QStringLiteral("The program can repair it now, keeping the damaged file as ")
                  + DamagedCopyName(sPath) + QStringLiteral(". Do you want to repair it?"),
              vbYesNo + vbQuestion);
    QString why;
    if (answer == vbYes) {
        QString loss;
        QString note;
        const std::int16_t result = RepairFile(sPath, nullptr, &loss, &note);
        if (ProcessEnded()) {
            return;
        }
        const QString still = result == 0 ? centralDamage(sPath) : QString();
        if (result == 0 && still.isEmpty()) {
            // What could not be read is told; so is a damaged file whose every row was kept.
            if (!loss.isEmpty() || !note.isEmpty()) {
                ask(QStringLiteral("The Security Symbols File ") + sPath + QStringLiteral(" was repaired. ")
                        + (loss.isEmpty() ? note : loss),
                    vbOKOnly + (loss.isEmpty() ? vbInformation : vbExclamation));
            }
            return;
        }
        why = result != 0 ? (note.isEmpty() ? engineErrorText(result) : note)
                          : QStringLiteral("after its repair it still reads as damaged (%1)").arg(still);
    }
    if (offerNewCentral(sPath, why)) {
        return;
    }
    // A damaged file is not opened at all: the run would write its usage count into it, and a file
    // the user chose to keep as it is stays exactly so. The damage is explained once, and again at
    // the next start, which asks again.
    ErrorExit(LqError(Err::UnrecognizedFormat,
                      QStringLiteral("Unrecognized database format '%1': the file is damaged and %2.")
                          .arg(sPath,
                               why.isEmpty() ? QStringLiteral("its repair was declined")
                                             : QStringLiteral("it could not be repaired"))),
              "OfferCentralRepair");
}
