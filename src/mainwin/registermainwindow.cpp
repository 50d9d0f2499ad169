/*
 * Registers the main window's maker with the core, installs the F1 help filter, and registers this
 * module's dialogs with Forms. The maker keeps the window it makes in a static owner, so the
 * window lives until the application is about to quit.
 */
#include "mainwin/registermainwindow.h"

#include "core/mainwindow.h"
#include "mainwin/dlgabout.h"
#include "mainwin/dlgaboutform.h"
#include "mainwin/frmmain.h"
#include "mainwin/helpcontext.h"
#include "mainwin/securityforms.h"
#include "mainwin/taxpayerforms.h"
#include "platform/ui/forms.h"

#include <QCoreApplication>

#include <memory>

namespace {

std::unique_ptr<FrmMain>& madeWindow()
{
    static std::unique_ptr<FrmMain> window;
    return window;
}

MainWindow* makeMainWindow()
{
    // Assigning a new window here destroys any window made earlier.
    madeWindow() = std::make_unique<FrmMain>();
    // Gone before the application object, should the event loop ever end.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { madeWindow().reset(); });
    return madeWindow().get();
}

} // namespace

void registerMainWindow()
{
    setMainWindowMaker(&makeMainWindow);
    installHelpContext();
    Forms::Register(dlgAboutForm::form, [] { return std::make_unique<DlgAbout>(); });
    registerTaxpayerForms();
    registerSecurityForms();
}
