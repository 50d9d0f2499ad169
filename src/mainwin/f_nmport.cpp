/*
 * Runs the portfolio record dialog dlgNewModPort, whose caption is its mode. Both openers, under
 * an hourglass, set the caption and show the current taxpayer's name; the modify opener also fills
 * the current portfolio's name and second line. Then showUntilDone shows the dialog until it is
 * done. NewModPort_OK checks the entries, hides the dialog, calls NewPort or ModPort according to
 * the caption, and closes the dialog on success or shows it again with the entries on refusal.
 */
#include "mainwin/f_nmport.h"

#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/modaldialog.h"
#include "mainwin/db_port.h"
#include "mainwin/dlgnewmodportform.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

namespace {

using namespace dlgNewModPortForm;
const QString NewMode = QStringLiteral("New Portfolio");
const QString ModifyMode = QStringLiteral("Modify Portfolio Info");

void loadAs(const QString& mode)
{
    Forms::SetCaption(form, mode);
    // Both modes show the current taxpayer's name in the panel.
    Forms::SetCaption(pnlClientName, frmMain().GetCurrClientInfo(QStringLiteral("[Client Name]")));
}

} // namespace

void ShowNewPort()
{
    try {
        {
            HourglassGuard hourglass;
            loadAs(NewMode);
        }
        showUntilDone(form);
    } catch (const LqError& e) {
        ErrorExit(e, "ShowNewPort");
    }
}

void ShowModPort()
{
    try {
        {
            HourglassGuard hourglass;
            loadAs(ModifyMode);
            Forms::SetText(txtPortName, frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")));
            Forms::SetText(txt2ndLine, frmMain().GetCurrPortInfo(QStringLiteral("[2nd Line]")));
        }
        showUntilDone(form);
    } catch (const LqError& e) {
        ErrorExit(e, "ShowModPort");
    }
}

void NewModPort_OK()
{
    try {
        if (!VerifyNewModPort()) {
            return;
        }
        // The dialog is hidden only after the check passes, so a failed check leaves it shown as
        // it was.
        Forms::SetVisible(form, false);
        const QString mode = Forms::Caption(form);
        const QString name = Forms::Text(txtPortName);
        const QString line = Forms::Text(txt2ndLine);
        const HelpBarText helpBar;
        bool saved = false;
        if (mode == NewMode) {
            frmMain().SetHelpBar(QStringLiteral("Adding new Portfolio"));
            saved = NewPort(name, line);
        } else if (mode == ModifyMode) {
            frmMain().SetHelpBar(QStringLiteral("Modifying Portfolio"));
            saved = ModPort(name, line);
        } else {
            MsgBox(QStringLiteral("dlgNewModPort has incorrect caption!"), vbOKOnly + vbCritical,
                   QStringLiteral("Error"));
            closeDialog(form);
            return;
        }
        if (saved) {
            closeDialog(form);
        } else {
            showAgain(form);
        }
    } catch (const LqError& e) {
        ErrorExit(e, "NewModPort_OK");
    }
}
