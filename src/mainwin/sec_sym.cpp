/*
 * Runs the security list dialog in find and edit modes over the central database's securities,
 * along with the Add, Modify and Delete procedures behind its buttons. showDialog works under an
 * hourglass: it loads the form and hides the buttons the mode does not use. It also sets the
 * grid's instructions, points the form's data source at the query and refreshes it, then shows the
 * form modally. Each procedure acts on the data source's current row, falling back to the first
 * row, and refreshes the list after a change. A database error in any of them goes to ErrorExit
 * with its name.
 */
#include "mainwin/sec_sym.h"

#include "core/datafiles/db_cent.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "mainwin/datasource.h"
#include "mainwin/dlgsecsymbolform.h"
#include "mainwin/f_amsec.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

namespace {

namespace F = dlgSecSymbolForm;

struct UnloadOnExit
{
    // Unloads the form when the scope ends, so the form is unloaded after the modal run and also
    // when loading throws.
    ~UnloadOnExit() { Forms::Unload(F::form); }
};

void showDialog(bool findMode, const char* location)
{
    try {
        UnloadOnExit unload;
        {
            // The inner block ends the hourglass before the modal dialog starts, so the wait
            // cursor does not stay over the dialog.
            HourglassGuard hourglass;
            Forms::Load(F::form);
            // Find mode keeps only Select; edit mode keeps Add, Modify and Delete and hides
            // Select.
            if (findMode) {
                for (const Forms::Plain& button : { F::btnAdd, F::btnModify, F::btnDelete }) {
                    Forms::SetVisible(button, false);
                }
                Forms::SetCaption(
                    F::SSdgSecurities,
                    QStringLiteral("Locate and click on the Security you desire, then click Select"));
            } else {
                Forms::SetVisible(F::btnSelect, false);
                Forms::SetCaption(
                    F::SSdgSecurities,
                    QStringLiteral("To Delete or Modify a Security, click on the Security, then "
                                   "click on the appropriate button"));
            }
            DataSource& securities = dcSecurities();
            securities.setDatabase(&gdbCentral);
            securities.setRecordSource(QStringLiteral("Get Securities"));
            // Pending events get to run between setting the record source and refreshing it.
            DoEvents();
            securities.Refresh();
        }
        Forms::ShowModal(F::form);
    } catch (const LqError& e) {
        ErrorExit(e, location);
    }
}

} // namespace

DataSource& dcSecurities()
{
    // The securities data source is the one on the dialog form, shared by the dialog and the
    // procedures below.
    return Forms::Get(F::dcSecurities);
}

void ShowSecSymbol()
{
    showDialog(false, "ShowSecSymbol");
}

void ShowFindSecSymbol()
{
    showDialog(true, "ShowFindSecSymbol");
}

void SecSymbol_Add()
{
    try {
        ShowAddSecToCDB(QString());
        DoEvents();
        // The list is refreshed after the add dialog whether or not a security was added.
        dcSecurities().Refresh();
    } catch (const LqError& e) {
        ErrorExit(e, "SecSymbol_Add");
    }
}

void SecSymbol_Modify()
{
    try {
        DataSource& securities = dcSecurities();
        // An empty list ends here, before any confirmation is asked.
        if (securities.RecordCount() == 0) {
            MsgBox(QStringLiteral("There are no Securities to modify. If you would like ")
                       + QStringLiteral("add a security click on the Add button."),
                   vbOKOnly + vbInformation, QStringLiteral("No Securities to Modify"));
            return;
        }
        if (MsgBox(QStringLiteral("Modifying information for a Security will change the Security ")
                       + QStringLiteral("for all Taxpayer Files. Are you sure you want to do this?"),
                   vbYesNo + vbQuestion, QStringLiteral("Modify Security?"))
            != vbYes) {
            return;
        }
        // With no current row, the first row is used.
        if (!securities.hasCurrent()) {
            securities.MoveFirst();
        }
        // The first three columns of the row are passed in column order.
        ShowModSecInCDB(securities.Columns(0).toStringOrEmpty(), securities.Columns(1).toStringOrEmpty(),
                        securities.Columns(2).toStringOrEmpty());
        DoEvents();
        securities.Refresh();
    } catch (const LqError& e) {
        ErrorExit(e, "SecSymbol_Modify");
    }
}

void SecSymbol_Delete()
{
    try {
        DataSource& securities = dcSecurities();
        if (securities.RecordCount() == 0) {
            MsgBox(QStringLiteral("There are no Securities to delete. If you would like ")
                       + QStringLiteral("add a security click on the Add button."),
                   vbOKOnly + vbInformation, QStringLiteral("No Securities to Modify"));
            return;
        }
        if (!securities.hasCurrent()) {
            securities.MoveFirst();
        }
        // The message names the security by column 0, while the deletion below goes by column 1.
        if (MsgBox(QStringLiteral("You are about to delete '") + securities.Columns(0).toStringOrEmpty()
                       + QStringLiteral("'. Deleting ")
                       + QStringLiteral("it will delete it for all Taxpayer Files. Are you ")
                       + QStringLiteral("sure you want to do this?"),
                   vbYesNo + vbExclamation, QStringLiteral("Delete Security?"))
            != vbYes) {
            return;
        }
        frmMain().SetHelpBar(QStringLiteral("Deleting Security"));
        // The list is refreshed only when DelSecFromCDB reports success.
        if (DelSecFromCDB(securities.Columns(1).toStringOrEmpty())) {
            DoEvents();
            securities.Refresh();
        }
    } catch (const LqError& e) {
        ErrorExit(e, "SecSymbol_Delete");
    }
}
