#include "platform/ui/app.h"
#include "platform/ui/interaction.h"
#include "platform/ui/widgetinteraction.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(App::exeName());
    QApplication::setOrganizationName(QStringLiteral("Orvalle Tax"));
    WidgetInteraction interaction;
    setInteraction(&interaction);
    MsgBox(QStringLiteral("%1 %2.%3").arg(App::title()).arg(App::major()).arg(App::minor()),
           vbOKOnly + vbInformation, App::title());
    return 0;
}
