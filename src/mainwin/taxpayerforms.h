#pragma once

#include "platform/ui/widgetunit.h"

// Registers the taxpayer and portfolio dialogs with Forms and connects the Taxpayer and Portfolio
// menus' procedures (and so their tool bar buttons) to the main window.
void registerTaxpayerForms();
