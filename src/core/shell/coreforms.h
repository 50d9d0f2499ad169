#pragma once

#include "platform/ui/widgetunit.h"

// Registers the core's windows with Forms: "dlgFileLoc" and "frmSplash2".
void registerCoreForms();
