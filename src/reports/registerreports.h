#pragma once

#include "platform/ui/widgetunit.h"

// Registers the report option dialogs with Forms, installs the viewer windows as where reports go,
// and connects the Reports menu and File > Printer Setup to the main window.
void registerReports();

// The option dialogs and the menu commands alone, for tests that catch the reports themselves.
void registerReportForms();
