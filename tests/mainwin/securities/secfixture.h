#pragma once

// The files of secfiles.h with the real main window, for the tests that drive it.

#include "secfiles.h"
#include "support/gui.h"

#include <QWidget>

class FrmMain;

struct SecWorld : SecFiles
{
    SecWorld();

    FrmMain* mainWindow() const;
    QWidget* windowWidget() const;
    // A control of the main window by name; a missing one ends the test run.
    template <typename T = QWidget> T* find(const char* name) const
    {
        return Gui::control<T>(windowWidget(), QLatin1String(name));
    }
    QString helpBar() const;
};
