#include "reports/registerreports.h"

#include "mainwin/maincommands.h"
#include "reports/frmviewer.h"
#include "reports/prnsetup.h"

#include <QCoreApplication>

void registerReports()
{
    static WindowReportOutput output;
    setReportOutput(&output);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { CloseAllViewers(); });

    MainCommands::Connect(QStringLiteral("mnuFilePrintSetup"), &PrintSetup);
}
