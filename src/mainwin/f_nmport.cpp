#include "mainwin/f_nmport.h"

#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "mainwin/db_port.h"
#include "mainwin/modaldialog.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

namespace {

const QString Dialog = QStringLiteral("dlgNewModPort");
const QString NewMode = QStringLiteral("New Portfolio");
const QString ModifyMode = QStringLiteral("Modify Portfolio Info");

QObject* control(const char* name)
{
    return Forms::Control(Dialog, QString::fromLatin1(name));
}

QObject* loadAs(const QString& mode)
{
    QObject* form = Forms::Load(Dialog);
    Forms::SetCaption(form, mode);
    Forms::SetCaption(control("pnlClientName"), frmMain().GetCurrClientInfo(QStringLiteral("[Client Name]")));
    return form;
}

} // namespace

void ShowNewPort()
{
    try {
        {
            HourglassGuard hourglass;
            loadAs(NewMode);
        }
        showUntilDone(Dialog);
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
            Forms::SetCaption(control("txtPortName"),
                              frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")));
            Forms::SetCaption(control("txt2ndLine"), frmMain().GetCurrPortInfo(QStringLiteral("[2nd Line]")));
        }
        showUntilDone(Dialog);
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
        QObject* form = Forms::Load(Dialog);
        Forms::SetVisible(form, false);
        const QString mode = Forms::Caption(form);
        const QString name = Forms::Caption(control("txtPortName"));
        const QString line = Forms::Caption(control("txt2ndLine"));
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
            closeDialog(Dialog);
            return;
        }
        if (saved) {
            closeDialog(Dialog);
        } else {
            showAgain(Dialog);
        }
    } catch (const LqError& e) {
        ErrorExit(e, "NewModPort_OK");
    }
}
