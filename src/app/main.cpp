#include "core/shell/coreforms.h"
#include "core/shell/lq1.h"
#include "lots/lotsforms.h"
#include "mainwin/registermainwindow.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "platform/ui/interaction.h"
#include "platform/ui/widgetinteraction.h"
#include "reports/registerreports.h"
#include "sales/salesforms.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    DBEngine::Start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(App::exeName());
    QApplication::setOrganizationName(QStringLiteral("Orvalle Tax"));
    WidgetInteraction interaction;
    setInteraction(&interaction);
    registerCoreForms();
    registerMainWindow();
    registerLotsForms();
    registerSalesForms();
    registerReports();

    // Closing the main window ends the process through ExitProgram. Should the event loop be ended
    // any other way, the shutdown still writes the settings and removes the scratch file, while the
    // main window is still there to read the option marks from.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { ExitProgram(); });

    Main();
    return QApplication::exec();
}
