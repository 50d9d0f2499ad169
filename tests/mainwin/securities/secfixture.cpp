/*
 * SecWorld hands SecFiles a window maker that registers the security forms and installs a real
 * FrmMain as the main window; the accessors cast it back and read the help bar's text.
 */
#include "secfixture.h"

#include "mainwin/frmmain.h"
#include "mainwin/securityforms.h"

SecWorld::SecWorld()
    : SecFiles([] {
        registerSecurityForms();
        auto window = std::make_unique<FrmMain>();
        setMainWindow(window.get());
        return window;
    })
{
}

FrmMain* SecWorld::mainWindow() const
{
    return static_cast<FrmMain*>(window.get());
}

QWidget* SecWorld::windowWidget() const
{
    return mainWindow();
}

QString SecWorld::helpBar() const
{
    return find<QObject>("pnlHelpBar")->property("text").toString();
}
