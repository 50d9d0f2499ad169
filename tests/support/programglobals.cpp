/*
 * Saves and resets the core globals when a test starts, and puts them back when it ends. The
 * constructor may redirect the program folder, then keeps each global through keep(). The
 * destructor unloads forms, runs deferred deletions and closes both databases. It then runs the
 * saved restorers in reverse and restores the program folder.
 */
#include "programglobals.h"

#include "core/shell/lq1.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"

#include <QCoreApplication>
#include <QEvent>

ProgramGlobals::ProgramGlobals(const QString& programFolder)
    : m_programFolder(App::path())
{
    // An empty folder leaves the program path as it was; the destructor sets the saved path back
    // either way.
    if (!programFolder.isEmpty()) {
        App::setPathForTesting(programFolder);
    }
    // In the order of their declaration: what is kept last goes back first, so the files close
    // before their workspace and the workspace before the components.
    keep(goSettings);
    keep(goFileUtil);
    keep(gwsMain);
    keep(gsINIFile);
    keep(gsTempPath);
    keep(gsReportFile);
    keep(gsCentralFile);
    keep(gsCentralTemplate);
    keep(gsClientTemplate);
    keep(gsReportTemplate);
    keep(gsCentralName);
    keep(gsSSFPath);
    keep(gsTaxpayerPath);
    keep(gdbCentral);
    keep(gdbClient);
    keep(gbUpdateAll, false);
    keep(gbRemove0Sec, false);
    keep(gsBasisYE);
    keep(gbAddSchDRpt, false);
    keep(giClientOrder, std::int16_t(1));
    keep(giSecOrder, std::int16_t(0));
    keep(giXactScope, std::int16_t(0));
    keep(gsXactStart);
    keep(gsXactEnd);
    keep(gsSchDFye);
    keep(gsExpPath);
    keep(giChkFilesChoice, std::int16_t(0));
}

ProgramGlobals::~ProgramGlobals()
{
    Forms::UnloadAll();
    // Deletes the objects queued with deleteLater, such as by unloaded forms, before the files
    // close and the globals revert.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The test's files close while gdbClient and gdbCentral still hold them; the restorers then
    // replace those values.
    gdbClient.Close();
    gdbCentral.Close();
    // Reverse of keep() order, so the databases kept later go back before gwsMain and goSettings.
    for (auto it = m_restore.rbegin(); it != m_restore.rend(); ++it) {
        (*it)();
    }
    App::setPathForTesting(m_programFolder);
}
