#pragma once

#include "platform/ui/widgetunit.h"

// Registers the maintenance windows with Forms: "dlgCompressRepair", "dlgCR_Report",
// "dlgDelBackups" and "dlgBackupRestore".
void registerMaintenanceForms();
