#pragma once

#include "platform/ui/widgetunit.h"

// Registers the main window as the one frmMain() makes, and the About box "dlgAbout" with Forms.
void registerMainWindow();
