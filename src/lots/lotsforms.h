#pragma once

#include "platform/ui/widgetunit.h"

// Registers the lots dialogs with Forms and connects the main window's commands for buys,
// reinvestments, adjustments, splits and dividends, modifying and deleting, and rollbacks.
void registerLotsForms();
