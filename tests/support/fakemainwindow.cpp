/*
 * Installs itself as the program's main window for its whole lifetime and holds the toggles and
 * client lookups, which read and write the shared marks and client maps.
 */
#include "fakemainwindow.h"

FakeMainWindow::FakeMainWindow()
{
    setMainWindow(this);
}

FakeMainWindow::~FakeMainWindow()
{
    setMainWindow(nullptr);
}

void FakeMainWindow::ToggleToolBar()
{
    // An item that was never marked reads as on, so the first toggle turns it off.
    marks.insert(QStringLiteral("mnuShowToolbar"), !OptionMark(QStringLiteral("mnuShowToolbar")));
}

void FakeMainWindow::ToggleHelpBar()
{
    marks.insert(QStringLiteral("mnuHelpBar"), !OptionMark(QStringLiteral("mnuHelpBar")));
}

void FakeMainWindow::UpdateCurrClient(const QString& fileName, const QString& clientCode)
{
    updateCurrClientCalls << fileName + QLatin1Char('|') + clientCode;
    client.insert(QStringLiteral("[Client Code]"), clientCode);
}

QString FakeMainWindow::GetCurrPortInfo(const QString& key) const
{
    if (key == QLatin1String("[Client Code]")) {
        return client.value(QStringLiteral("[Client Code]"));
    }
    // Portfolio keys are kept under a "port:" prefix, so that they stay apart from the client
    // code.
    return client.value(QStringLiteral("port:") + key);
}
